// The strong automatic player against crafted and random hands: its own
// discard, its claims on an open card, and that it decides alike for alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <numeric>
#include <random>
#include <vector>

#include "client/strong_player.h"
#include "rules/cards.h"
#include "rules/client_rules.h"

namespace {

// Turns a card id into its kind, 1 to 10 for small and 11 to 20 for big. Ids 4 and 14 both give 5,
// and id 44 gives 15.
int KindOfCard(int card) { return CardKindIndex(card, 0); }

// Card ids for kinds, each kind's copies taken in turn (small kind k is id
// k - 1 + 10 c, big kind k is id 29 + k + 10 c).
std::vector<int> Cards(std::initializer_list<int> kinds)
{
    // Counts the copies handed out so far, indexed by the kind itself.
    std::array<int, kAiKinds> used{};
    std::vector<int> cards;
    for (int k : kinds) {
        const int first = k <= 10 ? k - 1 : 29 + k;
        cards.push_back(first + 10 * used[k]++);
        // Catches a list that asks for too many copies: a fifth small 5 would get id 44, which is
        // a big 15.
        EXPECT_EQ(KindOfCard(cards.back()), k);
    }
    return cards;
}

class StrongPlayer : public testing::Test {
protected:
    // Called before each test for its effect alone; the result is dropped.
    void SetUp() override { ClientRules(); }

    // The own hand is all this client has seen.
    static StrongPlayerView Discarding(const std::vector<int>& hand, int shownHuXi)
    {
        StrongPlayerView view;
        view.hand = hand;
        view.seen = CountCardsByKind(hand);
        view.shownHuXi = shownHuXi;
        view.discardTurn = true;
        return view;
    }

    // Builds the view for a claim on an open card, which counts as seen on top of the hand. The
    // card must be a real one, since its kind indexes seen. No button is clickable yet; each test
    // switches on those it needs.
    static StrongPlayerView Offered(const std::vector<int>& hand, int shownHuXi, int openCard)
    {
        StrongPlayerView view = Discarding(hand, shownHuXi);
        view.discardTurn = false;
        view.openCard = openCard;
        view.seen[KindOfCard(openCard)] += 1;
        return view;
    }
};

// Each row leaves loose cards beside the groups and names the one to go. In the second, the three
// 5s and the 1-2-3 are kept, which leaves 4 and 10, and the 4 is expected.
TEST_F(StrongPlayer, DiscardsFromCraftedHands)
{
    struct Case {
        const char* what;
        std::initializer_list<int> hand;
        int shownHuXi;
        int discardKind;
    } const cases[] = {
        {"a 5 before a 10", {1, 2, 3, 5, 10}, 0, 5},
        {"a three of a kind stays", {5, 5, 5, 1, 2, 3, 4, 10}, 0, 4},
        {"a four of a kind stays", {15, 15, 15, 15, 3, 9}, 0, 9},
        {"a big three stays", {16, 16, 16, 4, 9}, 0, 4},
        // The big 1-2-3 is worth 6: keeping it leaves the 7 and 10 loose.
        {"the big 1-2-3 as the rules count it", {11, 12, 13, 17, 20}, 1, 17},
        {"the loose card of the best split", {2, 7, 10, 4, 5, 6, 8, 19}, 0, 8},
    };
    for (const Case& c : cases) {
        const std::vector<int> hand = Cards(c.hand);
        const StrongChoice choice = ChooseStrongMove(Discarding(hand, c.shownHuXi));
        // Must stop here on failure, because a choice without a discard has -1 as its card and no
        // kind to compare.
        ASSERT_EQ(choice.action, StrongAction::Discard) << c.what;
        EXPECT_EQ(KindOfCard(choice.card), c.discardKind) << c.what;
    }
}

TEST_F(StrongPlayer, DiscardsTheFirstHandCardOfTheChosenKind)
{
    // Ids 0, 1 and 2 make a small 1-2-3, which leaves the pair of 9s, ids 18 and 8. The answer
    // follows the order of the hand, so 18 is expected although 8 is the lower id.
    const std::vector<int> hand = {18, 0, 1, 2, 8};  // the two small 9s, 18 first
    const StrongChoice choice = ChooseStrongMove(Discarding(hand, 0));
    ASSERT_EQ(choice.action, StrongAction::Discard);
    EXPECT_EQ(choice.card, 18);
}

// With no card to name, the player must report DiscardFailed together with card -1. For example, 1
// to 6 splits into 1-2-3 and 4-5-6 with nothing left over, and threes and fours of a kind are not
// broken up.
TEST_F(StrongPlayer, FailsWhenNoSplitNamesADiscard)
{
    struct Case {
        const char* what;
        std::initializer_list<int> hand;
        int shownHuXi;
    } const cases[] = {
        {"only threes and fours", {5, 5, 5, 15, 15, 15, 15}, 0},
        {"every card placed", {1, 2, 3, 4, 5, 6}, 0},
        {"no split worth any hu-xi", {4, 6, 8, 14, 16}, 0},
        {"an empty hand", {}, 3},
    };
    for (const Case& c : cases) {
        const std::vector<int> hand = Cards(c.hand);
        const StrongChoice choice = ChooseStrongMove(Discarding(hand, c.shownHuXi));
        EXPECT_EQ(choice.action, StrongAction::DiscardFailed) << c.what;
        EXPECT_EQ(choice.card, -1) << c.what;
    }
}

TEST_F(StrongPlayer, IgnoresWhatIsNoCardOfTheDeck)
{
    const std::vector<int> clean = Cards({1, 2, 3, 5, 10});
    // Valid ids run from 0 to 79, so -1, 80, 1000 and -7 are noise set between the real cards. The
    // choice must be the same as for the clean hand: the 5 goes before the 10.
    std::vector<int> noisy = {-1, 80, clean[0], 1000, clean[1], -7, clean[2], clean[3], clean[4], -1};
    const StrongChoice choice = ChooseStrongMove(Discarding(noisy, 0));
    ASSERT_EQ(choice.action, StrongAction::Discard);
    EXPECT_EQ(choice.card, clean[3]);

    for (int open : {-1, 80, 4000}) {
        // Offered needs a real card to index seen, so the view is built with card 0 and the bad id
        // is put in afterwards.
        StrongPlayerView view = Offered(clean, 0, 0);
        view.openCard = open;
        // A real open card with hu clickable would be claimed, so Wait shows that the bad id
        // overrides the buttons.
        view.huClickable = view.passClickable = true;
        EXPECT_EQ(ChooseStrongMove(view).action, StrongAction::Wait) << open;
    }
}

TEST_F(StrongPlayer, ClaimsHuWheneverItIsOffered)
{
    const std::vector<int> hands[] = {Cards({1, 2, 3, 5, 5}), Cards({}), Cards({12, 17, 20, 4, 4, 9})};
    for (const std::vector<int>& hand : hands) {
        // The three low bits of others switch peng, chi and pass, so 0 to 7 covers every mix. With
        // others at 5, peng and pass are offered and chi is not.
        for (int others = 0; others < 8; ++others) {
            for (int shown : {0, 12, 30}) {
                // Card 33 is the fourth small 4. The last hand holds two 4s as ids 3 and 13, so
                // the open card never repeats one of its cards.
                StrongPlayerView view = Offered(hand, shown, 33);
                view.huClickable = true;
                view.pengClickable = (others & 1) != 0;
                view.chiClickable = (others & 2) != 0;
                view.passClickable = (others & 4) != 0;
                EXPECT_EQ(ChooseStrongMove(view).action, StrongAction::Hu) << others << " shown " << shown;
            }
        }
    }
}

// Peng is taken when the pair earns no more where it stands. A refused peng is expected to end in
// Wait, not in Pass or Chi, although both of those are clickable in every row.
TEST_F(StrongPlayer, PengsWhenThePairIsWorthNoMoreInTheHand)
{
    struct Case {
        const char* what;
        std::initializer_list<int> hand;
        int openKind;
        StrongAction action;
    } const cases[] = {
        {"a loose pair", {5, 5, 1, 2, 3}, 5, StrongAction::Peng},
        {"a pair in a group worth nothing", {5, 5, 15, 8}, 5, StrongAction::Peng},
        {"a big pair in a group worth nothing", {15, 15, 5, 8}, 15, StrongAction::Peng},
        // The peng shows 1 (small) or 3 (big): less than the 2-7-10 it breaks.
        {"a small pair in a 2-7-10", {2, 2, 7, 10, 5, 9}, 2, StrongAction::Wait},
        {"a big pair in a 2-7-10", {12, 12, 17, 20, 5, 9}, 12, StrongAction::Wait},
        {"a big pair in a mixed group beside a 1-2-3", {1, 1, 2, 3, 11, 11}, 11, StrongAction::Peng},
    };
    for (const Case& c : cases) {
        const std::vector<int> hand = Cards(c.hand);
        // Takes the third copy of the kind, since the hand already holds the first two. For kind 5
        // the copies are 4, 14 and 24, so 24 is the open card.
        StrongPlayerView view = Offered(hand, 2, Cards({c.openKind, c.openKind, c.openKind})[2]);
        view.pengClickable = true;
        view.passClickable = true;
        view.chiClickable = true;
        EXPECT_EQ(ChooseStrongMove(view).action, c.action) << c.what;
    }
}

// Chi needs more than 11 hu-xi, counting the shown ones and those in the hand. With 6 shown, three
// big 16s reach 12 and chi is taken; with 8 shown, three small 5s do not get past 11 and the
// player passes. If pass is not clickable either, it waits.
TEST_F(StrongPlayer, ChiesOnlyWithEnoughHuXiAndOtherwisePasses)
{
    struct Case {
        const char* what;
        int shownHuXi;
        std::initializer_list<int> hand;
        bool chi, pass;
        StrongAction action;
    } const cases[] = {
        {"more than 11 shown", 12, {4, 6}, true, true, StrongAction::Chi},
        {"11 shown", 11, {4, 6}, true, true, StrongAction::Pass},
        {"a big three makes the 12", 6, {4, 6, 16, 16, 16}, true, true, StrongAction::Chi},
        {"a small three short of it", 8, {4, 6, 16, 5, 5, 5}, true, true, StrongAction::Pass},
        {"chi alone short of the hu-xi", 0, {4, 6}, true, false, StrongAction::Wait},
        {"pass alone", 20, {4, 6}, false, true, StrongAction::Pass},
        {"nothing offered", 20, {4, 6}, false, false, StrongAction::Wait},
    };
    for (const Case& c : cases) {
        const std::vector<int> hand = Cards(c.hand);
        // The open card is a small 4, which makes no 4-5-6 with the 4 and 6 in hand. The outcome
        // therefore rests on the buttons and the hu-xi, not on what the chi would build.
        StrongPlayerView view = Offered(hand, c.shownHuXi, 33);
        view.chiClickable = c.chi;
        view.passClickable = c.pass;
        EXPECT_EQ(ChooseStrongMove(view).action, c.action) << c.what;
    }
}

// Random hands as the deal gives them, with as many cards as a hand can hold.
std::vector<std::vector<int>> RandomHands()
{
    // The fixed seed gives the same hands on every run with the same standard library;
    // std::shuffle may order them differently in another.
    std::mt19937 rng(1984);
    std::vector<int> deck(kDeckCards);
    std::iota(deck.begin(), deck.end(), 0);
    std::vector<std::vector<int>> hands;
    // Eight sizes with 250 rounds each give 2000 hands.
    for (int size : {21, 20, 17, 14, 11, 8, 5, 2}) {
        for (int round = 0; round < 250; ++round) {
            std::shuffle(deck.begin(), deck.end(), rng);
            // The front of a shuffled deck holds each id at most once, so no hand has the same
            // card twice. The deck stays whole and is simply shuffled again for the next round.
            hands.emplace_back(deck.begin(), deck.begin() + size);
        }
    }
    return hands;
}

TEST_F(StrongPlayer, NeverBreaksAThreeOfAKindInRandomHands)
{
    const std::vector<std::vector<int>> hands = RandomHands();
    std::size_t discarded = 0;
    for (const std::vector<int>& hand : hands) {
        const StrongChoice choice = ChooseStrongMove(Discarding(hand, 2));
        // A failed choice names no card, so there is nothing to check. These hands are left out of
        // the count that is tested at the end.
        if (choice.action == StrongAction::DiscardFailed)
            continue;
        ++discarded;
        ASSERT_EQ(choice.action, StrongAction::Discard);
        ASSERT_NE(std::find(hand.begin(), hand.end(), choice.card), hand.end());
        const int kind = KindOfCard(choice.card);
        const auto same = std::count_if(hand.begin(), hand.end(), [&](int c) { return KindOfCard(c) == kind; });
        // The count includes the discard itself, so a single card or one of a pair passes, and one
        // taken from a three or four of a kind fails.
        EXPECT_LT(same, 3) << "kind " << kind;
    }
    // Keeps the test from passing on skipped hands alone: more than 1000 of the 2000 must yield a
    // discard.
    EXPECT_GT(discarded, hands.size() / 2) << "the player itself chooses in most hands";
}

TEST_F(StrongPlayer, DecidesAlikeForTheSameHandInAnyOrder)
{
    std::mt19937 rng(326);
    for (const std::vector<int>& hand : RandomHands()) {
        const StrongChoice first = ChooseStrongMove(Discarding(hand, 2));
        // The same hand in the same order must give the very same card, so nothing may carry over
        // from one call to the next.
        EXPECT_EQ(ChooseStrongMove(Discarding(hand, 2)).card, first.card);

        std::vector<int> shuffled = hand;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        const StrongChoice again = ChooseStrongMove(Discarding(shuffled, 2));
        ASSERT_EQ(again.action, first.action);
        if (first.action == StrongAction::Discard) {
            // Only the kind can be compared here. The player names the first hand card of the
            // chosen kind, and shuffling may put another copy first.
            EXPECT_EQ(KindOfCard(again.card), KindOfCard(first.card));
        }

        // Both views are offered the front card of the unshuffled hand, so they differ in card
        // order alone. That card is also still in the hand, which means seen counts it twice,
        // equally in both views.
        StrongPlayerView offered = Offered(hand, 2, hand.front());
        offered.pengClickable = offered.passClickable = true;
        StrongPlayerView offeredShuffled = Offered(shuffled, 2, hand.front());
        offeredShuffled.pengClickable = offeredShuffled.passClickable = true;
        EXPECT_EQ(ChooseStrongMove(offered).action, ChooseStrongMove(offeredShuffled).action);
    }
}

}  // namespace
