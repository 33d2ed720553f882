// The meld table on the general card set (three suits of 36, honours; ids
// 0..135): executions, draws, claim windows on the manual clock, hu
// settlement, wall and deal patterns, bankers, scoring extras and records.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <vector>

#include "platform/base/clock.h"
#include "rules/hand_evaluation.h"
#include "rules/meld_table.h"

namespace {

// Three suits of 36 cards take ids 0..107 and the 28 honours take 108..135, which makes 136. Tests
// that need bonus cards build a deck of 152 instead and so add ids 136..151.
constexpr int kDeck = 136;

// Card id of the n-th copy (0..3) of a kind of the general set.
int CardOf(int kind, int copy = 0)
{
    // Copies of one honour lie 7 ids apart and copies of one suit kind lie 9 apart. CardOf(31, 1)
    // is 108 + 0 + 7 = 115, and CardOf(25, 1) is 2 * 36 + 4 + 9 = 85. A kind ending in 0 is not
    // valid here: CardOf(10) would give 35, which is already the last copy of kind 9.
    if (kind >= 31)
        return 108 + (kind - 31) + 7 * copy;
    return (kind / 10) * 36 + (kind % 10 - 1) + 9 * copy;
}

// Fills the long positional constructor list and leaves open what the tests vary. The tests that
// build a derived table repeat the same list by hand, so a change to these values has to be made
// there as well, or those tables will differ from the fixture's.
std::unique_ptr<MeldTable> MakeTable(int chairs = 3, DWORD options = 0, int deck = kDeck, int scoreOptions = 0,
                                     int scoreOptions2 = 0)
{
    return std::make_unique<MeldTable>(1, 0, 1, chairs, options, 0, 3, deck, 4, 32, 0, 64, 10, 64, nullptr, 30,
                                       0, 2, 400, 0, 100, 30, 100, scoreOptions, scoreOptions2,
                                       DefaultCardCallbacks());
}

class MeldTableTest : public ::testing::Test {
protected:
    // The manual clock is set before the table is built, so that ticks taken while building come
    // from the same clock that the tests later move forward. It starts at 100000 and stands still
    // until a test advances it.
    void SetUp() override
    {
        platform::UseManualClock(100000);
        Build(3, 0);
    }
    // The clock is shared state outside the fixture, so it is put back here. Otherwise the next
    // test would run on a clock that stands still.
    void TearDown() override { platform::UseSystemClock(); }

    // Replaces the table, so hands, options, melds and counters of the previous one are gone,
    // while the manual clock keeps its value. The deck is built in ascending order, so position p
    // holds card id p, and the draw and deal tests can read wall positions and card ids as the
    // same number.
    void Build(int chairs, DWORD options, int deck = kDeck, int scoreOptions = 0)
    {
        t = MakeTable(chairs, options, deck, scoreOptions);
        std::vector<int> ids(static_cast<std::size_t>(deck));
        std::iota(ids.begin(), ids.end(), 0);
        t->BuildDeck(ids.data(), deck);
    }
    // Puts cards into a hand without drawing them. State, holder and the per-kind counts have to
    // be set together, because hands are judged by the counts while draws and removals go by state
    // and holder.
    void Give(int seat, std::initializer_list<int> cards)
    {
        for (int id : cards) {
            t->SetCardState(id, kCardInHand);
            t->SetHolder(id, seat);
            t->AddToCounts(seat, id);
        }
    }
    int Count(int seat, int kind) const { return t->m_seatCounts[seat][kind]; }
    // Plays a discard in two steps: the card leaves the hand, then the table enters the claim
    // state. The list has 64 places with -1 in the unused ones, since 0 is a real card id. The
    // turn is not checked, so a test may discard for any seat, even twice in a row.
    void Discard(int seat, int card)
    {
        int list[64];
        FillWithMinusOne(list, 64);
        list[0] = card;
        t->RemoveCards(seat, list);
        t->SetStatusBit100();
    }
    // Builds a claim from literal values. The listed places default to -1 and not to the 0 of the
    // empty record, because id 0 is the first copy of kind 1. Hu claims use the first listed place
    // for the situation instead of a card id.
    static ClaimRecord Claim(int claimant, int source, int card, int a = -1, int b = -1, int c = -1, int kind = 0)
    {
        ClaimRecord r{};
        r.claimant = claimant;
        r.source = source;
        r.card = card;
        r.listed[0] = a;
        r.listed[1] = b;
        r.listed[2] = c;
        r.fourKind = kind;
        return r;
    }
    // A hand waiting on kind 5 (4-6 closed) around complete melds.
    void GiveWaitingHand(int seat, int copy)
    {
        // The pair of 25s takes the given copy and the next one, and copy 3 is paired with copy 0.
        // Two seats can therefore wait at once with copies 0 and 2 (pairs 0/1 and 2/3), whereas
        // copies 0 and 1 would both take copy 1 of kind 25.
        Give(seat, {CardOf(4, copy), CardOf(6, copy), CardOf(11, copy), CardOf(12, copy), CardOf(13, copy),
                    CardOf(25, copy), CardOf(25, copy + 1 > 3 ? 0 : copy + 1)});
    }
    // Chair 0 discards a 5 that chair 1 holds two (peng) or three (four) more
    // of, while chair 2 waits on a 5; returns chair 1's claim on it.
    ClaimRecord DiscardFiveForPeng()
    {
        // The hands of chairs 1 and 2 must be complete before the discard, because the claim
        // options are worked out from the hands as they stand at that moment.
        Give(1, {CardOf(5, 1), CardOf(5, 2)});
        GiveWaitingHand(2, 0);
        Give(0, {CardOf(5, 0)});
        Discard(0, CardOf(5, 0));
        return Claim(1, 0, CardOf(5, 0), CardOf(5, 1), CardOf(5, 2));
    }
    // Differs from the peng variant in the third 5 in chair 1's hand, which fills the last listed
    // place, and in fourKind 1, the kind used in this file for a four made on a discard.
    ClaimRecord DiscardFiveForFour()
    {
        Give(1, {CardOf(5, 1), CardOf(5, 2), CardOf(5, 3)});
        GiveWaitingHand(2, 0);
        Give(0, {CardOf(5, 0)});
        Discard(0, CardOf(5, 0));
        return Claim(1, 0, CardOf(5, 0), CardOf(5, 1), CardOf(5, 2), CardOf(5, 3), 1);
    }

    std::unique_ptr<MeldTable> t;
};

}  // namespace

// With three chairs the turn runs downwards, 0 to 2 to 1 and back to 0. Chairs 1 and 2 both hold
// 3-4, so the chi option shows that order. Chair 0 still holds two 5s after its discard, which is
// enough for a peng option.
TEST_F(MeldTableTest, DiscardAsksTheNextChairForChiAndEveryChairForTheRest)
{
    // Every hand keeps a lone 9, so that no seat could win on the 5.
    Give(0, {CardOf(5, 0), CardOf(5, 1), CardOf(5, 2), CardOf(9, 0)});
    Give(1, {CardOf(3, 0), CardOf(4, 0), CardOf(5, 3), CardOf(9, 1)});
    Give(2, {CardOf(3, 1), CardOf(4, 1), CardOf(9, 2)});
    t->SetTurnChair(0);
    Discard(0, CardOf(5, 0));
    EXPECT_EQ(t->m_claimOptions[0], kClaimPeng);  // the discarder itself is asked too
    EXPECT_EQ(t->m_claimOptions[1], 0);            // 3-4 held, but chair 1 is not next
    EXPECT_EQ(t->m_claimOptions[2], kClaimChi);    // NextChair(0) is 2
    EXPECT_EQ(t->m_discardList[0], std::vector<int>{CardOf(5, 0)});
    EXPECT_EQ(t->CardState(CardOf(5, 0)), kCardRemoved);
    EXPECT_TRUE(t->m_status & kStatusClaimWait);
    EXPECT_EQ(t->m_claimFlags[2], kClaimFlagOnlyActor);
}

// The places of a peng record are fixed: the claimant's own cards come first and the claimed
// discard is always at index 2. With -1 in the second listed place, one card leaves the hand, so
// the count of 7s falls from 2 to 1 and the -1 is carried into the meld.
TEST_F(MeldTableTest, PengWithAnEmptyListedPlaceTakesOnlyTheOneCard)
{
    Give(1, {CardOf(7, 0), CardOf(7, 1)});
    Give(0, {CardOf(7, 2)});
    Discard(0, CardOf(7, 2));
    const ClaimRecord claim = Claim(1, 0, CardOf(7, 2), CardOf(7, 0), -1);
    t->ExecutePeng(&claim);
    ASSERT_EQ(t->m_meldLists[kListPeng][1].size(), 1u);
    const MeldRecord& meld = t->m_meldLists[kListPeng][1][0];
    EXPECT_EQ(meld.cards[0], CardOf(7, 0));
    EXPECT_EQ(meld.cards[1], -1);
    EXPECT_EQ(meld.cards[2], CardOf(7, 2));
    EXPECT_EQ(meld.fromSeat, 0);
    EXPECT_EQ(Count(1, 7), 1);
    EXPECT_TRUE(t->m_discardList[0].empty());
    EXPECT_EQ(t->CardState(CardOf(7, 2)), kCardPengClaimed);
    EXPECT_EQ(t->GetTurnChair(), 1);
    EXPECT_EQ(t->m_status & (kStatusOwnTurn | kStatusAfterPeng | kStatusClaimWait), kStatusOwnTurn | kStatusAfterPeng);
    // The first index is the seat that fed the card, the second the seat that claimed it. The
    // pay-for-all rule reads these counters later.
    EXPECT_EQ(t->m_pengFed[0][1], 1);
}

// After the upgrade the same cards stand in two lists, the peng list and the added-four list. Code
// that adds up melds over all lists has to allow for that. The card states still tell the claimed
// card (7, 2) from the claimant's own three.
TEST_F(MeldTableTest, FourAddedToAShownThreeKeepsTheThreeAndChangesItsStates)
{
    Give(1, {CardOf(7, 0), CardOf(7, 1), CardOf(7, 3)});
    Give(0, {CardOf(7, 2)});
    Discard(0, CardOf(7, 2));
    const ClaimRecord peng = Claim(1, 0, CardOf(7, 2), CardOf(7, 0), CardOf(7, 1));
    t->ExecutePeng(&peng);
    // The source equals the claimant because the fourth card comes from its own hand. fourKind 2
    // stands for the four added to a shown three.
    const ClaimRecord four = Claim(1, 1, CardOf(7, 3), CardOf(7, 0), CardOf(7, 1), CardOf(7, 2), 2);
    EXPECT_EQ(t->ValidateFourFromShown(&four), 1);
    t->ExecuteFourFromShown(&four);
    EXPECT_EQ(t->m_meldLists[kListPeng][1].size(), 1u);
    EXPECT_EQ(t->m_meldLists[kListAddedFour][1].size(), 1u);
    EXPECT_EQ(t->CardState(CardOf(7, 0)), kCardFourOwn);
    EXPECT_EQ(t->CardState(CardOf(7, 2)), kCardFourClaimed);
    EXPECT_EQ(t->CardState(CardOf(7, 3)), kCardFourOwn);
    EXPECT_EQ(Count(1, 7), 0);
    EXPECT_EQ(t->m_status & kStatusAfterFour, kStatusAfterFour);
}

// The concealed four and the bonus card each add one to the chain, giving 2. A draw from the front
// ends the chain and sets it back to 0.
TEST_F(MeldTableTest, FourChainCountsFoursAndBonusCardsUntilTheNextDraw)
{
    Build(3, 0, 152);  // with the bonus cards 136..151
    Give(1, {CardOf(9, 0), CardOf(9, 1), CardOf(9, 2), CardOf(9, 3), 140});
    t->SetTurnChair(1);
    t->MarkPlaying();
    const ClaimRecord four = Claim(1, 1, CardOf(9, 3), CardOf(9, 0), CardOf(9, 1), CardOf(9, 2));
    EXPECT_EQ(t->ValidateConcealedFour(&four), 1);
    t->ExecuteConcealedFour(&four);
    // A bonus record carries the card id in its source field, not in the card field as the other
    // claims do.
    ClaimRecord bonus{};
    bonus.claimant = 1;
    bonus.source = 140;
    EXPECT_EQ(t->ValidateBonusCard(&bonus), 1);
    t->LayAsideBonusCard(&bonus);
    EXPECT_EQ(t->m_fourChain, 2);
    EXPECT_EQ(t->m_bonusList[1], std::vector<int>{140});
    EXPECT_EQ(t->CardState(140), kCardBonusAside);
    EXPECT_EQ(t->DrawCard(1), 0);
    EXPECT_EQ(t->m_fourChain, 0);
}

// The front runs upwards from position 20 and the tail runs down from the wall start in stacks of
// two. With the start at 14 the first stack is 12 and 13, taken in that order, and the next is 10
// and 11.
TEST_F(MeldTableTest, DrawsFromTheFrontAndTheTail)
{
    t->m_wallStart = 14;
    t->m_frontPos = 20;
    EXPECT_EQ(t->DrawCard(2), 20);
    EXPECT_EQ(t->HolderOf(20), 2);
    EXPECT_EQ(t->m_frontPos, 21);
    EXPECT_EQ(t->m_drawCount[2], 1);
    // A front card no longer in the wall is stepped over once.
    t->SetCardState(21, kCardRemoved);
    EXPECT_EQ(t->DrawCard(2), 22);
    // The tail: stacks of two from the wall start, upper card first.
    EXPECT_EQ(t->DrawFromTail(0), 12);
    EXPECT_EQ(t->DrawFromTail(0), 13);
    EXPECT_EQ(t->m_tailTaken, 2);
    // A tail place whose card lies elsewhere does not hand over its neighbour
    // when that one is gone too.
    Give(1, {10, 11});
    EXPECT_EQ(t->DrawFromTail(0), -1);
    // The refused draw must leave the other seat's hand as it was. Id 11 is copy 1 of kind 3 (2 +
    // 9), so chair 1 still counts exactly one 3.
    EXPECT_EQ(t->HolderOf(11), 1);
    EXPECT_EQ(Count(1, CardKindIndex(11, 0)), 1);
}

// The wall is empty once the cards taken at both ends add up to the deck size, here 133 + 3 = 136.
// Both draws must then fail before they change anything, although card 0 is still marked as lying
// in the wall.
TEST_F(MeldTableTest, DrawOnAnExhaustedWallTouchesNothing)
{
    t->m_frontTaken = kDeck - 3;
    t->m_tailTaken = 3;
    EXPECT_EQ(t->DrawCard(0), -1);
    EXPECT_EQ(t->DrawFromTail(0), -1);
    EXPECT_EQ(t->CardState(0), kCardInWall);
    EXPECT_EQ(t->m_drawCount[0], 0);
}

// The limit is exclusive: at exactly 32000 ms the seat is still in time, and one more millisecond
// is too late. The elapsed time is written even when the answer is 0.
TEST_F(MeldTableTest, TimeLimitsAtTheirEdges)
{
    t->SetTurnChair(0);
    DWORD elapsed = 0;
    platform::AdvanceManualClock(32000);
    EXPECT_EQ(t->IsActionTimedOut(0, &elapsed), 0);
    EXPECT_EQ(elapsed, 32000u);
    EXPECT_EQ(t->IsTurnTimedOut(), 0);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->IsActionTimedOut(0, &elapsed), 1);
    EXPECT_EQ(t->IsTurnTimedOut(), 1);
    EXPECT_EQ(t->Negate(5), -8);
}

// The window closes at 29000 ms after the discard: 28999 still waits, 29000 does not. ValidatePeng
// already answers 1 while the peng has to wait, so being valid and being allowed to run now are
// two questions, and a caller needs both answers.
TEST_F(MeldTableTest, PengWaitsForAHuOptionUntilTheWindowCloses)
{
    const ClaimRecord peng = DiscardFiveForPeng();
    ASSERT_TRUE(t->m_claimOptions[2] & kClaimHu);
    EXPECT_EQ(t->ValidatePeng(&peng), 1);
    platform::AdvanceManualClock(28999);
    EXPECT_EQ(t->MustWaitPeng(&peng), 1);
    EXPECT_EQ(t->MustWaitAction(&peng), 1);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->MustWaitPeng(&peng), 0);
    EXPECT_EQ(t->MustWaitAction(&peng), 0);
}

// Draws open at 29500 ms, 500 ms after the claim window closes, which leaves time for a claim that
// had to wait for the window's end to arrive before the next card is drawn.
TEST_F(MeldTableTest, DrawWaitsForOtherSeatsOptionsUntilHalfASecondLater)
{
    Give(0, {CardOf(1, 0)});
    Discard(0, CardOf(1, 0));  // nobody can claim a 1
    // The options are written by hand after the discard, because the discard itself sets them and
    // would overwrite earlier values.
    t->m_claimOptions[0] = kClaimPeng;
    EXPECT_EQ(t->CanDraw(2), 1) << "PreviousChair(2) is 0, the discarder: its own options do not block";
    t->m_claimOptions[1] = kClaimPeng;
    EXPECT_EQ(t->CanDraw(2), 0);
    platform::AdvanceManualClock(29499);
    EXPECT_EQ(t->CanDraw(2), 0);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->CanDraw(2), 1);
    t->SetStatusBits(kStatusStopped);
    EXPECT_EQ(t->CanDraw(2), 0);
}

TEST_F(MeldTableTest, ClaimValidationsRefuseWrongSeatsAndPhases)
{
    Give(1, {CardOf(3, 0), CardOf(4, 0)});
    Give(2, {CardOf(3, 1), CardOf(4, 1)});
    Give(0, {CardOf(5, 0)});
    Discard(0, CardOf(5, 0));
    // The turn is given to chair 1 first, so that the refusal comes from the seating order and not
    // from the turn.
    t->SetTurnChair(1);
    const ClaimRecord byOne = Claim(1, 0, CardOf(5, 0), CardOf(3, 0), CardOf(4, 0));
    EXPECT_EQ(t->ValidateChiSimple(&byOne), 0) << "chair 1 is not NextChair(0)";
    t->SetTurnChair(2);
    const ClaimRecord byTwo = Claim(2, 0, CardOf(5, 0), CardOf(3, 1), CardOf(4, 1));
    EXPECT_EQ(t->ValidateChiSimple(&byTwo), 1);
    // CardOf(3, 0) is in chair 1's hand. Holding another copy of the same kind is not enough: the
    // claimant must hold the very ids it lists.
    const ClaimRecord notHeld = Claim(2, 0, CardOf(5, 0), CardOf(3, 0), CardOf(4, 1));
    EXPECT_EQ(t->ValidateChiSimple(&notHeld), 0);
    t->SetStatusBits(kStatusStopped);
    EXPECT_EQ(t->ValidateChiSimple(&byTwo), 0);
    t->ClearStatusBits(kStatusStopped);
    const ClaimRecord otherKind = Claim(2, 0, CardOf(5, 0), -1, -1, -1, 7);
    EXPECT_EQ(t->ValidateFour(&otherKind), 1);
    // Which = 5 answers only for the discard four (bit 1 is tested first).
    Give(1, {CardOf(9, 0), CardOf(9, 1), CardOf(9, 2), CardOf(9, 3)});
    // The last argument is a set of bits, and 5 is 1 + 4. Chair 1 holds no 5s, so the discard test
    // answers 0 and the later bit is not tried. With 4 alone the answer is 2, chair 1 holding all
    // four 9s.
    EXPECT_EQ(t->FourMoveOption(1, CardOf(5, 1), 5), 0);
    EXPECT_EQ(t->FourMoveOption(1, CardOf(5, 1), 4), 2);
}

// Hand, card and turn stay the same between the two checks and only the phase changes. Entering
// the peng phase keeps the own-turn bit, so the refusal has to come from the after-peng bit: the
// seat has claimed a card, not drawn one.
TEST_F(MeldTableTest, SelfDrawnWinRightAfterAPengIsRefused)
{
    GiveWaitingHand(1, 0);
    Give(1, {CardOf(5, 1)});
    t->SetTurnChair(1);
    t->MarkPlaying();
    EXPECT_EQ(t->CanWinSelfDrawn(1, 1, CardOf(5, 1)), 1);
    t->EnterPengPhase(1);
    EXPECT_EQ(t->CanWinSelfDrawn(1, 1, CardOf(5, 1)), 0);
}

namespace {

// A layer that keeps results: every accepted reading scores the same.
class ScoringMeldTable : public MeldTable {
public:
    using MeldTable::MeldTable;
    // The base ScoreWin returns 0, and a score of 0 counts as no win, so settlement tests need
    // this override. Since every reading scores 5, ties are settled by the order of the testers or
    // seats alone. The extras that the base marks in handFlags are not set here.
    int ScoreWin(int, int, WinResult*, int) override { return 5; }
};

}  // namespace

// Runs the same hands without and with the several-winners option. Chairs 0 and 2 both wait on the
// 5 that chair 1 discards.
TEST_F(MeldTableTest, DiscardWinGoesToTheNearestSeatUnlessSeveralMayWin)
{
    for (DWORD options : {DWORD{0}, kOptionSeveralWinners}) {
        t = std::make_unique<ScoringMeldTable>(1, 0, 1, 3, options, 0, 3, kDeck, 4, 32, 0, 64, 10, 64, nullptr, 30,
                                               0, 2, 400, 0, 100, 30, 100, 0, 0, DefaultCardCallbacks());
        std::vector<int> ids(kDeck);
        std::iota(ids.begin(), ids.end(), 0);
        t->BuildDeck(ids.data(), kDeck);
        GiveWaitingHand(0, 0);
        GiveWaitingHand(2, 2);
        Give(1, {CardOf(5, 0)});
        Discard(1, CardOf(5, 0));
        // Chair 2 makes the claim, yet without the option chair 0 wins. Settlement looks at the
        // seats in turn order from the discarder, and the claimant gets no preference. A caller
        // has to read the winner from the table's fields and not from the claim.
        ClaimRecord hu = Claim(2, 1, CardOf(5, 0), kSituationDiscard);
        EXPECT_EQ(t->ValidateHuClaim(&hu), 1);
        const int winners = t->SettleHuClaim(&hu);
        if (options == 0) {
            EXPECT_EQ(winners, 1);
            EXPECT_GT(t->m_winScore[0], 0) << "NextChair(1) is 0";
            EXPECT_EQ(t->m_winScore[2], 0);
        } else {
            EXPECT_EQ(winners, 2);
            EXPECT_EQ(t->m_huFirstWinner, 0);
            EXPECT_EQ(t->WinSituation() & 0x10000000, 0x10000000);
        }
        EXPECT_EQ(t->m_huLoser, 1);
        EXPECT_EQ(t->m_huCard, CardOf(5, 0));
        // Settlement also withdraws the open claim options, so the same discard cannot be claimed
        // again.
        EXPECT_EQ(t->m_claimOptions[0], 0);
        EXPECT_EQ(t->WinSituation() & 0x1000000, 0x1000000);
    }
}

// Replaces the fixture's table by a scoring one, because a tie needs two readings with the same
// score above 0.
TEST_F(MeldTableTest, EvaluateWinKeepsTheEarlierTesterOnATieAndOnlyFlagsOnFailure)
{
    t = std::make_unique<ScoringMeldTable>(1, 0, 1, 3, 0, 0, 3, kDeck, 4, 32, 0, 64, 10, 64, nullptr, 30, 0, 2,
                                           400, 0, 100, 30, 100, 0, 0, DefaultCardCallbacks());
    std::vector<int> ids(kDeck);
    std::iota(ids.begin(), ids.end(), 0);
    t->BuildDeck(ids.data(), kDeck);
    // A winning 3 completes 1-2-3 (edge wait) beside the pair 3-3, or pairs
    // with a 3 (single wait) beside 1-2-3: both score alike, the earlier tester stays.
    Give(0, {CardOf(1), CardOf(2), CardOf(3, 1), CardOf(3, 2), CardOf(11), CardOf(12), CardOf(13)});
    WinResult r{};
    EXPECT_EQ(t->EvaluateWin(0, CardOf(3, 0), &r, kSituationDiscard), 5);
    EXPECT_EQ(r.waitFlags, kWaitSingle);
    EXPECT_EQ(r.handFlags & 0x7, kWinOnDiscard);
    WinResult none{};
    // The marker 7 shows that a failed evaluation leaves the rest of the result alone. Only
    // handFlags is written, with the bits for the situation, so a caller must judge by the
    // returned score and not by whether the result has changed.
    none.flagsC = 7;
    EXPECT_EQ(t->EvaluateWin(0, CardOf(9, 0), &none, kSituationDiscard | kSituationRobbedFour), 0);
    EXPECT_EQ(none.handFlags, kWinOnDiscard | kWinRobbedFour);
    EXPECT_EQ(none.meldCount, 0);
    EXPECT_EQ(none.flagsC, 7);
    // This layer's own scoring keeps nothing.
    auto plain = MakeTable();
    EXPECT_EQ(plain->ScoreWin(0, 0, &r, 0), 0);
}

// With no winner, -1 stands for no loser, no first winner and no card, and it must not be used as
// a seat index.
TEST_F(MeldTableTest, DrawnHandWithoutWinnerReadsNoSeatMinusOne)
{
    t->m_winScore[0] = 0;
    EXPECT_EQ(t->WinSituation(), 0);
    MeldResultRecord record{};
    t->m_banker = 1;
    t->m_outcome = 0;
    // The method receives a pointer to the embedded table part but also fills fields of the
    // enclosing record, such as huLoser. The pointer must therefore belong to a whole
    // MeldResultRecord.
    t->FillResult(&record.card.table, 0, 0);
    EXPECT_EQ(record.huLoser, -1);
    EXPECT_EQ(record.huFirstWinner, -1);
    EXPECT_EQ(record.huCard, -1);
    EXPECT_EQ(record.huWinnerCount, 0);
    EXPECT_EQ(record.nextBanker, 0);
    t->m_outcome = 0x2;
    EXPECT_EQ(t->ChooseNextBanker(&record.card.table, 0), 0) << "NextChair(1) with three chairs";
    EXPECT_EQ(t->IsWinnerSide(&record.card.table, 0, 0), 0);
}

// ChooseNextBanker only gives the answer, while NextBanker also moves the repeat count. A winning
// banker stays and the count rises from 1 to 2. When the banker has not won, the bank goes to
// NextChair(2), which is 1, and the count returns to 1.
TEST_F(MeldTableTest, BankerRepeatsWhileTheBankerWins)
{
    MeldResultRecord record{};
    t->m_banker = 2;
    t->m_winScore[2] = 3;
    record.huWinnerCount = 1;
    // The choice is stored in the record before NextBanker is called with it.
    record.nextBanker = t->ChooseNextBanker(&record.card.table, 0);
    EXPECT_EQ(record.nextBanker, 2);
    EXPECT_EQ(t->NextBanker(&record.card.table, 0), 2);
    EXPECT_EQ(t->m_bankerRepeat, 2);
    t->m_winScore[2] = 0;
    record.nextBanker = t->ChooseNextBanker(&record.card.table, 0);
    EXPECT_EQ(record.nextBanker, 1);
    t->NextBanker(&record.card.table, 0);
    EXPECT_EQ(t->m_bankerRepeat, 1);
}

TEST(MeldTableWall, DiceBreakTheWallAndDealThirteenCardHands)
{
    auto t = MakeTable(3, kOptionWildcards, 108);
    std::vector<int> ids(108);
    std::iota(ids.begin(), ids.end(), 0);
    t->BuildDeck(ids.data(), 108);
    t->m_banker = 1;
    t->m_dice[0] = 3;
    t->m_dice[1] = 4;
    EXPECT_EQ(t->WallStart(), 14);
    // The result of each wall step is stored by hand before the next method is asked, so every
    // step starts from a known value. As the deck is in ascending order, index 0 is also card 0.
    t->m_wallStart = 14;
    EXPECT_EQ(t->IndicatorIndex(), 0);
    t->m_indicatorIndex = 0;
    EXPECT_EQ(t->IndicatorCard(), 0);

    auto four = MakeTable(4, 0, kDeck);
    std::vector<int> all(kDeck);
    std::iota(all.begin(), all.end(), 0);
    four->BuildDeck(all.data(), kDeck);
    four->m_wallStart = 0;
    four->m_firstReceiver = 0;
    // Three rounds of four cards use positions 0..47, in seat order 0, 3, 2, 1. The first receiver
    // then takes 48 and 49, and the others one card each from 50 to 52, which makes 14 + 3 * 13 =
    // 53 cards.
    EXPECT_EQ(four->Deal(), 1);
    for (int p : {0, 3, 48, 49})
        EXPECT_EQ(four->HolderOf(p), 0) << p;
    for (int p : {4, 7})
        EXPECT_EQ(four->HolderOf(p), 3) << p;
    EXPECT_EQ(four->HolderOf(50), 3);
    EXPECT_EQ(four->HolderOf(51), 2);
    EXPECT_EQ(four->HolderOf(52), 1);
    EXPECT_EQ(four->HolderOf(53), -1);
    EXPECT_EQ(four->SeatCardCount(0), 14);
    EXPECT_EQ(four->SeatCardCount(1), 13);
    // The front counters are checked only after this call, which accounts for the cards that Deal
    // handed out. A draw made before it would not start behind the dealt cards.
    four->AfterDeal();
    EXPECT_EQ(four->m_frontTaken, 53);
    EXPECT_EQ(four->m_frontPos, 53);
}

TEST(MeldTableWall, WildcardAfterWrapsWithinItsBlock)
{
    auto t = MakeTable();
    // Suit ids step by one inside their block of 36, so 35 wraps to 0. The honours form two rings,
    // kinds 31..34 and kinds 35..37: id 132 is the last copy of 34 and leads to 108 (kind 31), and
    // 135 is the last copy of 37 and leads to 112 (kind 35). The copy in the answer may differ
    // from the one asked about.
    const int cases[][2] = {{8, 9}, {35, 0}, {71, 36}, {107, 72}, {111, 108}, {132, 108}, {135, 112}, {120, 121}};
    for (const auto& c : cases)
        EXPECT_EQ(t->WildcardAfter(c[0]), c[1]) << c[0];
}

// Chair 2 has fed the winner two pengs and a chi, three melds in all, so it takes over chair 1's
// loss: -3 and -3 become 0 and -6 and the sum stays 0. With only two melds fed the answer is -1
// and the changes stay untouched.
TEST_F(MeldTableTest, PayForAllMovesTheLossesToTheFeeder)
{
    t->m_huFirstWinner = 0;
    t->m_huWinnerCount = 1;
    t->m_pengFed[2][0] = 2;
    t->m_chiFed[2][0] = 1;
    MeldResultRecord record{};
    int changes[kMaxChairs] = {6, -3, -3};
    EXPECT_EQ(t->ApplyPayForAll(&record.card.table, 0, 0, changes), 2);
    EXPECT_EQ(changes[0], 6);
    EXPECT_EQ(changes[1], 0);
    EXPECT_EQ(changes[2], -6);
    t->m_chiFed[2][0] = 0;
    int unchanged[kMaxChairs] = {6, -3, -3};
    EXPECT_EQ(t->ApplyPayForAll(&record.card.table, 0, 0, unchanged), -1);
    EXPECT_EQ(unchanged[1], -3);
}

TEST_F(MeldTableTest, ScoringExtrasMarkTheResultWhileScoreWinReturnsZero)
{
    // The score option bits are the same bits that the extras set in handFlags, so the value
    // enabled here is also the value expected below.
    Build(3, 0, kDeck, 0x800 | 0x1000 | 0x10000000);
    t->m_banker = 0;
    WinResult r{};
    AppendMeldKinds(r, kWinMeldThree, 5, 5, 5, 0);
    AppendMeldKinds(r, kWinMeldPair, 7, 7, 0, 0);
    // A return of 0 does not mean that nothing happened, because the extras have already marked
    // the result that was passed in.
    EXPECT_EQ(t->ScoreWin(0, CardOf(5), &r, kSituationSelfDrawn), 0);
    EXPECT_EQ(r.handFlags, 0x800 | 0x1000 | 0x10000000);
    // A seat with a chi never scores all threes.
    const int chi[3] = {CardOf(1), CardOf(2), CardOf(3)};
    t->m_meldLists[kListChi][0].push_back(MeldRecord{{chi[0], chi[1], chi[2], -1}, 1, 0, 0});
    WinResult again = r;
    again.handFlags = 0;
    EXPECT_EQ(t->ScoreAllThrees(0, CardOf(5), &again, 0), 0);
    EXPECT_EQ(t->ScoreConcealedHand(0, CardOf(5), &again, 0), 0);
}

// Chair 0 discards a 1 and a 7, and the 7 is then claimed. The record must therefore show one
// discard, since a claimed card leaves its discarder's list.
TEST_F(MeldTableTest, RecordsCarryTheListsAndLeaveUnplayedFieldsAlone)
{
    Give(1, {CardOf(7, 0), CardOf(7, 1)});
    Give(0, {CardOf(7, 2), CardOf(1)});
    Discard(0, CardOf(1));
    Discard(0, CardOf(7, 2));
    const ClaimRecord peng = Claim(1, 0, CardOf(7, 2), CardOf(7, 0), CardOf(7, 1));
    t->ExecutePeng(&peng);

    auto list = std::make_unique<MeldListRecord>();
    *list = MeldListRecord{};
    t->FillMeldList(list.get());
    EXPECT_EQ(list->lists[kListPeng].counts[1], 1);
    EXPECT_EQ(list->lists[kListPeng].melds[1][0].cards[2], CardOf(7, 2));
    EXPECT_EQ(list->lists[kListPeng].counts[2], 0);
    // Unused places are filled with -1 up to the end of the array, even for a seat without melds,
    // because 0 would read as a real card.
    EXPECT_EQ(list->lists[kListPeng].melds[2][5].cards[0], -1);
    EXPECT_EQ(list->lists[kListPeng].melds[2][5].fromSeat, -1);
    EXPECT_EQ(list->discardCounts[0], 1);
    EXPECT_EQ(list->discards[0][0], CardOf(1));
    EXPECT_EQ(list->discards[0][1], -1);

    MeldStartInfo info{};
    info.dealtHandWin = 77;
    t->FillStartInfo(&info);
    EXPECT_EQ(info.dealtHandWin, 77) << "not in play: left untouched";
    EXPECT_EQ(info.marker, 2);
    EXPECT_EQ(info.chiAllowed, 1);
    EXPECT_EQ(info.actionSeconds, 30);

    // These sizes are the fixed layout of the state and result records. Adding, removing or
    // widening a field changes them, and whoever reads the records has to change with them.
    EXPECT_EQ(t->GetStateSize(), 10716);
    EXPECT_EQ(t->GetResultSize(), 832);
    // The buffer starts with a pattern other than zero, so a field that FillState skips would show
    // up. The spare field must come out as 0 and not keep the pattern.
    std::vector<unsigned char> state(10716, 0xAB);
    t->FillState(state.data(), 10716, 1, 0);
    const auto* s = reinterpret_cast<const MeldTableState*>(state.data());
    EXPECT_EQ(s->actionSeconds, 30);
    EXPECT_EQ(s->reportValue, 100);
    EXPECT_EQ(s->pengFed[0][1], 1);
    EXPECT_EQ(s->lists.lists[kListPeng].counts[1], 1);
    EXPECT_EQ(s->spare[3], 0);
}

// The order is to validate the four, open the window, wait, and then execute. Executing clears the
// window's status bits, its card and its tick, so nobody can rob the four afterwards.
TEST_F(MeldTableTest, RobbingWindowOpensOnAFourAndClosesOnTheNextMove)
{
    Build(3, kOptionRobExposedFour);
    const ClaimRecord four = DiscardFiveForFour();
    EXPECT_EQ(t->ValidateFour(&four), 1);
    EXPECT_EQ(t->ValidateFourFromThree(&four), 1);
    t->OpenRobbingWindow(&four);
    EXPECT_TRUE(t->m_status & kStatusRobExposedFour);
    EXPECT_EQ(t->m_robFourSeat, 1);
    EXPECT_EQ(t->CanRobExposedFour(2, 0, CardOf(5, 0)), 1);
    EXPECT_EQ(t->CanRobExposedFour(1, 0, CardOf(5, 0)), 0) << "the four's maker cannot rob itself";
    int out[8] = {};
    EXPECT_EQ(t->SeatsThatCanWin(&four, out), 1);
    // The answers per seat begin at index 4, so chair 2's is at index 6. The eight places give
    // room for four seats.
    EXPECT_EQ(out[4 + 2], 8);
    EXPECT_EQ(out[3], 1);
    platform::AdvanceManualClock(28999);
    EXPECT_EQ(t->MustWaitFourMove(&four), 1);
    EXPECT_EQ(t->MustWaitFour512(&four), 1);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->MustWaitFourMove(&four), 0);
    t->ExecuteFourFromThree(&four);
    EXPECT_EQ(t->m_status & kStatusRobBits, 0u);
    EXPECT_EQ(t->m_robCard, -1);
    EXPECT_EQ(t->m_robTick, 0u);
    EXPECT_EQ(t->m_fourFed[0][1], 1);
    EXPECT_EQ(t->GetTurnChair(), 1);
}

// Laying the bonus card aside and drawing its replacement are one call, so the seat keeps three
// cards. The replacement is 18, the first card of the tail stack just before the wall start of 20.
TEST_F(MeldTableTest, BonusCardIsReplacedFromTheTail)
{
    Build(3, 0, 152);
    t->m_wallStart = 20;
    Give(2, {CardOf(1), 145, 139});
    EXPECT_EQ(t->FirstBonusCardOfSeat(2), 139) << "deck order";
    // A permitted move is answered by 16 and not by 1, so callers must test for nonzero.
    EXPECT_EQ(t->CanLayAsideBonus(2, 145), 16);
    EXPECT_EQ(t->ReplaceBonusCard(2, 139), 18);
    EXPECT_EQ(t->HolderOf(18), 2);
    EXPECT_EQ(t->CardState(139), kCardBonusAside);
    EXPECT_EQ(t->m_bonusList[2], std::vector<int>{139});
    EXPECT_EQ(t->FirstBonusCardOfSeat(2), 145);
    EXPECT_EQ(t->SeatCardCount(2), 3);
    // The bonus card has added one to the chain and the tail draw has not reset it, unlike a draw
    // from the front.
    EXPECT_EQ(t->m_fourChain, 1);
}

// The extra must look at the result's melds and the shown ones together. The three marks exclude
// each other: 1, 4 and 31 give only the mixed mark, and 1 with 14 spans two suits and gives none.
TEST_F(MeldTableTest, ShapeExtrasReadTheResultAndTheShownMelds)
{
    struct Case {
        const char* name;
        std::vector<int> resultKinds;  // one three per kind
        int shownKind;                 // first card kind of a shown peng, 0 none
        int expected;                  // bits among one suit, mixed one suit, honours only
    };
    const Case cases[] = {
        {"one suit", {1, 4, 7}, 2, 0x2000},
        {"one suit and honours", {1, 4, 31}, 0, 0x4000},
        {"honours only", {31, 35}, 37, 0x8000},
        {"two suits", {1, 14}, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case gets a new table, because melds pushed for one case would otherwise count in
        // the next.
        Build(3, 0, kDeck, 0x2000 | 0x4000 | 0x8000);
        if (c.shownKind)
            t->m_meldLists[kListPeng][0].push_back(
                MeldRecord{{CardOf(c.shownKind, 0), CardOf(c.shownKind, 1), CardOf(c.shownKind, 2), -1}, 1, 0, 0});
        WinResult r{};
        for (int k : c.resultKinds)
            AppendMeldKinds(r, kWinMeldThree, k, k, k, 0);
        t->ScoreWin(0, CardOf(1), &r, kSituationDiscard);
        EXPECT_EQ(r.handFlags & (0x2000 | 0x4000 | 0x8000), c.expected) << c.name;
    }
    // Permissions for the last two testers come from the shown melds.
    Build(3, 0);
    EXPECT_EQ(t->ShownMeldPermissions(0), 0);
    t->m_meldLists[kListPeng][0].push_back(MeldRecord{{CardOf(31, 0), CardOf(31, 1), CardOf(31, 2), -1}, 1, 0, 0});
    EXPECT_EQ(t->ShownMeldPermissions(0), 0x1);
    t->m_meldLists[kListPeng][1].push_back(MeldRecord{{CardOf(5, 0), CardOf(5, 1), CardOf(5, 2), -1}, 0, 0, 0});
    EXPECT_EQ(t->ShownMeldPermissions(1), 0x2);
    t->m_meldLists[kListChi][1].push_back(MeldRecord{{CardOf(1), CardOf(2), CardOf(3), -1}, 0, 0, 0});
    // The chi replaces the earlier answer 0x2 and is not added to it, although the peng is still
    // shown.
    EXPECT_EQ(t->ShownMeldPermissions(1), 0x10000000);
}

// With a 9 as the indicator card the other three 9s are wildcards. In the result a negative kind
// marks a wildcard standing in for another card, so 1, -9, -9 is a three of 1s made with two
// wildcards.
TEST_F(MeldTableTest, WildcardExtrasCountHeldWildcards)
{
    Build(3, kOptionWildcards, kDeck, 0x10000 | 0x20000 | 0x40000);
    t->m_indicatorCard = CardOf(9);
    Give(0, {CardOf(9, 1), CardOf(9, 2), CardOf(9, 3), CardOf(1)});
    WinResult r{};
    AppendMeldKinds(r, kWinMeldThree, 1, -9, -9, 0);
    t->ScoreWin(0, CardOf(1, 1), &r, kSituationDiscard);
    EXPECT_EQ(r.handFlags & 0x10000, 0) << "wildcards are held";
    EXPECT_EQ(r.handFlags & 0x40000, 0x40000) << "three wildcards";
    EXPECT_EQ(r.handFlags & 0x20000, 0) << "1-9-9 is no three at the wildcards' own faces";
    // With no wildcard held or won, the no-wildcard extra marks the hand and
    // the in-place extra leaves its bit alone.
    Build(3, kOptionWildcards, kDeck, 0x10000 | 0x20000);
    t->m_indicatorCard = CardOf(9);
    Give(0, {CardOf(1), CardOf(1, 1)});
    WinResult plain{};
    AppendMeldKinds(plain, kWinMeldThree, 1, 1, 1, 0);
    t->ScoreWin(0, CardOf(1, 2), &plain, kSituationDiscard);
    EXPECT_EQ(plain.handFlags & 0x30000, 0x10000);
}

// The expected values hold at 28999 ms, the last moment of the window. One millisecond later every
// case must answer 0, whatever options are still open.
TEST_F(MeldTableTest, ClaimWindowBlocksByTheOtherSeatsOptions)
{
    // A claim by chair 1 on chair 0's discard, with the options of the case.
    // A peng waits only for a hu, any other move for peng, four or hu; a chi
    // option and the claimant's own options hold nobody back, the
    // discarder's do.
    struct Case {
        const char* name;
        int discarder0;
        int claimant1;
        int other2;
        int peng;
        int action;
    };
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0},
        {"chi", 0, 0, kClaimChi, 0, 0},
        {"peng", 0, 0, kClaimPeng, 0, 1},
        {"four", 0, 0, kClaimFour, 0, 1},
        {"hu", 0, 0, kClaimHu, 1, 1},
        {"the claimant's own hu", 0, kClaimHu | kClaimPeng, 0, 0, 0},
        {"the discarder's hu", kClaimHu, 0, 0, 1, 1},
    };
    const ClaimRecord claim = Claim(1, 0, CardOf(5, 0));
    for (const auto& c : cases) {
        platform::UseManualClock(100000);
        // No card is discarded here, so the start of the window is set by hand. Both waiting
        // checks measure from this tick, and resetting the clock for each case keeps the cases
        // independent.
        t->m_removeTick = GetTickCount();
        t->m_claimOptions[0] = c.discarder0;
        t->m_claimOptions[1] = c.claimant1;
        t->m_claimOptions[2] = c.other2;
        platform::AdvanceManualClock(28999);
        EXPECT_EQ(t->MustWaitPeng(&claim), c.peng) << c.name;
        EXPECT_EQ(t->MustWaitAction(&claim), c.action) << c.name;
        platform::AdvanceManualClock(1);
        EXPECT_EQ(t->MustWaitPeng(&claim), 0) << c.name;
        EXPECT_EQ(t->MustWaitAction(&claim), 0) << c.name;
    }
}

// The discard falls about a second before the 32-bit counter overflows, and 28999 ms later the
// counter reads 27998. Subtracting the start tick as an unsigned number still gives 28999.
// Comparing against start plus limit would fail here, because that sum wraps as well.
TEST_F(MeldTableTest, ClaimWindowSurvivesTheTickCounterWrap)
{
    platform::UseManualClock(0xFFFFFFFFu - 1000u);
    const ClaimRecord peng = DiscardFiveForPeng();
    platform::AdvanceManualClock(28999);  // the counter has wrapped
    EXPECT_EQ(t->MustWaitPeng(&peng), 1);
    EXPECT_EQ(t->CanDraw(2), 0) << "chair 1 may still peng";
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->MustWaitPeng(&peng), 0);
    EXPECT_EQ(t->CanDraw(2), 0);
    platform::AdvanceManualClock(500);
    EXPECT_EQ(t->CanDraw(2), 1);
}

// Two clocks run side by side. MustWaitFour512 counts from the discard and ends at 29000 ms.
// MustWaitFourMove counts from the opening 10000 ms later, so it ends at 39000 ms after the
// discard.
TEST_F(MeldTableTest, RobbingWindowIsMeasuredFromItsOwnOpening)
{
    Build(3, kOptionRobExposedFour);
    const ClaimRecord four = DiscardFiveForFour();
    platform::AdvanceManualClock(10000);
    t->OpenRobbingWindow(&four);
    platform::AdvanceManualClock(18999);
    EXPECT_EQ(t->MustWaitFour512(&four), 1);
    EXPECT_EQ(t->MustWaitFourMove(&four), 1);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->MustWaitFour512(&four), 0) << "29 s after the discard";
    EXPECT_EQ(t->MustWaitFourMove(&four), 1) << "19 s after the window opened";
    platform::AdvanceManualClock(9999);
    EXPECT_EQ(t->MustWaitFourMove(&four), 1);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t->MustWaitFourMove(&four), 0);
}

namespace {

// A layer in which a four ends the turn.
class KongEndsTurnTable : public MeldTable {
public:
    using MeldTable::MeldTable;
    int KongEndsTurn(int) override { return 1; }
};

}  // namespace

// Every operation runs from an empty status, which shows the bits it sets, and from a full one,
// which shows the bits it clears. From the full status "four" leaves playing, own turn and
// after-four. The lambdas capture nothing, as they have to convert to plain function pointers.
TEST_F(MeldTableTest, PhaseOperationsClearAndSetTheirStatusBits)
{
    constexpr DWORD kPhaseBits =
        kStatusPlaying | kStatusAfterChi | kStatusAfterPeng | kStatusAfterFour | kStatusOwnTurn | kStatusClaimWait;
    struct Case {
        const char* name;
        DWORD (*run)(MeldTable&);
        DWORD clears;
        DWORD sets;
    };
    const Case cases[] = {
        {"mark playing", [](MeldTable& m) { return m.MarkPlaying(); }, 0, kStatusPlaying | kStatusOwnTurn},
        {"claim state", [](MeldTable& m) { return m.SetStatusBit100(); },
         kStatusOwnTurn | kStatusAfterChi | kStatusAfterPeng | kStatusAfterFour, kStatusClaimWait},
        {"wait for draw", [](MeldTable& m) { return m.EnterWaitForDraw(); },
         kStatusClaimWait | kStatusAfterChi | kStatusAfterPeng | kStatusAfterFour, kStatusOwnTurn},
        {"peng", [](MeldTable& m) { return m.EnterPengPhase(1); }, kStatusClaimWait,
         kStatusOwnTurn | kStatusAfterPeng},
        {"chi", [](MeldTable& m) { return m.EnterChiPhase(1); }, kStatusClaimWait, kStatusOwnTurn | kStatusAfterChi},
        {"four", [](MeldTable& m) { return m.EnterFourPhase(1); }, kStatusAfterChi | kStatusAfterPeng | kStatusClaimWait,
         kStatusOwnTurn | kStatusAfterFour},
    };
    for (DWORD start : {DWORD{0}, kPhaseBits}) {
        for (const auto& c : cases) {
            t->m_status = start;
            // The clock moves before every operation. Without that an operation that forgot to
            // renew the status tick would still pass, as the old tick would be equal to the new
            // one.
            platform::AdvanceManualClock(7);
            EXPECT_EQ(c.run(*t) & kPhaseBits, (start & ~c.clears) | c.sets) << c.name << " from " << start;
            EXPECT_EQ(t->m_statusTick, GetTickCount()) << c.name;
        }
    }
    // Where a four ends the turn it opens the claim state and the turn moves on.
    auto ends = std::make_unique<KongEndsTurnTable>(1, 0, 1, 3, 0, 0, 3, kDeck, 4, 32, 0, 64, 10, 64, nullptr, 30, 0,
                                                    2, 400, 0, 100, 30, 100, 0, 0, DefaultCardCallbacks());
    ends->m_status = kPhaseBits;
    // Compared with the base table, the own-turn bit is gone and the claim bit is set, while the
    // after-four bit stays as a trace of what was played.
    EXPECT_EQ(ends->EnterFourPhase(1) & kPhaseBits, kStatusPlaying | kStatusAfterFour | kStatusClaimWait);
    EXPECT_EQ(ends->GiveTurnAfterFour(1), 0) << "NextChair(1) with three chairs";
    EXPECT_EQ(t->GiveTurnAfterFour(1), 1);
}

// Chair 2 starts with nine cards. The chi takes two, the four on the discard three and the
// concealed four the last four, so its hand ends at 0.
TEST_F(MeldTableTest, ChiAndFoursSetTheirCardStatesListsAndCounts)
{
    Give(2, {CardOf(3, 0), CardOf(4, 0), CardOf(8, 0), CardOf(8, 1), CardOf(8, 2), CardOf(9, 0), CardOf(9, 1),
             CardOf(9, 2), CardOf(9, 3)});
    Give(0, {CardOf(5, 0), CardOf(8, 3)});
    Discard(0, CardOf(5, 0));
    const ClaimRecord chi = Claim(2, 0, CardOf(5, 0), CardOf(3, 0), CardOf(4, 0));
    t->ExecuteChi(&chi);
    EXPECT_EQ(t->CardState(CardOf(3, 0)), kCardChiHand);
    EXPECT_EQ(t->CardState(CardOf(5, 0)), kCardChiClaimed);
    EXPECT_EQ(t->m_meldLists[kListChi][2].size(), 1u);
    EXPECT_EQ(t->m_chiFed[0][2], 1);
    EXPECT_EQ(Count(2, 3) + Count(2, 4), 0);
    EXPECT_EQ(t->m_status & (kStatusAfterChi | kStatusOwnTurn), kStatusAfterChi | kStatusOwnTurn);
    EXPECT_EQ(t->GetTurnChair(), 2);

    Discard(0, CardOf(8, 3));
    const ClaimRecord four = Claim(2, 0, CardOf(8, 3), CardOf(8, 0), CardOf(8, 1), CardOf(8, 2), 1);
    EXPECT_EQ(t->ValidateFourFromThree(&four), 1);
    t->ExecuteFourFromThree(&four);
    EXPECT_EQ(t->CardState(CardOf(8, 0)), kCardFourOwn);
    EXPECT_EQ(t->CardState(CardOf(8, 3)), kCardFourClaimed);
    EXPECT_EQ(Count(2, 8), 0);
    EXPECT_EQ(t->m_fourFed[0][2], 1);
    EXPECT_TRUE(t->m_discardList[0].empty());

    t->MarkPlaying();
    // In a concealed four the claimant is its own source, and the meld records it as fromSeat too.
    // All four cards then have the own state, including the one named as the claim's card.
    const ClaimRecord concealed = Claim(2, 2, CardOf(9, 3), CardOf(9, 0), CardOf(9, 1), CardOf(9, 2));
    EXPECT_EQ(t->ValidateConcealedFour(&concealed), 1);
    t->ExecuteConcealedFour(&concealed);
    EXPECT_EQ(Count(2, 9), 0);
    EXPECT_EQ(t->CardState(CardOf(9, 3)), kCardFourOwn);
    EXPECT_EQ(t->m_meldLists[kListConcealedFour][2][0].fromSeat, 2);
    // The discard four and the concealed four add up, because no front draw comes between them.
    EXPECT_EQ(t->m_fourChain, 2);
    EXPECT_EQ(t->SeatCardCount(2), 0);
}

// Consecutive wildcard discards by one seat form a run, and while it lasts ordinary claims are
// refused, even on another seat's discard. Only a plain discard by the run's own seat ends it.
TEST_F(MeldTableTest, WildcardDiscardRunBlocksClaimsOnDiscards)
{
    Build(3, kOptionWildcards | kOptionWildcardRun);
    t->m_indicatorCard = CardOf(9, 0);
    Give(0, {CardOf(9, 1), CardOf(9, 2), CardOf(2)});
    Give(1, {CardOf(7, 0), CardOf(7, 1)});
    Give(2, {CardOf(7, 2)});
    Discard(0, CardOf(9, 1));
    Discard(0, CardOf(9, 2));
    EXPECT_EQ(t->m_streakSeat, 0);
    EXPECT_EQ(t->m_streakCount, 2);
    EXPECT_EQ(t->m_wildDiscards[0], 2);
    Discard(2, CardOf(7, 2));  // another seat's plain discard leaves the run on
    EXPECT_EQ(t->m_streakSeat, 0);
    const ClaimRecord peng = Claim(1, 2, CardOf(7, 2), CardOf(7, 0), CardOf(7, 1));
    EXPECT_EQ(t->ValidatePeng(&peng), 0) << "the run is still on";
    Discard(0, CardOf(2));
    EXPECT_EQ(t->m_streakSeat, -1) << "a plain discard by the run's seat ends it";
    EXPECT_EQ(t->m_streakCount, 0);
    // Without the rule the same run blocks nothing.
    Build(3, kOptionWildcards);
    t->m_indicatorCard = CardOf(9, 0);
    Give(0, {CardOf(9, 1)});
    Give(1, {CardOf(7, 0), CardOf(7, 1)});
    Give(2, {CardOf(7, 2)});
    Discard(0, CardOf(9, 1));
    // Without the run option no run is recorded, but the count of discarded wildcards per seat is
    // still kept.
    EXPECT_EQ(t->m_streakSeat, -1);
    EXPECT_EQ(t->m_wildDiscards[0], 1);
    Discard(2, CardOf(7, 2));
    // The claim made for the earlier table can be used again, because it holds only seats and card
    // ids, and the new deck has the same ids.
    EXPECT_EQ(t->ValidatePeng(&peng), 1);
}

TEST_F(MeldTableTest, HuSettlementOnARobbedFourASelfDrawAndAFailure)
{
    // Replaces the fixture's table, so each scenario starts with empty hands, no phase bits and no
    // result from the one before.
    auto scoring = [&](DWORD options) {
        t = std::make_unique<ScoringMeldTable>(1, 0, 1, 3, options, 0, 3, kDeck, 4, 32, 0, 64, 10, 64, nullptr, 30,
                                               0, 2, 400, 0, 100, 30, 100, 0, 0, DefaultCardCallbacks());
        std::vector<int> ids(kDeck);
        std::iota(ids.begin(), ids.end(), 0);
        t->BuildDeck(ids.data(), kDeck);
    };
    // Robbed four: chair 1 makes a four of 5s on chair 0's discard; it could
    // win on the 5 itself (5-5-5 and 5-6-7) but the four's maker is skipped.
    scoring(kOptionRobExposedFour);
    Give(1, {CardOf(5, 1), CardOf(5, 2), CardOf(5, 3), CardOf(6), CardOf(7)});
    GiveWaitingHand(2, 0);
    Give(0, {CardOf(5, 0)});
    Discard(0, CardOf(5, 0));
    const ClaimRecord four = Claim(1, 0, CardOf(5, 0), CardOf(5, 1), CardOf(5, 2), CardOf(5, 3), 1);
    t->OpenRobbingWindow(&four);
    // The source is chair 0, who discarded the 5, but the loser recorded below is chair 1. On a
    // robbed four the payer comes from the open robbing window and not from the claim's source.
    ClaimRecord rob = Claim(2, 0, CardOf(5, 0), kSituationRobbedFour, 1);
    EXPECT_EQ(t->ValidateHuClaim(&rob), 1);
    EXPECT_EQ(t->SettleHuClaim(&rob), 1);
    EXPECT_EQ(t->m_winScore[1], 0);
    EXPECT_GT(t->m_winScore[2], 0);
    EXPECT_EQ(t->m_huLoser, 1) << "the four's maker pays";
    EXPECT_EQ(t->m_huFirstWinner, 2);
    EXPECT_EQ(t->m_status & kStatusRobBits, 0u);
    EXPECT_EQ(t->WinSituation(), 0x4000000);

    // Self-drawn: the card is already in the hand.
    scoring(0);
    GiveWaitingHand(1, 0);
    // The winning 5 is given to the hand and also named in the claim, so settlement must not add
    // it a second time. With no single seat to blame, the loser stays -1.
    Give(1, {CardOf(5, 1)});
    t->SetTurnChair(1);
    t->MarkPlaying();
    ClaimRecord self = Claim(1, 1, CardOf(5, 1), kSituationSelfDrawn);
    EXPECT_EQ(t->ValidateHuClaim(&self), 1);
    EXPECT_EQ(t->SettleHuClaim(&self), 1);
    EXPECT_EQ(t->m_huFirstWinner, 1);
    EXPECT_EQ(t->m_huWinnerCount, 1);
    EXPECT_EQ(t->m_huCard, CardOf(5, 1));
    EXPECT_EQ(t->m_huLoser, -1);
    EXPECT_EQ(t->WinSituation(), 0x2000000);

    // A hu that finds no winner keeps the previous records; the scores stay 0.
    Build(3, 0);
    GiveWaitingHand(2, 0);
    Give(1, {CardOf(9, 0)});
    Discard(1, CardOf(9, 0));
    // Old values are planted to tell the two kinds of data apart: the stored result survives a
    // failed settlement, while the seat's score is cleared.
    t->m_winResult[2].flagsC = 42;
    t->m_winScore[2] = 3;
    ClaimRecord miss = Claim(2, 1, CardOf(9, 0), kSituationDiscard);
    EXPECT_EQ(t->SettleHuClaim(&miss), 0);
    EXPECT_EQ(t->m_winScore[2], 0);
    EXPECT_EQ(t->m_winResult[2].flagsC, 42);
    EXPECT_EQ(t->m_winResult[2].handFlags, 0) << "the evaluation's flags are put back too";
    EXPECT_EQ(t->m_huWinnerCount, 0);
}

// The indicator card lies in the wall but is not drawn, so both ends have to deal with its place.
// With the wall start at 20 it is at 18, the first tail place.
TEST_F(MeldTableTest, DrawsStepAroundTheIndicatorCard)
{
    Build(3, kOptionWildcards);
    t->m_wallStart = 20;
    t->m_indicatorIndex = 18;
    t->m_frontPos = 18;
    // The front reaching the indicator counts a draw and hands over nothing.
    EXPECT_EQ(t->DrawCard(1), 18);
    EXPECT_EQ(t->m_frontPos, 18);
    EXPECT_EQ(t->m_drawCount[1], 1);
    EXPECT_EQ(t->HolderOf(18), -1);
    EXPECT_EQ(t->m_frontTaken, 0);
    // The tail passes over it: 18 is the first tail place, so 19 is drawn and
    // the indicator leaves play as the drawing seat's.
    EXPECT_EQ(t->DrawFromTail(2), 19);
    // Two places count as taken although one card was handed over, which keeps the wall count
    // right and lets the next tail draw start at 16.
    EXPECT_EQ(t->m_tailTaken, 2);
    EXPECT_EQ(t->CardState(18), kCardRemoved);
    EXPECT_EQ(t->HolderOf(18), 2);
    EXPECT_EQ(t->DrawFromTail(2), 16) << "the next stack";
    t->m_frontPos = kDeck - 1;
    EXPECT_EQ(t->BurnCard(), 0) << "the front wraps by the deck size";
    EXPECT_EQ(t->CardState(kDeck - 1), kCardRemoved);
    EXPECT_EQ(t->m_frontTaken, 1);
}

// The dealt win is reported only while the hand is in play: the same cards give 0 before
// MarkPlaying and 8 after it.
TEST_F(MeldTableTest, RecordsReportADealtWinAndTheHandsResult)
{
    // The banker's dealt hand wins: reported as 8 once the hand is in play.
    t->m_banker = 1;
    GiveWaitingHand(1, 0);
    Give(1, {CardOf(5, 1)});
    auto info = std::make_unique<MeldStartInfo>();
    *info = MeldStartInfo{};
    t->FillStartInfo(info.get());
    EXPECT_EQ(info->dealtHandWin, 0);
    t->MarkPlaying();
    t->FillStartInfo(info.get());
    EXPECT_EQ(info->dealtHandWin, 8);
    EXPECT_EQ(info->banker, 1);
    EXPECT_EQ(info->indicatorCardId, -1);

    // A hand with a winner on chair 2 and fours and a bonus card on chair 1.
    t->m_meldLists[kListFourFromThree][1].resize(1);
    t->m_meldLists[kListAddedFour][1].resize(2);
    t->m_bonusList[1] = {136};
    t->m_winScore[2] = 4;
    t->m_huLoser = 0;
    t->m_huFirstWinner = 2;
    t->m_huWinnerCount = 1;
    t->m_huCard = CardOf(5, 0);
    t->m_banker = 2;
    auto record = std::make_unique<MeldResultRecord>();
    *record = MeldResultRecord{};
    t->FillResult(&record->card.table, 0, 0);
    EXPECT_EQ(record->fourFromThreeCounts[1], 1);
    EXPECT_EQ(record->concealedFourCounts[1], 0);
    EXPECT_EQ(record->addedFourCounts[1], 2);
    EXPECT_EQ(record->bonusCounts[1], 1);
    EXPECT_EQ(record->winScore[2], 4);
    EXPECT_EQ(record->winner[2], 1);
    EXPECT_EQ(record->winner[1], 0);
    EXPECT_EQ(record->huLoser, 0);
    EXPECT_EQ(record->huFirstWinner, 2);
    EXPECT_EQ(record->huCard, CardOf(5, 0));
    EXPECT_EQ(record->huWinnerCount, 1);
    EXPECT_EQ(record->nextBanker, 2) << "the winning banker keeps the bank";
    // The count is still 1 although the banker stays, because filling the result only chooses the
    // banker. NextBanker raises the count.
    EXPECT_EQ(record->bankerRepeat, 1);
}

// Four rounds of four cards give every seat 16, and the first receiver takes one more, so 65 cards
// leave the wall. Starting at 130, chair 1's first four are 134, 135, 0 and 1, and the front ends
// at 195 - 136 = 59.
TEST(MeldTableWall, SixteenCardHandsGiveTheFirstReceiverOneMore)
{
    auto t = MakeTable(4, kOptionSixteenCards, kDeck);
    std::vector<int> all(kDeck);
    std::iota(all.begin(), all.end(), 0);
    t->BuildDeck(all.data(), kDeck);
    t->m_wallStart = 130;
    t->m_firstReceiver = 2;
    EXPECT_EQ(t->CardsPerSeat(), 16);
    EXPECT_EQ(t->Deal(), 1);
    EXPECT_EQ(t->HolderOf(130), 2);
    EXPECT_EQ(t->HolderOf(134), 1) << "NextChair(2) takes the next four";
    EXPECT_EQ(t->HolderOf(2), 0) << "positions wrap by the deck size";
    EXPECT_EQ(t->SeatCardCount(2), 17);
    for (int seat : {0, 1, 3})
        EXPECT_EQ(t->SeatCardCount(seat), 16) << seat;
    t->AfterDeal();
    EXPECT_EQ(t->m_frontTaken, 65);
    EXPECT_EQ(t->m_frontPos, (130 + 65) % kDeck);
}
