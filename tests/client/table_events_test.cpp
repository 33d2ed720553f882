// The game's engine events: each id reaches its step of the scene with its
// card or its copy, the result the pump is given, and what the scene does
// itself for the buttons, the dealt cards and the settlement box.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "client/game_requests.h"
#include "client/table_scene.h"
#include "client/zipai_connection.h"
#include "engine/runtime/button_frame.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/text_button.h"
#include "tests/client/scene_fixture.h"

namespace {

using scenetest::SceneTest;

// Starts a scene on the test skin with call recording on, then feeds it engine event ids, either
// straight into OnEvent or through PostMessage and PumpMessages. A recorded call is a string
// holding the step's name and arguments, so one comparison shows both which step ran and what it
// was given. The calls list lives in the scene and grows across events, so tests clear it between
// two deliveries. Where the scene acts by itself, the tests read the cards, buttons, box position
// or claims instead. The last test puts a recording connection into the app to see which server
// messages leave.
class TableEvents : public SceneTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the skin has to be chosen before StartScene, which
        // starts the table on it.
        SceneTest::SetUp();
        UseTestSkin();
        StartScene();
        // Switched on after the start, so the steps the start itself takes do not land in calls.
        Scene().record = true;
    }
    // Back to the wall, as between two events, with the scheduled move kept.
    void ResetCard(CardEntity&)
    {
        // Read before ResetTable and written back after it, so that later rows still find the "2
        // 44" they expect, whatever the reset does to the pair.
        const int32_t seat = Scene().m_pendingSeat, card = Scene().m_pendingCard;
        Scene().ResetTable();
        Scene().m_pendingSeat = seat;
        Scene().m_pendingCard = card;
    }
};

// Which payload a row's message carries: nothing, the card's control id as a word, a copy of nine
// chi ids, or a copy of a MouseState.
enum class Data { None, Card, Combination, Key };

TEST_F(TableEvents, EveryIdReachesItsStep)
{
    CardEntity* card = Scene().Card(7);
    ASSERT_NE(card, nullptr);
    // These two values come back in the rows for the scheduled moves, as in "AnimateSao 2 44 "
    // followed by the card's index.
    Scene().m_pendingSeat = 2;
    Scene().m_pendingCard = 44;
    // The message carries the card's control id while the recorded call names its index, so a
    // match shows that the id was resolved to the right card.
    const std::string seven = std::to_string(card->GetIndex());
    struct Case {
        uint32_t code;
        Data data;
        std::string call;  // empty: no step of the flow
        // What OnEvent returns. In the table 0 occurs only in rows that carry a card or a
        // combination; the rows without data and those with a MouseState expect 1.
        int result;
    };
    // An empty call means that nothing is recorded, not that nothing happens: 210016 to 210018 put
    // a card into a hand, and 210045 and 210046 send a message, each checked in a test of its own.
    // 210013 is not in this table either, as the relief test covers it.
    const std::vector<Case> cases = {
        {210000, Data::None, "", 1},
        {210001, Data::None, "", 1},
        {210002, Data::None, "OnStartButton", 1},
        {210003, Data::None, "AskToSeeCards", 1},
        {210004, Data::None, "OnPassButton", 1},
        {210005, Data::None, "OnChiButton", 1},
        {210006, Data::None, "OnPengButton", 1},
        {210007, Data::None, "OnHuButton", 1},
        {210008, Data::None, "ToggleSort", 1},
        {210009, Data::None, "", 1},
        {210010, Data::None, "ToggleAutoPlay", 1},
        {210011, Data::Key, "", 1},
        {210014, Data::None, "", 1},
        {210015, Data::None, "", 1},
        {210016, Data::Card, "", 0},
        {210017, Data::Card, "", 0},
        {210018, Data::Card, "", 0},
        {210019, Data::None, "", 1},
        {210020, Data::None, "", 1},
        {210021, Data::Key, "", 1},
        {210022, Data::None, "", 1},
        {210023, Data::None, "", 1},
        {210024, Data::None, "", 1},
        {210025, Data::None, "DealBankerCard", 1},
        {210026, Data::None, "StartPlay", 1},
        {210027, Data::None, "ShowTurn", 1},
        {210028, Data::Card, "Discard " + seven, 0},
        {210029, Data::Card, "ForcedDiscard " + seven, 0},
        {210030, Data::None, "OnTurnTimeout", 1},
        {210031, Data::None, "RequestDraw", 1},
        {210032, Data::Combination, "RequestChi 11,-1", 0},
        {210033, Data::Card, "AnimateSao 2 44 " + seven, 0},
        {210034, Data::Card, "AnimateGuoSao 2 44 " + seven, 0},
        {210035, Data::Card, "AnimateSaoChuan 2 44 " + seven, 0},
        {210036, Data::Card, "AnimateSaoChuanMeld 2 44 " + seven, 0},
        {210037, Data::None, "RequestFour256", 1},
        {210038, Data::None, "RequestFour1024", 1},
        {210039, Data::None, "", 1},
        {210040, Data::None, "RequestFour512", 1},
        {210041, Data::None, "EnterFanXinPhase", 1},
        {210042, Data::Card, "TurnUpFanXin " + seven, 0},
        {210043, Data::None, "ShowSettlement", 1},
        {210044, Data::None, "PrepareNextHand", 1},
        {210045, Data::None, "", 1},
        {210046, Data::None, "", 1},
        {210047, Data::None, "", 1},
        {210048, Data::None, "", 1},
        {210049, Data::Card, "", 1},
        {210050, Data::Combination, "", 1},
    };
    for (const Case& c : cases) {
        Scene().calls.clear();
        // Builds the data anew for both deliveries, because the queue frees the copy it is given
        // and one object could not serve twice.
        const auto make = [&]() {
            switch (c.data) {
            case Data::Card: return MessageData::Word(card->GetControlId());
            case Data::Combination: {
                std::array<int32_t, 9> chi;
                chi.fill(-1);
                // Nine ids with only the first one filled in; the expected "RequestChi 11,-1"
                // shows this value followed by a filler.
                chi[0] = 11;
                return MessageData::CopyOf(chi);
            }
            case Data::Key: return MessageData::CopyOf(MouseState{});
            default: return MessageData{};
            }
        };
        // Straight into the hook, for its result...
        ControlMessage message{c.code, make(), 0};
        EXPECT_EQ(Scene().OnEvent(message), c.result) << c.code;
        // A copy, as calls is cleared before the second delivery, which has to produce the same
        // list.
        const std::vector<std::string> direct = Scene().calls;
        EXPECT_EQ(direct, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call}) << c.code;
        // ...and through the queue, which frees an owned copy once whatever
        // the hook says.
        Scene().calls.clear();
        // A dealt-card event moves the card into a seat's hand, so the table is put back before
        // the same event arrives again, and once more before the next row.
        ResetCard(*card);
        World().PostMessage(c.code, make());
        Scene().PumpMessages();
        EXPECT_EQ(Scene().calls, direct) << c.code;
        ResetCard(*card);
    }
}

TEST_F(TableEvents, EventsNamingNoCardOfTheTableDoNothing)
{
    // A control that is no card, a card id long gone, and no id at all.
    const int32_t strangers[] = {Scene().m_seats[0]->GetControlId(), 999999, 0};
    // Three ids against four codes: one dealt-card event, both kinds of discard and the turn-up. A
    // step that used the id without finding a card first would fail here.
    for (const int32_t id : strangers)
        for (const uint32_t code : {210016u, 210028u, 210029u, 210042u}) {
            Scene().calls.clear();
            World().PostMessage(code, MessageData::Word(id));
            Scene().PumpMessages();
            EXPECT_TRUE(Scene().calls.empty()) << code << " " << id;
        }
    // A chi combination too short to hold nine ids.
    World().PostMessage(210032, MessageData::CopyOf(int32_t(5)));
    // The message holds one int32_t, 4 bytes, where nine ids take 36, so it has to be dropped
    // before anything is read from it.
    Scene().PumpMessages();
    EXPECT_TRUE(Scene().calls.empty());
}

TEST_F(TableEvents, ADealtCardJoinsItsSeat)
{
    // This test looks at the card and the seat themselves, not at recorded calls.
    Scene().record = false;
    struct Case {
        int seat;
        bool faceUp;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        CardEntity* card = Scene().Card(10 + c.seat);
        card->SetCardId(5 + c.seat);
        // Set on all three cards beforehand, so that the check below can tell a cleared flag from
        // an untouched one.
        card->SetDragging(1);
        // The seat is part of the event id: 210016 deals to seat 0, 210017 to seat 1 and 210018 to
        // seat 2.
        World().PostMessage(210016 + uint32_t(c.seat), MessageData::Word(card->GetControlId()));
        Scene().PumpMessages();
        EXPECT_EQ(card->GetOwner(), c.seat);
        EXPECT_EQ(card->GetState(), kCardStateHand);
        EXPECT_EQ(card->IsFaceUp() != 0, c.faceUp) << "only the own seat's cards turn up";
        // The own seat's card loses the flag set above; the cards of seats 1 and 2 keep it.
        EXPECT_EQ(card->IsDragging() != 0, !c.faceUp);
        EXPECT_DOUBLE_EQ(card->Sprite()->GetAngle(), Scene().Seat(c.seat)->GetAngle());
        EXPECT_EQ(Scene().Seat(c.seat)->GetHandCount(), 1);
    }
}

TEST_F(TableEvents, SpaceKeyPressesTheFirstButtonThatQualifies)
{
    Scene().record = true;
    TextButton* start = Scene().m_startButton;
    TextButton* pass = Scene().m_actionButtons[0];
    // Sends one key press. The second pump delivers a message that was posted while the first one
    // handled the key.
    const auto space = [&](int32_t key) {
        MouseState state;
        state.keyDown = key;
        World().PostMessage(210011, MessageData::CopyOf(state));
        Scene().PumpMessages();
        Scene().PumpMessages();
    };
    // The start button and the pass button both shown: the start button.
    start->Show();
    Scene().m_actionBar->Show();
    pass->Show();
    pass->SetEnabled(1);
    space(32);
    // One call although both buttons qualify: a press must not go on to the pass button once the
    // start button has taken it.
    EXPECT_EQ(Scene().calls, (std::vector<std::string>{"OnStartButton"}));
    Scene().calls.clear();
    space('A');
    EXPECT_TRUE(Scene().calls.empty()) << "another key presses nothing";
    // With the start button hidden the same key falls through to the pass button.
    start->Hide();
    space(32);
    EXPECT_EQ(Scene().calls, (std::vector<std::string>{"OnPassButton"}));
    Scene().calls.clear();
    // The pass button stays visible but no longer qualifies, which leaves the settlement box as
    // the next candidate.
    pass->SetEnabled(0);
    // The settlement box sliding in: its OK button waits.
    Scene().ShowEntity(Scene().m_settlementBox, 1);
    Scene().ApplyMoveTo(Scene().m_settlementBox, 0, 500, 300, 5, 0, 0, MessageData{}, 0);
    RunFrames(60);
    space(32);
    EXPECT_TRUE(Scene().calls.empty());
    // Ends the slide where it is instead of waiting for its target. With no move left on the box,
    // the same key now reaches its OK button.
    Scene().StopEntityApplies(Scene().m_settlementBox->GetId(), 7, kCancelFreeMessage);
    RunFrames(60);
    space(32);
    EXPECT_EQ(Scene().calls, (std::vector<std::string>{"PrepareNextHand"}));
}

TEST_F(TableEvents, TheSettlementBoxIsDraggedOnlyWhileItRests)
{
    Entity* box = Scene().m_settlementBox;
    Scene().ShowEntity(box, 1);
    Scene().MoveEntityTo(box, 400, 300);
    MouseState drag;
    drag.dx = 15;
    drag.dy = -5;
    World().PostMessage(210021, MessageData::CopyOf(drag));
    Scene().PumpMessages();
    // The drag's offsets are added to the box's position: 400 + 15 = 415 and 300 - 5 = 295.
    EXPECT_EQ(box->GetX(), 415);
    EXPECT_EQ(box->GetY(), 295);
    // The slide heads for 0, 0, so x can only fall from here. Had the drag been applied as well,
    // its 15 pixels would lift x above the value read before it.
    Scene().ApplyMoveTo(box, 0, 0, 0, 1, 0, 0, MessageData{}, 0);
    RunFrames(30);
    const int32_t x = box->GetX();
    World().PostMessage(210021, MessageData::CopyOf(drag));
    Scene().PumpMessages();
    EXPECT_LE(box->GetX(), x) << "the drag does not move a sliding box";
    Scene().ShowEntity(box, 0);
    World().PostMessage(210021, MessageData::CopyOf(drag));
    Scene().PumpMessages();
}

TEST_F(TableEvents, ReliefClaimsOnceAndHidesItsButton)
{
    // Shown first, so that finding it hidden afterwards is the claim's doing.
    Scene().ShowControl(Scene().m_reliefButton, 1);
    World().PostMessage(210013, MessageData{});
    Scene().PumpMessages();
    EXPECT_EQ(frame->pane.claims.size(), 1u);
    EXPECT_FALSE(Scene().m_reliefButton->IsVisible());
}

// The game's requests as the connection would send them: id and sub-code.
class MessageLog : public CZiPaiConnection {
public:
    int Request(std::string& text, int requestId, int* length, const void* data, int* replyCode, BYTE** replyData,
                int) override
    {
        GameMessage record{};
        // Copies no more than the caller's length and no more than the record holds. A shorter
        // message leaves the rest of the zeroed record at 0. The length has to be read here, since
        // the same variable is set to 0 below for the empty reply.
        std::memcpy(&record, data, std::size_t(std::min<int>(*length, int(sizeof record))));
        sent.emplace_back(requestId, record.subCode);
        text.clear();
        *replyCode = 0;
        *replyData = nullptr;
        *length = 0;
        // Reports success with an empty reply: no text, code 0, no data and length 0.
        return 1;
    }
    // Request id and sub-code of the messages, in the order they were sent.
    std::vector<std::pair<int, int>> sent;
};

TEST_F(TableEvents, OnlineFollowUpsSendTheirServerMessages)
{
    MessageLog log;
    app->connection = &log;
    struct Case {
        uint32_t event;
        int subCode;
    };
    // Both events go out under the request id 229510 and differ only in the sub-code.
    for (const Case c : {Case{210045, 19840333}, Case{210046, 19840334}}) {
        log.sent.clear();
        World().PostMessage(c.event, MessageData{});
        Scene().PumpMessages();
        EXPECT_EQ(log.sent, (std::vector<std::pair<int, int>>{{229510, c.subCode}})) << c.event;
    }
    // The log is a local object, so the app must let go of it before the test returns. The check
    // above is an EXPECT and not an ASSERT, so a mismatch still gets to this line.
    app->connection = nullptr;
}

}  // namespace
