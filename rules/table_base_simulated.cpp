// Simulated players: in the anonymous mode other users see made-up values in
// place of each player's own, kept per viewer in a chairs × chairs matrix.
#include <algorithm>
#include <cstring>
#include <string>

#include "rules/random_source.h"
#include "rules/table_base.h"
#include "rules/table_base_functions.h"
#include "rules/table_base_record_io.h"

namespace {

// Names longer than size - 1 bytes are cut, and the terminator is always written. size must be at
// least 1, because size - 1 would wrap at 0. The cut counts bytes, not characters.
void CopyName(char* destination, std::size_t size, const std::string& name)
{
    const std::size_t n = std::min(name.size(), size - 1);
    std::memcpy(destination, name.data(), n);
    destination[n] = '\0';
}

void FillFixedValues(SimulatedPlayerEntry& e, int levelScale)
{
    std::memset(e.text, 0, sizeof e.text);
    e.value84 = 1000;
    e.level88 = LevelFromScore(100, levelScale);
    e.value92 = 100;
    std::fill(std::begin(e.zero), std::end(e.zero), 0);
}

}  // namespace

// StoreAnonData compares this byte count with the matrix it holds, so the result follows the
// current chair count, not the allocated size.
int TableBase::GetAnonDataSize()
{
    return m_chairCount * m_chairCount * static_cast<int>(sizeof(SimulatedCell));
}

std::string TableBase::GetChairDisplayName(int chair)
{
    static const char* const kSigns[kMaxChairs] = {"【甲】", "【乙】", "【丙】", "【丁】",
                                                   "【戊】", "【己】", "【庚】", "【辛】"};
    std::string name = "游戏玩家";
    // The range test keeps a chair outside the table from indexing past kSigns.
    name += chair >= 0 && chair < kMaxChairs ? kSigns[chair] : "【-】";
    return name;
}

int TableBase::AnonymizeEntries(SimulatedPlayerBlock* record, int n, int viewerChair)
{
    if (!record)
        return 0;
    const int entries = std::clamp(n, 0, kMaxChairs);
    for (int i = 0; i < entries; ++i) {
        // The viewer keeps the real values of its own entry, and entries whose entryValues slot is
        // not positive stay as they came.
        if (i == viewerChair || record->entryValues[i] <= 0)
            continue;
        SimulatedPlayerEntry& e = record->entries[i];
        e.randomFlag = RandomNext(10) == 0 ? 1 : 0;
        e.value20 = RandomNext(2);
        e.value24 = RandomNext(107);
        e.value28 = 10 + RandomNext(91);
        e.value32 = RandomNext(186);
        // A value20 of 1 never goes with a value32 of 0: the pair 1, 0 becomes 1, 1, while 0, 0
        // stays.
        if (e.value20 == 1 && e.value32 == 0)
            e.value32 = 1;
        CopyName(e.name, sizeof e.name, GetChairDisplayName(i));
        FillFixedValues(e, m_levelScale);
    }
    // Keeps value20, value24 and value32 so that BuildAnonRecord can repeat them to this viewer.
    // Skipped entries are stored too, as they stand. The result is ignored, so 1 comes back even
    // when nothing was stored.
    StoreAnonData(record, n, viewerChair);
    return 1;
}

int TableBase::StoreAnonData(const SimulatedPlayerBlock* record, int n, int chair)
{
    if (n <= 0)
        return 0;
    const int size = GetAnonDataSize();
    // The matrix is created on first use, before the record is checked, so a call with a null
    // record can still allocate it.
    if (m_anonData.empty() && size > 0)
        m_anonData.assign(static_cast<std::size_t>(m_chairCount * m_chairCount), SimulatedCell{});
    // The size test refuses a matrix made for a different chair count, where the row offset below
    // would be wrong.
    if (!record || !ValidChair(chair) ||
        m_anonData.size() * sizeof(SimulatedCell) != static_cast<std::size_t>(size))
        return 0;
    // One row per viewer: with 4 chairs, viewer 2 owns cells 8 to 11.
    SimulatedCell* row = &m_anonData[static_cast<std::size_t>(chair * m_chairCount)];
    // Clearing first leaves zeros, not values from an earlier call, when n is below the chair
    // count.
    std::fill(row, row + m_chairCount, SimulatedCell{});
    for (int i = 0; i < std::min(n, m_chairCount); ++i) {
        row[i].value20 = record->entries[i].value20;
        row[i].value24 = record->entries[i].value24;
        row[i].value32 = record->entries[i].value32;
    }
    return 1;
}

int TableBase::BuildAnonRecord(void* out, int size, int first, int second, int chair, int flag)
{
    if (m_anonData.empty() || !ValidChair(chair) || !out || size <= 0)
        return 0;
    // Entries skipped below, and a table state that does not fit, stay zero because of this.
    std::memset(out, 0, static_cast<std::size_t>(size));
    const int players = CountRealPlayers();
    SimulatedRecordHeader header{};
    header.first = first;
    header.second = second;
    header.realPlayers = players;
    for (int i = 0; i < kMaxChairs; ++i)
        header.chairState[i] = m_chairState[i];
    WriteRecordAt(out, size, 0, header);

    const SimulatedCell* row = &m_anonData[static_cast<std::size_t>(chair * m_chairCount)];
    for (int i = 0; i < players && i < m_chairCount; ++i) {
        const TableUser* user = m_chairUser[i];
        if (!user || user->userId == 0)
            continue;
        SimulatedPlayerEntry e{};
        e.userId = static_cast<std::int32_t>(user->userId);
        e.randomFlag = RandomNext(10) == 0 ? 1 : 0;
        e.chairState = m_chairState[i];
        e.hostValue = second;
        e.chair = i;
        e.value20 = row[i].value20;
        e.value24 = row[i].value24;
        e.value32 = row[i].value32;
        // Unlike the three values from the matrix, this one and randomFlag are drawn again for
        // each record.
        e.value28 = 10 + RandomNext(91);
        CopyName(e.name, sizeof e.name, GetChairDisplayName(i));
        FillFixedValues(e, m_levelScale);
        // The position follows the chair, not the number written, so a skipped chair leaves a
        // zeroed gap.
        WriteRecordAt(out, size, sizeof header + sizeof e * static_cast<std::size_t>(i), e);
    }
    const std::size_t tail = sizeof header + sizeof(SimulatedPlayerEntry) * static_cast<std::size_t>(players);
    const int stateSize = GetTableStateSize();
    // The table state is left out without an error when it would run past size.
    if (stateSize > 0 && tail + static_cast<std::size_t>(stateSize) <= static_cast<std::size_t>(size))
        FillTableState(static_cast<unsigned char*>(out) + tail, stateSize, chair, flag);
    return 1;
}
