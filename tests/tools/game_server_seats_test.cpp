// Two clients and an automatic player at one table: the ready relayed to
// everyone, a player leaving a running hand (by request or by a connection
// that either side closes) ends the table's game for the others, and the seats' game
// messages are relayed with the sender's own identity.
#include <gtest/gtest.h>

#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

constexpr int kSecondUser = 1002;

Bytes GameMessage(int userId, int chair, std::int32_t subCode, const Bytes& payload)
{
    Bytes body = Head(40 + payload.size(), userId, kTable, chair);
    PutWord(body, 16, -2);
    PutWord(body, 20, 77);
    PutWord(body, 24, subCode);
    body[36] = static_cast<std::uint8_t>(payload.size() & 0xff);
    body[37] = static_cast<std::uint8_t>(payload.size() >> 8);
    std::copy(payload.begin(), payload.end(), body.begin() + 38);
    return body;
}

class GameServerSeats : public GameServerTest {
protected:
    void SetUp() override
    {
        Start(Options(kDrawnDeck, {{kTable, 2}}));
        EnterSeat(a, server->port(), kPlayerUser, 0);
        EnterSeat(b, server->port(), kSecondUser, 1);
    }

    // Both ready: each sees the other's ready and its own deal.
    void DealHand(int handNumber) { DealHand(a, b, handNumber); }
    static void DealHand(WireClient& a, WireClient& b, int handNumber)
    {
        a.Post(kReqSendStart, Head(32, kPlayerUser, kTable, 0));
        const std::optional<Message> ready = b.NextOf(201160);
        ASSERT_TRUE(ready.has_value());
        EXPECT_EQ(WordAt(ready->data, 0), kPlayerUser);
        EXPECT_EQ(WordAt(ready->data, 12), 0);
        b.Post(kReqSendStart, Head(32, kSecondUser, kTable, 1));
        for (WireClient* c : {&a, &b}) {
            const std::optional<Message> deal = c->NextOf(211040);
            ASSERT_TRUE(deal.has_value());
            EXPECT_EQ(WordAt(deal->data, 32), handNumber);
        }
    }

    WireClient a;
    WireClient b;
};

enum class Leaving { Request, ClientCloses, ServerCloses };

struct LeaveCase {
    const char* name;
    Leaving how;
};

class GameServerLeaving : public GameServerSeats, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(GameServerLeaving, PlayerLeavingARunningHandEndsTheTablesGame)
{
    DealHand(1);
    if (GetParam().how == Leaving::ClientCloses) {
        a.Close();
    } else if (GetParam().how == Leaving::ServerCloses) {
        server->DropUser(kPlayerUser);
        EXPECT_TRUE(a.WaitClosed());
    } else {
        LeaveRecord leave{};
        leave.userId = kPlayerUser;
        leave.tableNo = kTable;
        Bytes body(sizeof leave);
        std::memcpy(body.data(), &leave, sizeof leave);
        a.Post(kReqLeave, body);
    }
    const std::optional<Message> closed = b.NextOf(211000);
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(WordAt(closed->data, 0), kPlayerUser);
    EXPECT_EQ(WordAt(closed->data, 4), 0);  // the chair that left
    EXPECT_EQ(WordAt(closed->data, 8), 0);  // no forced quit
    const std::optional<Message> running = b.Request(kReqHandRunning, Head(32, kSecondUser, kTable, 1));
    ASSERT_TRUE(running.has_value());
    EXPECT_EQ(running->id, static_cast<std::uint32_t>(kReplyOk));
    // A move of the ended hand is refused.
    Bytes draw = Head(96, kSecondUser, kTable, 1);
    const std::optional<Message> refused = b.Request(229000, draw);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->id, 1010u);

    // The chair is taken again and a new hand starts.
    WireClient again;
    EnterSeat(again, server->port(), kPlayerUser, 0);
    DealHand(again, b, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, GameServerLeaving,
                         ::testing::Values(LeaveCase{"LeaveRequest", Leaving::Request},
                                           LeaveCase{"ClientClosesTheConnection", Leaving::ClientCloses},
                                           LeaveCase{"ServerClosesTheConnection", Leaving::ServerCloses}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

TEST_F(GameServerSeats, GameMessagesGoToTheTableWithTheSendersIdentity)
{
    DealHand(1);
    const Bytes on = {1, 0, 0, 0};
    const std::optional<Message> sent = a.Request(229500, GameMessage(kPlayerUser, 0, 19840328, on));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->id, 10u);
    for (WireClient* c : {&a, &b}) {
        const std::optional<Message> relayed = c->NextOf(229500);
        ASSERT_TRUE(relayed.has_value());
        EXPECT_EQ(relayed->data, GameMessage(kPlayerUser, 0, 19840328, on));
    }

    struct Row {
        const char* what;
        Bytes body;
    } refused[] = {
        {"another user's identity", GameMessage(kSecondUser, 0, 19840328, on)},
        {"another chair", GameMessage(kPlayerUser, 1, 19840328, on)},
        {"a payload over 256 bytes", GameMessage(kPlayerUser, 0, 19840328, Bytes(257, 7))},
        {"a length beyond the body", [&] {
             Bytes b = GameMessage(kPlayerUser, 0, 19840328, on);
             b[36] = 5;
             return b;
         }()},
        {"a body cut short", Bytes(Head(36, kPlayerUser, kTable, 0))},
    };
    for (const Row& r : refused) {
        const std::optional<Message> reply = a.Request(229500, r.body);
        ASSERT_TRUE(reply.has_value()) << r.what;
        EXPECT_EQ(reply->id, 1010u) << r.what;
    }

    // The online list comes back to the one who asked, one word per seat.
    ASSERT_TRUE(a.Request(229510, GameMessage(kPlayerUser, 0, 19840334, {})).has_value());
    const std::optional<Message> list = a.NextOf(229500);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->data.size(), 52u);
    EXPECT_EQ(WordAt(list->data, 24), 19840334);
    EXPECT_EQ(list->data[36], 12);
    for (std::size_t s = 0; s < 3; ++s)
        EXPECT_EQ(WordAt(list->data, 38 + 4 * s), 1) << "seat " << s;
    // None of the refused ones reached the other seat: the next it gets is
    // the next one sent.
    const Bytes back = {0, 0, 0, 0};
    a.Post(229500, GameMessage(kPlayerUser, 0, 19840329, back));
    const std::optional<Message> next = b.NextOf(229500);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(WordAt(next->data, 24), 19840329);
}

}  // namespace
}  // namespace gstest
