// The strong automatic player's search, which runs on the user-interface
// thread inside one timer tick: its own discard and its peng decision (two
// searches) on random deals and on the slowest hand a hill climb over hands
// found, beside the rules' winning-hand search on the same hands.
// Goal: worst case under 1 ms, median over hands under 50 us.
//
// The random-hand arms time every hand on its own and report, over the
// hands, the median and the slowest of each hand's fastest run (counters
// median_us and max_us); the iteration time is their mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

#include "client/strong_player.h"
#include "rules/client_rules.h"
#include "rules/zipai_rules_evaluation.h"

namespace {

using Hand = std::vector<int>;

// Hands of 21 cards, the most a seat holds when it must discard.
std::vector<Hand> RandomHands()
{
    std::mt19937 rng(20261219);
    std::vector<int> deck(80);
    std::iota(deck.begin(), deck.end(), 0);
    std::vector<Hand> hands;
    for (int i = 0; i < 512; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        hands.emplace_back(deck.begin(), deck.begin() + 21);
    }
    return hands;
}

// Found by a hill climb over 21-card hands (one card moved to another kind
// per step, kept when the search visited as many splits or more): small 1..5
// and big 1..5 twice each and a small 6, runs and mixed groups everywhere.
Hand WorstHand()
{
    const int counts[21] = {0, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0};
    Hand hand;
    for (int k = 1; k <= 20; ++k)
        for (int c = 0; c < counts[k]; ++c) hand.push_back((k <= 10 ? k - 1 : 29 + k) + 10 * c);
    return hand;
}

StrongPlayerView DiscardView(const Hand& hand)
{
    StrongPlayerView view;
    view.hand = hand;
    view.seen = CountCardsByKind(hand);
    view.shownHuXi = 1;
    view.discardTurn = true;
    return view;
}

// A peng offered on the hand's first pair, the more expensive of the claims.
StrongPlayerView PengView(const Hand& hand)
{
    StrongPlayerView view = DiscardView(hand);
    view.discardTurn = false;
    view.pengClickable = true;
    view.openCard = hand.front();
    for (std::size_t i = 0; i + 1 < hand.size(); ++i) {
        const int kind = CardKindIndex(hand[i], 0);
        if (kind >= 1 && kind <= 20 && view.seen[kind] == 2) {
            view.openCard = hand[i];
            break;
        }
    }
    return view;
}

int RulesEvaluation(const Hand& hand)
{
    std::array<int, kCountVectorSize> counts{};
    CountCardKinds(hand.data(), static_cast<int>(hand.size()) - 1, counts.data(), 0);
    ZiPaiHandQuery query;
    query.counts = counts;
    query.cardKind = CardKindIndex(hand.back(), 0);
    query.evalFlags = kZiPaiSelfDrawn;
    query.shownHuXi = 1;
    WinResult split{};
    return ZiPaiEvaluateHand(query, &split);
}

// Times each hand once per iteration and reports the spread over hands.
template <class Decide>
void OverHands(benchmark::State& state, Decide decide)
{
    ClientRules();
    const std::vector<Hand> hands = RandomHands();
    std::vector<double> fastest(hands.size(), 1e30);
    for (auto _ : state) {
        for (std::size_t i = 0; i < hands.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(decide(hands[i]));
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            fastest[i] = std::min(fastest[i], took.count());
        }
    }
    std::sort(fastest.begin(), fastest.end());
    state.counters["median_us"] = fastest[fastest.size() / 2];
    state.counters["max_us"] = fastest.back();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * hands.size()));
}

void BM_DiscardRandomHands(benchmark::State& state)
{
    OverHands(state, [](const Hand& h) { return ChooseStrongMove(DiscardView(h)).card; });
}
BENCHMARK(BM_DiscardRandomHands)->Unit(benchmark::kMicrosecond);

void BM_PengRandomHands(benchmark::State& state)
{
    OverHands(state, [](const Hand& h) { return static_cast<int>(ChooseStrongMove(PengView(h)).action); });
}
BENCHMARK(BM_PengRandomHands)->Unit(benchmark::kMicrosecond);

void BM_RulesEvaluationRandomHands(benchmark::State& state) { OverHands(state, RulesEvaluation); }
BENCHMARK(BM_RulesEvaluationRandomHands)->Unit(benchmark::kMicrosecond);

void BM_DiscardWorstHand(benchmark::State& state)
{
    ClientRules();
    const Hand hand = WorstHand();
    const StrongPlayerView view = DiscardView(hand);
    for (auto _ : state) benchmark::DoNotOptimize(ChooseStrongMove(view).card);
}
BENCHMARK(BM_DiscardWorstHand)->Unit(benchmark::kMicrosecond);

void BM_PengWorstHand(benchmark::State& state)
{
    ClientRules();
    const Hand hand = WorstHand();
    const StrongPlayerView view = PengView(hand);
    for (auto _ : state) benchmark::DoNotOptimize(ChooseStrongMove(view).action);
}
BENCHMARK(BM_PengWorstHand)->Unit(benchmark::kMicrosecond);

void BM_RulesEvaluationWorstHand(benchmark::State& state)
{
    ClientRules();
    const Hand hand = WorstHand();
    for (auto _ : state) benchmark::DoNotOptimize(RulesEvaluation(hand));
}
BENCHMARK(BM_RulesEvaluationWorstHand)->Unit(benchmark::kMicrosecond);

}  // namespace
