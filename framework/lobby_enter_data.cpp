// The lobby's enter data (kind 1): the room block, the table block, the
// players and lookers-on of the table and the level titles. The payload
// comes from another program: its counts, chairs and length are checked
// before anything of it is stored.
#include <algorithm>
#include <cstring>

#include "brx/log.h"
#include "brx/utilities.h"
#include "framework/game_app.h"
#include "framework/gbk_text.h"
#include "framework/lobby_link.h"

namespace {

// The payload is laid out as room block, table block, player records, looker-on records and, when
// announced, a title list of 360 bytes.
constexpr int kTableAt = kRoomBlockSize;
constexpr int kEntriesAt = kRoomBlockSize + kTableBlockSize;
constexpr int kTableWordPlayers = 8;
constexpr int kTableWordLookers = 12;
constexpr int kTitleListSize = 360;
constexpr int kMostTitles = 60;
constexpr std::int32_t kSkippedStatus = 12;

// Copies the bytes because the payload need not be aligned for a 32-bit read.
std::int32_t WordAt(const BYTE* data, int offset)
{
    std::int32_t v;
    std::memcpy(&v, data + offset, 4);
    return v;
}

// Texts of another program's user record need not end within their fields.
void TerminateTexts(UserRecord* record)
{
    auto cut = [](char* field, std::size_t size) {
        // The text is copied out first since CopyGbkText must not read and write the same memory.
        // The buffer has the size of watching, so a field passed to cut may not be longer than
        // that.
        char copy[sizeof(UserRecord::watching)];
        std::memcpy(copy, field, size);
        CopyGbkText(field, size, copy, size);
    };
    cut(record->name, sizeof record->name);
    cut(record->secondName, sizeof record->secondName);
    cut(record->levelTitle, sizeof record->levelTitle);
    cut(record->watching, sizeof record->watching);
}

// The index runs through both groups: players from 0, lookers-on directly after them.
UserRecord EntryAt(const BYTE* data, int index)
{
    return LobbyUserRecord(data + kEntriesAt + index * int(sizeof(UserRecord)), sizeof(UserRecord));
}

// Whether the payload holds what its counts announce; the counts on success.
bool CheckEnterData(const BYTE* payload, int length, int* players, int* lookers, bool* titles)
{
    // The counts lie in the table block, so both fixed blocks must be present before they are
    // read.
    if (!payload || length < kEntriesAt)
        return false;
    const std::int32_t p = WordAt(payload, kTableAt + kTableWordPlayers);
    const std::int32_t l = WordAt(payload, kTableAt + kTableWordLookers);
    // Bounding the counts keeps the size sum below from overflowing and the later loops within the
    // seat and looker-on arrays.
    if (p < 0 || p > kSeatCount || l < 0 || l > kLookerCount)
        return false;
    const bool hasTitles = WordAt(payload, kRoomWordTitleList) != 0;
    // With 2 players, 1 looker-on and titles this is kEntriesAt plus 3 records plus 360. A longer
    // payload is accepted.
    const int needed = kEntriesAt + int(sizeof(UserRecord)) * (p + l) + (hasTitles ? kTitleListSize : 0);
    if (length < needed)
        return false;
    // Each chair becomes an index into m_seats. Lookers-on are stored by position, so their chairs
    // are not tested here.
    for (int i = 0; i < p; ++i) {
        const std::int32_t chair = EntryAt(payload, i).chair;
        if (chair < 0 || chair >= kSeatCount)
            return false;
    }
    *players = p;
    *lookers = l;
    *titles = hasTitles;
    return true;
}

}  // namespace

// Short data leaves the remaining fields zero and long data is cut to one record; null or empty
// data gives an empty record.
UserRecord LobbyUserRecord(const BYTE* data, int length)
{
    UserRecord record{};
    if (data && length > 0)
        std::memcpy(&record, data, std::min<std::size_t>(sizeof record, static_cast<std::size_t>(length)));
    TerminateTexts(&record);
    return record;
}

// A text may fill its whole field in the room block without a zero, so it is read by size.
std::string CGameApp::GetAreaName() const
{
    return FieldText(reinterpret_cast<const char*>(m_roomBlock + kRoomAreaName), kRoomTextSize);
}

std::string CGameApp::GetRoomName() const
{
    return FieldText(reinterpret_cast<const char*>(m_roomBlock + kRoomName), kRoomTextSize);
}

std::string CGameApp::GetNotifyBaseUrl() const
{
    return FieldText(reinterpret_cast<const char*>(m_roomBlock + kRoomNotifyBase), kRoomTextSize);
}

// Returns 1 only if the own user ends up stored with the expected chair and looker-on flag.
// Refused data returns 0 with nothing changed, while a mismatch found at the end returns 0 with
// the data already stored.
int CGameApp::OnLobbyEnterData(const BYTE* payload, int length)
{
    int players = 0, lookers = 0;
    bool titles = false;
    if (!CheckEnterData(payload, length, &players, &lookers, &titles)) {
        LogPrintf("lobby enter data refused: %d bytes do not hold what the counts announce", length);
        return 0;
    }
    std::memcpy(m_roomBlock, payload, kRoomBlockSize);
    std::memcpy(m_tableBlock, payload + kTableAt, kTableBlockSize);

    // Some rooms hand out the other seats only once the server seats them.
    const bool skipWaiting = IsEnterExtended() && !IsRandomTableRoom();
    int stored = 0;
    for (int i = 0; i < players; ++i) {
        const UserRecord entry = EntryAt(payload, i);
        // The own entry is kept whatever its status. A skipped seat keeps what it held before.
        if (skipWaiting && entry.chair != GetChairNo() && entry.status == kSkippedStatus)
            continue;
        m_seats[entry.chair] = entry;
        ++stored;
    }
    // Offset by the announced number of players, not the stored one, because skipped entries still
    // take up room in the payload.
    for (int i = 0; i < lookers; ++i)
        m_lookers[i] = EntryAt(payload, players + i);

    if (titles) {
        // The extra byte holds a zero, as the 360 bytes need not end with one.
        char list[kTitleListSize + 1];
        std::memcpy(list, payload + kEntriesAt + int(sizeof(UserRecord)) * (players + lookers), kTitleListSize);
        list[kTitleListSize] = '\0';
        char* parts[kMostTitles];
        const int count = SplitBarList(list, parts, kMostTitles, nullptr);
        // The first empty title ends the list, so later ones are not set.
        for (int i = 0; i < count && parts[i][0] != '\0'; ++i)
            SetLevelTitle(i, parts[i]);
    }
    // Replaces the announced count that came in with the table block: 4 announced with 1 skipped
    // leaves 3. It has to follow the copy of that block, which would overwrite it.
    SetTableWord(kTableWordPlayers, stored);

    const UserRecord* own = FindUser(GetUserId());
    return own && own->lookerOn == IsLookerOn() && own->chair == GetChairNo() ? 1 : 0;
}
