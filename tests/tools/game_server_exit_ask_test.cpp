// A player's request to leave the running hand and another player's answer
// go to the rest of the table as they came, under the sender's own identity.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/tools/game_server_fixture.h"

namespace gstest {
namespace {

constexpr int kSecondUser = 1002;
constexpr std::uint32_t kExitAsk = 400006;
constexpr std::uint32_t kExitReply = 400007;

Bytes ExitAsk(int userId, int chair, const char* reason, std::size_t size = 80)
{
    Bytes body = Head(size, userId, kTable, chair);
    std::memcpy(body.data() + 16, reason, std::min(std::strlen(reason), size > 16 ? size - 16 : 0));
    return body;
}

Bytes ExitReply(int userId, int chair, int askingUserId, int agree)
{
    Bytes body = Head(40, userId, kTable, chair);
    PutWord(body, 16, askingUserId);
    PutWord(body, 20, agree);
    return body;
}

class GameServerExitAsk : public GameServerTest {
protected:
    void SetUp() override
    {
        Start(Options(kDrawnDeck, {{kTable, 2}}));
        EnterSeat(a, server->port(), kPlayerUser, 0);
        EnterSeat(b, server->port(), kSecondUser, 1);
    }
    WireClient a, b;
};

TEST_F(GameServerExitAsk, TheAskAndTheAnswerReachTheOtherPlayers)
{
    ASSERT_TRUE(a.Post(kExitAsk, ExitAsk(kPlayerUser, 0, "家里有事")));
    const std::optional<Message> asked = b.NextOf(kExitAsk);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->data, ExitAsk(kPlayerUser, 0, "家里有事"));

    ASSERT_TRUE(b.Post(kExitReply, ExitReply(kSecondUser, 1, kPlayerUser, 1)));
    const std::optional<Message> answered = a.NextOf(kExitReply);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->data, ExitReply(kSecondUser, 1, kPlayerUser, 1));
    // Neither came back to its sender.
    EXPECT_FALSE(a.NextOf(kExitAsk, 200).has_value());
    EXPECT_FALSE(b.NextOf(kExitReply, 200).has_value());
}

TEST_F(GameServerExitAsk, AnAskUnderAnotherIdentityOrCutShortGoesNowhere)
{
    const struct {
        const char* what;
        Bytes body;
    } refused[] = {
        {"another user's identity", ExitAsk(kSecondUser, 0, "x")},
        {"another chair", ExitAsk(kPlayerUser, 1, "x")},
        {"a body cut short", ExitAsk(kPlayerUser, 0, "x", 79)},
    };
    for (const auto& r : refused)
        ASSERT_TRUE(a.Post(kExitAsk, r.body)) << r.what;
    // The next the other seat gets is the next one sent.
    ASSERT_TRUE(a.Post(kExitAsk, ExitAsk(kPlayerUser, 0, "真的")));
    const std::optional<Message> next = b.NextOf(kExitAsk);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->data, ExitAsk(kPlayerUser, 0, "真的"));
}

}  // namespace
}  // namespace gstest
