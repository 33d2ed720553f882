// The meld layer's records: start record, meld list, full table state and result.
#include <cstring>

#include "rules/meld_table.h"

namespace {

// Shared by FillMeldList and FillState, so both records show the lists in the same form. Places
// are cleared before the copy, which leaves no old meld behind a shorter list.
void FillSeatLists(const MeldTable& t, MeldListRecord& out)
{
    for (int list = 0; list < kMeldListCount; ++list) {
        SeatMeldList& target = out.lists[list];
        for (int seat = 0; seat < kMeldSeats; ++seat) {
            for (int slot = 0; slot < kMeldSlotsPerList; ++slot) {
                // A cleared meld: the type and hu-xi places are left as the host zeroed them.
                MeldRecord& place = target.melds[seat][slot];
                for (int& card : place.cards)
                    card = -1;
                place.fromSeat = -1;
            }
            const auto& melds = t.m_meldLists[list][seat];
            // A list longer than the record is cut off, and the count stored is the number copied.
            // A reader that goes by the count stays within the array.
            const int n = static_cast<int>(melds.size() < kMeldSlotsPerList ? melds.size() : kMeldSlotsPerList);
            for (int i = 0; i < n; ++i)
                target.melds[seat][i] = melds[i];
            target.counts[seat] = n;
        }
    }
    // Empty places get -1 because 0 is a valid card id. The count is capped as for the melds.
    auto fillRow = [](const std::vector<int>& row, std::int32_t* places, std::int32_t& count) {
        for (int i = 0; i < kCardRowSlots; ++i)
            places[i] = -1;
        const int n = static_cast<int>(row.size() < kCardRowSlots ? row.size() : kCardRowSlots);
        for (int i = 0; i < n; ++i)
            places[i] = row[i];
        count = n;
    };
    for (int seat = 0; seat < kMeldSeats; ++seat) {
        fillRow(t.m_discardList[seat], out.discards[seat], out.discardCounts[seat]);
        fillRow(t.m_bonusList[seat], out.bonus[seat], out.bonusCounts[seat]);
    }
}

}  // namespace

// Expects a host record that is already zeroed where a field is written on a condition.
int MeldTable::FillStartInfo(void* record)
{
    auto* info = static_cast<MeldStartInfo*>(record);
    // Copies as many bytes as the record's field has, so m_handId must be at least that large.
    std::memcpy(info->handId, m_handId, sizeof info->handId);
    info->handCount = m_handCount;
    info->depositUnit = m_depositUnit;
    info->base = m_base;
    info->banker = m_banker;
    info->bankerRepeat = m_bankerRepeat;
    info->turnChair = GetTurnChair();
    info->status = static_cast<std::int32_t>(m_status);
    // Written when the banker's dealt hand already wins; otherwise the place keeps the host's
    // value. The check is made during play, when there is a hand to look at.
    if ((m_status & kStatusPlaying) && IsDealtHandWin(m_banker, FirstCardOfSeat(m_banker)))
        info->dealtHandWin = 8;
    info->firstReceiver = m_firstReceiver;
    info->secondSeat = m_secondSeat;
    info->turnSeconds = m_turnSeconds;
    info->reportA = m_reportA;
    info->reportB = m_reportB;
    info->allFlag4 = m_allFlag4;
    info->allFlag4000 = m_allFlag4000;
    for (int i = 0; i < 4; ++i)
        info->dice[i] = m_dice[i];
    info->anyChairBit1 = m_anyChairBit1;
    // The option forbids chi, while the record says whether it is allowed, so the value is turned
    // round.
    info->chiAllowed = (m_options & kOptionNoChi) ? 0 : 1;
    info->optionBits[0] = (m_options & 0x20000000u) ? 1 : 0;
    info->optionBits[1] = (m_options & 0x40000000u) ? 1 : 0;
    info->optionBits[2] = (m_options & 0x80000000u) ? 1 : 0;
    info->wallStart = m_wallStart;
    info->indicatorIndex = m_indicatorIndex;
    info->wildcardCardA = m_indicatorCard;
    info->wildcardCardB = m_wildcardCardB;
    // This is the card lying at the index, whereas IndicatorCard may step on to the next. With
    // card 35 there and kOptionWildcardIsNext set, that method gives 0 and this field 35.
    info->indicatorCardId =
        m_indicatorIndex >= 0 && m_indicatorIndex < static_cast<int>(m_deck.size()) ? m_deck[m_indicatorIndex].id : -1;
    info->tailTaken = m_tailTaken;
    info->frontPos = m_frontPos;
    info->actionSeconds = m_actionSeconds;
    info->marker = 2;
    return 1;
}

// No size is passed, so the host must supply room for a whole MeldListRecord.
int MeldTable::FillMeldList(void* record)
{
    FillSeatLists(*this, *static_cast<MeldListRecord*>(record));
    return 1;
}

int MeldTable::GetStateSize()
{
    return static_cast<int>(sizeof(MeldTableState));
}

int MeldTable::FillState(void* record, int size, int chair, int flag)
{
    // The base part is filled first, and its return value is handed back on both paths. The result
    // therefore does not tell whether this layer's fields were written.
    const int filled = CardTable::FillState(record, size, chair, flag);
    if (size < static_cast<int>(sizeof(MeldTableState)))
        return filled;  // the host's buffer has no room for this layer's part
    auto* s = static_cast<MeldTableState*>(record);
    s->actionSeconds = m_actionSeconds;
    s->reportValue = m_reportValue;
    s->scoreOptions = m_scoreOptions;
    s->scoreOptions2 = m_scoreOptions2;
    s->zero[0] = m_zeroReported[0];
    s->zero[1] = m_zeroReported[1];
    s->anyChairBit1 = m_anyChairBit1;
    s->bankerRepeat = m_bankerRepeat;
    s->wildcardCardB = m_wildcardCardB;
    s->frontTaken = m_frontTaken;
    s->tailTaken = m_tailTaken;
    s->frontPos = m_frontPos;
    for (int i = 0; i < kMeldSeats; ++i) {
        s->claimOptions[i] = m_claimOptions[i];
        s->claimFlags[i] = m_claimFlags[i];
        s->wildDiscards[i] = m_wildDiscards[i];
        // The first index is the seat that gave the card, the second the one that claimed it, as
        // ApplyPayForAll reads them.
        for (int j = 0; j < kMeldSeats; ++j) {
            s->pengFed[i][j] = m_pengFed[i][j];
            s->chiFed[i][j] = m_chiFed[i][j];
            s->fourFed[i][j] = m_fourFed[i][j];
        }
    }
    s->robCard = m_robCard;
    s->robFourSeat = m_robFourSeat;
    s->robSource = m_robSource;
    s->streakSeat = m_streakSeat;
    s->streakCount = m_streakCount;
    s->fourChain = m_fourChain;
    FillSeatLists(*this, s->lists);
    return filled;
}

// The host has to allocate this size, because FillResult and the settlement cast the base record
// to the larger type without a check.
int MeldTable::GetResultSize()
{
    return static_cast<int>(sizeof(MeldResultRecord));
}

int MeldTable::FillResult(ResultRecord* record, int hostA, int hostB)
{
    auto* r = reinterpret_cast<MeldResultRecord*>(record);
    for (int seat = 0; seat < kMeldSeats; ++seat) {
        r->fourFromThreeCounts[seat] = static_cast<int>(m_meldLists[kListFourFromThree][seat].size());
        r->concealedFourCounts[seat] = static_cast<int>(m_meldLists[kListConcealedFour][seat].size());
        r->addedFourCounts[seat] = static_cast<int>(m_meldLists[kListAddedFour][seat].size());
        r->bonusCounts[seat] = static_cast<int>(m_bonusList[seat].size());
        r->winScore[seat] = m_winScore[seat];
        // Derived from the score, so a seat with a score of 0 or less is not reported as a winner.
        r->winner[seat] = m_winScore[seat] > 0 ? 1 : 0;
    }
    r->huLoser = m_huLoser;
    r->huFirstWinner = m_huFirstWinner;
    r->huCard = m_huCard;
    r->bankerRepeat = m_bankerRepeat;
    // Must be stored before the next line, as ChooseNextBanker reads the count back from this
    // record. NextBanker later uses the seat chosen here.
    r->huWinnerCount = m_huWinnerCount;
    r->nextBanker = ChooseNextBanker(record, hostA);
    // The base class fills its own part last and supplies the return value.
    return CardTable::FillResult(record, hostA, hostB);
}
