// Claims as a table host passes them on from players: any record against a
// dealt table with a card on offer. Every validation leaves the table as it
// was, and a claim that validates is one the offer gave its claimant; such a
// claim is executed, and the table's counts must still agree with its cards.
// (The rules' log texts are GBK in the program; this build writes them as
// UTF-8, which changes nothing but the log.)
#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "rules/client_rules.h"
#include "rules/zipai_rules.h"

namespace {

std::vector<int> Snapshot(ZiPaiRules& t)
{
    std::vector<int> s;
    for (int seat = 0; seat < 3; ++seat) {
        s.insert(s.end(), t.m_seatCounts[seat], t.m_seatCounts[seat] + kCountVectorSize);
        s.push_back(t.m_claimOptions[seat]);
        s.push_back(t.m_pendingPriority[seat]);
        s.push_back(t.m_noOption[seat]);
        s.push_back(t.m_shownHuXi[seat]);
        for (int list = 0; list < 5; ++list) s.push_back(int(t.m_meldLists[list][seat].size()));
    }
    for (const CardRecord& r : t.m_deck) {
        s.push_back(r.state);
        s.push_back(r.holder);
    }
    s.push_back(int(t.m_status));
    s.push_back(t.GetTurnChair());
    return s;
}

int KindOf(int id) { return (id / 40) * 10 + id % 10 + 1; }

void CheckCounts(ZiPaiRules& t)
{
    for (int seat = 0; seat < 3; ++seat) {
        int inHand[kCountVectorSize] = {};
        for (const CardRecord& r : t.m_deck)
            if (r.holder == seat && r.state == kCardInHand) ++inHand[KindOf(r.id)];
        for (int k = 0; k < kCountVectorSize; ++k)
            fuzz::Check(t.m_seatCounts[seat][k] == inHand[k], "counts no longer agree with the cards in hand");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    std::vector<int> order(80);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 rng(in.Word());
    std::shuffle(order.begin(), order.end(), rng);
    auto table = CreateClientRules();
    ZiPaiRules& t = *table;
    t.m_banker = 0;
    t.m_firstReceiver = 0;
    t.m_wallStart = 0;
    t.BuildDeck(order.data(), 80);
    t.DealCards();
    t.CheckOpeningHands();
    t.MarkPlaying();
    t.GiveTurnToBanker();
    // The banker discards one of its cards (or turns one up): a card on offer.
    const std::uint8_t opening = in.Byte();
    const int seat = t.GetTurnChair();
    if (opening & 1) {
        const int at = t.DrawCard(seat);
        if (at >= 0)
            t.ShowDrawnCard(seat, t.CardAt(at));
        t.EnterWaitForDraw();
    } else {
        std::vector<int> hand;
        for (const CardRecord& r : t.m_deck)
            if (r.holder == seat && r.state == kCardInHand) hand.push_back(r.id);
        int list[64];
        std::fill(std::begin(list), std::end(list), -1);
        list[0] = hand[opening % hand.size()];
        t.RemoveCards(seat, list);
        t.SetStatusBits(kStatusClaimWait);
    }
    t.AdvanceTurn();

    while (in.Left() >= sizeof(ZiPaiClaimRecord)) {
        ZiPaiClaimRecord zr{};
        const std::string_view bytes = in.Take(sizeof zr);
        std::memcpy(&zr, bytes.data(), sizeof zr);
        const ClaimRecord r = ToClaimRecord(zr);
        const std::vector<int> before = Snapshot(t);
        const int options = (r.claimant >= 0 && r.claimant < 3) ? t.m_claimOptions[r.claimant] : 0;
        struct Tried {
            int valid;
            int classBits;
        } tried[] = {
            {t.ValidatePeng(&r), kZiPaiClaimPeng},
            {t.ValidateChiSimple(&r), kZiPaiClaimChi},
            {t.ValidateChi(&zr), kZiPaiClaimChi},
            {t.ValidateFourFromThree(&r), kZiPaiClaimFourFromThree},
            {t.ValidateFourFromShown(&r), r.fourKind},
            {t.ValidateHuClaim(&r), kZiPaiClaimHu},
        };
        t.MayActOnCard(r.claimant, r.source);
        t.ClaimPriority(r.claimant, r.source, r.fourKind);
        fuzz::Check(Snapshot(t) == before, "a validation changed the table");
        for (const Tried& c : tried)
            if (c.valid && c.classBits != kZiPaiClaimHu)
                fuzz::Check((options & c.classBits) != 0, "a claim validated that was not offered");
        if (tried[0].valid)
            t.ExecutePeng(&r);
        else if (tried[2].valid)
            t.ExecuteChiCombos(&zr);
        else if (tried[3].valid)
            t.ExecuteFourFromThree(&r);
        else if (tried[4].valid)
            t.ExecuteFourFromShown(&r);
        else
            continue;
        CheckCounts(t);
        return 0;  // the card is taken: nothing is on offer any more
    }
    return 0;
}
