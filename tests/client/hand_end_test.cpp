// The end of a hand on the table: the points of a hu-xi total, the hand-end
// record read with its counts and seats checked, the hu display, the
// turn-up step's click rule and its time-out, the settlement box (with a
// screenshot of it), the drawn hand and the next hand's preparation.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "client/card_entity.h"
#include "client/hand_end.h"
#include "client/hand_flow.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "tests/client/end_fixture.h"

namespace {

using flowtest::Bytes;

TEST(SettlementPoints, TruncateTowardZeroAndNeverOverflow)
{
    struct Case {
        int32_t huXi;
        bool fivePoints;
        int32_t points;
    };
    // The points are (huXi - 10) / 5 + 1 or (huXi - 15) / 3 + 1, and the division drops the
    // fraction toward zero. So 9 still gives -1 / 5 + 1 = 1, and 4 gives -6 / 5 + 1 = 0. The
    // INT32_MIN rows compute in 64 bits because the subtraction alone would overflow.
    const Case cases[] = {
        {10, true, 1},  {14, true, 1},   {15, true, 2},  {9, true, 1},     {4, true, 0},    {0, true, -1},
        {15, false, 1}, {14, false, 1},  {17, false, 1}, {18, false, 2},   {30, false, 6},  {0, false, -4},
        {13, false, 1}, {12, false, 0},
        {INT32_MAX, true, (INT32_MAX - 10) / 5 + 1},   {INT32_MIN, true, int32_t((int64_t(INT32_MIN) - 10) / 5 + 1)},
        {INT32_MAX, false, (INT32_MAX - 15) / 3 + 1},  {INT32_MIN, false, int32_t((int64_t(INT32_MIN) - 15) / 3 + 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettlementPoints(c.huXi, c.fivePoints), c.points) << c.huXi << (c.fivePoints ? " /5" : " /3");
    // A sum beyond the range stops at its limit instead of wrapping to the other sign.
    EXPECT_EQ(BoundedSum(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(BoundedSum(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(BoundedSum(7, -3), 4);
}

// A hand-end record: winner 0 on seat 1's discard, 30 hu-xi, three undrawn
// cards and two winning melds.
HandEndRecord WinRecord()
{
    HandEndRecord r{};
    // Writes a word at its byte offset in the record. The offset must leave four bytes before the
    // record's end, as nothing checks it.
    auto put = [&r](int offset, int32_t value) { std::memcpy(reinterpret_cast<BYTE*>(&r) + offset, &value, 4); };
    put(0, kEndOnDiscard);
    // What the winner gains the other two seats lose: 12 - 6 - 6 = 0 and 240 - 120 - 120 = 0.
    for (int s = 0; s < 3; ++s) {
        put(288 + 4 * s, s == 0 ? 12 : -6);
        put(320 + 4 * s, s == 0 ? 240 : -120);
    }
    put(660, 1);
    put(676, 1);
    put(680, 0);
    put(724, 1);
    r.wall[0] = 13;
    r.wall[1] = 27;
    r.wall[2] = 71;
    r.undrawnCount = 3;
    r.winner.seat = 0;
    r.winner.melds[0] = WireMeldKinds{{14, 14, 14, 0}, 6, 16};
    r.winner.melds[1] = WireMeldKinds{{1, 2, 3, 0}, 3, 1};
    r.winner.melds[2] = WireMeldKinds{{4, 4, 14, 0}, 0, 1};
    r.winner.bonusCount = 2;
    r.winner.winScore = 30;
    return r;
}

TEST(HandEndRecord, CountsSeatsAndIdsOutOfRangeAreClamped)
{
    struct Case {
        const char* name;
        int32_t count, winner, discarder, firstId, meldKind;
        int32_t seenCount, seenWinner, seenDiscarder, seenFirstId, seenMeldKind;
    };
    // Each row breaks one rule. A count of 25 is cut to the 20 the record holds and -4 becomes 0.
    // Seats 7 and -9 become -1, as does card id 80, the first past the deck. Meld kind 20 is still
    // valid, while 21 becomes 0.
    const Case cases[] = {
        {"as sent", 3, 0, 1, 13, 14, 3, 0, 1, 13, 14},
        {"the whole wall", 20, 2, -1, 13, 20, 20, 2, -1, 13, 20},
        {"more than the record holds", 25, 0, 1, 13, 14, 20, 0, 1, 13, 14},
        {"a negative count", -4, 0, 1, 13, 14, 0, 0, 1, 13, -1},
        {"seats off the table", 3, 7, -9, 13, 14, 3, -1, -1, 13, 14},
        {"ids and kinds outside the deck", 3, 0, 1, 80, 21, 3, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandEndRecord r = WinRecord();
        r.undrawnCount = c.count;
        r.meld.huLoser = c.discarder;
        // The winner is read from this offset and not from winner.seat, which stays 0 here while
        // the second row expects 2.
        std::memcpy(reinterpret_cast<BYTE*>(&r) + 680, &c.winner, 4);
        r.wall[0] = c.firstId;
        r.winner.melds[0].kinds[0] = c.meldKind;
        CZiPaiDataStore store;
        store.SetHandEnd(r);
        const HandEndView view = ReadHandEnd(store);
        EXPECT_EQ(view.undrawnCount, c.seenCount);
        EXPECT_EQ(view.winner, c.seenWinner);
        EXPECT_EQ(view.discarder, c.seenDiscarder);
        if (c.seenCount > 0) {
            EXPECT_EQ(view.undrawn[0], c.seenFirstId);
        }
        // A negative expectation means that the row does not check the kind.
        if (c.seenMeldKind >= 0) {
            EXPECT_EQ(view.melds[0].kinds[0], c.seenMeldKind);
        }
        // Slots past the count must hold -1, so leftover ids of the record cannot pass for cards.
        for (int i = view.undrawnCount; i < kUndrawnMax; ++i)
            EXPECT_EQ(view.undrawn[std::size_t(i)], -1);
    }
}

// Gives 0 for a card without a record or without a click slot, so the callers can compare the code
// without a null check.
uint32_t ClickCode(const CardEntity& card)
{
    const ControlMessage* slot = card.GetRecord() ? card.GetRecord()->GetEventSlot(kSlotClick) : nullptr;
    return slot ? slot->code : 0;
}

class HandEnd : public endtest::EndTest {
protected:
    // The order matters: the hand has to be dealt and waiting for a discard before the end record
    // arrives, as it does at a real table.
    void PlayToEnd(const HandEndRecord& record)
    {
        StartScene();
        DealAndPlay(0);
        ASSERT_EQ(Scene().m_phase, kPhaseDiscard);
        Notify(211080, flowtest::RecordBytes(record));
    }
    // Frames until the scene is in that phase; false when it never gets there.
    bool RunUntilPhase(int32_t phase)
    {
        // At most 400 steps of 60, so a phase that never comes ends as a failed assertion and not
        // as an endless loop.
        for (int i = 0; i < 400 && Scene().m_phase != phase; ++i)
            RunFrames(60);
        return Scene().m_phase == phase;
    }
    // Visible is not enough: the box must also have no effect still running on it, so that a
    // picture shows it at rest.
    bool RunUntilSettlement()
    {
        for (int i = 0; i < 400; ++i) {
            RunFrames(60);
            Entity* box = Scene().m_settlementBox;
            if (box->IsVisible() && !World().HasApplyOnEntity(box->GetId()))
                return true;
        }
        return false;
    }
    // Keeps the order of the scene's cards, so front and back are the ends of the deck's index
    // order. Unlike CardsOf it does not ask for an owner.
    std::vector<CardEntity*> InState(int32_t state)
    {
        std::vector<CardEntity*> cards;
        for (CardEntity* card : Scene().m_cards)
            if (card->GetState() == state)
                cards.push_back(card);
        return cards;
    }
    // Looks for the first game message with this sub-code and returns the card index it carries at
    // byte 38, or -1 when none was sent.
    int SentFanXinIndex()
    {
        for (const flowtest::SentRequest& r : game.sent)
            if (r.id == kReqGameMessage && r.Word(24) == kGmFanxinCard)
                return r.Word(38);
        return -1;
    }
};

TEST_F(HandEnd, TheWinnerTurnsUpAWallCardAndTheSettlementBoxFollows)
{
    PlayToEnd(WinRecord());
    EXPECT_EQ(Scene().m_phase, kPhaseHandEnded);
    const std::string chat = Chat();
    EXPECT_NE(chat.find("胡：<c=255>东风 <>"), std::string::npos) << chat;
    ASSERT_TRUE(RunUntilPhase(kPhaseFanXin));
    EXPECT_TRUE(Scene().m_clock->IsVisible());
    EXPECT_EQ(Scene().m_clock->GetValue(), 3);
    const auto offered = InState(kCardStateFanXin);
    ASSERT_FALSE(offered.empty());
    for (CardEntity* card : offered) {
        // The offered cards lie face down, so the winner chooses without seeing them.
        EXPECT_FALSE(card->IsFaceUp());
        EXPECT_EQ(ClickCode(*card), uint32_t(kEvFanXinClick)) << card->GetIndex();
    }
    // The winner's click: the card and the ones after it turn, the others hear of it.
    CardEntity* clicked = offered.front();
    // Built by hand as the control would send it; the scene finds the card by its control id.
    ControlMessage click{kEvFanXinClick, MessageData::Word(clicked->GetControlId()), 0};
    Scene().OnEvent(click);
    EXPECT_EQ(Scene().m_phase, kPhaseIdle);
    EXPECT_EQ(SentFanXinIndex(), clicked->GetIndex());
    EXPECT_EQ(clicked->GetState(), kCardStateTurned);
    // Whichever card is clicked becomes the first id of the record's wall, here 13. The choice
    // settles the place and not the card.
    EXPECT_EQ(clicked->GetCardId(), 13);
    // The other undrawn cards from the end of the deck down, in the record's order.
    EXPECT_EQ(offered.back()->GetCardId(), 27);
    EXPECT_EQ(offered[offered.size() - 2]->GetCardId(), 71);
    ASSERT_EQ(InState(kCardStateTurned).size(), 3u);
    // The own message relayed back changes nothing.
    From(0, kGmFanxinCard, {offered.back()->GetIndex()});
    EXPECT_EQ(offered.back()->GetCardId(), 27);
    ASSERT_TRUE(RunUntilSettlement());
    EXPECT_FALSE(Scene().m_clock->IsVisible());
    RunFrames(1500);  // the seats' score changes fade in under the box
    Shot("settlement_after_hu.png");
}

TEST_F(HandEnd, OnlyTheWinnersClientTakesClicksAndEveryClockTurnsTheLastCardAfterThreeSeconds)
{
    HandEndRecord r = WinRecord();
    // The winner stands twice in the record, at this offset and in winner.seat, and both are moved
    // to seat 1.
    std::memcpy(reinterpret_cast<BYTE*>(&r) + 680, std::array<int32_t, 1>{1}.data(), 4);
    r.winner.seat = 1;
    PlayToEnd(r);
    ASSERT_TRUE(RunUntilPhase(kPhaseFanXin));
    for (CardEntity* card : InState(kCardStateFanXin))
        EXPECT_NE(ClickCode(*card), uint32_t(kEvFanXinClick)) << card->GetIndex();
    // A seat that did not win cannot turn the card for the winner.
    From(2, kGmFanxinCard, {79});
    EXPECT_EQ(Scene().m_phase, kPhaseFanXin);
    // The clock starts at 3, so two ticks change nothing and the third turns the card. The timer
    // is called directly, which keeps the test independent of frame time.
    for (int second = 0; second < 2; ++second) {
        Scene().OnTimer(kTurnClockTimer);
        EXPECT_EQ(Scene().m_phase, kPhaseFanXin);
    }
    Scene().OnTimer(kTurnClockTimer);
    EXPECT_EQ(Scene().m_phase, kPhaseIdle);
    // On time-out the last card of the deck, index 79, is turned. It gets the same first id, 13,
    // as a clicked one would.
    EXPECT_EQ(Scene().Card(79)->GetState(), kCardStateTurned);
    EXPECT_EQ(Scene().Card(79)->GetCardId(), 13);
    EXPECT_EQ(SentFanXinIndex(), -1);  // only the winner's client tells the table
}

TEST_F(HandEnd, TheWinnersMessageTurnsTheCardItNamesAndBadIndexesAreIgnored)
{
    HandEndRecord r = WinRecord();
    std::memcpy(reinterpret_cast<BYTE*>(&r) + 680, std::array<int32_t, 1>{1}.data(), 4);
    PlayToEnd(r);
    ASSERT_TRUE(RunUntilPhase(kPhaseFanXin));
    // Index 80 is the first past the deck's 0 to 79. A bad index must leave the phase waiting, so
    // the good message after it still counts.
    for (int32_t bad : {80, -1, 1000})
        From(1, kGmFanxinCard, {bad});
    EXPECT_EQ(Scene().m_phase, kPhaseFanXin);
    // Card 78 is not the one a time-out would take, so this shows that the message itself was
    // followed.
    From(1, kGmFanxinCard, {78});
    EXPECT_EQ(Scene().m_phase, kPhaseIdle);
    EXPECT_EQ(Scene().Card(78)->GetState(), kCardStateTurned);
}

// A looker-on of a winner whose client never says which card it turned.
HandEndRecord OtherSeatWins()
{
    HandEndRecord r = WinRecord();
    std::memcpy(reinterpret_cast<BYTE*>(&r) + 680, std::array<int32_t, 1>{1}.data(), 4);
    r.winner.seat = 1;
    return r;
}

TEST_F(HandEnd, ALookerOnsClockTurnsTheCardWhenTheWinnerNeverSaysWhich)
{
    // Must come before the scene starts and the hand is dealt, so the whole hand is played as a
    // looker-on.
    SeatAsLookerOn(true);
    PlayToEnd(OtherSeatWins());
    ASSERT_TRUE(RunUntilPhase(kPhaseFanXin));
    for (int second = 0; second < 3; ++second)
        Scene().OnTimer(kTurnClockTimer);
    EXPECT_EQ(Scene().m_phase, kPhaseIdle);
    EXPECT_EQ(Scene().Card(79)->GetState(), kCardStateTurned);
    EXPECT_FALSE(Scene().m_fanXinWaitMark->IsVisible());
    // A looker-on's clock turns the card on its own table only and sends nothing.
    EXPECT_EQ(SentFanXinIndex(), -1);
    EXPECT_TRUE(RunUntilSettlement());
}

// The next deal reaches a looker-on wherever the last hand's end stands on
// its table: the table is cleared and the new hand dealt, and nothing of the
// old end comes back later.
struct CutCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    int32_t phase;  // the hand end reached this phase
    bool box;       // and shows its settlement box
};

class LookerOnNextDeal : public HandEnd, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LookerOnNextDeal, ClearsTheLastHandWhereverItsEndStands)
{
    SeatAsLookerOn(true);
    PlayToEnd(OtherSeatWins());
    // With the box the test stops at the turn-up first, and the three clock ticks below lead on
    // from there. The phase of that case is therefore not waited for.
    ASSERT_TRUE(RunUntilPhase(GetParam().box ? kPhaseFanXin : GetParam().phase));
    if (GetParam().box) {
        for (int second = 0; second < 3; ++second)
            Scene().OnTimer(kTurnClockTimer);
        ASSERT_TRUE(RunUntilSettlement());
    }
    // Throws away the last hand's lines, so the banker found below can only come from the new
    // deal.
    Chat();
    Notify(211040, flowtest::RecordBytes(endtest::OwnDeal(2)));
    // Looks after each of a hundred short runs, because a delayed step of the old hand might bring
    // its box up for a moment and hide it again before the end.
    for (int i = 0; i < 100; ++i) {
        RunFrames(100);
        ASSERT_NE(Scene().m_phase, kPhaseFanXin);
        ASSERT_FALSE(Scene().m_settlementBox->IsVisible());
    }
    EXPECT_FALSE(Scene().m_fanXinWaitMark->IsVisible());
    EXPECT_TRUE(InState(kCardStateFanXin).empty());
    EXPECT_TRUE(InState(kCardStateTurned).empty());
    // The whole new hand has arrived. Seat 2 is the banker, so the banker's extra card is not
    // among these twenty.
    EXPECT_EQ(CardsOf(0, kCardStateHand).size(), 20u);
    const std::string chat = Chat();
    EXPECT_NE(chat.find("庄：<c=255>西风"), std::string::npos) << chat;
}

INSTANTIATE_TEST_SUITE_P(EndStands, LookerOnNextDeal,
                         ::testing::Values(CutCase{"DuringTheHuDisplay", kPhaseHandEnded, false},
                                           CutCase{"DuringTheTurnUp", kPhaseFanXin, false},
                                           CutCase{"WithTheSettlementBox", kPhaseIdle, true}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(HandEnd, WithoutUndrawnCardsTheSettlementFollowsTheHuDisplay)
{
    HandEndRecord r = WinRecord();
    r.undrawnCount = 0;
    PlayToEnd(r);
    // The phase is sampled after each step on the way to the box, since the final phase alone
    // would not show a turn-up that came and went.
    bool sawTurnUp = false;
    for (int i = 0; i < 400 && !Scene().m_settlementBox->IsVisible(); ++i) {
        RunFrames(60);
        sawTurnUp = sawTurnUp || Scene().m_phase == kPhaseFanXin;
    }
    EXPECT_TRUE(Scene().m_settlementBox->IsVisible());
    EXPECT_FALSE(sawTurnUp);
    EXPECT_EQ(Scene().m_phase, kPhaseIdle);
    EXPECT_TRUE(InState(kCardStateFanXin).empty());
}

TEST_F(HandEnd, ADrawnHandSaysSoAndPreparesTheNextHand)
{
    // Everything but the kind of end stays zero. A drawn hand goes straight to the idle phase,
    // with no hu display or turn-up between.
    HandEndRecord r{};
    const int32_t drawn = kEndDrawn;
    std::memcpy(&r, &drawn, 4);
    PlayToEnd(r);
    const std::string chat = Chat();
    EXPECT_NE(chat.find("荒庄。"), std::string::npos) << chat;
    EXPECT_EQ(Scene().m_phase, kPhaseIdle);
    // The start button comes by itself after a while, as there is no settlement box to confirm.
    RunFrames(6000);
    EXPECT_TRUE(Scene().m_startButton->IsVisible());
    EXPECT_FALSE(Scene().m_settlementBox->IsVisible());
}

TEST_F(HandEnd, TheSettlementBoxOkPreparesTheNextHand)
{
    HandEndRecord r = WinRecord();
    r.undrawnCount = 0;
    PlayToEnd(r);
    ASSERT_TRUE(RunUntilSettlement());
    EXPECT_FALSE(Scene().m_startButton->IsVisible());
    EXPECT_TRUE(Scene().m_settlementOk->IsVisible());
    // Calls the step directly, without a click on the button. It takes down the box with its
    // button and brings the start button, which stays hidden while the box stands.
    Scene().PrepareNextHand();
    EXPECT_FALSE(Scene().m_settlementBox->IsVisible());
    EXPECT_FALSE(Scene().m_settlementOk->IsVisible());
    EXPECT_TRUE(Scene().m_startButton->IsVisible());
}

}  // namespace
