// The meld layer's winning-hand evaluation: random hands through the whole
// tester loop, and the worst failing hands with free wildcards found, with
// and without the failure memo of the decomposition.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "rules/cards.h"
#include "rules/hand_evaluation.h"
#include "rules/hand_evaluation_internal.h"

namespace {

constexpr int kDeck = 136;  // three suits and the honours of the general card set

struct Hand {
    std::vector<int> counts;
    int card;
};

// 13 cards and a winning card drawn from a shuffled deck.
std::vector<Hand> RandomHands(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Hand> hands;
    std::vector<int> deck(kDeck);
    for (int i = 0; i < kDeck; ++i)
        deck[i] = i;
    for (int h = 0; h < n; ++h) {
        std::shuffle(deck.begin(), deck.end(), random);
        Hand hand{std::vector<int>(kCountVectorSize, 0), deck[13]};
        CountCardKinds(deck.data(), 13, hand.counts.data(), 0);
        hands.push_back(hand);
    }
    return hands;
}

// Every tester in order, as the meld table's evaluation runs them: the wait
// testers only after the whole hand won once.
int EvaluateAll(const Hand& hand, int A, int B, DWORD R, DWORD P, DWORD E)
{
    WinResult whole{};
    const bool wholeWins = IsWinningHand(hand.counts.data(), hand.card, A, B, R, P, whole, E) != 0;
    int accepted = 0;
    for (int i = wholeWins ? 0 : kWaitTesterCount; i < kWinTesterCount; ++i) {
        WinResult scratch{};
        accepted += kWinTesters[i](hand.counts.data(), hand.card, A, B, R, P, scratch, E, 0) ? 1 : 0;
    }
    return accepted;
}

void RandomHandsWithoutWildcards(benchmark::State& state)
{
    const auto hands = RandomHands(1024, 1);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateAll(hands[i++ % hands.size()], -1, -1, 0, 0, kWinSelfDrawn));
    }
}
BENCHMARK(RandomHandsWithoutWildcards);

void RandomHandsWithWildcards(benchmark::State& state)
{
    const auto hands = RandomHands(1024, 2);
    const int A = 4;   // the 5s of the first suit are wild
    const int B = 40;  // and the 5s of the second
    const DWORD R = kRuleWildcards | kRuleHonourRuns;
    const DWORD P = kHandSevenPairs | kHandThirteenApart | kHandSevenHonours | kHandAllHonours | kHandAll258;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateAll(hands[i++ % hands.size()], A, B, R, P, kWinSelfDrawn));
    }
}
BENCHMARK(RandomHandsWithWildcards);

std::vector<int> CountsOf(std::initializer_list<int> kinds)
{
    std::vector<int> counts(kCountVectorSize, 0);
    for (int k : kinds)
        ++counts[k];
    return counts;
}

// Failing hands: a card total of 1 modulo 3 can never be split, so the search
// walks every reading the free wildcards allow.
struct Worst {
    std::vector<int> counts;
    int freeA;
    int freeB;
};

Worst WorstCase(int which)
{
    switch (which) {
    case 0:  // 16 counted cards: a run of seven with nine free wildcards
        return {CountsOf({1, 2, 3, 4, 5, 6, 7}), 5, 4};
    case 1:  // 16 counted cards: two suits' runs of four with eight wildcards
        return {CountsOf({1, 2, 3, 4, 11, 12, 13, 14}), 4, 4};
    case 2:  // 16 counted cards: eleven honours under the honour-run rule with five wildcards,
             // the worst hand found: every group of three honours is a run
        return {CountsOf({31, 32, 33, 34, 35, 36, 37, 31, 32, 33, 34}), 3, 2};
    default:  // 25 counted cards, far beyond a hand: two runs of eight and nine wildcards
        return {CountsOf({1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18}), 5, 4};
    }
}

void WorstFailingWildcardHand(benchmark::State& state)
{
    const Worst w = WorstCase(static_cast<int>(state.range(0)));
    const bool remember = state.range(1) != 0;
    for (auto _ : state) {
        WinResult result{};
        benchmark::DoNotOptimize(hand_eval::DecomposeHandSearch(w.counts.data(), w.freeA, w.freeB, 9, 19,
                                                                kRuleHonourRuns, result, 0, remember));
    }
    state.SetLabel(remember ? "with memo" : "plain search");
}
BENCHMARK(WorstFailingWildcardHand)->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->Unit(benchmark::kMicrosecond);

// The same hands through the whole tester loop with a winning card: what the
// meld table's evaluation pays on them.
void WorstFailingHandAllTesters(benchmark::State& state)
{
    const Worst w = WorstCase(static_cast<int>(state.range(0)));
    // One wildcard fewer in hand and a winning 9 of the third suit that joins
    // nothing: the counted total stays 1 modulo 3, so every tester fails.
    Hand hand{w.counts, 80};
    for (int i = 0; i < w.freeA - 1; ++i)
        ++hand.counts[9];
    for (int i = 0; i < w.freeB; ++i)
        ++hand.counts[19];
    const int A = 8;   // kind 9
    const int B = 44;  // kind 19
    for (auto _ : state) {
        benchmark::DoNotOptimize(EvaluateAll(hand, A, B, kRuleWildcards | kRuleHonourRuns, 0, kWinSelfDrawn));
    }
}
BENCHMARK(WorstFailingHandAllTesters)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
