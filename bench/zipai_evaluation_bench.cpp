// The Zi Pai winning-hand search on random deals and on hands with as many
// ways to split as can be built. Goal: worst case under 1 ms, median under 20 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "rules/client_rules.h"
#include "rules/random_source.h"
#include "rules/zipai_rules.h"
#include "rules/zipai_rules_evaluation.h"

namespace {

using Counts = std::array<int, 64>;

// Every kind that could come next, as the best-win search over all cards asks.
int BestOverAllKinds(const Counts& counts, int shownHuXi)
{
    int best = 0;
    WinResult split{};
    for (int kind = 1; kind <= 20; ++kind) {
        ZiPaiHandQuery q;
        q.counts = counts;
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

// The slowest hand a hill climb over 20-card hands found (runs, pairs and
// mixed sets everywhere), with a winning small 2.
Counts WorstHand()
{
    Counts c{};
    const int counts[21] = {0, 0, 3, 1, 1, 0, 0, 1, 1, 2, 2, 0, 2, 2, 2, 0, 0, 0, 0, 2, 1};
    std::copy(counts, counts + 21, c.begin());
    return c;
}
constexpr int kWorstCardKind = 2;

void BM_EvaluateRandomDeal(benchmark::State& state)
{
    const auto hands = RandomHands(256, 20);
    std::size_t i = 0;
    WinResult split{};
    for (auto _ : state) {
        const Counts& c = hands[i++ % hands.size()];
        ZiPaiHandQuery q;
        q.counts = c;
        q.cardKind = static_cast<int>(i % 20) + 1;
        q.shownHuXi = 6;
        benchmark::DoNotOptimize(ZiPaiEvaluateHand(q, &split));
    }
}
BENCHMARK(BM_EvaluateRandomDeal);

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
    WinResult split{};
    for (auto _ : state) {
        ZiPaiHandQuery q;
        q.counts = c;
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

// The table's own entries: the best win over every next card, and the claim
// options of a seat on an offered card.
std::unique_ptr<ZiPaiRules> DealtTable(int round)
{
    std::unique_ptr<ZiPaiRules> rules = CreateClientRules();
    std::vector<int> order(80);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 rng(static_cast<unsigned>(round));
    std::shuffle(order.begin(), order.end(), rng);
    rules->m_banker = 0;
    rules->m_firstReceiver = 0;
    rules->BuildDeck(order.data(), 80);
    rules->DealCards();
    return rules;
}

void BM_TableBestWinRandomDeal(benchmark::State& state)
{
    std::vector<std::unique_ptr<ZiPaiRules>> tables;
    for (int i = 0; i < 64; ++i) tables.push_back(DealtTable(i));
    std::size_t i = 0;
    WinResult out{};
    for (auto _ : state) benchmark::DoNotOptimize(tables[i++ % tables.size()]->BestWinOverAllCards(1, &out));
}
BENCHMARK(BM_TableBestWinRandomDeal);

void BM_TableBestWinWorstHand(benchmark::State& state)
{
    std::unique_ptr<ZiPaiRules> rules = DealtTable(1);
    const Counts c = WorstHand();
    std::copy(c.begin(), c.end(), rules->m_seatCounts[1]);
    WinResult out{};
    for (auto _ : state) benchmark::DoNotOptimize(rules->BestWinOverAllCards(1, &out));
}
BENCHMARK(BM_TableBestWinWorstHand);

void BM_TableClaimOptionsPerOffer(benchmark::State& state)
{
    std::vector<std::unique_ptr<ZiPaiRules>> tables;
    for (int i = 0; i < 64; ++i) tables.push_back(DealtTable(i));
    std::size_t i = 0;
    for (auto _ : state) {
        ZiPaiRules& rules = *tables[i % tables.size()];
        const int card = rules.CardAt(61 + static_cast<int>(i % 19));
        ++i;
        WinResult scratch{};
        benchmark::DoNotOptimize(rules.ClaimOptions(2, card, &scratch, 0x100000 | 0x200 | 0x8 | 0x2 | 0x1));
    }
}
BENCHMARK(BM_TableClaimOptionsPerOffer);

}  // namespace
