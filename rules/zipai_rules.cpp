/*
 * Sets up and clears the state of a Zi Pai hand, picks the banker and first turn, and settles the
 * finished hand. Construction and destruction both run a full Reset, while a partial one keeps the
 * deposit totals. The banker's double-sweep flag must be settled before GiveTurnToBanker and
 * MarkPlaying, which both read it and have to agree on who acts. At the end, SettleScores and the
 * banker choice work from the recorded winner and the outcome bits, and ApplyHandResult adds the
 * deposit changes to the running totals.
 */
#include "rules/zipai_rules.h"

#include <algorithm>

#include "brx/log.h"
#include "rules/table_base_functions.h"

// Only the first two ints of further are carried over. For a chi they are cards of a further
// combination, so fourKind is a move word only when the claim is a four. Code that needs all
// combinations must keep the original record.
ClaimRecord ToClaimRecord(const ZiPaiClaimRecord& claim)
{
    ClaimRecord r{};
    std::copy(claim.head, claim.head + 3, r.head);
    r.claimant = claim.claimant;
    r.source = claim.source;
    r.card = claim.card;
    std::copy(claim.listed, claim.listed + 3, r.listed);
    r.fourKind = claim.further[0][0];
    r.extra = claim.further[0][1];
    return r;
}

ZiPaiRules::ZiPaiRules(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
                       int chairCounterCap, int deckSize, int copiesPerKind, int handCapacity, int setAsideCount,
                       int kindBoundA, int valuesPerShape, int kindBoundB, const int* extraTable, int turnSeconds,
                       int reportA, int reportB, int bidTop, int bidBottom, int bidDefault, int actionSeconds,
                       int reportValue, int scoreOptions, int scoreOptions2, const CardCallbacks& callbacks)
    : MeldTable(tableId, roomCode, levelScale, chairCount, options, reserved, chairCounterCap, deckSize,
                copiesPerKind, handCapacity, setAsideCount, kindBoundA, valuesPerShape, kindBoundB, extraTable,
                turnSeconds, reportA, reportB, bidTop, bidBottom, bidDefault, actionSeconds, reportValue,
                scoreOptions, scoreOptions2, callbacks)
{
    // During construction this call reaches this class's Reset, never an override in a derived
    // class.
    Reset(1);
    m_searchTarget = kZiPaiSearchTarget;
}

ZiPaiRules::~ZiPaiRules()
{
    ZiPaiRules::Reset(1);
}

void ZiPaiRules::Reset(int full)
{
    // The meld layer clears its own state first, then this layer's fields follow.
    MeldTable::Reset(full);
    if (full) {
        std::fill(std::begin(m_lastDepositChange), std::end(m_lastDepositChange), 0);
        std::fill(std::begin(m_totalDepositChange), std::end(m_totalDepositChange), 0);
    }
    std::fill(std::begin(m_shownHuXi), std::end(m_shownHuXi), 0);
    for (int s = 0; s < kZiPaiSeats; ++s) {
        m_shownMelds[s].clear();
        m_meldCount[s] = 0;
        for (MeldKindRecord& k : m_meldKinds[s]) k = MeldKindRecord{};
        std::fill(std::begin(m_passedPeng[s]), std::end(m_passedPeng[s]), 0);
        // -1 marks an empty place here and in the card fields below, since 0 is a valid seat and a
        // valid card.
        std::fill(std::begin(m_claimSources[s]), std::end(m_claimSources[s]), -1);
        for (auto& kind : m_refused[s]) std::fill(std::begin(kind), std::end(kind), 0);
    }
    std::fill(std::begin(m_lastMeldCards), std::end(m_lastMeldCards), -1);
    m_bonusCount = 0;
    std::fill(std::begin(m_pendingPriority), std::end(m_pendingPriority), 0);
    std::fill(std::begin(m_noOption), std::end(m_noOption), 0);
    m_offerCard = -1;
    m_offerSeat = -1;
    m_situation = 0;
    m_lastFourMove = 0;
}

bool ZiPaiRules::TenHuXiRule() const
{
    // Chair 0's flag word decides the rule for the whole table.
    return (m_chairFlags[0] & kChairFlagTenHuXi) != 0;
}

int ZiPaiRules::KindOfCard(int card) const
{
    if (card < 0 || card >= kDeckCards) return -1;
    return CardKindIndex(card, 0);
}

// The pointer leads to the live counts, so writing through it changes the hand. It is null for a
// seat not in play.
int* ZiPaiRules::SeatCounts(int seat)
{
    return ZiPaiSeat(seat) ? m_seatCounts[seat] : nullptr;
}

ZiPaiHandQuery ZiPaiRules::QueryFor(int seat, int card, int flags) const
{
    ZiPaiHandQuery q;
    // The span refers to the seat's counts without copying them, so later changes to the hand show
    // through the query. A seat out of range leaves counts at its default.
    if (ZiPaiSeat(seat)) q.counts = std::span<const int>(m_seatCounts[seat], kCountVectorSize);
    q.cardKind = KindOfCard(card);
    q.evalFlags = flags;
    q.shownHuXi = ZiPaiSeat(seat) ? m_shownHuXi[seat] : 0;
    q.tenHuXiRule = TenHuXiRule();
    q.target = m_searchTarget;
    return q;
}

int ZiPaiRules::AfterDeal()
{
    CheckOpeningHands();
    return 0;
}

int ZiPaiRules::AssignTeams()
{
    return TableBase::AssignTeams();
}

int ZiPaiRules::Equals(int a, int b)
{
    return TableBase::Equals(a, b);
}

int ZiPaiRules::IsPlaying()
{
    return TableBase::IsPlaying();
}

int ZiPaiRules::GiveTurnToBanker()
{
    int seat = m_banker;
    // After a double sweep the banker does not act first; the turn goes to the next chair.
    if (ZiPaiSeat(m_banker) && (m_openingFlag[m_banker] & kOpeningDoubleSweep)) seat = NextChair(m_banker);
    SetTurnChair(seat);
    return GetTurnChair();
}

int ZiPaiRules::ChooseFirstBanker()
{
    if (m_handCount <= 1) return RandomBelow(m_chairCount);
    return m_banker;
}

DWORD ZiPaiRules::MarkPlaying()
{
    DWORD status = kStatusPlaying | kStatusOwnTurn;
    // This must match the test in GiveTurnToBanker: when the turn moves on, the own-turn bit is
    // replaced by the claim wait.
    if (ZiPaiSeat(m_banker) && (m_openingFlag[m_banker] & kOpeningDoubleSweep))
        status = (status & ~kStatusOwnTurn) | kStatusClaimWait;
    return SetStatus(status);
}

int ZiPaiRules::SettleScores(ResultRecord* record, int, int, int* points)
{
    // Zeroing all kMaxChairs places first means every early return leaves a settlement of nothing.
    // The return value is 0 on every path, so the result is read from points.
    std::fill(points, points + kMaxChairs, 0);
    if (!record || (record->outcome & kZiPaiOutcomeDrawn) || m_huWinnerCount < 1 || !ZiPaiSeat(m_huFirstWinner))
        return 0;
    const int w = m_huFirstWinner;
    const int k = ZiPaiWinUnits(m_winScore[w], TenHuXiRule(), m_bonusCount, record->outcome);
    if (k <= 0) return 0;  // the recorded score is no win: nothing is settled
    if (!ZiPaiSettlePoints(m_chairCount, w, m_huLoser, record->outcome, k, points))
        LogPrintf("%s", "错误的记分错误，记分总和不为0!");
    return 0;
}

int ZiPaiRules::IsWinnerSide(const ResultRecord* record, int, int)
{
    // A drawn hand counts as a win here. Otherwise the banker needs a positive win score; the
    // chair passed in is not used.
    if (record && (record->outcome & kZiPaiOutcomeDrawn)) return 1;
    if (m_huWinnerCount > 0 && ZiPaiSeat(m_banker) && m_winScore[m_banker] > 0) return 1;
    return 0;
}

int ZiPaiRules::NextFirstReceiver(const ResultRecord* record, int)
{
    if (!record) return m_banker;
    // The cast requires the caller to pass a full MeldResultRecord, not a bare ResultRecord.
    return reinterpret_cast<const MeldResultRecord*>(record)->nextBanker;
}

int ZiPaiRules::ChooseNextBanker(const ResultRecord* record, int)
{
    const bool drawn = record && (record->outcome & kZiPaiOutcomeDrawn);
    // The banker stays only by being the first winner of a hand that was not drawn.
    if (!drawn && m_huWinnerCount > 0 && m_huFirstWinner == m_banker) return m_banker;
    return NextChair(m_banker);
}

int ZiPaiRules::Negate(int value)
{
    return -value;
}

int ZiPaiRules::CountFourMelds(const WinResult* result)
{
    if (!result) return 0;
    int n = 0;
    // The bound keeps a meldCount above the eight slots from reading past melds.
    for (int m = 0; m < std::min<int>(result->meldCount, kWinResultMelds); ++m)
        if (result->melds[m].type == kWinMeldFour) ++n;
    return n;
}

int ZiPaiRules::WeightedFourCount(int seat)
{
    if (!MeldSeat(seat)) return 0;
    const auto size = [&](int list) { return static_cast<int>(m_meldLists[list][seat].size()); };
    // Concealed fours count double: one four from a three, two concealed and one added give 1 + 4
    // + 1 = 6.
    return size(kListFourFromThree) + 2 * size(kListConcealedFour) + size(kListAddedFour);
}

int ZiPaiRules::IsGameMessageCode(int code)
{
    return code >= kGameMessageFirst && code <= kGameMessageLast ? 1 : 0;
}

// Values start at record[4], so the record needs 4 + n ints. Positive values add to the total,
// negative ones multiply it by their size, and zeros are skipped. Order matters: 3, 2, -4 gives
// 20, but 3, -4, 2 gives 14.
int ZiPaiRules::PointsProduct(const int* record, int n)
{
    if (!record) return 0;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const int v = record[4 + i];
        if (v > 0)
            value += v;
        else if (v < 0)
            value *= -v;
    }
    return value;
}

// The melds come by value, so sorting them leaves the caller's copies alone. Runs match in any
// order, as 3, 1, 2 and 1, 2, 3 do; the special hand types never match, even with themselves.
int ZiPaiRules::SameWinMeld(WinMeld a, WinMeld b)
{
    if (a.type != b.type) return 0;
    if (a.type == kWinMeldRun) {
        SortAscending(a.kinds, 3);
        SortAscending(b.kinds, 3);
        return std::equal(a.kinds, a.kinds + 3, b.kinds) ? 1 : 0;
    }
    // Only the first slot is compared, so a wildcard there, held as a negative kind, differs from
    // the natural kind.
    if (a.type == kWinMeldThree || a.type == kWinMeldPair || a.type == kWinMeldFour)
        return a.kinds[0] == b.kinds[0] ? 1 : 0;
    return 0;
}

int ZiPaiRules::AllSeatValuesZeroCode()
{
    // The value this layer sets to 100 at construction is the hu search's
    // target; the meld layer's report value is only reported, never read.
    return m_searchTarget == 0 ? -2 : -1;
}

int ZiPaiRules::SortAscending(int* list, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (list[j] < list[i]) std::swap(list[i], list[j]);
    // The result is the last index, not a status: -1 for an empty list.
    return n - 1;
}

int ZiPaiRules::ApplyHandResult(ResultRecord* record, int a, int, int, int)
{
    if (!record) return 0;
    // Runs before the copy below, so the deposit changes are read as they stand after it.
    ApplyResults(record, a);
    for (int s = 0; s < kZiPaiSeats; ++s) {
        m_lastDepositChange[s] = record->depositChanges[s];
        // A second call with the same record would count its changes twice.
        m_totalDepositChange[s] += record->depositChanges[s];
    }
    return 1;
}

std::string ZiPaiRules::ServerIniPath()
{
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    // No separator is added, so the folder must already end with one.
    return std::string(folder) + "KwTbSvr" + ".ini";
}

int ZiPaiRules::Reserved311()
{
    return 0;
}

int ZiPaiRules::Reserved330()
{
    return 0;
}

int ZiPaiRules::Reserved334()
{
    return 0;
}
