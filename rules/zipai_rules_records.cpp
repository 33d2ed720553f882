// The state records the Zi Pai table sends its players.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/ini_file.h"
#include "rules/zipai_rules.h"

namespace {

// Writes a filled record into the caller's buffer; a buffer too small for it
// is refused rather than cut.
template <class Record>
int Deliver(const Record& r, void* out, int size)
{
    // Returns 0 without touching the buffer when it is null or too small; otherwise the return
    // value is the number of bytes written.
    if (!out || size < static_cast<int>(sizeof(Record))) return 0;
    std::memcpy(out, &r, sizeof(Record));
    return static_cast<int>(sizeof(Record));
}

}  // namespace

// FillTableState refuses a buffer smaller than this, so callers should size theirs from it.
int ZiPaiRules::GetTableStateSize()
{
    return static_cast<int>(sizeof(TableStateRecord));
}

int ZiPaiRules::GetDealRecordSize()
{
    return static_cast<int>(sizeof(DealRecord));
}

// FillResult takes no size and writes through the pointer as a HandEndRecord, so the caller's
// buffer must hold at least this many bytes.
int ZiPaiRules::GetResultSize()
{
    return static_cast<int>(sizeof(HandEndRecord));
}

// Builds the record in a zeroed local and copies it out at the end. There is no size argument: the
// target must have room for a whole StartInfo, as the start member of the deal and table state
// records does.
int ZiPaiRules::FillStartInfo(void* record)
{
    if (!record) return 0;
    StartInfo s{};
    std::memcpy(s.handId, m_handId, sizeof(s.handId));
    s.handCount = m_handCount;
    s.depositUnit = m_depositUnit;
    s.base = m_base;
    s.banker = m_banker;
    s.bankerRepeat = m_bankerRepeat;
    s.turnSeat = m_turnChair;
    s.status = static_cast<std::int32_t>(m_status);
    s.firstDealtSeat = m_firstReceiver;
    s.secondSeat = m_secondSeat;
    s.turnSeconds = m_turnSeconds;
    s.reportedValueA = m_reportA;
    s.reportedValueB = m_reportB;
    s.depositGame = m_allFlag4 ? 1 : 0;
    s.allChairsFlag4000 = m_allFlag4000 ? 1 : 0;
    std::copy(m_dice, m_dice + 4, s.dice);
    s.anyChairBit1 = m_anyChairBit1;
    // The option bit forbids chi, so the test is inverted: bit set gives 0, bit clear gives 1.
    s.chiAllowed = (m_options & kOptionNoChi) == 0 ? 1 : 0;
    s.option20000000 = (m_options & 0x20000000u) ? 1 : 0;
    s.option40000000 = (m_options & 0x40000000u) ? 1 : 0;
    s.option80000000 = (m_options & 0x80000000u) ? 1 : 0;
    s.wallStart = m_wallStart;
    s.indicatorIndex = m_indicatorIndex;
    s.indicatorCard = m_indicatorCard;
    s.indicatorCard2 = m_wildcardCardB;
    // A negative index means there is no indicator, and the card is then sent as -1 without a
    // lookup.
    s.cardAtIndicator = m_indicatorIndex >= 0 ? CardAt(m_indicatorIndex) : -1;
    s.tailTaken = m_tailTaken;
    s.nextDrawPos = m_frontPos;
    s.actionSeconds = m_actionSeconds;
    s.constant2 = 2;
    const std::string ini = ServerIniPath();
    char key[16];
    std::snprintf(key, sizeof(key), "%d", m_tableId);
    // The key is the table's number, so table 12 reads key "12". A missing key gives -1, and so
    // does a switched-off activity below, which leaves the receiver one value to test.
    const int welfare = static_cast<int>(GetPrivateProfileInt("WelfareID", key, -1, ini.c_str()));
    const int active = static_cast<int>(GetPrivateProfileInt("SoapWelfare", "IsActive", 0, ini.c_str()));
    s.welfareId = active ? welfare : -1;
    std::memcpy(record, &s, sizeof(s));
    return static_cast<int>(sizeof(s));
}

// Like FillStartInfo, this trusts the caller for the room. Melds and discards beyond the record's
// fixed arrays are dropped, and the counts hold the clipped numbers, so a reader who follows them
// stays inside the arrays.
int ZiPaiRules::FillMeldList(void* record)
{
    if (!record) return 0;
    ZiPaiMeldListRecord m{};
    for (int s = 0; s < kZiPaiSeats; ++s) {
        const int n = std::min<int>(static_cast<int>(m_shownMelds[s].size()), kRecordMeldsPerSeat);
        for (int i = 0; i < n; ++i) {
            const MeldRecord& from = m_shownMelds[s][static_cast<std::size_t>(i)];
            std::copy(from.cards, from.cards + 4, m.melds[s][i].cards);
            m.melds[s][i].type = from.type;
        }
        m.meldCount[s] = n;
        const int d = std::min<int>(static_cast<int>(m_discardList[s].size()), kRecordDiscardsPerSeat);
        for (int i = 0; i < d; ++i) m.discards[s][i] = m_discardList[s][static_cast<std::size_t>(i)];
        m.discardCount[s] = d;
        m.claimOptions[s] = m_claimOptions[s];
    }
    // Offer seat and card are filled in together or both sent as -1, so a card left over from an
    // earlier offer is not shown once the claim wait has ended.
    const bool offered = (m_status & kStatusClaimWait) != 0 && m_offerCard >= 0;
    m.offerSeat = offered ? m_offerSeat : -1;
    m.offerCard = offered ? m_offerCard : -1;
    std::memcpy(record, &m, sizeof(m));
    return static_cast<int>(sizeof(m));
}

// The hand is filled in only for a valid chair and a zero flag. Otherwise it stays all -1, and the
// receiver learns how many cards were dealt but not which ones.
int ZiPaiRules::FillDealRecord(void* record, int size, int chair, int flag)
{
    DealRecord d{};
    FillStartInfo(&d.start);
    for (int s = 0; s < kZiPaiSeats; ++s) d.dealtCount[s] = s == m_banker ? kZiPaiCardsPerSeat + 1 : kZiPaiCardsPerSeat;
    FillWithMinusOne(d.hand, kRecordHandCards);
    if (!flag && ZiPaiSeat(chair)) SeatCards(chair, d.hand, kRecordHandCards);
    // The deck may be shorter than this fixed position, for instance before it is built, so the
    // size is checked before indexing.
    d.bankerExtraCard = static_cast<int>(m_deck.size()) > kZiPaiBankerExtraPosition
                            ? m_deck[kZiPaiBankerExtraPosition].id
                            : -1;
    for (int s = 0; s < kZiPaiSeats; ++s) {
        d.openingFlag[s] = m_openingFlag[s];
        d.replacementCard[s] = m_replacementCard[s];
        std::copy(m_sweptFours[s][0], m_sweptFours[s][0] + 4, d.firstSweptFour[s]);
        std::copy(m_sweptFours[s][1], m_sweptFours[s][1] + 4, d.secondSweptFour[s]);
    }
    return Deliver(d, record, size);
}

int ZiPaiRules::FillTableState(void* record, int size, int chair, int flag)
{
    TableStateRecord t{};
    FillStartInfo(&t.start);
    FillMeldList(&t.melds);
    // Hand sizes go out for all seats, summed from the kind counts, while the card ids below are
    // limited to the one chair asked for.
    for (int s = 0; s < kZiPaiSeats; ++s) t.handCount[s] = SumIntArray(m_seatCounts[s], kCountVectorSize);
    FillWithMinusOne(t.hand, kRecordHandCards);
    if (!flag && ZiPaiSeat(chair)) {
        int n = 0;
        // Unlike the deal record, this walks the deck by holder and state, so the ids come out in
        // deck order. Cards of the chair that are in any other state are left out.
        for (const CardRecord& r : m_deck)
            if (r.holder == chair && r.state == kCardInHand && n < kRecordHandCards) t.hand[n++] = r.id;
    }
    t.shownBankerCard = -1;
    std::fill(std::begin(t.replacementCard), std::end(t.replacementCard), -1);
    for (int s = 0; s < kZiPaiSeats; ++s) {
        t.lastDepositChange[s] = m_lastDepositChange[s];
        t.totalDepositChange[s] = m_totalDepositChange[s];
    }
    return Deliver(t, record, size);
}

// Copies the seat's kind records into the block, after adding the winning split when one is given.
// An invalid seat returns 0 but still leaves a cleared block carrying that seat number.
int ZiPaiRules::FillWinnerBlock(int seat, WinnerBlock* block, const WinResult* result)
{
    if (!block) return 0;
    *block = WinnerBlock{};
    block->seat = seat;
    if (!ZiPaiSeat(seat)) return 0;
    if (result) {
        // The split goes behind the melds already on the table: with two shown, it starts at slot
        // 2. The seat's meld count is not raised, so a second call overwrites the same slots
        // instead of appending.
        int slot = m_meldCount[seat];
        for (int m = 0; m < std::min<int>(result->meldCount, kWinResultMelds) && slot < kMeldKindSlots; ++m, ++slot) {
            MeldKindRecord& k = m_meldKinds[seat][slot];
            std::copy(result->melds[m].kinds, result->melds[m].kinds + 4, k.kinds);
            k.huXi = result->melds[m].extra[0];
        }
    }
    for (int i = 0; i < kMeldKindSlots; ++i) {
        const MeldKindRecord& k = m_meldKinds[seat][i];
        std::copy(k.kinds, k.kinds + 4, block->melds[i].kinds);
        block->melds[i].huXi = k.huXi;
        block->melds[i].type = k.type;
    }
    block->bonusCount = m_bonusCount;
    block->winScore = m_winScore[seat];
    return 1;
}

// The order matters: hands and wall are listed first, the bonus count is taken from the wall, and
// the winner block, which copies that count, comes after. The base table fills in its own part
// last.
int ZiPaiRules::FillResult(ResultRecord* record, int hostA, int hostB)
{
    if (!record) return 0;
    HandEndRecord& h = *reinterpret_cast<HandEndRecord*>(record);
    for (int s = 0; s < kZiPaiSeats; ++s) {
        h.handCards[s] = SumIntArray(m_seatCounts[s], kCountVectorSize);
        FillWithMinusOne(h.hands[s], kRecordHandCards);
        int n = 0;
        for (const CardRecord& r : m_deck)
            if (r.holder == s && r.state == kCardInHand && n < kRecordHandCards) h.hands[s][n++] = r.id;
    }
    FillWithMinusOne(h.wall, kRecordWallCards);
    h.undrawnCount = 0;
    h.bonusCount = 0;
    // Cleared first, so a drawn hand or an empty wall does not keep the count of an earlier hand.
    m_bonusCount = 0;
    if (m_outcome != kZiPaiOutcomeDrawn) {
        int n = 0;
        for (const CardRecord& r : m_deck)
            if (r.state == kCardInWall && n < kRecordWallCards) h.wall[n++] = r.id;
        h.undrawnCount = n;
        if (n > 0) {
            // The first card still in the wall, in deck order, sets the bonus kind, and the
            // winner's cards of that kind are counted.
            m_bonusCount = CountWinnerCardsOfKind(h.wall[0]);
            h.bonusCount = m_bonusCount;
        }
    }
    if ((m_outcome & kZiPaiOutcomeDrawn) == 0 && m_huWinnerCount > 0 && ZiPaiSeat(m_huFirstWinner))
        FillWinnerBlock(m_huFirstWinner, &h.winner, &m_winResult[m_huFirstWinner]);
    h.meld.unwritten[kHandEndMarkIndex] = 1;
    const int result = MeldTable::FillResult(record, hostA, hostB);
    // Set again so that the mark holds on return, whatever the base call wrote to the record.
    h.meld.unwritten[kHandEndMarkIndex] = 1;
    return result;
}
