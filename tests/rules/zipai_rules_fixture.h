// A Zi Pai table with hands chosen by kind: the deck is laid out so that the
// deal from position 0 gives each seat the wanted cards.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/base/clock.h"
#include "rules/client_rules.h"
#include "rules/zipai_rules.h"

namespace zipai_test {

// The lowest unused id of a kind (1..10 small, 11..20 big).
inline int TakeId(int kind, std::array<int, 21>& used)
{
    const int v = (kind - 1) % 10;
    const int base = kind > 10 ? 40 : 0;
    EXPECT_LT(used[kind], 4) << "kind " << kind << " used more than four times";
    const int id = base + v + 10 * (used[kind]++ % 4);
    return id;
}

inline int KindOf(int id)
{
    return (id / 40) * 10 + id % 10 + 1;
}

// A claim as the host describes it: listed cards in order, -1 behind them.
inline ClaimRecord Claim(int claimant, int source, int card, const std::vector<int>& listed = {}, int move = 0)
{
    ClaimRecord r{};
    r.claimant = claimant;
    r.source = source;
    r.card = card;
    for (int i = 0; i < 3; ++i) r.listed[i] = i < static_cast<int>(listed.size()) ? listed[static_cast<size_t>(i)] : -1;
    r.fourKind = move;
    return r;
}

class ZiPaiTable : public ::testing::Test {
protected:
    void SetUp() override { platform::UseManualClock(100000); }
    void TearDown() override { platform::UseSystemClock(); }

    // Fills each hand up to 20 cards (the banker 21) with kinds not reserved,
    // at most two of a kind per seat, so that padding makes no three.
    static void Pad(int banker, std::vector<int> hands[3], const std::vector<int>& reserved,
                    const std::vector<int>& wall = {})
    {
        std::array<int, 21> left{};
        for (int k = 1; k <= 20; ++k) left[k] = 4;
        for (int s = 0; s < 3; ++s)
            for (int k : hands[s]) --left[k];
        for (int k : wall) --left[k];
        for (int k : reserved) left[k] = 0;
        std::array<std::array<int, 21>, 3> mine{};
        for (int s = 0; s < 3; ++s)
            for (int k : hands[s]) ++mine[s][k];
        const auto want = [banker](int s) { return static_cast<std::size_t>(s == banker ? 21 : 20); };
        // One card at a time round the seats, so that every seat finds some.
        for (bool progress = true; progress;) {
            progress = false;
            for (int k = 20; k >= 1; --k) {
                for (int s = 0; s < 3; ++s) {
                    if (hands[s].size() >= want(s) || left[k] == 0 || mine[s][k] >= 2) continue;
                    hands[s].insert(hands[s].begin(), k);  // explicit kinds stay last
                    --left[k];
                    ++mine[s][k];
                    progress = true;
                }
            }
        }
        for (int s = 0; s < 3; ++s) ASSERT_EQ(hands[s].size(), want(s)) << "not enough free cards to pad seat " << s;
    }

    void SeatUsers()
    {
        for (int c = 0; c < 3; ++c) {
            auto user = std::make_unique<TableUser>();
            user->userId = 1000 + c;
            user->score = 500;
            user->deposit = 5000;
            rules->AddUser(std::move(user));
            rules->SeatUser(c, 1000 + c);
        }
    }

    // hands[s]: kinds of seat s (20 each, the banker 21 with its last entry
    // the card at position 60); wall: the kinds drawn first, in order.
    void Deal(int banker, const std::vector<int> hands[3], const std::vector<int>& wall = {})
    {
        std::array<int, 21> used{};
        std::vector<int> deck(80, -1);
        std::vector<std::size_t> next(3, 0);
        int seat = banker;
        for (int p = 0; p < 60; ++p) {
            if (p % 3 == 0) seat = banker;
            deck[p] = Fill(hands[seat], next[seat], used);
            seat = (seat + 2) % 3;  // the next seat in turn order
        }
        deck[60] = Fill(hands[banker], next[banker], used);
        std::size_t w = 0;
        for (int p = 61; p < 80 && w < wall.size(); ++p) deck[p] = TakeId(wall[w++], used);
        // The rest of the wall: whatever is left, in id order.
        std::vector<bool> taken(80, false);
        for (int id : deck)
            if (id >= 0) taken[id] = true;
        int free = 0;
        for (int p = 0; p < 80; ++p) {
            if (deck[p] >= 0) continue;
            while (taken[free]) ++free;
            deck[p] = free;
            taken[free] = true;
        }
        rules = CreateClientRules();
        SeatUsers();
        rules->m_banker = banker;
        rules->m_firstReceiver = banker;
        rules->m_wallStart = 0;
        rules->BuildDeck(deck.data(), 80);
        rules->DealCards();
        rules->CheckOpeningHands();
        rules->MarkPlaying();
        rules->GiveTurnToBanker();
    }

    // Seat's hand card ids of a kind (state 1), lowest first.
    std::vector<int> HandIds(int seat, int kind)
    {
        std::vector<int> ids;
        for (const CardRecord& r : rules->m_deck)
            if (r.holder == seat && r.state == kCardInHand && KindOf(r.id) == kind) ids.push_back(r.id);
        return ids;
    }

    // Discards the seat's first card of the kind; returns its id.
    int Discard(int seat, int kind)
    {
        const std::vector<int> ids = HandIds(seat, kind);
        EXPECT_FALSE(ids.empty()) << "seat " << seat << " holds no kind " << kind;
        if (ids.empty()) return -1;
        int list[64];
        FillWithMinusOne(list, 64);
        list[0] = ids[0];
        rules->RemoveCards(seat, list);
        rules->SetStatusBits(kStatusClaimWait);
        return ids[0];
    }

    int Count(int seat, int kind) { return rules->m_seatCounts[seat][kind]; }

    std::unique_ptr<ZiPaiRules> rules;

private:
    static int Fill(const std::vector<int>& kinds, std::size_t& next, std::array<int, 21>& used)
    {
        if (next >= kinds.size()) return -1;
        return TakeId(kinds[next++], used);
    }
};

}  // namespace zipai_test
