/*
 * Plays hands on an 80-card deck for three seats and checks what each step leaves in the rules
 * object. A test fills the hands with Pad, lays the deck with Deal and then drives the rules
 * directly through discards, draws, claims and settlement. Turn, status bits, claim options, shown
 * melds and scores all live in the shared rules object, so order matters: ids for a claim are read
 * from the hand before its execution removes them, and FillResult reports what SettleHuClaim
 * recorded. Play runs from seat 0 to seat 2 to seat 1 and back to seat 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rules/hand_evaluation.h"
#include "tests/rules/zipai_rules_fixture.h"

namespace {

using zipai_test::KindOf;
using zipai_test::ZiPaiTable;

// 18 hu-xi with a small 10: big 1-2-3 and 2-7-10 (6 each), small 1-2-3 and
// 2-7-10 (3 each), two runs of no value.
const std::vector<int> kWinsOnTen = {11, 12, 13, 12, 17, 20, 1, 2, 3, 2, 7, 14, 15, 16, 7, 8, 9, 4, 5, 6};

using zipai_test::Claim;

// Adds nothing to the shared table fixture; it only gives the tests below a suite name of their
// own.
class ZiPaiHand : public ZiPaiTable {};

TEST_F(ZiPaiHand, BankersDealtWinCountsItsTwentyFirstCardOnceAndSettlesSelfDrawn)
{
    // All 21 cards of the banker form seven runs: small 1-2-3 and 2-7-10 give 3 each, big 1-2-3
    // and 2-7-10 give 6 each, and the other three give nothing. That makes 18, and counting the
    // twenty-first card again would change it.
    std::vector<int> hands[3] = {{1, 2, 3, 2, 7, 10, 4, 5, 6, 7, 8, 9, 11, 12, 13, 12, 17, 20, 14, 15, 16}, {}, {}};
    Pad(0, hands, {});
    Deal(0, hands);
    ASSERT_EQ(rules->m_openingFlag[0], kOpeningDealtWin);
    EXPECT_EQ(rules->m_openingFlag[1], 0);
    // No card is named (-1) because the win lies in the dealt cards; the opening code travels in
    // the list that other claims use for card ids.
    ClaimRecord claim = Claim(0, 0, -1, {kOpeningDealtWin});
    EXPECT_EQ(rules->ValidateHuClaim(&claim), 1);
    ASSERT_EQ(rules->SettleHuClaim(&claim), 1);
    EXPECT_EQ(rules->m_huFirstWinner, 0);
    EXPECT_EQ(rules->m_huLoser, -1);
    EXPECT_EQ(rules->m_winScore[0], 18);
    EXPECT_EQ(rules->WinSituation(), kZiPaiSelfDrawn);
    // Another seat may not use the banker's code.
    claim.claimant = 1;
    EXPECT_EQ(rules->ValidateHuClaim(&claim), 0);
}

TEST_F(ZiPaiHand, FiveThreesAreAnOpeningWinOfTheirOwn)
{
    // Three small threes and two big ones fill 15 of the 20 places. Held in the hand, a small
    // three counts 3 and a big one 6, so the win is worth 9 + 12 = 21 whatever the other five
    // cards are.
    std::vector<int> hands[3] = {{}, {1, 1, 1, 2, 2, 2, 3, 3, 3, 14, 14, 14, 15, 15, 15}, {}};
    Pad(0, hands, {1, 2, 3, 14, 15});
    Deal(0, hands);
    ASSERT_EQ(rules->m_openingFlag[1], kOpeningManySets);
    const ClaimRecord claim = Claim(1, 1, -1, {kOpeningManySets});
    EXPECT_EQ(rules->ValidateHuClaim(&claim), 1);
    ASSERT_EQ(rules->SettleHuClaim(&claim), 1);
    EXPECT_EQ(rules->m_huFirstWinner, 1);
    EXPECT_EQ(rules->m_winScore[1], 3 * 3 + 2 * 6);
}

TEST_F(ZiPaiHand, DoubleSweepGivesOtherSeatsAReplacementCard)
{
    std::vector<int> hands[3] = {{}, {6, 6, 6, 6, 16, 16, 16, 16}, {}};
    Pad(0, hands, {6, 16});
    Deal(0, hands);
    ASSERT_EQ(rules->m_openingFlag[1], kOpeningDoubleSweep);
    // Position 60 holds the banker's extra card, so 61 is the first card of the wall. It goes to
    // the seat that laid down two fours, and the next draw therefore starts at 62.
    EXPECT_EQ(rules->m_replacementCard[1], rules->CardAt(61));
    EXPECT_EQ(rules->m_deck[61].holder, 1);
    EXPECT_EQ(rules->m_deck[61].state, kCardInHand);
    // Eight of the 20 cards leave the hand and one replacement comes in, which leaves 13.
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[1], 64), 20 - 8 + 1);
    // A small four held from the deal counts 9 and a big one 12.
    EXPECT_EQ(rules->m_shownHuXi[1], 9 + 12);
    EXPECT_EQ(rules->m_meldLists[kListConcealedFour][1].size(), 2u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(KindOf(rules->m_sweptFours[1][0][i]), 6);
        EXPECT_EQ(KindOf(rules->m_sweptFours[1][1][i]), 16);
        EXPECT_EQ(rules->CardState(rules->m_sweptFours[1][0][i]), 12);
    }
    EXPECT_EQ(rules->m_status, kStatusPlaying | kStatusOwnTurn);
    EXPECT_EQ(rules->GetTurnChair(), 0);
    EXPECT_EQ(rules->DrawCard(0), 62);
}

TEST_F(ZiPaiHand, BankersDoubleSweepPassesTheFirstMove)
{
    std::vector<int> hands[3] = {{6, 6, 6, 6, 16, 16, 16, 16}, {}, {}};
    Pad(0, hands, {6, 16});
    Deal(0, hands);
    ASSERT_EQ(rules->m_openingFlag[0], kOpeningDoubleSweep);
    // The banker starts with 21 cards, so 21 - 8 already leaves the 13 that another seat reaches
    // only with a replacement card. The banker gets none and the wall stays untouched.
    EXPECT_EQ(rules->m_replacementCard[0], -1);
    EXPECT_EQ(rules->m_status, kStatusPlaying | kStatusClaimWait);
    // The banker does not discard after the two fours: the turn moves on to seat 2, the next in
    // order, with the table waiting for claims.
    EXPECT_EQ(rules->GetTurnChair(), 2);
}

TEST_F(ZiPaiHand, SecondFourFromTheOwnCardEndsTheTurnLikeTheOtherFours)
{
    // Seat 1 holds both threes, and the wall begins with the fourth card of each, so two draws in
    // a row complete two fours.
    std::vector<int> hands[3] = {{}, {6, 6, 6, 16, 16, 16}, {}};
    Pad(0, hands, {6, 16}, {6, 16});
    Deal(0, hands, {6, 16});
    const int first = rules->CardAt(rules->DrawCard(1));
    ASSERT_EQ(rules->OwnCardMeldOption(1, first), 1);
    EXPECT_EQ(rules->m_claimOptions[1], kOwnOptionFourFromThree);
    EXPECT_EQ(rules->GetTurnChair(), 1);  // one four: the seat discards next
    EXPECT_NE(rules->m_status & kStatusOwnTurn, 0u);
    const int second = rules->CardAt(rules->DrawCard(1));
    // The same call as for the first four now takes the other branch: the seat already has a four,
    // so this one carries the no-discard mark and hands the turn to seat 0.
    ASSERT_EQ(rules->OwnCardMeldOption(1, second), 1);
    EXPECT_EQ(rules->m_claimOptions[1], kOwnOptionManyFours | kOwnOptionFourFromThree);
    EXPECT_NE(rules->m_lastFourMove & kMoveNoDiscard, 0);
    EXPECT_EQ(rules->m_status & (kStatusOwnTurn | kStatusClaimWait), kStatusClaimWait);
    EXPECT_EQ(rules->GetTurnChair(), 0);
    EXPECT_EQ(rules->m_shownHuXi[1], 9 + 12);
    // Each four takes three cards from the hand, and the drawn card is never counted there. The
    // test makes no discard in between, so 20 - 3 - 3 = 14 remain.
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[1], 64), 14);
}

TEST_F(ZiPaiHand, SecondFourOnADiscardPassesTheTurnWithoutADiscard)
{
    std::vector<int> hands[3] = {{6, 16}, {6, 6, 6, 16, 16, 16}, {}};
    Pad(0, hands, {6, 16});
    Deal(0, hands);
    const int six = Discard(0, 6);
    // The list names the three cards held in hand, while the discard itself goes in as the claim's
    // card. HandIds must run before the execution, which moves those cards out of the hand.
    ClaimRecord first = Claim(1, 0, six, HandIds(1, 6));
    ASSERT_EQ(rules->ValidateFourFromThree(&first), 1);
    rules->ExecuteFourFromThree(&first);
    EXPECT_EQ(rules->m_lastFourMove, 0);
    EXPECT_EQ(rules->GetTurnChair(), 1);
    // A four completed by another seat's discard counts less than one completed by the own card: 6
    // instead of 9 for a small kind, and below 9 instead of 12 for a big one.
    EXPECT_EQ(rules->m_shownHuXi[1], 6);
    const int big6 = Discard(0, 16);
    ClaimRecord second = Claim(1, 0, big6, HandIds(1, 16));
    ASSERT_EQ(rules->ValidateFourFromThree(&second), 1);
    rules->ExecuteFourFromThree(&second);
    EXPECT_NE(rules->m_lastFourMove & kMoveNoDiscard, 0);
    EXPECT_EQ(rules->m_status & (kStatusOwnTurn | kStatusClaimWait), kStatusClaimWait);
    EXPECT_EQ(rules->GetTurnChair(), 0);
    EXPECT_EQ(rules->m_shownHuXi[1], 6 + 9);
    // Each claim adds the seat that gave the card, in claim order; both discards came from seat 0.
    EXPECT_EQ(rules->m_claimSources[1][0], 0);
    EXPECT_EQ(rules->m_claimSources[1][1], 0);
    EXPECT_EQ(SumIntArray(rules->m_seatCounts[1], 64), 14);
}

// Seat 1 shows a big peng (3) and holds 6 hu-xi: 9 is no win, but the turned-up
// fourth card makes the peng a four (+6) and the hand wins with it.
TEST_F(ZiPaiHand, FourMoveThatCompletesAWinIsSettledWithTheFourAdded)
{
    // Without the two big 6s and the big 10 to be discarded, seat 1 keeps five runs and a pair of
    // small 1s. Only big 1-2-3 scores, with 6. The peng adds 3 for a total of 9, and turning it
    // into a four brings 9 + 6 = 15, just enough to win.
    std::vector<int> hands[3] = {{16}, {16, 16, 11, 12, 13, 1, 1, 3, 4, 5, 7, 8, 9, 2, 3, 4, 6, 7, 8, 20}, {}};
    Pad(0, hands, {16}, {16});
    Deal(0, hands, {16});
    const int six = Discard(0, 16);
    ClaimRecord peng = Claim(1, 0, six, HandIds(1, 16));
    ASSERT_EQ(rules->ValidatePeng(&peng), 1);
    rules->ExecutePeng(&peng);
    Discard(1, 20);
    const int card = rules->CardAt(rules->DrawCard(2));
    ASSERT_EQ(KindOf(card), 16);
    // The draw is made by hand here, so the test also sets the claim-wait bit before the card is
    // shown to the other seats.
    rules->SetStatusBits(kStatusClaimWait);
    rules->ShowDrawnCard(2, card);
    ASSERT_NE(rules->m_claimOptions[1] & kZiPaiClaimFourFromPeng, 0);
    // The plain hu is not offered, because the options are worked out with the peng still worth 3.
    // The win shows up only when the four is tried out.
    ASSERT_EQ(rules->m_claimOptions[1] & kZiPaiClaimHu, 0);
    ClaimRecord move = Claim(1, 2, card, {peng.listed[0], peng.listed[1], six}, kZiPaiClaimFourFromPeng);
    EXPECT_EQ(rules->MustWaitFourMove(&move), 0);
    EXPECT_EQ(rules->m_shownHuXi[1], 3);  // the test raise is taken back
    // Seat 0 (before the source, 397) with a hu on the card: the winning four
    // ranks as a hu of the next seat (399) and goes ahead; a four that wins
    // nothing (299) waits for it.
    rules->m_claimOptions[0] = kZiPaiClaimHu;
    EXPECT_EQ(rules->MustWaitFourMove(&move), 0);
    // Taking the peng's 3 away leaves 0 + 6 for the four + 6 in hand = 12, below 15. The same move
    // now wins nothing, drops to 299 and has to wait behind seat 0's 397.
    rules->m_shownHuXi[1] -= 3;
    EXPECT_EQ(rules->MustWaitFourMove(&move), 1);
    EXPECT_EQ(rules->m_pendingPriority[1], 299);
    // The shown score, the pending priority and seat 0's hu were changed only for the comparison
    // and are put back, so that the settlement starts from the real table.
    rules->m_shownHuXi[1] += 3;
    rules->m_pendingPriority[1] = 0;
    rules->m_claimOptions[0] = 0;
    const ClaimRecord hu = Claim(1, 2, card);
    // The four was never executed before this call. Settlement itself turns the recorded peng into
    // a four, which is why the shown score rises from 3 to 9 and the meld's type changes.
    ASSERT_EQ(rules->SettleHuClaim(&hu), 1);
    EXPECT_EQ(rules->m_huFirstWinner, 1);
    EXPECT_EQ(rules->m_huLoser, -1);
    EXPECT_EQ(rules->m_shownHuXi[1], 9);
    EXPECT_EQ(rules->m_winScore[1], 15);
    EXPECT_EQ(rules->m_meldKinds[1][0].type, kZiPaiPengFour);
    EXPECT_EQ(rules->m_meldKinds[1][0].huXi, 9);
    EXPECT_EQ(rules->WinSituation(), kZiPaiOnTurnedUp);
}

TEST_F(ZiPaiHand, WinOnATurnedUpCardIsScoredForTheWinnerWhicheverSeatClaims)
{
    // Seats 1 and 2 both win on a small 10, which seat 2 turns up: the first
    // winner from the card's seat on is seat 2, self-drawn, also when seat 1
    // sends the claim.
    int score = -1;
    for (int claimant : {2, 1}) {
        SCOPED_TRACE("claimed by seat " + std::to_string(claimant));
        // Both hands use small 2, small 7 and big 2 twice, so together they take all four copies
        // of these kinds. The small 10 that completes either hand is the first card of the wall.
        std::vector<int> hands[3] = {{}, kWinsOnTen, kWinsOnTen};
        Pad(0, hands, {10}, {10});
        Deal(0, hands, {10});
        const int card = rules->CardAt(rules->DrawCard(2));
        ASSERT_EQ(KindOf(card), 10);
        rules->SetStatusBits(kStatusClaimWait);
        rules->ShowDrawnCard(2, card);
        ASSERT_NE(rules->m_claimOptions[1] & kZiPaiClaimHu, 0);
        ASSERT_NE(rules->m_claimOptions[2] & kZiPaiClaimHu, 0);
        const ClaimRecord hu = Claim(claimant, 2, card);
        EXPECT_EQ(rules->ValidateHuClaim(&hu), 1);
        ASSERT_EQ(rules->SettleHuClaim(&hu), 1);
        EXPECT_EQ(rules->m_huFirstWinner, 2);
        EXPECT_EQ(rules->m_huLoser, -1);
        EXPECT_EQ(rules->WinSituation(), kZiPaiSelfDrawn);
        if (score < 0)
            score = rules->m_winScore[2];
        EXPECT_EQ(rules->m_winScore[2], score);
    }
}

TEST_F(ZiPaiHand, SeatThatPassedItsHuCannotBeMadeTheWinner)
{
    std::vector<int> hands[3] = {{10}, {}, kWinsOnTen};
    Pad(0, hands, {10});
    Deal(0, hands);
    const int ten = Discard(0, 10);
    ASSERT_NE(rules->m_claimOptions[2] & kZiPaiClaimHu, 0);
    // Passing gives up the hu for this card. Validation refuses the claim afterwards, and so does
    // settlement when called on its own, leaving score and winner count at zero.
    EXPECT_EQ(rules->Pass(2, 0), 1);
    const ClaimRecord hu = Claim(2, 0, ten);
    EXPECT_EQ(rules->ValidateHuClaim(&hu), 0);
    EXPECT_EQ(rules->SettleHuClaim(&hu), 0);
    EXPECT_EQ(rules->m_winScore[2], 0);
    EXPECT_EQ(rules->m_huWinnerCount, 0);
}

TEST_F(ZiPaiHand, HuClaimValidationLogsItsRefusals)
{
    std::vector<int> hands[3] = {{10}, {}, kWinsOnTen};
    Pad(0, hands, {10});
    Deal(0, hands);
    const int inHand = HandIds(0, 10)[0];
    ClaimRecord hu = Claim(2, 0, inHand);
    // With the bit set, the card's place is the only thing left to refuse the claim for. It is
    // cleared again before the real discard.
    rules->SetStatusBits(kStatusClaimWait);
    EXPECT_EQ(rules->ValidateHuClaim(&hu), 0);  // still in the discarder's hand
    rules->ClearStatusBits(kStatusClaimWait);
    const int ten = Discard(0, 10);
    hu.card = ten;
    rules->ClearStatusBits(kStatusClaimWait);
    EXPECT_EQ(rules->ValidateHuClaim(&hu), 0);  // not waiting for claims
    rules->SetStatusBits(kStatusClaimWait);
    EXPECT_EQ(rules->ValidateHuClaim(&hu), 1);
    // The claim was accepted one step earlier, so the changed source alone accounts for the
    // refusal.
    hu.source = 1;
    EXPECT_EQ(rules->ValidateHuClaim(&hu), 0);  // not the owner's card
}

// One hand through the public operations: seat 0 discards a 5 that seat 2
// chis; seat 2 discards a big 9 that seat 1 pengs; seat 1 discards a big 8
// that seat 0 makes a four of; seat 0 discards a 10 and seat 2 wins on it.
TEST_F(ZiPaiHand, ScriptedHandFillsEveryRecord)
{
    // The 4 and 6 are for the chi and the big 9 is to be thrown away. The other 17 cards are five
    // full runs and the 2-7 that waits for a small 10.
    const std::vector<int> seat2 = {4, 6, 19, 11, 12, 13, 12, 17, 20, 1, 2, 3, 2, 7, 14, 15, 16, 7, 8, 9};
    std::vector<int> hands[3] = {{18, 18, 18, 10, 5}, {19, 19, 18}, seat2};
    Pad(0, hands, {5, 10, 18, 19}, {13});
    Deal(0, hands, {13});

    // The deal as seat 2 and as a looker see it.
    DealRecord deal;
    // The third argument is the seat whose cards are filled in, and the last one marks a looker.
    // On success the call returns the record's size.
    ASSERT_EQ(rules->FillDealRecord(&deal, sizeof(deal), 2, 0), static_cast<int>(sizeof(deal)));
    EXPECT_EQ(deal.start.banker, 0);
    EXPECT_EQ(deal.start.turnSeat, 0);
    EXPECT_EQ(deal.start.status, static_cast<int>(kStatusPlaying | kStatusOwnTurn));
    EXPECT_EQ(deal.start.turnSeconds, 30);
    EXPECT_EQ(deal.start.actionSeconds, 30);
    EXPECT_EQ(deal.start.reportedValueA, 0x7fffffff);
    EXPECT_EQ(deal.start.wallStart, 0);
    EXPECT_EQ(deal.start.indicatorIndex, -1);
    EXPECT_EQ(deal.start.cardAtIndicator, -1);
    EXPECT_EQ(deal.start.nextDrawPos, 60);
    EXPECT_EQ(deal.start.constant2, 2);
    EXPECT_EQ(deal.start.chiAllowed, 1);
    EXPECT_EQ(deal.start.welfareId, -1);
    EXPECT_EQ(deal.dealtCount[0], 21);
    EXPECT_EQ(deal.dealtCount[1], 20);
    EXPECT_EQ(deal.dealtCount[2], 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rules->HolderOf(deal.hand[i]), 2);
    // The hand array is longer than any dealt hand; places past the 20 cards hold -1.
    for (int i = 20; i < 32; ++i) EXPECT_EQ(deal.hand[i], -1);
    EXPECT_EQ(deal.bankerExtraCard, rules->CardAt(60));
    EXPECT_EQ(KindOf(deal.bankerExtraCard), 5);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(deal.openingFlag[s], 0);
        EXPECT_EQ(deal.replacementCard[s], -1);
    }
    DealRecord looker;
    rules->FillDealRecord(&looker, sizeof(looker), 2, 1);
    // A looker gets the number of cards in each hand but no ids.
    for (int id : looker.hand) EXPECT_EQ(id, -1);
    EXPECT_EQ(looker.dealtCount[0], 21);
    EXPECT_EQ(rules->FillDealRecord(&looker, sizeof(looker) - 1, 2, 0), 0);  // too small: refused

    // Seat 0 discards its small 5; seat 2 chis it with 4 and 6.
    const int five = Discard(0, 5);
    rules->AdvanceTurn();
    ASSERT_EQ(rules->m_claimOptions[2] & kZiPaiClaimChi, kZiPaiClaimChi);
    ZiPaiClaimRecord chi{};
    chi.claimant = 2;
    chi.source = 0;
    chi.card = five;
    chi.listed[0] = HandIds(2, 4)[0];
    chi.listed[1] = HandIds(2, 6)[0];
    chi.listed[2] = -1;
    // The waiting check takes the plain claim record, while validation and execution of a chi take
    // the longer one, so the same claim is needed in both forms.
    const ClaimRecord chiSimple = ToClaimRecord(chi);
    EXPECT_EQ(rules->MustWaitChi(&chiSimple), 0);
    ASSERT_EQ(rules->ValidateChi(&chi), 1);
    rules->ExecuteChiCombos(&chi);
    EXPECT_EQ(Count(2, 4), 0);
    EXPECT_EQ(Count(2, 6), 0);
    EXPECT_EQ(rules->CardState(five), kCardChiClaimed);
    EXPECT_EQ(rules->HolderOf(five), 2);
    EXPECT_EQ(rules->GetTurnChair(), 2);

    TableStateRecord state;
    ASSERT_EQ(rules->FillTableState(&state, sizeof(state), 2, 0), static_cast<int>(sizeof(state)));
    EXPECT_EQ(state.melds.meldCount[2], 1);
    EXPECT_EQ(state.melds.melds[2][0].type, kZiPaiCombination);
    // The two cards from the hand come first and the claimed card last, not in order of kind.
    EXPECT_EQ(state.melds.melds[2][0].cards[0], chi.listed[0]);
    EXPECT_EQ(state.melds.melds[2][0].cards[1], chi.listed[1]);
    EXPECT_EQ(state.melds.melds[2][0].cards[2], five);
    EXPECT_EQ(state.melds.melds[2][0].cards[3], -1);
    EXPECT_EQ(state.melds.melds[2][0].sourceSeat, 0);  // not carried
    EXPECT_EQ(state.melds.discardCount[0], 0);         // the taken card left the row
    EXPECT_EQ(state.handCount[0], 20);
    // The two cards laid down are gone from the count, and the claimed 5 belongs to seat 2 without
    // being in its hand: 20 - 2 = 18.
    EXPECT_EQ(state.handCount[2], 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(rules->CardState(state.hand[i]), kCardInHand);
    EXPECT_EQ(state.hand[18], -1);
    EXPECT_EQ(state.shownBankerCard, -1);
    TableStateRecord lookerState;
    rules->FillTableState(&lookerState, sizeof(lookerState), 2, 1);
    for (int id : lookerState.hand) EXPECT_EQ(id, -1);
    EXPECT_EQ(lookerState.handCount[2], 18);

    // Seat 2 discards its big 9; seat 1 pengs it.
    const int nine = Discard(2, 19);
    ZiPaiMeldListRecord list;
    rules->FillMeldList(&list);
    EXPECT_EQ(list.discardCount[2], 1);
    EXPECT_EQ(list.discards[2][0], nine);
    // Unused places in a discard row are 0, not -1 as in the hands. Since 0 is also the id of a
    // real card, a small 1, only discardCount tells where the row ends.
    EXPECT_EQ(list.discards[2][1], 0);
    EXPECT_EQ(list.offerSeat, 2);
    EXPECT_EQ(list.offerCard, nine);
    EXPECT_NE(list.claimOptions[1] & kZiPaiClaimPeng, 0);
    // Read before the peng is executed, because the cards then leave the hand and could no longer
    // be looked up by kind.
    const std::vector<int> nines = HandIds(1, 19);
    const ClaimRecord peng = Claim(1, 2, nine, nines);
    EXPECT_EQ(rules->MustWaitPeng(&peng), 0);
    ASSERT_EQ(rules->ValidatePeng(&peng), 1);
    rules->ExecutePeng(&peng);
    EXPECT_EQ(rules->m_shownHuXi[1], 3);
    EXPECT_EQ(Count(1, 19), 0);
    EXPECT_EQ(rules->m_claimSources[1][0], 2);
    EXPECT_EQ(rules->GetTurnChair(), 1);
    EXPECT_TRUE(rules->m_discardList[2].empty());

    // Seat 1 discards big 8; seat 0 holds three of them and makes a four.
    const int eight = Discard(1, 18);
    ASSERT_NE(rules->m_claimOptions[0] & kZiPaiClaimFourFromThree, 0);
    const ClaimRecord four = Claim(0, 1, eight, HandIds(0, 18));
    EXPECT_EQ(rules->MustWaitFour512(&four), 0);
    ASSERT_EQ(rules->ValidateFourFromThree(&four), 1);
    rules->ExecuteFourFromThree(&four);
    EXPECT_EQ(rules->m_shownHuXi[0], 9);
    EXPECT_EQ(Count(0, 18), 0);
    EXPECT_EQ(rules->m_lastFourMove & kMoveNoDiscard, 0);  // one four: seat 0 discards next
    EXPECT_EQ(rules->GetTurnChair(), 0);

    // Seat 0 discards its 10; seat 2 wins on it.
    const int ten = Discard(0, 10);
    ASSERT_NE(rules->m_claimOptions[2] & kZiPaiClaimHu, 0);
    const ClaimRecord hu = Claim(2, 0, ten);
    ASSERT_EQ(rules->ValidateHuClaim(&hu), 1);
    ASSERT_EQ(rules->SettleHuClaim(&hu), 1);
    EXPECT_EQ(rules->m_huFirstWinner, 2);
    EXPECT_EQ(rules->m_huLoser, 0);
    EXPECT_EQ(rules->m_winScore[2], 18);
    EXPECT_EQ(rules->WinSituation(), kZiPaiOnDiscard);

    HandEndRecord end{};
    // The parameter is a ResultRecord pointer, but the call also fills the meld, hand, wall and
    // winner parts behind it. The storage passed must therefore be a whole HandEndRecord.
    rules->FillResult(reinterpret_cast<ResultRecord*>(&end), 0, 0);
    EXPECT_EQ(end.meld.card.table.outcome, kZiPaiOnDiscard);
    // k = (18 - 15) / 3 + 1 bonus card (seat 2's big 3, the first wall kind) + 1 = 3.
    EXPECT_EQ(end.bonusCount, 1);
    // The seat that discarded pays alone and pays twice k, 2 * 3 = 6, so the three settlements add
    // up to zero.
    EXPECT_EQ(end.meld.card.table.settlement[2], 6);
    EXPECT_EQ(end.meld.card.table.settlement[0], -6);
    EXPECT_EQ(end.meld.card.table.settlement[1], 0);
    EXPECT_EQ(end.meld.huLoser, 0);
    EXPECT_EQ(end.meld.huFirstWinner, 2);
    EXPECT_EQ(end.meld.huCard, ten);
    EXPECT_EQ(end.meld.huWinnerCount, 1);
    EXPECT_EQ(end.meld.winScore[2], 18);
    EXPECT_EQ(end.meld.unwritten[kHandEndMarkIndex], 1);
    // 20 dealt, less two for the chi and one discarded, leaves 17; the winning 10 is reported
    // apart as huCard.
    EXPECT_EQ(end.handCards[2], 17);
    EXPECT_EQ(end.hands[2][16] >= 0, true);
    EXPECT_EQ(end.hands[2][17], -1);
    // 61 cards were dealt and none was drawn afterwards, so 80 - 61 = 19 are left.
    EXPECT_EQ(end.undrawnCount, 19);
    EXPECT_EQ(KindOf(end.wall[0]), 13);
    EXPECT_EQ(end.winner.seat, 2);
    EXPECT_EQ(end.winner.winScore, 18);
    EXPECT_EQ(end.winner.bonusCount, 1);
    EXPECT_EQ(end.winner.melds[0].type, kZiPaiCombination);  // the shown chi first
    EXPECT_EQ(end.winner.melds[0].kinds[0], 4);
    int huXi = 0;
    // The melds listed for the winner must account for the whole score, including the shown chi,
    // which is worth 0.
    for (const WireMeldKinds& m : end.winner.melds) huXi += m.huXi;
    EXPECT_EQ(huXi, 18);
}

TEST_F(ZiPaiHand, DrawnHandReportsNoWallAndNoWinner)
{
    std::vector<int> hands[3] = {{}, {}, {}};
    Pad(0, hands, {});
    Deal(0, hands);
    // The outcome is set directly instead of playing the wall down. The report goes by it and
    // leaves out wall, bonus and winner although cards remain undrawn.
    rules->m_outcome = kZiPaiOutcomeDrawn;
    HandEndRecord end{};
    rules->FillResult(reinterpret_cast<ResultRecord*>(&end), 0, 0);
    for (int id : end.wall) EXPECT_EQ(id, -1);
    EXPECT_EQ(end.undrawnCount, 0);
    EXPECT_EQ(end.bonusCount, 0);
    const WinnerBlock zero{};
    EXPECT_EQ(std::memcmp(&end.winner, &zero, sizeof(zero)), 0);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(end.meld.card.table.settlement[s], 0);
    // After a drawn hand the bank moves from seat 0 to seat 2, the next in playing order.
    EXPECT_EQ(end.meld.nextBanker, 2);
}

TEST_F(ZiPaiHand, DeclaredWinsRecordTheirSituationAndLoser)
{
    std::vector<int> hands[3] = {{1, 2, 3, 2, 7, 10, 4, 5, 6, 7, 8, 9, 11, 12, 13, 12, 17, 20, 14, 15, 16}, {}, {}};
    Pad(0, hands, {});
    Deal(0, hands);
    // Seat 1 has no winning hand, so the call is refused and records no winner.
    EXPECT_EQ(rules->DeclareSelfDrawnWin(1), 0);
    EXPECT_EQ(rules->m_huWinnerCount, 0);
    struct Row {
        const char* name;
        int owner, onDiscard, wallUsedUp;
        int situation, loser;
    } rows[] = {
        {"on a discard", 1, 1, 1, kZiPaiOnDiscard, 1},
        {"on a card another seat turned up", 2, 0, 0, kZiPaiOnTurnedUp, -1},
        {"self-drawn with the wall used up", 0, 0, 1, kZiPaiSelfDrawn | kZiPaiWallUsedUp, -1},
    };
    const int frontTaken = rules->m_frontTaken;
    for (const Row& r : rows) {
        // 80 is the full deck, so nothing is left to draw. The first row sets this too, yet
        // expects only the discard situation; the wall bit is expected with the self-drawn win.
        rules->m_frontTaken = r.wallUsedUp ? 80 : frontTaken;
        ASSERT_EQ(rules->DeclareWin(0, 0, r.owner, r.onDiscard), 1) << r.name;
        EXPECT_EQ(rules->m_huFirstWinner, 0) << r.name;
        EXPECT_EQ(rules->m_huLoser, r.loser) << r.name;
        // Every row declares again on the same table; the count stays at 1, so a new declaration
        // replaces the last one instead of adding a winner.
        EXPECT_EQ(rules->m_huWinnerCount, 1) << r.name;
        EXPECT_EQ(rules->m_huCard, -1) << r.name;
        EXPECT_EQ(rules->m_winScore[0], 18) << r.name;
        EXPECT_EQ(rules->WinSituation(), r.situation) << r.name;
    }
    // The last row left the wall used up. Without this reset the win declared next would carry the
    // wall bit as well.
    rules->m_frontTaken = frontTaken;
    ASSERT_EQ(rules->DeclareSelfDrawnWin(0), 1);
    EXPECT_EQ(rules->WinSituation(), kZiPaiSelfDrawn);
}

TEST_F(ZiPaiHand, ShownMeldsJoinAWinResultAsKinds)
{
    std::vector<int> hands[3] = {{}, {}, {}};
    Pad(0, hands, {});
    Deal(0, hands);
    const auto meld = [](int type, int a, int b, int c) {
        MeldRecord m;
        m.cards[0] = a;
        m.cards[1] = b;
        m.cards[2] = c;
        m.type = type;
        return m;
    };
    // Ids: small kind v is v-1 (+10 per copy), big kind 10+v is 39+v.
    rules->m_meldLists[kListConcealedFour][1].push_back(meld(kZiPaiOwnFour, 4, 14, 24));   // small 5
    rules->m_meldLists[kListFourFromThree][1].push_back(meld(kZiPaiFourFromThree, 45, 55, 65));  // big 6
    rules->m_meldLists[kListPeng][1].push_back(meld(kZiPaiPeng, 7, 17, 27));            // small 8
    rules->m_meldLists[kListChi][1].push_back(meld(kZiPaiCombination, 2, 0, 1));        // 3, 1, 2
    // A shown three is counted only while its cards are in this state, so putting it in the list
    // is not enough.
    for (int id : {7, 17, 27}) rules->SetCardState(id, kCardPengHand);
    WinResult result{};
    // The result already holds one meld, so the four shown ones are appended behind it and the
    // call returns 5. The kinds go in as 13, 11, 12 and are expected in rising order.
    AppendMeldKinds(result, kZiPaiCombination, 13, 11, 12, -1);
    EXPECT_EQ(rules->AddShownMeldsToResult(1, &result, 0x7), 5);
    struct Row {
        int type, a, b, c;
    } rows[] = {
        {kZiPaiCombination, 11, 12, 13},
        {kZiPaiPeng, 5, 5, 5},
        {kZiPaiPeng, 16, 16, 16},
        {kZiPaiPeng, 8, 8, 8},
        {kZiPaiCombination, 1, 2, 3},
    };
    // Shown melds follow in the order own four, claimed four, three, chi. Both fours appear as
    // threes with three kinds, and ids 2, 0, 1 of the chi become kinds 1, 2, 3.
    for (int m = 0; m < 5; ++m) {
        EXPECT_EQ(result.melds[m].type, rows[m].type) << m;
        EXPECT_EQ(result.melds[m].kinds[0], rows[m].a) << m;
        EXPECT_EQ(result.melds[m].kinds[1], rows[m].b) << m;
        EXPECT_EQ(result.melds[m].kinds[2], rows[m].c) << m;
    }
    // A shown three whose cards have moved on (into a four) is not counted.
    rules->SetCardState(7, kCardFourOwn);
    WinResult again{};
    // One card in another state is enough to drop the three. With mask 0x1 the fours and the chi
    // still in the lists are not added either, so the result stays empty.
    EXPECT_EQ(rules->AddShownMeldsToResult(1, &again, 0x1), 0);
}

}  // namespace
