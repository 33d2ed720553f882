// Claim validation as a property of many random hands: on every card offered
// (a discard or a turned-up card), every seat's every possible claim is
// validated. A claim validates only when the offer gave its claimant the
// claim's option, every option offered has a claim that validates, a
// validation changes nothing, and an executed claim leaves the table sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "rules/chi_functions.h"
#include "rules/client_rules.h"
#include "rules/zipai_rules.h"
#include "tests/rules/zipai_rules_fixture.h"

namespace {

using zipai_test::Claim;
using zipai_test::KindOf;

constexpr int kSeats = 3;
constexpr int kCardTurnedUp = -3;

// Everything a validation might touch.
std::vector<int> Snapshot(ZiPaiRules& t)
{
    std::vector<int> s;
    for (int seat = 0; seat < kSeats; ++seat) {
        s.insert(s.end(), t.m_seatCounts[seat], t.m_seatCounts[seat] + kCountVectorSize);
        s.push_back(t.m_claimOptions[seat]);
        s.push_back(t.m_pendingPriority[seat]);
        s.push_back(t.m_noOption[seat]);
        s.push_back(t.m_shownHuXi[seat]);
        s.push_back(static_cast<int>(t.m_discardList[seat].size()));
        for (int list = 0; list < 5; ++list) s.push_back(static_cast<int>(t.m_meldLists[list][seat].size()));
    }
    for (const CardRecord& r : t.m_deck) {
        s.push_back(r.state);
        s.push_back(r.holder);
    }
    s.push_back(static_cast<int>(t.m_status));
    s.push_back(t.GetTurnChair());
    return s;
}


ZiPaiClaimRecord ChiClaim(int claimant, int source, int card, int a, int b)
{
    ZiPaiClaimRecord r{};
    r.claimant = claimant;
    r.source = source;
    r.card = card;
    r.listed[0] = a;
    r.listed[1] = b;
    r.listed[2] = -1;
    return r;
}

// One claim a seat could make, with the class it belongs to.
struct Candidate {
    int classBits;
    ClaimRecord claim;
    ZiPaiClaimRecord chi;  // for chi claims
    bool withFurther;
};

class ClaimProperty {
public:
    explicit ClaimProperty(unsigned seed) : rng_(seed) {}

    // Deals a random hand; false when a dealt hand starts with an opening
    // event (a sweep, a dealt win), which this walk leaves out.
    bool Deal()
    {
        std::vector<int> order(80);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng_);
        t_ = CreateClientRules();
        t_->m_banker = 0;
        t_->m_firstReceiver = 0;
        t_->m_wallStart = 0;
        t_->BuildDeck(order.data(), 80);
        t_->DealCards();
        t_->CheckOpeningHands();
        for (int s = 0; s < kSeats; ++s)
            if (t_->m_openingFlag[s]) return false;
        t_->MarkPlaying();
        t_->GiveTurnToBanker();
        return true;
    }

    // Plays the hand: discards and turned-up cards, each checked, with a
    // claim executed now and then.
    void Play(int* offers, int* executed)
    {
        bool discardNext = true;  // the banker opens with a discard
        for (int step = 0; step < 80 && !::testing::Test::HasFailure(); ++step) {
            const int seat = t_->GetTurnChair();
            int card = -1;
            bool turnedUp = false;
            if (discardNext) {
                card = PickDiscard(seat);
                if (card < 0) return;
                int list[64];
                std::fill(std::begin(list), std::end(list), -1);
                list[0] = card;
                t_->RemoveCards(seat, list);
                t_->SetStatusBits(kStatusClaimWait);
            } else {
                const int at = t_->DrawCard(seat);
                if (at < 0) return;  // the wall is used up
                card = t_->CardAt(at);
                turnedUp = true;
                t_->ShowDrawnCard(seat, card);
                t_->EnterWaitForDraw();
            }
            // The host passes the turn on while the card is open to claims.
            t_->AdvanceTurn();
            ++*offers;
            std::vector<Candidate> valid = CheckOffer(seat, card, turnedUp);
            if (valid.empty() || rng_() % 2) {
                discardNext = false;  // everybody passes: the next seat draws
                continue;
            }
            const Candidate& chosen = valid[rng_() % valid.size()];
            if (chosen.classBits == kZiPaiClaimHu) return;  // a win ends the walk
            Execute(chosen);
            ++*executed;
            CheckSound(chosen);
            // A four whose maker does not discard passes the turn on.
            discardNext = !(IsFour(chosen.classBits) && (t_->m_lastFourMove & kMoveNoDiscard));
        }
    }

private:
    static bool IsFour(int bits)
    {
        return bits == kZiPaiClaimFourFromThree || bits == kZiPaiClaimFourFromPeng ||
               bits == kZiPaiClaimFourFromOwnThree;
    }

    std::vector<int> HandCards(int seat)
    {
        std::vector<int> ids;
        for (const CardRecord& r : t_->m_deck)
            if (r.holder == seat && r.state == kCardInHand) ids.push_back(r.id);
        return ids;
    }

    int PickDiscard(int seat)
    {
        std::vector<int> loose, all = HandCards(seat);
        for (int id : all)
            if (t_->m_seatCounts[seat][KindOf(id)] < 3) loose.push_back(id);
        const std::vector<int>& from = loose.empty() ? all : loose;
        return from.empty() ? -1 : from[rng_() % from.size()];
    }

    // Every chi claim of the seat on the card: pairs that take it, and for
    // each further loose copy of the kind a pair that lays it down.
    std::vector<ZiPaiClaimRecord> ChiClaims(int seat, int source, int card)
    {
        std::vector<int> hand = HandCards(seat);
        const int kind = KindOf(card);
        std::vector<ZiPaiClaimRecord> claims;
        const auto taken = [](const std::vector<int>& used, int id) {
            return std::find(used.begin(), used.end(), id) != used.end();
        };
        for (size_t i = 0; i < hand.size(); ++i) {
            for (size_t j = i + 1; j < hand.size(); ++j) {
                const int pair[2] = {hand[i], hand[j]};
                if (!CanFormChi(card, pair, 2)) continue;
                const ZiPaiClaimRecord base = ChiClaim(seat, source, card, pair[0], pair[1]);
                claims.push_back(base);
                std::vector<int> used = {pair[0], pair[1]};
                // One or two further combinations, each around a copy of the kind.
                std::vector<int> copies;
                for (int id : hand)
                    if (KindOf(id) == kind && !taken(used, id)) copies.push_back(id);
                if (copies.empty() || copies.size() > 2) continue;
                std::vector<std::vector<int>> partial = {{}};
                for (int copy : copies) {
                    std::vector<std::vector<int>> grown;
                    for (const std::vector<int>& sets : partial) {
                        std::vector<int> inUse = used;
                        inUse.insert(inUse.end(), sets.begin(), sets.end());
                        inUse.push_back(copy);
                        for (size_t a = 0; a < hand.size(); ++a)
                            for (size_t b = a + 1; b < hand.size(); ++b) {
                                if (taken(inUse, hand[a]) || taken(inUse, hand[b])) continue;
                                const int two[2] = {hand[a], hand[b]};
                                if (!CanFormChi(copy, two, 2)) continue;
                                std::vector<int> more = sets;
                                more.insert(more.end(), {copy, hand[a], hand[b]});
                                grown.push_back(more);
                            }
                    }
                    partial = grown;
                }
                for (const std::vector<int>& sets : partial) {
                    ZiPaiClaimRecord r = base;
                    r.furtherCount = static_cast<int>(sets.size() / 3);
                    for (size_t k = 0; k < sets.size(); ++k) r.further[k / 3][k % 3] = sets[k];
                    claims.push_back(r);
                }
            }
        }
        return claims;
    }

    std::vector<Candidate> Candidates(int seat, int source, int card)
    {
        std::vector<Candidate> out;
        const int kind = KindOf(card);
        std::vector<int> ofKind;
        for (int id : HandCards(seat))
            if (KindOf(id) == kind) ofKind.push_back(id);
        for (size_t i = 0; i < ofKind.size(); ++i)
            for (size_t j = i + 1; j < ofKind.size(); ++j) {
                out.push_back({kZiPaiClaimPeng, Claim(seat, source, card, {ofKind[i], ofKind[j]}), {}, false});
                for (size_t k = j + 1; k < ofKind.size(); ++k)
                    out.push_back({kZiPaiClaimFourFromThree,
                                   Claim(seat, source, card, {ofKind[i], ofKind[j], ofKind[k]}), {}, false});
            }
        for (const MeldRecord& m : t_->m_meldLists[kListPeng][seat]) {
            if (KindOf(m.cards[0]) != kind) continue;
            for (int move : {kZiPaiClaimFourFromPeng, kZiPaiClaimFourFromOwnThree})
                out.push_back({move, Claim(seat, source, card, {m.cards[0], m.cards[1], m.cards[2]}, move), {}, false});
        }
        for (const ZiPaiClaimRecord& chi : ChiClaims(seat, source, card))
            out.push_back({kZiPaiClaimChi, ToClaimRecord(chi), chi, chi.furtherCount > 0});
        out.push_back({kZiPaiClaimHu, Claim(seat, source, card, {}), {}, false});
        return out;
    }

    int Validate(const Candidate& c)
    {
        switch (c.classBits) {
        case kZiPaiClaimPeng: return t_->ValidatePeng(&c.claim);
        case kZiPaiClaimFourFromThree: return t_->ValidateFourFromThree(&c.claim);
        case kZiPaiClaimFourFromPeng:
        case kZiPaiClaimFourFromOwnThree: return t_->ValidateFourFromShown(&c.claim);
        case kZiPaiClaimChi: {
            const int full = t_->ValidateChi(&c.chi);
            if (!c.withFurther) {
                EXPECT_EQ(t_->ValidateChiSimple(&c.claim), full) << "the two chi validations disagree";
            }
            return full;
        }
        default: return t_->ValidateHuClaim(&c.claim);
        }
    }

    // Validates every claim of every seat on the card; returns those that
    // validated.
    std::vector<Candidate> CheckOffer(int source, int card, bool turnedUp)
    {
        std::vector<Candidate> valid;
        for (int seat = 0; seat < kSeats; ++seat) {
            const int offered = t_->m_claimOptions[seat];
            int validated = 0;
            for (const Candidate& c : Candidates(seat, source, card)) {
                const std::vector<int> before = Snapshot(*t_);
                const int ok = Validate(c);
                EXPECT_EQ(Snapshot(*t_), before) << "a validation changed the table";
                if (!ok) continue;
                validated |= c.classBits;
                valid.push_back(c);
                EXPECT_NE(offered & c.classBits, 0)
                    << "seat " << seat << " may claim class " << c.classBits << " it was not offered (options "
                    << offered << ", source " << source << (turnedUp ? ", turned up" : ", discarded") << ")";
            }
            const int claimBits = kZiPaiClaimChi | kZiPaiClaimPeng | kZiPaiClaimHu | kZiPaiClaimFourFromThree |
                                  kZiPaiClaimFourFromPeng | kZiPaiClaimFourFromOwnThree;
            EXPECT_EQ(offered & claimBits & ~validated, 0)
                << "seat " << seat << " was offered " << offered << " but only " << validated << " validates"
                << " (source " << source << (turnedUp ? ", turned up)" : ", discarded)");
        }
        return valid;
    }

    void Execute(const Candidate& c)
    {
        switch (c.classBits) {
        case kZiPaiClaimPeng: t_->ExecutePeng(&c.claim); break;
        case kZiPaiClaimChi: t_->ExecuteChiCombos(&c.chi); break;
        case kZiPaiClaimFourFromThree: t_->ExecuteFourFromThree(&c.claim); break;
        default: t_->ExecuteFourFromShown(&c.claim); break;
        }
    }

    // Counts agree with the cards in hand, and the claimed card is the
    // claimant's, laid into a meld.
    void CheckSound(const Candidate& c)
    {
        for (int seat = 0; seat < kSeats; ++seat) {
            int inHand[kCountVectorSize] = {};
            for (int id : HandCards(seat)) ++inHand[KindOf(id)];
            for (int k = 0; k < kCountVectorSize; ++k)
                ASSERT_EQ(t_->m_seatCounts[seat][k], inHand[k]) << "seat " << seat << " kind " << k;
        }
        const int card = c.claim.card;
        EXPECT_EQ(t_->HolderOf(card), c.claim.claimant);
        const int state = t_->CardState(card);
        EXPECT_TRUE(state != kCardRemoved && state != kCardTurnedUp && state != kCardInHand) << state;
        EXPECT_EQ(t_->m_claimOptions[c.claim.claimant] & ~kZiPaiClaimMayAct, 0);
    }

    std::mt19937 rng_;
    std::unique_ptr<ZiPaiRules> t_;
};

class ZiPaiClaimProperty : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override { platform::UseManualClock(100000); }
    void TearDown() override { platform::UseSystemClock(); }
};

TEST_P(ZiPaiClaimProperty, ValidationsAcceptExactlyTheOfferedClaims)
{
    int hands = 0, offers = 0, executed = 0;
    for (unsigned round = 0; hands < 40 && !HasFailure(); ++round) {
        ClaimProperty walk(GetParam() * 1000 + round);
        if (!walk.Deal()) continue;
        ++hands;
        walk.Play(&offers, &executed);
    }
    // The walk must have reached claims, not only passes.
    EXPECT_GT(offers, 400);
    EXPECT_GT(executed, 40);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ZiPaiClaimProperty, ::testing::Values(1u, 2u, 3u, 4u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
