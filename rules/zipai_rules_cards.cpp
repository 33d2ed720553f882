// The Zi Pai deck, deal, draws, discards, shown cards and the seat's melds.
#include <algorithm>

#include "brx/log.h"
#include "platform/base/clock.h"
#include "rules/hand_evaluation.h"
#include "rules/random_source.h"
#include "rules/zipai_rules.h"

namespace {

// Keeps one record per card in m_deck, whose state and holder say where the card is, next to
// counts by kind for each seat's hand. The deck is shuffled, built and dealt, then
// CheckOpeningHands looks for early wins and sweeps. After that DrawCard and ShowDrawnCard turn up
// a wall card, or RemoveCards throws a hand card, and both offers work out what the seats may
// claim. AddMeld keeps the shown melds and hu xi totals, while its callers change card states,
// meld lists and counts.
constexpr int kCardTurnedUp = -3;
constexpr int kCardSwept = 12;

}  // namespace

int IsCardExcluded(int, int)
{
    return 0;
}

int SortInts(int* list, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (list[j] < list[i]) std::swap(list[i], list[j]);
    return 1;
}

// Index by index from the rules' random source, so that the order cannot be
// computed from the time of the shuffle. Each draw picks one of the indexes
// not placed yet, so a draw never has to be repeated.
int ShuffleCards(std::vector<int>& list, int n, int /*salt*/, int extra)
{
    const int m = n + extra;
    if (m <= 0) return 1;
    std::vector<int> unused(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) unused[static_cast<std::size_t>(i)] = i;
    while (!unused.empty()) {
        const int r = RandomNext(static_cast<int>(unused.size()));
        // Clamped so that a random number out of range still names an entry of unused; with 5
        // left, a 7 becomes 4.
        const std::size_t at = static_cast<std::size_t>(std::clamp(r, 0, static_cast<int>(unused.size()) - 1));
        const int index = unused[at];
        // Each round takes one index out, so none can appear twice and the loop ends after m
        // rounds.
        unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(at));
        if (!IsCardExcluded(index, 0)) list.push_back(index);
    }
    return 1;
}

int ZiPaiRules::Shuffle()
{
    std::vector<int> order;
    ShuffleCards(order, m_deckSize, 0, 0);
    BuildDeck(order.data(), static_cast<int>(order.size()));
    return 1;
}

int ZiPaiRules::CheckDeck()
{
    // Every kind must be there exactly four times: a damaged deck would deal
    // hands the counts cannot describe.
    int counts[kCountVectorSize] = {};
    for (const CardRecord& r : m_deck) {
        const int kind = KindOf(r.id);
        // Must come before the increment, since the kind is the index into counts.
        if (kind < 1 || kind > kHighestKind) return 0;
        ++counts[kind];
    }
    for (int k = 1; k <= kHighestKind; ++k)
        if (counts[k] != m_copiesPerKind) return 0;
    return 1;
}

int ZiPaiRules::ShapeOf(int id)
{
    return ZiPaiCardShape(id, m_options);
}

int ZiPaiRules::ValueOf(int id)
{
    return ZiPaiCardValue(id, m_options);
}

int ZiPaiRules::WallStart()
{
    return 0;
}

int ZiPaiRules::IndicatorIndex()
{
    return -1;
}

int ZiPaiRules::IndicatorCard()
{
    return -1;
}

int ZiPaiRules::CardsPerSeat()
{
    return CardsPerDealRound();
}

int ZiPaiRules::CardsPerDealRound()
{
    return kZiPaiCardsPerSeat;
}

int ZiPaiRules::Deal()
{
    return DealCards();
}

// One card per seat and round, from the first receiver along NextChair, then one more for the
// banker. With three seats the first receiver gets the cards at p, p+3, p+6 and so on.
int ZiPaiRules::DealCards()
{
    const int deck = static_cast<int>(m_deck.size());
    if (deck <= 0 || m_chairCount <= 0) return 0;
    int p = m_wallStart;
    const auto give = [&](int seat) {
        // The double modulo brings any p into the deck, even a negative one: with 80 cards, 82
        // gives 2 and -1 gives 79.
        CardRecord& r = m_deck[static_cast<std::size_t>(((p % deck) + deck) % deck)];
        r.state = kCardInHand;
        r.holder = seat;
        if (int* slot = CountSlot(seat, KindOf(r.id))) ++*slot;
        ++p;
    };
    const int first = ValidChair(FirstReceiver()) ? FirstReceiver() : 0;
    for (int round = 0; round < CardsPerDealRound(); ++round) {
        int seat = first;
        for (int k = 0; k < m_chairCount; ++k, seat = NextChair(seat)) give(seat);
    }
    give(m_banker);
    m_frontPos = kZiPaiBankerExtraPosition;
    m_frontTaken = kZiPaiBankerExtraPosition + 1;
    return 1;
}

// Returns the deck position of the turned-up card, or -1 when nothing can be drawn. The seat
// becomes its holder, yet the seat's counts stay as they are: the card is on offer, not in the
// hand.
int ZiPaiRules::DrawCard(int seat)
{
    const int deck = static_cast<int>(m_deck.size());
    if (!ZiPaiSeat(seat) || deck <= 0 || IsWallExhausted(seat)) return -1;
    // The front may rest on a card that was already dealt, so one step forward is tried; if that
    // card is not in the wall either, the draw fails below.
    if (m_deck[static_cast<std::size_t>(m_frontPos)].state != kCardInWall) m_frontPos = (m_frontPos + 1) % deck;
    CardRecord& r = m_deck[static_cast<std::size_t>(m_frontPos)];
    if (r.id < 0 || r.state != kCardInWall) return -1;
    r.state = kCardTurnedUp;
    r.holder = seat;
    ++m_frontTaken;
    ++m_drawCount[seat];
    const int position = m_frontPos;
    m_frontPos = (m_frontPos + 1) % deck;
    return position;
}

// Lays the cards down in deal order, hands[0][0], hands[1][0], hands[2][0], then hands[0][1], with
// the wall ids last. They are appended, so m_deck must be empty beforehand for the positions to
// start at 0.
int ZiPaiRules::BuildCardArrayFromHands(const int hands[3][32], const int* wall)
{
    const auto append = [this](int id) { m_deck.push_back({id, ShapeOf(id), ValueOf(id), kCardInWall, -1, 0, 0}); };
    for (int i = 0; i < kZiPaiCardsPerSeat; ++i)
        for (int seat = 0; seat < kZiPaiSeats; ++seat) append(hands[seat][i]);
    for (int i = 0; i < kZiPaiCardsPerSeat; ++i) append(wall[i]);
    return static_cast<int>(m_deck.size());
}

// Chooses which claims ClaimOptions tests for a seat. A four from a shown peng is asked only for a
// turned-up card. Chi is asked of the next seat and, for a turned-up card, also of the seat that
// turned it; that seat is not asked for a peng, because OwnCardMeldOption makes threes from its
// own cards.
int ZiPaiRules::OfferRequest(int seat, int offering, bool turnedUp)
{
    if (!turnedUp) {
        if (seat == offering) return 0;
        int request = kZiPaiOnDiscard | kZiPaiClaimFourFromThree | kZiPaiClaimHu | kZiPaiClaimPeng;
        if (seat == NextChair(offering)) request |= kZiPaiClaimChi;
        return request;
    }
    int request = seat == offering
                      ? (kZiPaiSelfDrawn | kZiPaiClaimFourFromPeng)
                      : (kZiPaiOnDiscard | kZiPaiClaimFourFromThree | kZiPaiClaimFourFromPeng | kZiPaiClaimPeng);
    if (seat == offering || seat == NextChair(offering)) request |= kZiPaiClaimChi;
    return request | kZiPaiClaimHu;
}

void ZiPaiRules::ClearClaimState()
{
    std::fill(std::begin(m_noOption), std::end(m_noOption), 0);
    ClearClaimOptions();
}

// Seats, kinds and types out of range are ignored, so callers may pass the negative kind of an
// unknown card.
void ZiPaiRules::SetRefused(int seat, int kind, int type)
{
    if (ZiPaiSeat(seat) && kind >= 0 && kind < kZiPaiRefusedKinds && type >= 0 && type < 3)
        m_refused[seat][kind][type] = 1;
}

// Records the throw of list[0] and offers it to the other seats. The discarder's own peng and chi
// on that kind are marked refused, as it has just let the kind go.
int ZiPaiRules::RemoveCards(int seat, const int* list)
{
    if (!ZiPaiSeat(seat) || !list) return 0;
    const int card = list[0];
    CardTable::RemoveCards(seat, list);
    m_discardList[seat].push_back(card);
    m_offerCard = card;
    m_offerSeat = seat;
    const int kind = KindOfCard(card);
    SetRefused(seat, kind, kRefusePeng);
    SetRefused(seat, kind, kRefuseChi);
    // Wiped before the loop because the loop skips the discarder, whose option from the last offer
    // would otherwise stay.
    ClearClaimState();
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s) {
        if (s == seat) continue;
        WinResult scratch{};
        // The card is already in m_discardList here; the chi veto ignores the offered id itself,
        // so only other cards of the kind count.
        m_claimOptions[s] = ClaimOptions(s, card, &scratch, OfferRequest(s, seat, false));
        if (m_claimOptions[s] == 0) m_noOption[s] = 1;
    }
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s)
        if (MayActOnCard(s, seat)) m_claimOptions[s] |= kZiPaiClaimMayAct;
    m_noOption[seat] = 1;
    // A claim held for the last card must not outrank claims on this one.
    std::fill(std::begin(m_pendingPriority), std::end(m_pendingPriority), 0);
    return 0;
}

// Offers the card to every seat, the one that turned it up included. It also enters that seat's
// discard list, so while it stays there a later card of the same kind meets the chi veto as if
// this one had been thrown.
int ZiPaiRules::ShowDrawnCard(int seat, int card)
{
    if (!ZiPaiSeat(seat)) return 0;
    // Starts the time window that MustWaitWithClass measures.
    m_removeTick = GetTickCount();
    m_offerCard = card;
    m_offerSeat = seat;
    m_discardList[seat].push_back(card);
    std::fill(std::begin(m_noOption), std::end(m_noOption), 0);
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s) {
        WinResult scratch{};
        m_claimOptions[s] = ClaimOptions(s, card, &scratch, OfferRequest(s, seat, true));
        if (m_claimOptions[s] == 0) m_noOption[s] = 1;
    }
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s)
        if (m_claimOptions[s] != 0) m_claimOptions[s] |= kZiPaiClaimMayAct;
    std::fill(std::begin(m_pendingPriority), std::end(m_pendingPriority), 0);
    return 0;
}

// out needs four slots; those beyond the returned count stay -1, which callers test before using
// an id.
int ZiPaiRules::OtherHandCardsOfKind(int* out, int card, int seat)
{
    FillWithMinusOne(out, 4);
    const int kind = KindOfCard(card);
    int n = 0;
    for (const CardRecord& r : m_deck) {
        if (n == 4) break;
        if (r.holder == seat && r.state == kCardInHand && r.id != card && KindOf(r.id) == kind) out[n++] = r.id;
    }
    return n;
}

// Joins the turned-up card to two equal hand cards. OwnCardMeldOption calls it when the hand count
// is exactly 2.
int ZiPaiRules::MeldOwnThree(int card, int seat)
{
    if (!ZiPaiSeat(seat)) return 0;
    m_fourChain = 0;
    CloseRobbingWindow();
    int hand[4];
    OtherHandCardsOfKind(hand, card, seat);
    for (int i = 0; i < 2; ++i)
        if (hand[i] >= 0) SetCardState(hand[i], kCardPengHand);
    SetCardState(card, kCardPengClaimed);
    MeldRecord meld;
    meld.cards[0] = hand[0];
    meld.cards[1] = hand[1];
    meld.cards[2] = card;
    meld.fromSeat = seat;
    meld.type = kZiPaiOwnThree;
    AddMeld(seat, meld);
    // Own threes share kListPeng with claimed pengs, so a search has to look at the record's type
    // to tell them apart.
    m_meldLists[kListPeng][seat].push_back(meld);
    std::copy(meld.cards, meld.cards + 4, m_lastMeldCards);
    // Only the two hand cards leave the counts, since DrawCard did not add the turned-up one. A
    // count of 2 ends at 0.
    for (int i = 0; i < 2; ++i)
        if (hand[i] >= 0) TakeFromCounts(seat, hand[i]);
    EnterPengPhase(seat);
    GiveTurnAfterPeng(seat);
    return 0;
}

// Starts from the hand counts and adds melds by flag: 0x1 threes, 0x2 fours, 0x4 chi. One card in
// the hand and one of its kind in a chi give 2 with flag 0x4 and 1 without it.
int ZiPaiRules::CountWithMelds(int seat, int* out, int flags)
{
    if (!ZiPaiSeat(seat) || !out) return 0;
    std::copy(m_seatCounts[seat], m_seatCounts[seat] + kCountVectorSize, out);
    const auto add = [out](int kind) {
        if (kind > 0 && kind < kCountVectorSize) ++out[kind];
    };
    if (flags & 0x1) {
        for (const MeldRecord& m : m_meldLists[kListPeng][seat]) {
            for (int i = 0; i < 4 && m.cards[i] >= 0; ++i) {
                const int state = CardState(m.cards[i]);
                if (state != kCardPengHand && state != kCardPengClaimed) break;
                add(KindOfCard(m.cards[i]));
            }
        }
    }
    if (flags & 0x2) {
        for (int list : {kListFourFromThree, kListConcealedFour, kListAddedFour})
            for (const MeldRecord& m : m_meldLists[list][seat])
                for (int id : m.cards)
                    if (id >= 0) add(KindOfCard(id));
    }
    if (flags & 0x4) {
        for (const MeldRecord& m : m_meldLists[kListChi][seat])
            for (int i = 0; i < 3; ++i)
                if (m.cards[i] >= 0) add(KindOfCard(m.cards[i]));
    }
    return 1;
}

// Returns the hu xi the seat gains. A completing type rewrites the row of the shown three, so the
// meld count stays; other types open a new row. m_shownMelds and m_meldKinds grow together, which
// is why one index serves both.
int ZiPaiRules::AddMeld(int seat, const MeldRecord& meld)
{
    if (!ZiPaiSeat(seat)) return 0;
    const int before = m_shownHuXi[seat];
    const int firstKind = KindOfCard(meld.cards[0]);
    const bool completes = meld.type == kZiPaiOwnThreeOwnFour || meld.type == kZiPaiPengFour ||
                           meld.type == kZiPaiOwnThreeFour;
    if (completes) {
        // Only a shown three can be completed to a four; a chi that starts with
        // the same kind is left alone.
        for (int i = 0; i < m_meldCount[seat]; ++i) {
            MeldKindRecord& k = m_meldKinds[seat][i];
            if (k.kinds[0] != firstKind || (k.type != kZiPaiPeng && k.type != kZiPaiOwnThree)) continue;
            for (int p = 0; p < 4; ++p)
                if (meld.cards[p] >= 0) k.kinds[p] = KindOfCard(meld.cards[p]);
            k.type = meld.type;
            if (i < static_cast<int>(m_shownMelds[seat].size())) {
                MeldRecord& shown = m_shownMelds[seat][static_cast<std::size_t>(i)];
                std::copy(meld.cards, meld.cards + 4, shown.cards);
                shown.type = meld.type;
            }
            const ZiPaiShownHuXi h = ZiPaiMeldHuXiOnTable(meld.type, firstKind, firstKind, firstKind);
            // The three is already in the total, so the total grows by added only, while the row's
            // figure is replaced by recorded.
            m_shownHuXi[seat] += h.added;
            k.huXi = h.recorded;
            return m_shownHuXi[seat] - before;
        }
        return 0;
    }
    // A seat shows at most 7 melds in a hand; more would not fit its kind records.
    if (m_meldCount[seat] >= kMeldKindSlots) return 0;
    // Reached only with a free row, so a meld that does not fit leaves the total and the lists as
    // they were.
    const ZiPaiShownHuXi h = ZiPaiMeldHuXiOnTable(meld.type, firstKind, KindOfCard(meld.cards[1]),
                                                  KindOfCard(meld.cards[2]));
    m_shownHuXi[seat] += h.added;
    m_shownMelds[seat].push_back(meld);
    MeldKindRecord& k = m_meldKinds[seat][m_meldCount[seat]];
    k = MeldKindRecord{};
    for (int p = 0; p < 4; ++p) k.kinds[p] = meld.cards[p] >= 0 ? KindOfCard(meld.cards[p]) : 0;
    k.huXi = h.added;
    k.type = meld.type;
    ++m_meldCount[seat];
    return h.added;
}

int ZiPaiRules::OpeningSweep(int seat, int kind, int* four)
{
    FillWithMinusOne(four, 4);
    if (!ZiPaiSeat(seat)) return 0;
    int n = 0;
    for (const CardRecord& r : m_deck) {
        if (r.holder != seat || r.state != kCardInHand || KindOf(r.id) != kind) continue;
        if (n < 4) four[n] = r.id;
        // Counts past four as well, though only four ids are stored, so that the test below
        // accepts exactly four.
        ++n;
    }
    if (n != 4) {
        LogPrintf("开局自动扫牌失败，找不到4个相同的%d", kind);
        FillWithMinusOne(four, 4);
        return 0;
    }
    for (int i = 0; i < 4; ++i) SetCardState(four[i], kCardSwept);
    MeldRecord meld;
    std::copy(four, four + 4, meld.cards);
    meld.fromSeat = seat;
    meld.type = kZiPaiOwnFour;
    AddMeld(seat, meld);
    m_meldLists[kListConcealedFour][seat].push_back(meld);
    std::copy(four, four + 4, m_lastMeldCards);
    // Takes the kind from 4 to 0; otherwise CountFours, which reads both the concealed list and
    // the counts, would count this four twice.
    for (int i = 0; i < 4; ++i) TakeFromCounts(seat, four[i]);
    return 1;
}

// Sweeps the two lowest kinds held four times. Returns the deck position of the replacement card,
// not its id, or -1 if none was given.
int ZiPaiRules::OpeningDoubleSweep(int seat, int* fourA, int* fourB)
{
    if (!ZiPaiSeat(seat)) return -1;
    int kinds[2] = {-1, -1};
    int found = 0;
    for (int k = 0; k < kZiPaiKindSlots && found < 2; ++k)
        if (m_seatCounts[seat][k] == 4) kinds[found++] = k;
    if (found < 2) return -1;
    OpeningSweep(seat, kinds[0], fourA);
    OpeningSweep(seat, kinds[1], fourB);
    // The sweeps take eight cards from the hand. The banker was dealt one card more and gets no
    // replacement; another seat draws one to reach the same number.
    if (seat == m_banker) return -1;
    const int deck = static_cast<int>(m_deck.size());
    if (deck <= 0) return -1;
    if (m_deck[static_cast<std::size_t>(m_frontPos)].state != kCardInWall) m_frontPos = (m_frontPos + 1) % deck;
    CardRecord& r = m_deck[static_cast<std::size_t>(m_frontPos)];
    if (r.id < 0 || r.state != kCardInWall) return -1;
    r.state = kCardInHand;
    r.holder = seat;
    // Unlike a card turned up by DrawCard, this one goes straight into the hand and must be
    // counted.
    if (int* slot = CountSlot(seat, KindOf(r.id))) ++*slot;
    ++m_frontTaken;
    ++m_drawCount[seat];
    const int position = m_frontPos;
    m_frontPos = (m_frontPos + 1) % deck;
    return position;
}

// The order matters: a dealt win of the banker ends the check, then the first seat with many sets,
// going round from the banker, ends it. Double fours are swept only when neither applies.
int ZiPaiRules::CheckOpeningHands()
{
    for (int s = 0; s < kZiPaiSeats; ++s) {
        m_openingFlag[s] = 0;
        m_replacementCard[s] = -1;
        for (auto& four : m_sweptFours[s]) std::fill(std::begin(four), std::end(four), 0);
    }
    if (!ZiPaiSeat(m_banker)) return 0;
    // The banker's 21st card is already in its counts: ask with no extra card.
    if (IsDealtHandWin(m_banker, -1)) {
        m_openingFlag[m_banker] = kOpeningDealtWin;
        return 0;
    }
    int seat = m_banker;
    for (int i = 0; i < m_chairCount && i < kZiPaiSeats; ++i, seat = NextChair(seat)) {
        int fours = 0;
        int threes = 0;
        for (int k = 0; k < kZiPaiKindSlots; ++k) {
            if (m_seatCounts[seat][k] == 4) ++fours;
            // A four counts as a three too: two fours and three threes give fours = 2 and threes =
            // 5, which is enough.
            if (m_seatCounts[seat][k] >= 3) ++threes;
        }
        if (fours >= 3 || threes >= 5) {
            m_openingFlag[seat] = kOpeningManySets;
            return 0;
        }
    }
    for (int s = 0; s < m_chairCount && s < kZiPaiSeats; ++s) {
        int fours = 0;
        for (int k = 0; k < kZiPaiKindSlots; ++k)
            if (m_seatCounts[s][k] == 4) ++fours;
        if (fours != 2) continue;
        const int position = OpeningDoubleSweep(s, m_sweptFours[s][0], m_sweptFours[s][1]);
        m_replacementCard[s] = position >= 0 ? CardAt(position) : -1;
        m_openingFlag[s] = kOpeningDoubleSweep;
    }
    return 0;
}

// This is a move and not just a question: a card that matches the seat's own cards is melded at
// once, and m_claimOptions tells in which way. Returns 0 when nothing was melded.
int ZiPaiRules::OwnCardMeldOption(int seat, int card)
{
    if (!ZiPaiSeat(seat)) return 0;
    ClearClaimOptions();
    std::fill(std::begin(m_lastMeldCards), std::end(m_lastMeldCards), -1);
    const int kind = KindOfCard(card);
    if (kind < 0) return 0;
    const int held = m_seatCounts[seat][kind];
    if (held == 2) {
        m_claimOptions[seat] = PassedPengOn(seat, card) ? kOwnOptionThreeAfterPass : kOwnOptionThree;
        MeldOwnThree(card, seat);
        return 1;
    }
    int value = 0;
    if (held == 3) {
        ExecuteFourFromHand(card, seat);
        value = kOwnOptionManyFours | kOwnOptionFourFromThree;
    } else {
        const int index = ShownMeldIndexOfKind(seat, kind, kZiPaiOwnThree);
        if (index < 0) return 0;
        ExecuteFourFromOwnThree(index, seat, card);
        value = kOwnOptionManyFours | kOwnOptionFourFromOwnThree;
    }
    // CountFours runs after the meld. The bit was set above, so subtracting it clears just that
    // bit when the seat has no second four.
    m_claimOptions[seat] = CountFours(seat) > 1 ? value : value - kOwnOptionManyFours;
    return 1;
}

int ZiPaiRules::CountFours(int seat)
{
    if (!ZiPaiSeat(seat)) return 0;
    int n = static_cast<int>(m_meldLists[kListFourFromThree][seat].size() +
                             m_meldLists[kListConcealedFour][seat].size());
    for (int k = 0; k < kZiPaiKindSlots; ++k)
        if (m_seatCounts[seat][k] == 4) ++n;
    return n;
}

int ZiPaiRules::WallCards(int* out, int capacity)
{
    int n = 0;
    for (const CardRecord& r : m_deck)
        if (r.state == kCardInWall) {
            if (n < capacity) out[n] = r.id;
            ++n;
        }
    return std::min(n, capacity);
}

int ZiPaiRules::CountWinnerCardsOfKind(int card)
{
    if (m_huWinnerCount < 1 || !ZiPaiSeat(m_huFirstWinner)) return 0;
    const int kind = KindOfCard(card);
    // The winning card is counted here once. The loop skips turned-up and removed cards, so one
    // that the winner turned up itself is not counted again.
    int n = (m_huCard >= 0 && KindOfCard(m_huCard) == kind) ? 1 : 0;
    for (const CardRecord& r : m_deck)
        if (r.holder == m_huFirstWinner && r.state != kCardRemoved && r.state != kCardTurnedUp &&
            KindOf(r.id) == kind)
            ++n;
    return n;
}

int ZiPaiRules::HasLooseCard(int seat)
{
    if (!ZiPaiSeat(seat)) return 0;
    for (int k = 0; k < kZiPaiKindSlots; ++k)
        if (m_seatCounts[seat][k] == 1 || m_seatCounts[seat][k] == 2) return 1;
    return 0;
}

// The holder alone decides, whatever the card's state, so discards and shown cards still in the
// seat's name are listed too.
int ZiPaiRules::SeatCards(int seat, int* out, int capacity)
{
    FillWithMinusOne(out, capacity);
    int n = 0;
    for (const CardRecord& r : m_deck)
        if (r.holder == seat && n < capacity) out[n++] = r.id;
    return n;
}

int ZiPaiRules::AddMeldKinds(WinResult* result, int type, int a, int b, int c, int d)
{
    if (!result) return 0;
    return AppendMeldKinds(*result, type, a, b, c, d);
}

// A negative type accepts claimed and own threes alike. Comparing the first card is enough, as
// these melds hold a single kind. The index belongs to m_meldLists[kListPeng] and not to the rows
// of m_meldKinds.
int ZiPaiRules::ShownMeldIndexOfKind(int seat, int kind, int type) const
{
    if (!MeldSeat(seat)) return -1;
    const auto& list = m_meldLists[kListPeng][seat];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (KindOfCard(list[i].cards[0]) == kind && (type < 0 || list[i].type == type)) return static_cast<int>(i);
    return -1;
}
