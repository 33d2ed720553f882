// The ways to chi an open card with the own hand, as the chi panel lists
// them: the rules decide which pairs of hand cards form a chi with it, and
// whether the other copies of its kind in the hand can all be used up too.
#include <algorithm>
#include <vector>

#include "client/card_faces.h"
#include "client/chi_panel.h"
#include "rules/chi_functions.h"

namespace {

using KindCounts = std::array<int, kKindVectorSize>;

// Unordered pairs of kinds already listed, at most six.
class KindPairs {
public:
    bool Has(int a, int b) const
    {
        const auto key = Key(a, b);
        return std::find(m_pairs.begin(), m_pairs.begin() + m_count, key) != m_pairs.begin() + m_count;
    }
    bool Full() const { return m_count == kChiRowButtons; }
    void Add(int a, int b)
    {
        if (!Full())
            m_pairs[std::size_t(m_count++)] = Key(a, b);
    }

private:
    static int Key(int a, int b) { return std::min(a, b) * 100 + std::max(a, b); }
    std::array<int, kChiRowButtons> m_pairs{};
    int m_count = 0;
};

KindCounts CountKinds(const std::vector<int32_t>& cards)
{
    KindCounts counts{};
    for (const int32_t id : cards)
        ++counts[std::size_t(CardKindOf(id))];
    counts[0] = 0;
    return counts;
}

bool FormsChi(int32_t open, int32_t a, int32_t b)
{
    const int pair[2] = {a, b};
    return CanFormChi(open, pair, 2) != 0;
}

// Whether every copy of the card's kind left in counts can still be chi'd
// (the rules work in place: on a copy).
bool CanUseUpKind(int32_t card, KindCounts counts)
{
    return counts[std::size_t(CardKindOf(card))] == 0 || CanChiAllOfKind(card, counts.data()) != 0;
}

// The further groups of a choice: the next copy X of the open card's kind
// with each distinct pair of the cards left that chi it and leave the rest
// of the kind usable.
int ListExtras(int kind, std::vector<int32_t> rest, ChiGroups& extras)
{
    const auto x = std::find_if(rest.begin(), rest.end(), [&](int32_t id) { return CardKindOf(id) == kind; });
    if (x == rest.end())
        return 0;
    const int32_t copy = *x;
    rest.erase(x);
    KindPairs listed;
    int count = 0;
    const KindCounts left = CountKinds(rest);
    for (std::size_t p = 0; p < rest.size() && count < kChiRowButtons; ++p)
        for (std::size_t q = p + 1; q < rest.size() && count < kChiRowButtons; ++q) {
            const int32_t c = rest[p], d = rest[q];
            const int kc = CardKindOf(c), kd = CardKindOf(d);
            if (listed.Has(kc, kd) || !FormsChi(copy, c, d))
                continue;
            KindCounts after = left;
            --after[std::size_t(kc)];
            --after[std::size_t(kd)];
            if (!CanUseUpKind(copy, after))
                continue;
            extras[std::size_t(count++)] = {copy, c, d};
            listed.Add(kc, kd);
        }
    return count;
}

}  // namespace

int ListChiChoices(int32_t openCard, const int32_t* hand, int n, ChiChoice out[kChiRowButtons])
{
    const int kind = CardKindOf(openCard);
    if (!kind || !hand)
        return 0;
    n = std::clamp(n, 0, kChiHandRoom);
    std::vector<int32_t> cards;
    for (int i = 0; i < n; ++i)
        if (IsCardId(hand[i]))
            cards.push_back(hand[i]);
    KindCounts counts = CountKinds(cards);
    // The cards of a kan take no part.
    std::vector<int32_t> available;
    for (const int32_t id : cards)
        if (counts[std::size_t(CardKindOf(id))] < 3)
            available.push_back(id);
    for (int& c : counts)
        if (c >= 3)
            c = 0;
    if (available.size() < 2)
        return 0;
    KindPairs listed;
    int count = 0;
    for (std::size_t i = 0; i < available.size() && count < kChiRowButtons; ++i)
        for (std::size_t j = i + 1; j < available.size() && count < kChiRowButtons; ++j) {
            const int32_t a = available[i], b = available[j];
            const int ka = CardKindOf(a), kb = CardKindOf(b);
            if (listed.Has(ka, kb) || !FormsChi(openCard, a, b))
                continue;
            KindCounts after = counts;
            --after[std::size_t(ka)];
            --after[std::size_t(kb)];
            if (!CanUseUpKind(openCard, after))
                continue;
            listed.Add(ka, kb);
            ChiChoice& choice = out[count++];
            choice = ChiChoice{};
            choice.triple = {openCard, a, b};
            for (ChiTriple& group : choice.extras)
                group = {-1, -1, -1};
            std::vector<int32_t> rest;
            for (std::size_t k = 0; k < available.size(); ++k)
                if (k != i && k != j)
                    rest.push_back(available[k]);
            choice.extraCount = ListExtras(kind, rest, choice.extras);
        }
    return count;
}
