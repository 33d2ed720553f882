// The framework's requests against the stand-in server: the version check,
// entering with each outcome and the table state it carries, the leave and
// close questions, and the safe box, transfers, relief and statistics with
// their reply texts, also for replies cut short.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/framework/framework_fixture.h"
#include "tests/support/clock_steps.h"

namespace {

using fwtest::TestApp;
using gameserver::Bytes;

// Packs each value as four bytes, lowest byte first, the layout the replies use for their numbers.
// 300 (0x12C) becomes 2C 01 00 00. The cast to unsigned comes before the shift, so a negative
// value such as -1 gives four FF bytes without shifting a signed number.
Bytes Words(std::initializer_list<std::int32_t> words)
{
    Bytes b;
    for (std::int32_t w : words)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(std::uint32_t(w) >> (8 * i)));
    return b;
}

// Runs one application against one in-process server. A test calls Begin first, may set canned
// replies with SetReply, and then calls the connection's methods. Results are checked in the
// return values and output arguments, and also in the server's transcript, which WaitFor waits on.
class Requests : public fwtest::FrameworkTest {
protected:
    void SetUp() override { FrameworkTest::SetUp(); }
    // Also called by hand inside tests that loop over cases, so it must leave the fixture empty
    // and cope with an application that was never made. The clients go first and the server after
    // them. The base class comes last because it puts the system clock and the message box hook
    // back.
    void TearDown() override
    {
        if (app) {
            app->CloseConnection();
            app->StopCommThread();
        }
        app.reset();
        for (auto& c : others)
            c->Disconnect();
        others.clear();
        server.reset();
        FrameworkTest::TearDown();
    }

    // Starts the server, then an application connected to it but not yet entered at the table.
    // Passing seat as false leaves the own user's record unfilled. A test that wants its own
    // launch fields must give them a user id, since fields with user id 0 are replaced by the
    // default player.
    void Begin(gameserver::ServerOptions options = {}, LaunchFields fields = {}, bool seat = true)
    {
        server = std::make_unique<gameserver::GameServer>(options);
        ASSERT_TRUE(server->Start());
        if (fields.userId == 0)
            fields = fwtest::PlayerFields(server->port());
        // Tests pass port 0 because the real port is known only once the server has started. It
        // has to be set before MakeApp, which turns the fields into the launch string that the
        // application parses.
        fields.serverPort = server->port();
        app = MakeApp(fields);
        if (seat)
            SeatOwnUser(*app);
        ASSERT_TRUE(Connect(*app));
        // The server works on its own side of the socket, so wait until its transcript shows the
        // greeting before a test sends anything.
        ASSERT_TRUE(server->WaitFor("greeting"));
    }

    // Another user at the stand-in server's table, entering directly.
    CGameConnection& EnterOther(int userId, int chair, bool looker = false, std::uint32_t* code = nullptr)
    {
        // This connection belongs to no application, so the enter record is filled in by hand
        // below instead of by Enter. The vector holds pointers, so the reference returned here
        // stays valid when later users are added.
        others.push_back(std::make_unique<CGameConnection>(nullptr, 0, 0, 0));
        CGameConnection& c = *others.back();
        c.SetupCodec();
        int proxyFailed = 0;
        EXPECT_EQ(c.Connect("", "127.0.0.1", server->port(), &proxyFailed), 1);
        EnterRecord record{};
        record.userId = userId;
        // The same table as in PlayerFields, so that this user and the application's user meet.
        record.tableNo = 5;
        record.chair = chair;
        record.lookerOn = looker ? 1 : 0;
        std::string text;
        // On the way in, length is the size of the record to send. The reply code comes back in
        // got, and the reply's data in a block that the caller has to free.
        int length = sizeof record, got = 0;
        BYTE* data = nullptr;
        EXPECT_EQ(c.Request(text, kReqEnter, &length, &record, &got, &data, 1), 1);
        FreeReplyData(data);
        if (code)
            *code = static_cast<std::uint32_t>(got);
        return c;
    }

    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<TestApp> app;
    // Other users' connections, kept open until TearDown so that they stay at the table for the
    // whole test.
    std::vector<std::unique_ptr<CGameConnection>> others;
};

// The application is version 3.0. A different major number decides alone: 4.0 means the program is
// too old, while 2.9 means the server is behind, whatever its minor number. With equal majors the
// minor decides in the same way, so 3.2 asks for an update and 3.-1 reports a server being
// updated.
TEST_F(Requests, TheVersionCheckComparesMajorThenMinor)
{
    struct Case {
        int major, minor;
        int result;
        const char* text;
        int majorOut, minorOut;
    };
    const Case cases[] = {
        {3, 0, 1, "", -1, -1},
        {4, 0, 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 4, -1},
        {2, 9, 0, "服务正在更新中，请稍候再试。", -1, -1},
        {3, 2, 0, "您的游戏程序需要更新。", -1, 2},
        {3, -1, 0, "服务正在更新中，请稍候再试。", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        gameserver::ServerOptions options;
        options.versionMajor = c.major;
        options.versionMinor = c.minor;
        Begin(options);
        std::string text;
        // Starting at -1 shows which output was written: only a newer number is handed back, the
        // major for 4.0 and the minor for 3.2.
        int major = -1, minor = -1;
        EXPECT_EQ(app->connection.CheckVersion(text, &major, &minor), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(major, c.majorOut);
        EXPECT_EQ(minor, c.minorOut);
        // Begin needs an empty fixture, so each round takes everything down and sets it up again.
        // The SetUp after the last case is the one that the framework's own TearDown closes.
        TearDown();
        SetUp();
    }
}

// Two words need 8 bytes; the replies here have 0, 4 and 7. Even where the first word is complete,
// the major output stays at -1, so nothing is taken from a partial reply.
TEST_F(Requests, AVersionReplyTooShortForItsWordsIsABusyServer)
{
    Begin();
    for (const Bytes& data : {Bytes{}, Words({3}), Bytes{3, 0, 0, 0, 0, 0, 0}}) {
        server->SetReply(kReqVersion, kReplyOk, data);
        std::string text;
        int major = -1, minor = -1;
        EXPECT_EQ(app->connection.CheckVersion(text, &major, &minor), 0);
        EXPECT_EQ(text, "服务器繁忙，请稍候再试。");
        EXPECT_EQ(major, -1);
    }
}

TEST_F(Requests, EnteringWithoutAnOwnRecordSendsNothing)
{
    Begin({}, {}, false);
    std::string text;
    EXPECT_EQ(app->connection.Enter(text), 0);
    EXPECT_EQ(text, "对象不存在。");
    // Closing first and waiting for the server to notice means that anything sent earlier is
    // already in the transcript. Without this, the search for a missing request could pass simply
    // by looking too early.
    app->CloseConnection();
    ASSERT_TRUE(server->WaitFor("closed"));
    for (const std::string& line : server->Transcript())
        EXPECT_EQ(line.find("request 200110"), std::string::npos) << line;
}

TEST_F(Requests, EnteringSeatedTakesTheOtherSeatsAndKeepsTheOwn)
{
    Begin();
    // The other user must be at the table before the own user enters, because the reply to Enter
    // is what brings the other seats' records.
    EnterOther(2002, 0);
    std::string text;
    ASSERT_EQ(app->connection.Enter(text), 1);
    EXPECT_TRUE(server->WaitFor("request 200110 length 108"));
    EXPECT_TRUE(server->WaitFor("enter user 1001 table 5 chair 1 seated -> 200510"));
    EXPECT_EQ(app->GetSeatRecord(0)->userId, 2002);
    EXPECT_STREQ(app->GetSeatRecord(0)->name, "user2002");
    EXPECT_STREQ(app->GetSeatRecord(1)->name, "自己");  // the own record stays as the lobby gave it
    EXPECT_EQ(app->GetSeatRecord(2)->userId, 0);
    EXPECT_EQ(app->IsGameInProgress(), 0);
}

TEST_F(Requests, AnExtendedEnterCarriesTheOwnSeatEntry)
{
    LaunchFields fields = fwtest::PlayerFields(0);
    fields.clientOptions = 64;  // the enter extension
    Begin({}, fields);
    std::string text;
    ASSERT_EQ(app->connection.Enter(text), 1);
    // The extension adds 136 bytes to the plain request of 108, which makes 244.
    EXPECT_TRUE(server->WaitFor("request 200110 length 244"));
    std::uint32_t code = 0;
    EnterOther(2002, 0, false, &code);
    EXPECT_EQ(code, kReplyEnteredSeats);
    // The other user learns the own user's name from what the extension said.
    EXPECT_TRUE(server->WaitFor("notify client 1 211011 length 136"));
}

// User 2002 sits on chair 0 in both cases. The first case asks for that same chair; the second
// looks on at chair 2, where nobody sits.
TEST_F(Requests, EnterRefusalsGiveTheirTexts)
{
    struct Case {
        const char* name;
        int chair;
        int looker;
        const char* text;
    };
    const Case cases[] = {
        {"a taken chair", 0, 0, "进入游戏失败，请重新开始。"},
        {"looking on at an empty chair", 2, 1, "游戏还没有准备好,请稍候再旁观。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchFields fields = fwtest::PlayerFields(0, 1001, c.chair);
        fields.lookerOn = c.looker;
        Begin({}, fields);
        EnterOther(2002, 0);
        std::string text;
        EXPECT_EQ(app->connection.Enter(text), 0);
        EXPECT_EQ(text, c.text);
        TearDown();
        SetUp();
    }
}

TEST_F(Requests, EnteringARunningHandCopiesItsStateAndFlagsItForASeatedUser)
{
    for (int looker : {0, 1}) {
        SCOPED_TRACE(looker ? "looking on" : "seated");
        LaunchFields fields = fwtest::PlayerFields(0);
        fields.lookerOn = looker;
        Begin({}, fields);
        // Looking on needs a player on the watched chair, so another user takes chair 1 first;
        // otherwise the server would refuse the entry.
        if (looker)
            EnterOther(2002, 1);
        server->StartHand(5);
        ASSERT_TRUE(server->WaitFor("hand started"));
        // 7 is neither of the expected results, so both the 1 for a seated user and the 0 for a
        // looker-on prove that Enter wrote the flag.
        app->SetGameInProgress(7);
        std::string text;
        ASSERT_EQ(app->connection.Enter(text), 1);
        EXPECT_EQ(app->IsGameInProgress(), looker ? 0 : 1);
        // The state record's hand counts: 20 or 21 cards for each of three seats.
        std::int32_t counts[3];
        std::memcpy(counts, app->buffer + 1244, sizeof counts);
        // One seat holds 21 cards and the other two 20 each: 21 + 20 + 20 = 61.
        EXPECT_EQ(counts[0] + counts[1] + counts[2], 61);
        TearDown();
        SetUp();
    }
}

// The state is copied only when its size is exactly kGameStateSize; empty, short and overlong ones
// are dropped. Entering still succeeds. The 0xEE filler would show up in the first byte of the
// zeroed buffer if any of it were copied.
TEST_F(Requests, AnEnterReplyWithoutAWholeStateLeavesTheBufferAndClearsTheFlag)
{
    for (const Bytes& state : {Bytes{}, Bytes(100, 0xEE), Bytes(kGameStateSize + 4, 0xEE)}) {
        SCOPED_TRACE(state.size());
        Begin();
        server->SetReply(kReqEnter, kReplyEntered, state);
        app->SetGameInProgress(1);
        std::string text;
        EXPECT_EQ(app->connection.Enter(text), 1);
        EXPECT_EQ(app->IsGameInProgress(), 0);
        EXPECT_EQ(app->buffer[0], 0);
        TearDown();
        SetUp();
    }
}

TEST_F(Requests, TheHandRunningQuestionReplacesTheRoomOptions)
{
    gameserver::ServerOptions options;
    options.roomOptions = 0x4004;
    Begin(options);
    // The return value tells whether a hand is running, while the reply's data word replaces the
    // room options as a side effect. Here 0x4004 also turns on the leave lock.
    EXPECT_EQ(app->connection.QueryHandRunning(), 0);
    EXPECT_EQ(app->GetRoomOptions(), 0x4004);
    EXPECT_TRUE(app->IsLeaveLocked());
    std::string text;
    ASSERT_EQ(app->connection.Enter(text), 1);
    server->StartHand(5);
    ASSERT_TRUE(server->WaitFor("hand started"));
    EXPECT_EQ(app->connection.QueryHandRunning(), 1);
    EXPECT_EQ(app->connection.QueryTableState(), 1);
    // A reply without its word leaves the options alone.
    server->SetReply(kReqHandRunning, kReplyHandRunning, {});
    app->SetRoomOptions(5);
    // The reply code alone still answers 1, and the 5 set just before survives because there is no
    // word to replace it.
    EXPECT_EQ(app->connection.QueryHandRunning(), 1);
    EXPECT_EQ(app->GetRoomOptions(), 5);
}

// A result of 1 means that the user has to stay and text says why; 0 means that leaving is
// allowed. A wait reply without its word is shown as 0 seconds rather than treated as a failure.
TEST_F(Requests, AskingToLeaveGivesTheServersReason)
{
    Begin();
    struct Case {
        std::uint32_t code;
        Bytes data;
        int result;
        std::string text;
    };
    const Case cases[] = {
        {kReplyKeepPlaying, {}, 1,
         "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"},
        {kReplyLeaveWait, Words({30}), 1, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 30 秒钟才能离开。"},
        {kReplyLeaveWait, {}, 1, "系统已经为您分配了随机桌位，\r\n\r\n必须再等 0 秒钟才能离开。"},
        {kReplyOk, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        server->SetReply(kReqAskLeave, c.code, c.data);
        // The old text shows that the call clears it even when there is no reason to give.
        std::string text = "old";
        EXPECT_EQ(app->connection.AskLeave(text, app->GetUserId(), app->GetChairNo()), c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(Requests, ALeaveAndACloseReachTheServerAndTheOthersAtTheTable)
{
    Begin();
    std::string text;
    ASSERT_EQ(app->connection.Enter(text), 1);
    EnterOther(2002, 0);
    EXPECT_EQ(app->connection.LeaveTable(app->GetUserId(), app->GetChairNo()), 1);
    EXPECT_TRUE(server->WaitFor("leave user 1001 table 5 chair 1 (leave request)"));
    EXPECT_TRUE(server->WaitFor("211010 length 32"));  // the other user is told
    app->CloseConnection();
    // The application connected before the other user, so it is the server's client 1.
    EXPECT_TRUE(server->WaitFor("client 1 closed: by the client"));
    EXPECT_EQ(app->connection.IsConnected(), 0);
}

// The user is only looking on, so every call is turned down before anything is sent. The output
// code starts at -1 and must come back as 0.
TEST_F(Requests, TableRequestsAreRefusedWhereTheRoomOrTheSeatDoesNotAllowThem)
{
    LaunchFields fields = fwtest::PlayerFields(0);
    fields.lookerOn = 1;
    Begin({}, fields);
    std::string text;
    BYTE result[kSafeBoxResultSize] = {};
    int amount = 0, code = -1;
    EXPECT_EQ(app->connection.ChangeTable(text), 0);
    EXPECT_EQ(app->connection.JoinRandomTable(text), 0);
    EXPECT_EQ(app->connection.OpenSafeBox(text, result), 0);
    EXPECT_EQ(text, "保险箱打开失败。");
    EXPECT_EQ(app->connection.SaveSilver(text, &amount, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app->connection.TakeSilver(text, 100, 0), 0);
    EXPECT_EQ(app->connection.ClaimWelfare(text, 1, 0, &amount), 0);
    app->CloseConnection();
    ASSERT_TRUE(server->WaitFor("closed"));
    // The table, safe box and relief requests have numbers that begin with 2, so this prefix
    // catches any of them.
    for (const std::string& line : server->Transcript())
        EXPECT_EQ(line.find("request 2"), std::string::npos) << line;
}

TEST_F(Requests, ChangingAndJoiningTablesFollowTheirReplies)
{
    LaunchFields fields = fwtest::PlayerFields(0);
    fields.clientOptions = 0x82;  // random tables with auto-leave
    Begin({}, fields);
    std::string text;
    server->SetReply(kReqChangeTable, kReplyOk);
    EXPECT_EQ(app->connection.ChangeTable(text), 1);
    server->SetReply(kReqChangeTable, kReplyChangeTooOften);
    EXPECT_EQ(app->connection.ChangeTable(text), 0);
    EXPECT_EQ(text, " <z=qf系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
    server->SetReply(kReqRandomTable, kReplyOk);
    EXPECT_EQ(app->connection.JoinRandomTable(text), 1);
    // The last two words are the silver the user carries, 300, and the room's minimum, 500.
    server->SetReply(kReqRandomTable, kReplySilverLow, Words({1001, 0, 300, 500}));
    EXPECT_EQ(app->connection.JoinRandomTable(text), 0);
    ASSERT_EQ(boxes.size(), 1u);  // no safe box in this room: the notice
    EXPECT_EQ(boxes[0], "客官您的银子不够啦，取点银子再来吧！");
}

// The prompts work out the difference themselves: 500 - 300 = 200 missing, and 900 - 600 = 300 too
// much. A reply cut short still refuses the start but shows no box, so three refusals give two
// boxes.
TEST_F(Requests, StartingAGameWithTooLittleOrTooMuchSilverPrompts)
{
    LaunchFields fields = fwtest::PlayerFields(0);
    fields.roomOptions = 4;           // a silver room
    fields.clientOptions = 0x1000000;  // with the safe box
    Begin({}, fields);
    std::string text;
    EXPECT_EQ(app->connection.StartGame(text), 1);
    // Turns down the offer to move silver; the fixture would otherwise answer no.
    boxAnswer = IDCANCEL;
    server->SetReply(kReqStartGame, kReplySilverLow, Words({1001, 0, 300, 500}));
    EXPECT_EQ(app->connection.StartGame(text), 0);
    server->SetReply(kReqStartGame, kReplySilverHigh, Words({1001, 0, 900, 600}));
    EXPECT_EQ(app->connection.StartGame(text), 0);
    server->SetReply(kReqStartGame, kReplySilverHigh, Words({1001, 0}));  // cut short: no numbers to show
    EXPECT_EQ(app->connection.StartGame(text), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "本房间最少需携带银子500两\r\n您只携带了300两\r\n仍少了200两,是否从保险箱划银？");
    EXPECT_EQ(boxes[1], "本房间最多可携带银子600两\r\n您携带了900两\r\n仍超了300两,是否将银子存入保险箱？");
}

// A success code is not enough: the data must also hold a whole record, so 8 bytes count as a
// failed operation. Other reply codes are turned into their own texts. QuerySafeBox also hands the
// reply code back, on success and on failure alike.
TEST_F(Requests, TheSafeBoxHandsOverWholeRecordsOnly)
{
    Begin();
    std::string text;
    BYTE open[kSafeBoxResultSize] = {};
    Bytes record(kSafeBoxResultSize, 0);
    record[4] = 77;
    server->SetReply(kReqSafeBoxOpen, kReplyOk, record);
    EXPECT_EQ(app->connection.OpenSafeBox(text, open), 1);
    EXPECT_EQ(open[4], 77);
    server->SetReply(kReqSafeBoxOpen, kReplyOk, Bytes(8, 1));
    EXPECT_EQ(app->connection.OpenSafeBox(text, open), 0);
    EXPECT_EQ(text, "操作失败！");
    server->SetReply(kReqSafeBoxOpen, 60019);
    EXPECT_EQ(app->connection.OpenSafeBox(text, open), 0);
    EXPECT_EQ(text, "非常抱歉，系统正在维护中，请稍候再操作。");

    BYTE query[kSafeBoxQuerySize] = {};
    int code = -1;
    server->SetReply(kReqSafeBoxQuery, kReplyOk, Bytes(kSafeBoxQuerySize, 9));
    EXPECT_EQ(app->connection.QuerySafeBox(text, query, &code), 1);
    EXPECT_EQ(code, kReplyOk);
    EXPECT_EQ(query[23], 9);
    server->SetReply(kReqSafeBoxQuery, 60101);
    EXPECT_EQ(app->connection.QuerySafeBox(text, query, &code), 0);
    EXPECT_EQ(code, 60101);
    EXPECT_EQ(text, "帐户已被禁用，请与管理员联系。");
}

struct TransferCase {
    // Becomes the end of the generated test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    bool save;
    std::uint32_t code;
    Bytes data;
    int result;
    std::string text;
    // What the amount, 1000 on the way in, holds after the call. It changes only when the server
    // allows a smaller part.
    int amountOut;  // for saving
};

class Transfers : public Requests, public testing::WithParamInterface<TransferCase> {};

TEST_P(Transfers, GiveTheirTexts)
{
    // Saving and taking share one body. The canned reply is set on the request that the case uses,
    // and the amount and code outputs are checked for saving only, as TakeSilver has neither.
    const TransferCase& c = GetParam();
    LaunchFields fields = fwtest::PlayerFields(0);
    fields.roomOptions = 4;
    fields.clientOptions = 0x1000000;
    std::strcpy(fields.gameName, "大字牌");
    Begin({}, fields);
    server->SetReply(c.save ? kReqSilverSave : kReqSilverTake, c.code, c.data);
    std::string text = "old";
    int amount = 1000, code = -1;
    const int result = c.save ? app->connection.SaveSilver(text, &amount, &code) : app->connection.TakeSilver(text, 1000, 5);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(text, c.text);
    if (c.save) {
        EXPECT_EQ(code, int(c.code));
        EXPECT_EQ(amount, c.amountOut);
    }
}

// The limits are worked out from the words. A gift of 500 with 100 to keep allows 400, which also
// goes back into the amount. A daily 3 used of 10 leaves 7, while 10 of 10 selects the text for an
// exhausted limit. Monthly numbers are 64-bit, low word first: {5, 0, 0, 2} is 5 used of 2 *
// 4294967296 = 8589934592, leaving 8589934587. Three words are too few for that pair and give the
// general failure text.
INSTANTIATE_TEST_SUITE_P(
    Replies, Transfers,
    testing::Values(
        TransferCase{"SaveOk", true, 10, {}, 1, "", 1000},
        TransferCase{"SaveForbidden", true, 60042, {}, 0, "系统禁止在【大字牌】里存放银子。", 1000},
        TransferCase{"SaveBelowTheMinimum", true, 211424, Words({300}), 0, "低于房间最低银子限制【300两】。", 1000},
        TransferCase{"SaveBelowTheMinimumCutShort", true, 211424, {}, 0, "操作失败！", 1000},
        TransferCase{"SaveGiftHands", true, 60070, Words({5}), 0,
                     "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 5 局才能转出。", 1000},
        TransferCase{"SaveGiftPart", true, 60092, Words({500, 100}), 0,
                     "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出400两。(至少保留100两)", 400},
        TransferCase{"SaveGiftPartCutShort", true, 60092, Words({500}), 0, "操作失败！", 1000},
        TransferCase{"SaveUnknown", true, 60039, {}, 0, "请先登录游戏大厅。", 1000},
        TransferCase{"TakeOk", false, 10, {}, 1, "银子已经成功划入您指定的游戏。", 0},
        TransferCase{"TakeWrongProtection", false, 1011, {}, 0, "保护密码计算结果错误。", 0},
        TransferCase{"TakeAboveTheMaximum", false, 211425, Words({9000}), 0, "高于房间最高银子限制【9000两】。", 0},
        TransferCase{"TakeDailyExhausted", false, 60086, Words({10, 10}), 0,
                     "系统限定每日划入【大字牌】不能超过10两，\r\n今天您已经超限，到明天才能划银。", 0},
        TransferCase{"TakeDailyRest", false, 60086, Words({3, 10}), 0,
                     "系统限定每日划入【大字牌】不能超过10两，\r\n今天您最多还可以划入7两。", 0},
        TransferCase{"TakeMonthlyExhausted", false, 60095, Words({10, 0, 10, 0}), 0,
                     "系统限定每月划入游戏不能超过10两，\r\n本月您已经超限，到下个月才能划银。", 0},
        TransferCase{"TakeMonthlyRestIn64Bits", false, 60095, Words({5, 0, 0, 2}), 0,
                     "系统限定每月划入游戏总额不能超过8589934592两，\r\n本月您最多还可以划入8589934587两。", 0},
        TransferCase{"TakeMonthlyCutShort", false, 60095, Words({5, 0, 0}), 0, "操作失败！", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Relief data is taken only at full length, so 100 bytes of configuration fail.
TEST_F(Requests, ReliefTakesWholeRecordsAndRefusesAnUnknownPlace)
{
    Begin();
    std::string text;
    WelfareConfig config{};
    server->SetReply(kReqWelfareConfig, kReplyOk, Bytes(kWelfareConfigSize, 3));
    EXPECT_EQ(app->connection.QueryWelfareConfig(text, 9, &config), 1);
    EXPECT_EQ(config.bytes[123], 3);
    EXPECT_TRUE(server->WaitFor("request 214010 length 320"));
    server->SetReply(kReqWelfareConfig, kReplyOk, Bytes(100, 3));
    EXPECT_EQ(app->connection.QueryWelfareConfig(text, 9, &config), 0);

    // Starts at -1 so that the refusal can be seen to set it to 0. The last claim does the same to
    // the 700 left by the successful one, so a failed claim never leaves an old amount behind.
    int amount = -1;
    EXPECT_EQ(app->connection.ClaimWelfare(text, 9, 2, &amount), 0);
    EXPECT_EQ(amount, 0);
    server->SetReply(kReqWelfareClaim, kReplyOk, Words({700}));
    EXPECT_EQ(app->connection.ClaimWelfare(text, 9, 1, &amount), 1);
    EXPECT_EQ(amount, 700);
    EXPECT_TRUE(server->WaitFor("request 214000 length 104"));
    server->SetReply(kReqWelfareClaim, kReplyOk, {});
    EXPECT_EQ(app->connection.ClaimWelfare(text, 9, 1, &amount), 0);
    EXPECT_EQ(amount, 0);
}

// A connection that keeps the record it is asked to send and answers at once.
class RecordingConnection : public CGameConnection {
public:
    RecordingConnection() : CGameConnection(nullptr, 0, 0, 0) {}
    // Takes the place of the network, so the send methods can be checked byte by byte. The record
    // must be copied before length is set to 0, because length carries the size sent on the way in
    // and the reply's size on the way out. Null reply data leaves the caller nothing to free.
    int Request(std::string&, int requestId, int* length, const void* data, int* replyCode, BYTE** replyData,
                int replyExpected) override
    {
        id = requestId;
        awaits = replyExpected;
        const auto* bytes = static_cast<const BYTE*>(data);
        sent.assign(bytes, bytes + (length ? *length : 0));
        if (length)
            *length = 0;
        if (replyCode)
            *replyCode = 0;
        if (replyData)
            *replyData = nullptr;
        return 1;
    }

    int id = 0;
    // Starts at -1, so the check for 0, meaning no reply is awaited, fails if Request was never
    // called.
    int awaits = -1;
    Bytes sent;
};

// Runs without a server or Begin. The recording connection is not handed the application, yet the
// records carry its user, room, table and chair, so the application and its seat records have to
// exist before the first send.
TEST_F(Requests, OneWayRequestsCarryTheHeaderAndTheirOwnWords)
{
    app = MakeApp(fwtest::PlayerFields(21300));  // user 1001, room 300, table 5, chair 1
    SeatOwnUser(*app);
    // Gives CallPlayer someone to find: user 2002 is called with chair 4, while user 3003, who is
    // in no record, goes out with chair -1.
    app->GetSeatRecord(4)->userId = 2002;
    app->GetSeatRecord(4)->chair = 4;
    using Send = std::function<int(RecordingConnection&)>;
    struct Case {
        const char* name;
        Send send;
        int id;
        std::size_t size;
        std::vector<std::pair<int, std::int32_t>> words;  // offset, value
        bool machineIdAt32;
    };
    // In the leave records, offset 0 names the user who leaves and offset 28 the own user who
    // sends it. Offset 16 is 1 when the two differ and 0 when the own user leaves.
    const Case cases[] = {
        {"start",
         [](RecordingConnection& c) {
             std::string text = "old";
             const int result = c.SendStart(text);
             EXPECT_EQ(text, "");
             return result;
         },
         kReqSendStart, 32, {{0, 1001}, {4, 300}, {8, 5}, {12, 1}, {16, 0}, {28, 0}}, false},
        {"a value", [](RecordingConnection& c) { return c.SendValue(-7); }, kReqValue, 36,
         {{0, 1001}, {12, 1}, {16, -7}, {32, 0}}, false},
        {"calling a seated player", [](RecordingConnection& c) { return c.CallPlayer(2002); }, kReqCallPlayer, 40,
         {{0, 1001}, {8, 5}, {16, 2002}, {20, 4}, {36, 0}}, false},
        {"calling a user in no record", [](RecordingConnection& c) { return c.CallPlayer(3003); }, kReqCallPlayer, 40,
         {{16, 3003}, {20, -1}}, false},
        {"another user leaves", [](RecordingConnection& c) { return c.LeaveTable(2002, 4); }, kReqLeave, 96,
         {{0, 2002}, {4, 300}, {8, 5}, {12, 4}, {16, 1}, {20, 5}, {24, 1}, {28, 1001}, {92, 0}}, true},
        {"the own user leaves", [](RecordingConnection& c) { return c.LeaveTable(1001, 1); }, kReqLeave, 96,
         {{0, 1001}, {12, 1}, {16, 0}, {28, 1001}}, true},
    };
    char machineId[kMachineIdSize];
    // Compared with the value computed on the running machine, so the test does not depend on
    // where it runs.
    GetMachineId(machineId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConnection connection;
        EXPECT_EQ(c.send(connection), 1);
        EXPECT_EQ(connection.id, c.id);
        EXPECT_EQ(connection.awaits, 0);
        ASSERT_EQ(connection.sent.size(), c.size);
        for (const auto& [offset, value] : c.words) {
            std::int32_t word;
            // Copied out because the sent bytes have no guaranteed alignment for a 32-bit read.
            std::memcpy(&word, connection.sent.data() + offset, 4);
            EXPECT_EQ(word, value) << "at " << offset;
        }
        if (c.machineIdAt32) {
            EXPECT_EQ(std::memcmp(connection.sent.data() + 32, machineId, kMachineIdSize), 0);
        }
    }
}

TEST_F(Requests, ChatIsCutTo61BytesOnACharacterBoundary)
{
    Begin();
    std::string text;
    ASSERT_EQ(app->connection.Enter(text), 1);
    EXPECT_EQ(app->connection.SendChat(std::string(100, 'a').c_str()), 1);
    EXPECT_TRUE(server->WaitFor("chat from 1001: " + std::string(61, 'a')));
    std::string chinese;
    for (int i = 0; i < 40; ++i)
        chinese += "好";
    EXPECT_EQ(app->connection.SendTableChat(chinese.c_str()), 1);
    // The 61st byte would be the first of another character, so the cut falls back to 60.
    EXPECT_TRUE(server->WaitFor("table chat from 1001: " + chinese.substr(0, 60)));
    // A line that went on past the 60 bytes would also contain the awaited text, so the exact
    // length is checked as well.
    for (const std::string& line : server->Transcript()) {
        if (line.rfind("table chat", 0) == 0) {
            EXPECT_EQ(line.size(), std::string("table chat from 1001: ").size() + 60);
        }
    }
}

// Times come from the manual clock, so they are exact: one reply of 250 ms and one of 0 give an
// average of 125 and a longest of 250. Sending the statistics resets them, which the reply count
// of 0 at the end confirms.
TEST_F(Requests, NetworkStatisticsSendTheAverageAndTheLongestAndStartAgain)
{
    Begin();
    EXPECT_EQ(app->connection.SendNetStats(), 1);
    EXPECT_TRUE(server->WaitFor("net stats user 1001 average 0 longest 0"));
    // One reply that takes 250 ms and one at once.
    server->HoldReplies(kReqHandRunning);
    // QueryHandRunning blocks this thread until its reply comes, so a second thread has to let it
    // go. The clock moves before the release; the other way round, the reply could arrive with no
    // time passed.
    std::thread releaser([&] {
        if (server->WaitFor("held reply")) {
            platform::AdvanceManualClock(250);
            server->ReleaseHeld();
        }
    });
    app->connection.QueryHandRunning();
    // The clock has stopped moving once this thread has ended, so the next query measures 0 ms.
    releaser.join();
    app->connection.QueryHandRunning();
    EXPECT_EQ(app->connection.SendNetStats(), 1);
    EXPECT_TRUE(server->WaitFor("average 125 longest 250"));
    EXPECT_EQ(app->connection.GetStatistics().replies, 0u);
}

}  // namespace
