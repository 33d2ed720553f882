// The Zi Pai winning-hand search on random deals and on hands with as many
// ways to split as can be built. Goal: worst case under 1 ms, median under 20 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "rules/zipai_rules_evaluation.h"

namespace {

using Counts = std::array<int, 64>;

// Every kind that could come next, as the best-win search over all cards asks.
int BestOverAllKinds(const Counts& counts, int shownHuXi)
{
    int best = 0;
    ZiPaiDecomposition split;
    for (int kind = 1; kind <= 20; ++kind) {
        ZiPaiHandQuery q;
        q.counts = counts.data();
        q.cardKind = kind;
        q.evalFlags = kZiPaiSelfDrawn;
        q.shownHuXi = shownHuXi;
        best = std::max(best, ZiPaiEvaluateHand(q, &split));
    }
    return best;
}

std::vector<Counts> RandomHands(int n, int cards)
{
    std::mt19937 rng(20240601);
    std::vector<int> deck(80);
    std::iota(deck.begin(), deck.end(), 0);
    std::vector<Counts> hands;
    for (int i = 0; i < n; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        Counts c{};
        for (int j = 0; j < cards; ++j) ++c[(deck[j] / 40) * 10 + deck[j] % 10 + 1];
        hands.push_back(c);
    }
    return hands;
}

// The slowest of 200 000 sampled hands of few neighbouring kinds in both
// shapes (pairs, runs and mixed sets everywhere), with a winning small 7.
Counts WorstHand()
{
    Counts c{};
    const int counts[21] = {0, 0, 0, 1, 2, 0, 2, 2, 3, 0, 0, 0, 1, 2, 1, 2, 2, 0, 2, 0, 0};
    std::copy(counts, counts + 21, c.begin());
    return c;
}
constexpr int kWorstCardKind = 7;

void BM_EvaluateRandomDeal(benchmark::State& state)
{
    const auto hands = RandomHands(256, 20);
    std::size_t i = 0;
    ZiPaiDecomposition split;
    for (auto _ : state) {
        const Counts& c = hands[i++ % hands.size()];
        ZiPaiHandQuery q;
        q.counts = c.data();
        q.cardKind = static_cast<int>(i % 20) + 1;
        q.shownHuXi = 6;
        benchmark::DoNotOptimize(ZiPaiEvaluateHand(q, &split));
    }
}
BENCHMARK(BM_EvaluateRandomDeal)->ComputeStatistics("median", [](const std::vector<double>& v) {
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
});

void BM_BestWinRandomDeal(benchmark::State& state)
{
    const auto hands = RandomHands(256, 20);
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(BestOverAllKinds(hands[i++ % hands.size()], 6));
}
BENCHMARK(BM_BestWinRandomDeal);

void BM_EvaluateWorstHand(benchmark::State& state)
{
    const Counts c = WorstHand();
    ZiPaiDecomposition split;
    for (auto _ : state) {
        ZiPaiHandQuery q;
        q.counts = c.data();
        q.cardKind = kWorstCardKind;
        benchmark::DoNotOptimize(ZiPaiEvaluateHand(q, &split));
    }
}
BENCHMARK(BM_EvaluateWorstHand);

void BM_BestWinWorstHand(benchmark::State& state)
{
    const Counts c = WorstHand();
    for (auto _ : state) benchmark::DoNotOptimize(BestOverAllKinds(c, 0));
}
BENCHMARK(BM_BestWinWorstHand);

}  // namespace
