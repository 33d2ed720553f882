/*
 * Checks who may claim a discarded or turned-up card, who must wait and which claims are valid.
 * Each test deals hands chosen by kind, puts one card up for claiming, then passes or hands claim
 * records to the MustWait and Validate methods. These share the options, pending priorities and
 * no-option flags kept per seat, so the order of calls within a test matters. The turn runs 0, 2,
 * 1, so seat 2 follows seat 0. The clock is manual, and a claim window closes only when a test
 * advances it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/rules/zipai_rules_fixture.h"

namespace {

using zipai_test::Claim;
using zipai_test::ZiPaiTable;

class ZiPaiClaims : public ZiPaiTable {
protected:
    // Banker 0 discards a small 5; seat 2 (next in turn) holds 4 and 6, seat 1
    // holds two 5s, 4 and 6.
    void DealPengAndChi()
    {
        std::vector<int> hands[3] = {{5}, {5, 5, 4, 6}, {4, 6}};
        // Reserving 4, 5 and 6 keeps padding from handing out further copies, so the ones in play
        // are exactly those listed. Otherwise seat 2 could get a five of its own and the offers
        // would change.
        Pad(0, hands, {4, 5, 6});
        Deal(0, hands);
    }
};

TEST_F(ZiPaiClaims, DiscardOffersChiOnlyToTheNextSeat)
{
    DealPengAndChi();
    const int five = Discard(0, 5);
    EXPECT_EQ(rules->m_offerCard, five);
    EXPECT_EQ(rules->m_claimOptions[2], kZiPaiClaimChi | kZiPaiClaimMayAct);
    // Seat 1 also holds 4 and 6, but chi goes to the seat after the discarder, (0 + 2) % 3 = 2, so
    // only its pair of fives counts.
    EXPECT_EQ(rules->m_claimOptions[1], kZiPaiClaimPeng | kZiPaiClaimMayAct);
    EXPECT_EQ(rules->m_claimOptions[0], 0);
    EXPECT_EQ(rules->m_noOption[0], 1);
    EXPECT_EQ(rules->m_noOption[1], 0);
    // The discarder may no longer peng or chi this kind.
    EXPECT_EQ(rules->IsClaimAllowed(0, five, kRefusePeng), 0);
    EXPECT_EQ(rules->IsClaimAllowed(0, five, kRefuseChi), 0);
    // Refusals are kept per class: giving up a five bars peng and chi but leaves hu open.
    EXPECT_EQ(rules->IsClaimAllowed(0, five, kRefuseHu), 1);
}

TEST_F(ZiPaiClaims, PassRecordsRefusalsAndWaitsForTheHigherSeat)
{
    DealPengAndChi();
    const int five = Discard(0, 5);
    // Seat 2's chi (99) is below seat 1's peng (197): seat 1 has yet to answer.
    EXPECT_EQ(rules->Pass(2, 0), 0);
    EXPECT_EQ(rules->IsClaimAllowed(2, five, kRefuseChi), 0);
    // Seat 1 had the highest open value, so its answer settles the card and Pass returns 1.
    EXPECT_EQ(rules->Pass(1, 0), 1);
    // The table is indexed by kind, not by card id, so the refusal covers the other small fives
    // too.
    EXPECT_EQ(rules->m_passedPeng[1][5], 1);
    EXPECT_EQ(rules->PassedPengOn(1, five), 1);
    EXPECT_EQ(rules->IsClaimAllowed(1, five, kRefusePeng), 0);
    // Seat 1 still holds two fives; the recorded refusal alone rules out the peng.
    EXPECT_EQ(rules->CanPeng(1, five), 0);
    // A second pass changes nothing.
    EXPECT_EQ(rules->Pass(1, 0), 0);
    EXPECT_EQ(rules->m_passedPeng[1][5], 1);
    // A new hand clears the refusals.
    rules->Reset(0);
    EXPECT_EQ(rules->IsClaimAllowed(1, five, kRefusePeng), 1);
}

TEST_F(ZiPaiClaims, PassPicksTheLowerChairOnEqualValues)
{
    DealPengAndChi();
    Discard(0, 5);
    // Seat 1 holds a claim already: with it the best chair has decided.
    rules->m_pendingPriority[1] = 197;
    // 197 is the value of a peng by seat 1 on seat 0's card, so the pending value equals that
    // seat's open option. In the test above the same pass returned 0, because seat 1 had not
    // claimed.
    EXPECT_EQ(rules->Pass(2, 0), 1);
}

TEST_F(ZiPaiClaims, FourFromThreeSuppressesPengAndChi)
{
    // Seat 2 could also use two fives for a peng or 4 and 6 for a chi; holding three fives, it is
    // offered the four alone.
    std::vector<int> hands[3] = {{5}, {}, {5, 5, 5, 4, 6}};
    Pad(0, hands, {5});
    Deal(0, hands);
    Discard(0, 5);
    EXPECT_EQ(rules->m_claimOptions[2], kZiPaiClaimFourFromThree | kZiPaiClaimMayAct);
}

TEST_F(ZiPaiClaims, ChiWaitsForAHigherFourUntilTheWindowCloses)
{
    std::vector<int> hands[3] = {{5}, {5, 5, 5}, {4, 6}};
    Pad(0, hands, {5});
    Deal(0, hands);
    const int five = Discard(0, 5);
    const std::vector<int> four = HandIds(2, 4), six = HandIds(2, 6);
    const ClaimRecord chi = Claim(2, 0, five, {four[0], six[0]});
    // Asking whether the chi must wait also registers it: its priority is stored and the seat no
    // longer counts as having an option. Seat 1's possible four ranks higher, so the answer is 1,
    // and CanDraw refuses while the claim is pending.
    EXPECT_EQ(rules->MustWaitChi(&chi), 1);
    EXPECT_EQ(rules->m_pendingPriority[2], 99);
    EXPECT_EQ(rules->m_noOption[2], 1);
    EXPECT_EQ(rules->CanDraw(0), 0);
    platform::AdvanceManualClock(28999);
    EXPECT_EQ(rules->MustWaitChi(&chi), 1);
    // The wait ends exactly 29000 after the discard on the manual clock. The stored priority is
    // then cleared and drawing is allowed again.
    platform::AdvanceManualClock(1);
    EXPECT_EQ(rules->MustWaitChi(&chi), 0);
    EXPECT_EQ(rules->m_pendingPriority[2], 0);
    EXPECT_EQ(rules->CanDraw(0), 1);
    // The four itself waits for nobody.
    const std::vector<int> fives = HandIds(1, 5);
    const ClaimRecord four512 = Claim(1, 0, five, fives);
    EXPECT_EQ(rules->MustWaitFour512(&four512), 0);
}

TEST_F(ZiPaiClaims, TurnedUpCardAsksTheTurningSeatAndTheNextForChi)
{
    std::vector<int> hands[3] = {{4, 6}, {4, 6}, {5, 5, 4, 6}};
    Pad(0, hands, {4, 5, 6}, {5});
    Deal(0, hands, {5});
    // The banker's 21st card lies at position 60, so the first draw comes from 61, where the wall
    // list put a five. DrawCard returns a deck position, not a card id, hence the lookup through
    // CardAt.
    const int position = rules->DrawCard(1);
    ASSERT_EQ(position, 61);
    const int card = rules->CardAt(position);
    ASSERT_EQ(zipai_test::KindOf(card), 5);
    rules->ShowDrawnCard(1, card);
    EXPECT_EQ(rules->m_claimOptions[1], kZiPaiClaimChi | kZiPaiClaimMayAct);
    EXPECT_EQ(rules->m_claimOptions[0], kZiPaiClaimChi | kZiPaiClaimMayAct);  // next after seat 1
    // Seat 2 holds 4 and 6 as well, but it is neither the turning seat nor the next one, (1 + 2) %
    // 3 = 0.
    EXPECT_EQ(rules->m_claimOptions[2], kZiPaiClaimPeng | kZiPaiClaimMayAct);
}

TEST_F(ZiPaiClaims, PengValidationChecksTheListedCards)
{
    DealPengAndChi();
    const int five = Discard(0, 5);
    const std::vector<int> fives = HandIds(1, 5), fours = HandIds(1, 4);
    // The first row is valid and each other row changes one thing in it, so a refusal can be
    // traced to that change. The repeated id matters because a check of kinds alone would count
    // one five as two.
    struct Row {
        const char* name;
        ClaimRecord claim;
        int valid;
    } rows[] = {
        {"two fives", Claim(1, 0, five, {fives[0], fives[1]}), 1},
        {"a four among them", Claim(1, 0, five, {fives[0], fours[0]}), 0},
        {"the same card twice", Claim(1, 0, five, {fives[0], fives[0]}), 0},
        {"one card missing", Claim(1, 0, five, {fives[0], -1}), 0},
        {"the discarder itself", Claim(0, 0, five, {fives[0], fives[1]}), 0},
        {"wrong source", Claim(1, 2, five, {fives[0], fives[1]}), 0},
    };
    for (const Row& r : rows) EXPECT_EQ(rules->ValidatePeng(&r.claim), r.valid) << r.name;
    rules->SetStatusBits(kStatusStopped);
    EXPECT_EQ(rules->ValidatePeng(&rows[0].claim), 0);
}

TEST_F(ZiPaiClaims, ChiValidationUsesZiPaiCombinationsAndLaysEveryCopy)
{
    // Seat 2 holds 3, 4, 5, 6, 7 and big 1; small 9 and 10 for a wrap attempt.
    std::vector<int> hands[3] = {{5}, {}, {3, 4, 5, 6, 7, 9, 10, 11}};
    Pad(0, hands, {5});
    Deal(0, hands);
    const int five = Discard(0, 5);
    rules->AdvanceTurn();  // the turn passes to seat 2 while claims are open
    const int s3 = HandIds(2, 3)[0], s4 = HandIds(2, 4)[0], s5 = HandIds(2, 5)[0], s6 = HandIds(2, 6)[0],
              s7 = HandIds(2, 7)[0];
    // Builds the larger claim record: two hand cards that join the discard, then the further sets
    // of three laid down with it. The third listed slot stays -1, since the discard completes the
    // first set.
    const auto chi = [&](int a, int b, std::vector<std::array<int, 3>> further) {
        ZiPaiClaimRecord r{};
        r.claimant = 2;
        r.source = 0;
        r.card = five;
        r.listed[0] = a;
        r.listed[1] = b;
        r.listed[2] = -1;
        r.furtherCount = static_cast<int>(further.size());
        for (std::size_t j = 0; j < further.size(); ++j)
            for (int i = 0; i < 3; ++i) r.further[j][i] = further[j][static_cast<std::size_t>(i)];
        return r;
    };
    // Seat 2 holds a five of its own, and a chi on a five has to lay that one too, so 5-6-7 needs
    // a further set such as 5-3-4. The third row lists the same three cards with the five last
    // instead of first, and that order is enough for a refusal.
    struct Row {
        const char* name;
        ZiPaiClaimRecord claim;
        int valid;
    } rows[] = {
        {"5-6-7 and 3-4-5", chi(s6, s7, {{s5, s3, s4}}), 1},
        {"a five left in hand", chi(s6, s7, {}), 0},
        {"further set without the kind", chi(s6, s7, {{s3, s4, s5}}), 0},
        {"3-5-7 is no combination", chi(s6, s4, {{s5, s3, s7}}), 0},
        {"a card listed twice", chi(s6, s7, {{s5, s6, s7}}), 0},
    };
    for (const Row& r : rows) EXPECT_EQ(rules->ValidateChi(&r.claim), r.valid) << r.name;
    // A seat neither on turn nor before it may not chi.
    ZiPaiClaimRecord other = rows[0].claim;
    other.claimant = 0;
    EXPECT_EQ(rules->ValidateChi(&other), 0);
}

TEST_F(ZiPaiClaims, SimpleChiRefusesTheNineTenElevenWrap)
{
    std::vector<int> hands[3] = {{11, 7}, {}, {9, 10, 2, 10}};
    Pad(0, hands, {11});
    Deal(0, hands);
    const int big1 = Discard(0, 11);
    rules->AdvanceTurn();
    // As numbers 9, 10 and 11 run on, but 11 is big 1, so a plain test for consecutive kinds would
    // accept this.
    const ClaimRecord wrap = Claim(2, 0, big1, {HandIds(2, 9)[0], HandIds(2, 10)[0]});
    EXPECT_EQ(rules->ValidateChiSimple(&wrap), 0);
}

TEST_F(ZiPaiClaims, SimpleChiTakesTwoSevenTen)
{
    std::vector<int> hands[3] = {{7}, {}, {2, 10}};
    Pad(0, hands, {7});
    Deal(0, hands);
    const int seven = Discard(0, 7);
    rules->AdvanceTurn();
    // 2-7-10 counts as a combination although its kinds do not follow each other.
    const ClaimRecord ok = Claim(2, 0, seven, {HandIds(2, 2)[0], HandIds(2, 10)[0]});
    EXPECT_EQ(rules->ValidateChiSimple(&ok), 1);
}

TEST_F(ZiPaiClaims, FourValidationsCheckKindsAndSource)
{
    std::vector<int> hands[3] = {{5, 8}, {8, 8, 8}, {5, 5, 5}};
    Pad(0, hands, {5, 8});
    Deal(0, hands);
    const int five = Discard(0, 5);
    const std::vector<int> fives = HandIds(2, 5);
    const std::vector<int> eights = HandIds(1, 8);
    const ClaimRecord good = Claim(2, 0, five, fives);
    EXPECT_EQ(rules->ValidateFourFromThree(&good), 1);
    // Seat 1 really holds these three equal cards; the claim fails because eights do not match the
    // discarded five.
    const ClaimRecord wrongKinds = Claim(1, 0, five, eights);
    EXPECT_EQ(rules->ValidateFourFromThree(&wrongKinds), 0);
    const ClaimRecord two = Claim(2, 0, five, {fives[0], fives[1]});
    EXPECT_EQ(rules->ValidateFourFromThree(&two), 0);
}

// 18 hu-xi with a small 10 (see the hand tests).
const std::vector<int> kWinsOnTen = {11, 12, 13, 12, 17, 20, 1, 2, 3, 2, 7, 14, 15, 16, 7, 8, 9, 4, 5, 6};

// Banker 0 discards a small 10: seat 2 wins on it, seat 1 could peng it.
TEST_F(ZiPaiClaims, HuOnTheCardHoldsBackAPengUntilTheWindowCloses)
{
    // Seat 2's list already has 20 cards, so padding leaves it alone. With the ten it splits into
    // big 1-2-3 (6), big 2-7-10 (6), 1-2-3 (3), 2-7-10 (3) and three runs worth nothing, 18 in
    // all.
    std::vector<int> hands[3] = {{10}, {10, 10}, kWinsOnTen};
    Pad(0, hands, {10});
    Deal(0, hands);
    const int ten = Discard(0, 10);
    ASSERT_NE(rules->m_claimOptions[2] & kZiPaiClaimHu, 0);
    ASSERT_NE(rules->m_claimOptions[1] & kZiPaiClaimPeng, 0);
    // Hu beats every other class at any distance.
    EXPECT_GT(rules->ClaimPriority(1, 0, kZiPaiClaimHu), rules->ClaimPriority(0, 0, kZiPaiClaimFourFromThree));
    const std::vector<int> tens = HandIds(1, 10);
    const ClaimRecord peng = Claim(1, 0, ten, {tens[0], tens[1]});
    EXPECT_EQ(rules->MustWaitPeng(&peng), 1);
    EXPECT_EQ(rules->m_pendingPriority[1], 197);
    EXPECT_EQ(rules->m_noOption[1], 1);
    // While the hu is held, the peng is no longer valid.
    rules->m_pendingPriority[2] = rules->ClaimPriority(2, 0, kZiPaiClaimHu);
    EXPECT_EQ(rules->ValidatePeng(&peng), 0);
    // Seat 1's own stored 197 does not stand in the way: with the hu gone, the same peng is valid
    // again.
    rules->m_pendingPriority[2] = 0;
    EXPECT_EQ(rules->ValidatePeng(&peng), 1);
    platform::AdvanceManualClock(29000);
    EXPECT_EQ(rules->MustWaitPeng(&peng), 0);
    EXPECT_EQ(rules->m_pendingPriority[1], 0);
}

TEST_F(ZiPaiClaims, ActionOfTheDiscarderWaitsForTheOthersOptions)
{
    std::vector<int> hands[3] = {{10}, {10, 10}, {}};
    // Padding walks down the kinds one card per seat, so seat 2 gets one of each kind but 10. Its
    // 8-9 and 2-7 both fit the ten, which is why it has to pass below as well.
    Pad(0, hands, {10});
    Deal(0, hands);
    const int ten = Discard(0, 10);
    const ClaimRecord action = Claim(0, 0, ten, {});
    EXPECT_EQ(rules->MustWaitAction(&action), 1);
    EXPECT_EQ(rules->m_pendingPriority[0], 1);
    // Once the others have answered, the action goes ahead.
    rules->m_pendingPriority[0] = 0;
    rules->Pass(1, 0);
    rules->Pass(2, 0);
    EXPECT_EQ(rules->MustWaitAction(&action), 0);
}

TEST_F(ZiPaiClaims, SourcesOutsideTheTableAreRefusedBeforeTheTurnOrderSeesThem)
{
    DealPengAndChi();
    const int five = Discard(0, 5);
    const std::vector<int> fives = HandIds(1, 5);
    // -1 and 3 lie just outside seats 0 to 2. INT_MAX would overflow in arithmetic such as source
    // + 2, so the range has to be checked first.
    for (int source : {INT_MAX, INT_MIN, -1, 3, 1000}) {
        SCOPED_TRACE(source);
        // With source 0 this would be a valid peng, so in ValidatePeng the source alone causes the
        // refusal.
        ClaimRecord peng = Claim(1, source, five, fives);
        EXPECT_EQ(rules->ValidatePeng(&peng), 0);
        EXPECT_EQ(rules->ValidateChiSimple(&peng), 0);
        EXPECT_EQ(rules->ValidateFourFromThree(&peng), 0);
        peng.fourKind = kZiPaiClaimFourFromPeng;
        EXPECT_EQ(rules->ValidateFourFromShown(&peng), 0);
        EXPECT_EQ(rules->ValidateHuClaim(&peng), 0);
        EXPECT_EQ(rules->MayActOnCard(1, source), 0);
        ZiPaiClaimRecord chi{};
        chi.claimant = 2;
        chi.source = source;
        chi.card = five;
        EXPECT_EQ(rules->ValidateChi(&chi), 0);
        // The priority of such a claim is only a number, reached without overflow.
        rules->ClaimPriority(1, source, kZiPaiClaimPeng);
    }
}

TEST_F(ZiPaiClaims, SeatsThatCanWinOnAFourNeedTheRobbingOption)
{
    std::vector<int> hands[3] = {{10}, {10, 10}, kWinsOnTen};
    Pad(0, hands, {10});
    Deal(0, hands);
    const int ten = Discard(0, 10);
    const ClaimRecord four = Claim(1, 0, ten, HandIds(1, 10), kZiPaiClaimFourFromPeng);
    int out[8];
    // Without the option bit no seat is reported, yet the array is filled: claimant, source, card
    // and kind of four, then one entry per seat from index 4.
    EXPECT_EQ(rules->SeatsThatCanWin(&four, out), 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], ten);
    EXPECT_EQ(out[3], kZiPaiClaimFourFromPeng);
    rules->m_options |= kOptionRobExposedFour;
    // Set beforehand so that the last check on this flag shows the call clearing it for a seat
    // that can win.
    rules->m_noOption[2] = 1;
    EXPECT_EQ(rules->SeatsThatCanWin(&four, out), 1);
    EXPECT_EQ(out[4 + 2], kClaimHu);
    EXPECT_EQ(out[4 + 1], 0);
    EXPECT_EQ(rules->m_noOption[2], 0);
    // A four on the claimant's own card asks for the other option bit.
    ClaimRecord own = four;
    own.source = 1;
    EXPECT_EQ(rules->SeatsThatCanWin(&own, out), 0);
}

}  // namespace
