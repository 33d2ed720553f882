// The game's requests: their payloads byte for byte, what each wrapper makes
// of the answer, the game's time-out, and the recovery that a game request
// without an answer starts (against the stand-in server on loopback).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "brx/message_record.h"
#include "tests/client/client_fixture.h"

namespace {

using cltest::WordOf;

// A connection that writes every request down and answers from a script,
// so that the wrappers are seen without the transport.
class ScriptedConnection : public CZiPaiConnection {
public:
    struct Sent {
        int id;
        std::vector<BYTE> bytes;
        int flag;
    };
    // The length works both ways: on entry it is the size of the request, on return the size of
    // the reply. A reply is allocated anew for each request and handed over through replyData;
    // this class neither keeps nor frees it.
    int Request(std::string& text, int requestId, int* length, const void* data, int* replyCode, BYTE** replyData,
                int replyExpected) override
    {
        const auto* p = static_cast<const BYTE*>(data);
        // The bytes have to be copied before the length is set to zero further down, because the
        // same variable still holds the request's size here.
        sent.push_back({requestId, std::vector<BYTE>(p, p + *length), replyExpected});
        text = "server's text";
        *replyCode = code;
        *replyData = nullptr;
        *length = 0;
        // A failed request, or a script without reply bytes, leaves the caller a null pointer and
        // length 0.
        if (result && !reply.empty()) {
            *replyData = NewMessageData(reply.size());
            std::memcpy(*replyData, reply.data(), reply.size());
            *length = static_cast<int>(reply.size());
        }
        return result;
    }
    std::vector<Sent> sent;
    // Unless a test changes the script, a request succeeds with kReplyOk and no reply bytes.
    int result = 1;
    int code = kReplyOk;
    std::vector<BYTE> reply;
};

// The bytes a request must carry: zeros with the named words and texts.
struct Expected {
    int size;
    std::vector<std::pair<int, std::int32_t>> words;
    std::vector<std::pair<int, std::string>> texts;
    // Builds the payload from zeros, so every byte a case does not name is required to be zero.
    // Offsets count bytes, and each word or text must end within size.
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> b(static_cast<std::size_t>(size), 0);
        // Words go in by list order, and a later one may overlay an earlier one. A game message
        // uses this: {36, 4} fills bytes 36 to 39, then {38, 1} overwrites the last two, leaving a
        // two-byte length of 4 with the payload behind it.
        for (auto [offset, value] : words)
            std::memcpy(b.data() + offset, &value, 4);
        // Only the characters are copied; a closing zero comes from the zero fill.
        for (const auto& [offset, text] : texts)
            std::memcpy(b.data() + offset, text.data(), text.size());
        return b;
    }
};

// The identity head of the launch fields' player: user 1001, room 300,
// table 5, chair 1.
std::vector<std::pair<int, std::int32_t>> WithHead(std::vector<std::pair<int, std::int32_t>> words)
{
    // The head goes in front, so a case's own words are written after it.
    words.insert(words.begin(), {{0, 1001}, {4, 300}, {8, 5}, {12, 1}});
    return words;
}

// The scripted connection stands apart from the application's own, so these tests need neither a
// server nor a running clock. The application is made first, from the launch fields whose player
// the expected heads name.
class Requests : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        app = MakeZiPaiApp(Fields());
    }
    std::unique_ptr<cltest::TestZiPaiApp> app;
    ScriptedConnection connection;
};

TEST_F(Requests, EachRequestCarriesItsPayloadByteForByte)
{
    // Asked from the same function the game uses, so the expected bytes hold on whatever machine
    // the test runs.
    char machine[kMachineIdSize] = {};
    GetMachineId(machine);
    // Filled beforehand, so that the check at the end shows the wrappers replaced the text.
    std::string text = "left over";

    MoveRequest move{};
    move.header = connection.MakeIdentity();
    move.tableNo = 5;
    move.chair = 1;
    move.userId = 1001;
    std::memcpy(move.machineId, machine, sizeof machine);
    move.one = 1;
    // Only as many cards travel as count says: one card makes 104 + 4 = 108 bytes, and the -1
    // entries behind it are not sent.
    std::fill(std::begin(move.cards), std::end(move.cards), -1);
    move.count = 1;
    move.cards[0] = 42;
    MoveRequest tooMany = move;
    // The record has room for 64 cards. The request still carries the count 65, but its card bytes
    // stop at 64 × 4 = 256.
    tooMany.count = 65;

    DrawRequest draw{};
    draw.header = connection.MakeIdentity();
    draw.tableNo = 5;
    draw.chair = 1;
    draw.userId = 1001;

    PassRequest pass{connection.MakeIdentity(), 2, 33, {}};
    PengRequest peng{connection.MakeIdentity(), 2, 33, {3, 13}, -1, {}};
    // Group places not in use hold -1 beside a count of 0. With two groups the same places are
    // filled and the count is 2, so both forms are 84 bytes long.
    ChiRequest chiAlone{connection.MakeIdentity(), 2, 33, {31, 32}, 33, {{-1, -1, -1}, {-1, -1, -1}}, 0, {}};
    ChiRequest chiTwo{connection.MakeIdentity(), 2, 33, {31, 32}, 33, {{3, 4, 5}, {73, 74, 75}}, 2, {}};
    FourRequest four{connection.MakeIdentity(), 2, 33, {3, 13, 23}, 0, {}};
    FourRequest fourOnMeld{connection.MakeIdentity(), 0, 33, {3, 13, 23}, 1024, {}};
    HuRequest huOnDiscard{connection.MakeIdentity(), 2, 33, 0, {}};
    HuRequest huAtOpening{connection.MakeIdentity(), 1, -1, 0x40, {}};
    // Longer than the 256 bytes a message may carry, so the last 44 must be missing from what is
    // sent. The values count up from 1 and wrap to 0 at the 256th byte.
    std::vector<BYTE> payload300(300);
    for (std::size_t i = 0; i < payload300.size(); ++i)
        payload300[i] = static_cast<BYTE>(i + 1);
    const std::string longReason(70, 'r');  // the field keeps 63 and its zero
    const std::int32_t on = 1;

    struct Case {
        const char* name;
        std::function<void()> send;
        int id;
        // The replyExpected value that reaches Request: 1 when the wrapper wants an answer, 0 for
        // a one-way request. Game messages take it from their last argument, which also shows up
        // as the word at 32.
        int flag;
        Expected expected;
    };
    // Game and server messages are 40 bytes plus the payload: 44 for four bytes, 296 for the 300
    // cut to 256. As the payload starts at 38, two zero bytes are left behind it. A negative
    // length counts as none and gives 40.
    const Case cases[] = {
        {"discard of one card", [&] { connection.SendMove(text, move); }, 221080, 1,
         {108, WithHead({{20, 5}, {24, 1}, {28, 1001}, {80, 1}, {100, 1}, {104, 42}}), {{32, machine}}}},
        {"discard naming more cards than the record holds", [&] { connection.SendMove(text, tooMany); }, 221080, 1,
         [&] {
             // Built by a lambda called on the spot, since the 63 empty card places are easier to
             // add in a loop than to list.
             Expected e{104 + 256, WithHead({{20, 5}, {24, 1}, {28, 1001}, {80, 1}, {100, 65}, {104, 42}}),
                        {{32, machine}}};
             // Card 0 at offset 104 is the 42 named above, so the -1 entries run from offset 108
             // to 356.
             for (int i = 1; i < 64; ++i)
                 e.words.push_back({104 + 4 * i, -1});
             return e;
         }()},
        {"draw", [&] { BYTE r[56]; connection.SendDraw(text, draw, r); }, 229000, 1,
         {96, WithHead({{20, 5}, {24, 1}, {28, 1001}}), {}}},
        {"pass", [&] { connection.SendPass(text, pass); }, 229005, 0, {40, WithHead({{16, 2}, {20, 33}}), {}}},
        {"peng", [&] { int c; connection.SendPeng(text, peng, &c); }, 229025, 1,
         {64, WithHead({{16, 2}, {20, 33}, {24, 3}, {28, 13}, {32, -1}}), {}}},
        {"chi without extra groups", [&] { int c; connection.SendChi(text, chiAlone, &c); }, 229030, 1,
         {84, WithHead({{16, 2}, {20, 33}, {24, 31}, {28, 32}, {32, 33}, {36, -1}, {40, -1}, {44, -1}, {48, -1},
                        {52, -1}, {56, -1}, {60, 0}}),
          {}}},
        {"chi with two extra groups", [&] { int c; connection.SendChi(text, chiTwo, &c); }, 229030, 1,
         {84, WithHead({{16, 2}, {20, 33}, {24, 31}, {28, 32}, {32, 33}, {36, 3}, {40, 4}, {44, 5}, {48, 73},
                        {52, 74}, {56, 75}, {60, 2}}),
          {}}},
        {"four of a kind", [&] { int c; connection.SendFourMove(text, 229045, four, 0, &c); }, 229045, 1,
         {64, WithHead({{16, 2}, {20, 33}, {24, 3}, {28, 13}, {32, 23}}), {}}},
        {"four of a kind on a meld", [&] { int c; connection.SendFourMove(text, 229049, fourOnMeld, 0, &c); },
         229049, 1, {64, WithHead({{16, 0}, {20, 33}, {24, 3}, {28, 13}, {32, 23}, {36, 1024}}), {}}},
        {"hu on a discard", [&] { connection.SendHu(text, huOnDiscard); }, 229080, 1,
         {48, WithHead({{16, 2}, {20, 33}}), {}}},
        {"hu at the opening", [&] { connection.SendHu(text, huAtOpening); }, 229080, 1,
         {48, WithHead({{16, 1}, {20, -1}, {24, 0x40}}), {}}},
        {"ask to watch", [&] { connection.SendWatchAsk(); }, 221050, 0, {32, WithHead({}), {}}},
        {"allow watching", [&] { connection.SendWatchPermission(2002, 1); }, 221052, 0,
         {40, WithHead({{16, 2002}, {20, 1}}), {}}},
        {"forbid watching", [&] { connection.SendWatchPermission(2003, 0); }, 221052, 0,
         {40, WithHead({{16, 2003}}), {}}},
        {"exit request", [&] { connection.SendExitAsk("家里有事"); }, 400006, 0,
         {80, WithHead({}), {{16, "家里有事"}}}},
        {"exit request with a long reason", [&] { connection.SendExitAsk(longReason.c_str()); }, 400006, 0,
         {80, WithHead({}), {{16, std::string(63, 'r')}}}},
        {"agreeing to an exit", [&] { connection.SendExitReply(2004, 1); }, 400007, 0,
         {40, WithHead({{16, 2004}, {20, 1}}), {}}},
        {"refusing an exit", [&] { connection.SendExitReply(2004, 0); }, 400007, 0, {40, WithHead({{16, 2004}}), {}}},
        {"game message", [&] { connection.SendGameMessage(-2, kGmAutoPlay, 4, &on, 0); }, 229500, 0,
         {44, WithHead({{16, -2}, {20, 77}, {24, 19840328}, {36, 4}, {38, 1}}), {}}},
        {"game message with the failure flag", [&] { connection.SendGameMessage(-2, kGmAutoPlay, 4, &on, 1); },
         229500, 1, {44, WithHead({{16, -2}, {20, 77}, {24, 19840328}, {32, 1}, {36, 4}, {38, 1}}), {}}},
        {"game message past the cap", [&] { connection.SendGameMessage(-2, kGmFanxinCard, 300, payload300.data(), 0); },
         229500, 0,
         {296, WithHead({{16, -2}, {20, 77}, {24, 19840327}, {36, 256}}),
          {{38, std::string(payload300.begin(), payload300.begin() + 256)}}}},
        {"server message", [&] { connection.SendServerMessage(kGmOnlineCheck, 0, nullptr, 0); }, 229510, 0,
         {40, WithHead({{16, -1}, {20, 77}, {24, 19840332}}), {}}},
        {"server message with a negative length", [&] { connection.SendServerMessage(kGmNetBroken, -5, &on, 0); },
         229510, 0, {40, WithHead({{16, -1}, {20, 77}, {24, 19840330}}), {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied before each call, so the count of one catches a wrapper that sends twice as well
        // as one that sends nothing.
        connection.sent.clear();
        c.send();
        ASSERT_EQ(connection.sent.size(), 1u);
        EXPECT_EQ(connection.sent[0].id, c.id);
        EXPECT_EQ(connection.sent[0].flag, c.flag);
        EXPECT_EQ(connection.sent[0].bytes, c.expected.Bytes());
    }
    EXPECT_EQ(text, "server's text");  // the wrappers hand the reply's text on
}

TEST_F(Requests, WrappersTurnTheAnswerIntoTheirResults)
{
    std::string text;
    struct Case {
        int result, code;
        // The peng columns serve chi as well, which follows the same rules.
        int move, peng, pengCode, four, fourCode, hu, draw;
    };
    // Move and hu return the reply code itself, even when the request failed. Peng and chi also
    // take the waiting answer 210050 as success, while a four and a draw accept kReplyOk alone; a
    // refusal such as 1010 is 0 for all four.
    const Case cases[] = {
        {1, kReplyOk, 10, 1, 10, 1, 10, 10, 1},
        {1, kReplyWaitingForSeats, 210050, 1, 210050, 0, 210050, 210050, 0},
        {1, 1010, 1010, 0, 1010, 0, 1010, 1010, 0},
        {0, kReplyTimedOut, 10100, 0, 10100, 0, 10100, 10100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        connection.result = c.result;
        connection.code = c.code;
        EXPECT_EQ(connection.SendMove(text, MoveRequest{}), c.move);
        // A value no answer uses, set again before each call, so that a wrapper which leaves the
        // code unwritten is found out.
        int code = -7;
        EXPECT_EQ(connection.SendPeng(text, PengRequest{}, &code), c.peng);
        EXPECT_EQ(code, c.pengCode);
        code = -7;
        EXPECT_EQ(connection.SendChi(text, ChiRequest{}, &code), c.peng);
        EXPECT_EQ(code, c.pengCode);
        code = -7;
        EXPECT_EQ(connection.SendFourMove(text, 229045, FourRequest{}, 0, &code), c.four);
        EXPECT_EQ(code, c.fourCode);
        EXPECT_EQ(connection.SendHu(text, HuRequest{}), c.hu);
        BYTE reply[56];
        EXPECT_EQ(connection.SendDraw(text, DrawRequest{}, reply), c.draw);
        // Pass looks only at whether the request went out: with code 1010 and result 1 it still
        // returns 1.
        EXPECT_EQ(connection.SendPass(text, PassRequest{}), c.result);
    }
}

TEST_F(Requests, ADrawHandsOnTheReplysFirst56Bytes)
{
    struct Case {
        std::size_t replySize;
        std::size_t kept;
    };
    // A reply of 60 bytes is cut to 56, one of 20 is filled up with zeros, and an empty one gives
    // 56 zeros and still counts as a successful draw.
    const Case cases[] = {{56, 56}, {60, 56}, {20, 20}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replySize);
        connection.reply.assign(c.replySize, 0);
        for (std::size_t i = 0; i < c.replySize; ++i)
            connection.reply[i] = static_cast<BYTE>(i + 1);
        BYTE out[56];
        // Filled with a value other than zero, so that the zeros behind a short reply must have
        // been written by SendDraw.
        std::memset(out, 0xCC, sizeof out);
        std::string text;
        EXPECT_EQ(connection.SendDraw(text, DrawRequest{}, out), 1);
        for (std::size_t i = 0; i < 56; ++i)
            ASSERT_EQ(out[i], i < c.kept ? BYTE(i + 1) : BYTE(0)) << i;
    }
}

// Against the stand-in server: the real transport under the game's rules.
class ServerRequests : public cltest::ClientTest {
protected:
    // The server has to be started first because its port goes into the launch fields. Only the
    // communication thread runs after this; a test that needs the link calls Connect itself.
    void SetUp() override
    {
        ClientTest::SetUp();
        ASSERT_TRUE(server.Start());
        app = MakeZiPaiApp(Fields(server.port()));
        ASSERT_EQ(app->StartCommThread(), 1);
    }
    // Goes in reverse: the link is closed and the thread stopped while the application still
    // exists, and the server goes last.
    void TearDown() override
    {
        app->CloseConnection();
        app->StopCommThread();
        app.reset();
        server.Stop();
        ClientTest::TearDown();
    }
    // The cast is unchecked and rests on the application having made a CZiPaiConnection.
    CZiPaiConnection& Connection() { return *static_cast<CZiPaiConnection*>(app->GetConnection()); }

    // Runs the call while the clock moves, so that held replies time out.
    template <class Call>
    auto WithRunningClock(Call call)
    {
        // The call blocks this thread until an answer or a time-out, and the time-out needs the
        // manual clock to move, so a second thread steps it. Both threads use the flag, hence the
        // atomic.
        std::atomic<bool> done{false};
        std::thread stepper([&] { fwtest::StepPaced(done); });
        auto result = call();
        // Set only once the call has returned; the join must follow before the flag goes out of
        // scope, because the stepper holds a reference to it.
        done = true;
        stepper.join();
        return result;
    }
    // Counts transcript lines that contain the text, each once however often it occurs there.
    int Count(const std::string& text) const
    {
        const auto lines = server.Transcript();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    gameserver::GameServer server;
    std::unique_ptr<cltest::TestZiPaiApp> app;
};

TEST_F(ServerRequests, GameRequestsWaitFiveSecondsAndTheFrameworksTheirOwnTime)
{
    // 220000 and 220001 lie on either side of the line: the first keeps 10 seconds, the second has
    // the game's 5. A 5 can also be the framework's own time, as for 201125 below that line.
    const std::pair<int, int> table[] = {{220000, 10}, {220001, 5},  {221080, 5},  {229000, 5},
                                         {400006, 5},  {400007, 5},  {201140, 10}, {200110, 30},
                                         {214010, 30}, {201001, 15}, {201125, 5}};
    for (auto [id, seconds] : table)
        EXPECT_EQ(Connection().GetRequestTimeout(id), seconds) << id;
}

TEST_F(ServerRequests, AClaimWaitingForTheOtherSeatsCountsForPengAndChiButNotForAFour)
{
    ASSERT_TRUE(Connect(*app));
    for (int id : {kReqPeng, kReqChi, kReqFourMove, kReqFourOnMeld})
        server.SetReply(id, kReplyWaitingForSeats);
    std::string text;
    int code = 0;
    EXPECT_EQ(Connection().SendPeng(text, PengRequest{}, &code), 1);
    EXPECT_EQ(code, 210050);
    EXPECT_EQ(Connection().SendChi(text, ChiRequest{}, &code), 1);
    EXPECT_EQ(code, 210050);
    EXPECT_EQ(Connection().SendFourMove(text, kReqFourMove, FourRequest{}, 0, &code), 0);
    EXPECT_EQ(code, 210050);
    EXPECT_EQ(Connection().SendFourMove(text, kReqFourOnMeld, FourRequest{}, 0, &code), 0);
    EXPECT_EQ(code, 210050);
    // An answer of any kind is no network failure: even where a four returns 0, the scene's clock
    // is not stopped and the hand is not laid out again.
    EXPECT_TRUE(app->scene.calls.empty());
}

TEST_F(ServerRequests, ADiscardWithoutAnAnswerAsksThreeTimesForTheTableAndThenGivesUp)
{
    ASSERT_TRUE(Connect(*app));
    // With both held, the move waits out its 5 seconds and then each request for the table its 10,
    // so the clock has to run during the whole call.
    server.HoldReplies(kReqMove);
    server.HoldReplies(kReqTableState);
    std::string text;
    const int code = WithRunningClock([&] { return Connection().SendMove(text, MoveRequest{}); });
    EXPECT_EQ(code, kReplyRequestFailed);
    EXPECT_EQ(Count("request 201140"), 3);
    EXPECT_EQ(boxes, std::vector<std::string>{"您的网络出现了异常，请重新登录大厅。"});
    EXPECT_TRUE(app->scene.calls.empty());
}

TEST_F(ServerRequests, ADiscardWithoutAnAnswerLaysTheHandOutAgainFromTheServersState)
{
    ASSERT_TRUE(Connect(*app));
    gameserver::Bytes state(kGameStateSize);
    // A changing pattern, so that a shifted or partly copied state would not compare equal.
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<BYTE>(i * 3);
    server.SetReply(kReqTableState, kReplyOk, state);
    server.HoldReplies(kReqMove);
    std::string text;
    // The move is still reported as failed although the recovery worked, so a caller cannot take
    // this result as a sign that the table is lost.
    EXPECT_EQ(WithRunningClock([&] { return Connection().SendMove(text, MoveRequest{}); }), kReplyRequestFailed);
    // The first answer of the right size ends the asking; three requests are the limit, not the
    // rule.
    EXPECT_EQ(Count("request 201140"), 1);
    EXPECT_EQ(std::vector<BYTE>(app->GetGameBuffer(), app->GetGameBuffer() + kGameStateSize), state);
    EXPECT_EQ(app->scene.calls, (std::vector<std::string>{"stop clock", "setup hand"}));
    EXPECT_EQ(Count("request 229500"), 0);  // no announcement
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerRequests, AnAnnouncedRecoveryTellsTheTableAndEndsAutomaticPlay)
{
    ASSERT_TRUE(Connect(*app));
    server.SetReply(kReqTableState, kReplyOk, gameserver::Bytes(kGameStateSize, 1));
    // Automatic play has to be on beforehand for the toggle to be expected after the hand is laid
    // out.
    app->scene.autoPlayShown = 1;
    app->OnNetworkFailure(1);
    EXPECT_EQ(app->scene.calls, (std::vector<std::string>{"stop clock", "setup hand", "toggle auto play"}));
    // The announcement is one-way, so nothing tells this thread when it has arrived and the test
    // waits for the server's transcript. Its 44 bytes are 40 and a four-byte payload.
    EXPECT_TRUE(server.WaitFor("request 229500 length 44 one-way"));
}

TEST_F(ServerRequests, AfterTheRecoveryTheHandTimerRunsExactlyWhenTheStateHasAHandRunning)
{
    ASSERT_TRUE(Connect(*app));
    cltest::TestFrame::Open(*app);
    // Only the lowest bit of the status at byte 56 counts, so 3 runs the hand just as 1 does. The
    // 0 between them checks that a hand already running is stopped again.
    for (BYTE status : {1, 0, 3}) {
        SCOPED_TRACE(int(status));
        gameserver::Bytes state(kGameStateSize, 0);
        state[56] = status;
        server.SetReply(kReqTableState, kReplyOk, state);
        app->OnNetworkFailure(0);
        EXPECT_EQ(app->IsHandRunning() != 0, (status & 1) != 0);
    }
    cltest::TestFrame::Close(*app);
}

TEST_F(ServerRequests, AStateOfAnotherSizeIsNoRecovery)
{
    ASSERT_TRUE(Connect(*app));
    // Four bytes short but answered with kReplyOk: the size alone makes it useless, and it is
    // asked for again as if no answer had come. The ones it is filled with would show in the game
    // buffer had it been copied.
    server.SetReply(kReqTableState, kReplyOk, gameserver::Bytes(kGameStateSize - 4, 1));
    app->OnNetworkFailure(0);
    EXPECT_EQ(Count("request 201140"), 3);
    EXPECT_EQ(app->GetGameBuffer()[0], 0);
    EXPECT_TRUE(app->scene.calls.empty());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ServerRequests, AOneWayRequestReportsWhetherItWentOut)
{
    std::string text;
    // Not connected: the pass fails and says so, and starts no recovery.
    EXPECT_EQ(Connection().SendPass(text, PassRequest{}), 0);
    EXPECT_EQ(text, "与服务器连接断开。");
    EXPECT_EQ(Connection().SendWatchPermission(2002, 1), 0);
    EXPECT_EQ(Connection().SendExitAsk("走了"), 0);
    EXPECT_EQ(Connection().SendExitReply(2002, 1), 0);
    // The messages report the other way round from the calls above: 0 means it went out and
    // kReplyRequestFailed that it did not, where pass and the others return 1 and 0.
    EXPECT_EQ(Connection().SendGameMessage(-2, kGmAutoPlay, 0, nullptr, 0), kReplyRequestFailed);
    // No box means that no recovery was tried, although every call failed.
    EXPECT_TRUE(boxes.empty());

    ASSERT_TRUE(Connect(*app));
    EXPECT_EQ(Connection().SendPass(text, PassRequest{}), 1);
    EXPECT_EQ(Connection().SendGameMessage(-2, kGmAutoPlay, 0, nullptr, 0), 0);
    EXPECT_TRUE(server.WaitFor("request 229005 length 40 one-way"));
    EXPECT_TRUE(server.WaitFor("request 229500 length 40 one-way"));
}

TEST_F(ServerRequests, AMoveOnAClosedLinkGivesUpAtOnceAndClosesTheMainWindow)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The recovery closes whatever window is entered here. It is taken out again before this local
    // window goes away, since TearDown still uses the application.
    app->m_pMainWnd = &main;
    std::string text;
    // Called without the running clock: on a closed link the move has to fail without waiting for
    // a time-out.
    EXPECT_EQ(Connection().SendMove(text, MoveRequest{}), kReplyRequestFailed);
    EXPECT_EQ(boxes.size(), 1u);
    MSG message{};
    // Looks only for a close message waiting in the queue, so the window still exists at this
    // point. Taking it out keeps it from reaching a later test.
    EXPECT_TRUE(::PeekMessage(&message, main.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    app->m_pMainWnd = nullptr;
    main.DestroyWindow();
}

}  // namespace
