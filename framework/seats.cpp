// The people at the client's table: 8 seat records by chair and 64 looker-on
// records, their lookups, the conversions from and to seat entries, the
// updates from server notifications and replies, portraits and level titles.
// Counts, chairs and offsets of the server's records are bounded by the
// record's length and by the arrays they fill.
#include <cstdio>
#include <cstring>

#include "brx/machine_id.h"
#include "brx/utilities.h"
#include "framework/game_app.h"
#include "framework/gbk_text.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

namespace {

constexpr UINT kDefaultPortraitIcon = 151;
constexpr COLORREF kPortraitMask = 0x808000;

// The offset need not be a multiple of 4, so the word is copied out instead of being read through
// a cast pointer. Nothing is bounded here: each caller first checks that offset + 4 lies within
// the record's length.
std::int32_t Word(const BYTE* record, int offset)
{
    std::int32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

// How many of the count entries of size bytes from offset fit in length,
// and at most most of them.
int FittingCount(int count, int offset, int size, int length, int most)
{
    // Ruling out length <= offset first keeps the division from seeing a negative rest. The
    // division drops a partly received last entry: count 10, offset 12, size 4, length 42 and most
    // 8 give fit = 30 / 4 = 7, so 7 is returned.
    if (count <= 0 || length <= offset)
        return 0;
    const int fit = (length - offset) / size;
    int n = count < fit ? count : fit;
    return n < most ? n : most;
}

// The caller must have bounded the offset with FittingCount, as a whole SeatEntry is read from it.
// Working on a copy also avoids any alignment demand on the record.
SeatEntry EntryAt(const BYTE* record, int offset)
{
    SeatEntry entry;
    std::memcpy(&entry, record + offset, sizeof entry);
    return entry;
}

}  // namespace

// Null for a chair outside 0 to 7 lets a chair number straight from a server record be passed in,
// as SetSeatsFromMove does.
UserRecord* CGameApp::GetSeatRecord(int chair)
{
    return chair >= 0 && chair < kSeatCount ? &m_seats[chair] : nullptr;
}

UserRecord* CGameApp::GetLookerRecord(int index)
{
    return index >= 0 && index < kLookerCount ? &m_lookers[index] : nullptr;
}

// Seats are searched before lookers, so an id present in both arrays yields the seat. The pointer
// leads into the member arrays, and its contents change when a later notification clears or
// refills the seats.
UserRecord* CGameApp::FindUser(int userId)
{
    if (userId == 0)
        return nullptr;  // 0 marks a free record, not a user
    for (UserRecord& r : m_seats)
        if (r.userId == userId)
            return &r;
    for (UserRecord& r : m_lookers)
        if (r.userId == userId)
            return &r;
    return nullptr;
}

namespace {

// A word of the user's record, 0 for nobody.
int UserWord(CGameApp& app, int userId, std::int32_t UserRecord::*word)
{
    // The member pointer selects the field, so one lookup serves all the one-line getters below.
    // Their callers can't tell an unknown user from one whose word is 0.
    const UserRecord* r = app.FindUser(userId);
    return r ? r->*word : 0;
}

}  // namespace

// Only bit 0 of the flags marks a member. SetUserMember changes that same bit, so the two must
// stay in step.
int CGameApp::IsUserMember(int userId) { return UserWord(*this, userId, &UserRecord::flags) & 1; }
int CGameApp::IsFriendUser(int userId) { return UserWord(*this, userId, &UserRecord::friendFlag); }
int CGameApp::IsUnwelcomeUser(int userId) { return UserWord(*this, userId, &UserRecord::unwelcomeFlag); }
int CGameApp::IsKnownUser(int userId) { return UserWord(*this, userId, &UserRecord::knownFlag); }
int CGameApp::GetUserPortrait(int userId) { return UserWord(*this, userId, &UserRecord::portrait); }

// What decides is the array that holds the record, not a flag in it. As FindUser prefers seats, a
// user found in both counts as seated and gives 0.
int CGameApp::IsUserLookerOn(int userId)
{
    const UserRecord* r = FindUser(userId);
    return r && r >= m_lookers && r < m_lookers + kLookerCount ? 1 : 0;
}

// This is the chair stored in the record, which comes from the seat entry and is not computed from
// the position in m_seats. A looker-on's record answers with its own chair word too.
int CGameApp::GetUserChair(int userId)
{
    const UserRecord* r = FindUser(userId);
    return r ? r->chair : -1;
}

namespace {

// The name, and the name with the second name in brackets; empty for nobody.
std::string NameOf(const UserRecord* r) { return r ? FieldText(r->name, sizeof r->name) : std::string(); }

// Name "A" with second name "B" gives "A[B]". An empty second name leaves plain "A" with no
// brackets.
std::string DisplayNameOf(const UserRecord* r)
{
    const std::string second = r ? FieldText(r->secondName, sizeof r->secondName) : std::string();
    return second.empty() ? NameOf(r) : NameOf(r) + "[" + second + "]";
}

}  // namespace

std::string CGameApp::GetUserName(int userId) { return NameOf(FindUser(userId)); }
std::string CGameApp::GetUserDisplayName(int userId) { return DisplayNameOf(FindUser(userId)); }
std::string CGameApp::GetSeatUserName(int seat) { return NameOf(GetSeatRecord(seat)); }
std::string CGameApp::GetSeatDisplayName(int seat) { return DisplayNameOf(GetSeatRecord(seat)); }

std::string CGameApp::GetPortraitDir() { return GetPlatformDir() + "Share\\Image\\portrait\\"; }

// The result is a position in the 32-pixel image list, and -1 means LoadUserPortrait has not
// stored a picture for this number yet.
int CGameApp::GetPortraitIndex(int portrait) const
{
    auto it = m_portraitIndex.find(portrait);
    return it == m_portraitIndex.end() ? -1 : it->second;
}

std::string CGameApp::GetLevelTitle(int level) const
{
    auto it = m_levelTitles.find(level);
    return it == m_levelTitles.end() ? std::string() : it->second;
}

// A new title reaches a user record only when that record is next filled, because
// FillUserFromSeatEntry copies the text. Titles therefore have to be set before the seats are
// filled.
void CGameApp::SetLevelTitle(int level, const char* title) { m_levelTitles[level] = title ? title : ""; }

// The friend, unwelcome and known flags are not part of a seat entry and keep their values here.
// Only callers that zero the seats first reset them.
void CGameApp::FillUserFromSeatEntry(UserRecord* record, const SeatEntry& entry)
{
    if (!record)
        return;
    record->userId = entry.userId;
    record->flags = entry.flags;
    record->status = entry.status;
    record->tableNo = entry.tableNo;
    record->chair = entry.chair;
    record->voiceKind = entry.voiceKind;
    record->portrait = entry.portrait;
    record->networkSpeed = entry.networkSpeed;
    record->clothes = entry.clothes;
    record->silver = entry.silver;
    record->level = entry.level;
    record->score = entry.score;
    record->disconnects = entry.disconnects;
    // The two results arrays must have the same size: this copy takes the record's size, and
    // FillSeatEntryFromUser takes the entry's.
    std::memcpy(record->results, entry.results, sizeof record->results);
    // Names from the wire need not be terminated: cut and terminated here.
    CopyGbkText(record->name, sizeof record->name, entry.name, sizeof entry.name);
    CopyGbkText(record->secondName, sizeof record->secondName, entry.secondName, sizeof entry.secondName);
    const std::string title = GetLevelTitle(entry.level);
    CopyGbkText(record->levelTitle, sizeof record->levelTitle, title.c_str());
    // Whole units only: a fifth result of 150 gives 2, and 59 gives 0.
    record->experience = entry.results[4] / 60;
}

// The level title and the experience are left out, since the way back derives them again from the
// level and the fifth result.
void CGameApp::FillSeatEntryFromUser(SeatEntry* entry, const UserRecord& record)
{
    if (!entry)
        return;
    entry->userId = record.userId;
    entry->flags = record.flags;
    entry->status = record.status;
    entry->tableNo = record.tableNo;
    entry->chair = record.chair;
    entry->voiceKind = record.voiceKind;
    entry->portrait = record.portrait;
    entry->networkSpeed = record.networkSpeed;
    entry->clothes = record.clothes;
    entry->silver = record.silver;
    entry->level = record.level;
    entry->score = record.score;
    entry->disconnects = record.disconnects;
    std::memcpy(entry->results, record.results, sizeof entry->results);
    CopyGbkText(entry->name, sizeof entry->name, record.name, sizeof record.name);
    CopyGbkText(entry->secondName, sizeof entry->secondName, record.secondName, sizeof record.secondName);
}

// The record holds the table at 4, the count at 8, ids from 12 and whole entries from 64. Both
// lists are taken by position, so entry i fills chair i whatever chair the entry names. A record
// under 12 bytes changes nothing.
void CGameApp::SetSeatsFromRandom(const BYTE* record, int length)
{
    constexpr int kIdsAt = 12, kEntriesAt = 64;
    if (!record || length < kIdsAt)
        return;
    const int claimed = Word(record, 8);
    const int n = FittingCount(claimed, kEntriesAt, sizeof(SeatEntry), length, kSeatCount);
    // The ids that lie in the record: at most 13 fit before the entries.
    const int ids = FittingCount(claimed, kIdsAt, 4, length < kEntriesAt ? length : kEntriesAt, kSeatCount);
    // The position of the client's own id becomes its chair. If the id is absent, the chair number
    // stays as it was.
    for (int i = 0; i < ids; ++i)
        if (Word(record, kIdsAt + 4 * i) == GetUserId())
            SetChairNo(i);
    const int table = Word(record, 4);
    SetTableNo(table);
    SetTableWord(0, table);
    // The bounded count is stored, not the claimed one: a claim of 8 with only 3 whole entries
    // present stores 3.
    SetTableWord(8, n);
    // Zeroing makes the chairs beyond n free, since FindUser treats user id 0 as nobody, and drops
    // the flags of the previous occupants. It relies on UserRecord being plain data.
    std::memset(m_seats, 0, sizeof m_seats);
    for (int i = 0; i < n; ++i)
        FillUserFromSeatEntry(&m_seats[i], EntryAt(record, kEntriesAt + i * int(sizeof(SeatEntry))));
}

// Unlike SetSeatsFromRandom, this places each entry by the chair it names, so gaps between
// occupied chairs stay free. The 20 bytes required just cover the last header word, the count at
// 16.
void CGameApp::SetSeatsFromMove(const BYTE* record, int length)
{
    constexpr int kEntriesAt = 68;
    if (!record || length < 20)
        return;
    const int ownChair = Word(record, 12);
    if (ownChair >= 0 && ownChair < kSeatCount)
        SetChairNo(ownChair);
    const int table = Word(record, 8);
    SetTableNo(table);
    SetTableWord(0, table);
    const int n = FittingCount(Word(record, 16), kEntriesAt, sizeof(SeatEntry), length, kSeatCount);
    SetTableWord(8, n);
    std::memset(m_seats, 0, sizeof m_seats);
    for (int i = 0; i < n; ++i) {
        const SeatEntry entry = EntryAt(record, kEntriesAt + i * int(sizeof(SeatEntry)));
        // An entry naming a chair outside the table is skipped. If two entries name the same
        // chair, the later one stays.
        if (UserRecord* seat = GetSeatRecord(entry.chair))
            FillUserFromSeatEntry(seat, entry);
    }
}

// This refreshes the seats without clearing them, so chairs beyond the n entries keep their users.
// After the entries a game state may follow.
void CGameApp::UpdateSeats(const BYTE* record, int length)
{
    constexpr int kEntriesAt = 60;
    if (!record || length <= 0)
        return;
    if (length < 12)
        return;  // not even the count is there
    const int n = FittingCount(Word(record, 8), kEntriesAt, sizeof(SeatEntry), length, kSeatCount);
    for (int i = 0; i < n; ++i) {
        const SeatEntry entry = EntryAt(record, kEntriesAt + i * int(sizeof(SeatEntry)));
        // The client's own entry is passed over, so its record keeps the values it already has.
        if (entry.userId != GetUserId())
            FillUserFromSeatEntry(&m_seats[i], entry);
    }
    // Portraits are loaded before the checks on the game state, because a record without one
    // leaves early and its users still need pictures.
    LoadSeatPortraits();
    // The state follows directly after the entries taken. With n = 0 it would start at 60, so a
    // record of 60 bytes or less has no state and ends here.
    const int stateAt = kEntriesAt + n * int(sizeof(SeatEntry));
    const int stateLength = length - stateAt;
    if (stateLength <= 0)
        return;
    // Only a whole state record is a running hand the game can lay out.
    BYTE* buffer = GetGameBuffer();
    if (stateLength != kGameStateSize || !buffer)
        return;
    // A looker-on also receives the state in the buffer, but for them the game is not marked as in
    // progress.
    SetGameInProgress(IsLookerOn() ? 0 : 1);
    std::memcpy(buffer, record + stateAt, kGameStateSize);
}

void CGameApp::SetSeatNames(const BYTE* entries, int length)
{
    if (!entries)
        return;
    // The seat count serves as both the claim and the limit, so the length alone decides how many
    // names are read. A zero or negative length gives none.
    const int n = FittingCount(kSeatCount, 0, sizeof(SeatNameEntry), length, kSeatCount);
    for (int chair = 0; chair < n; ++chair) {
        SeatNameEntry entry;
        std::memcpy(&entry, entries + chair * int(sizeof entry), sizeof entry);
        UserRecord& seat = m_seats[chair];
        // The name changes only if the chair still belongs to the user it was sent for. The test
        // for a positive id keeps a free chair from matching an entry whose id is 0.
        if (seat.userId > 0 && entry.userId == seat.userId)
            CopyGbkText(seat.name, sizeof seat.name, entry.name, sizeof entry.name);
    }
}

// The result is 1 only if the stored value really changed. The user must be known and sit at the
// chair the record names, so a late record for someone who has moved has no effect.
int CGameApp::SetUserClothes(const SeatValueRecord& record)
{
    if (record.chair < 0 || record.chair >= kSeatCount || record.value < 0)
        return 0;
    UserRecord* user = FindUser(record.userId);
    if (!user || user->chair != record.chair || user->clothes == record.value)
        return 0;
    user->clothes = record.value;
    return 1;
}

int CGameApp::SetUserMember(const SeatValueRecord& record)
{
    if (record.chair < 0 || record.chair >= kSeatCount)
        return 0;
    UserRecord* user = FindUser(record.userId);
    if (!user || user->chair != record.chair)
        return 0;
    const bool want = record.value != 0;
    // Both sides are reduced to true or false, so a value of 2 counts the same as 1 and repeating
    // a state returns 0.
    if (((user->flags & 1) != 0) == want)
        return 0;
    // Only bit 0 changes: flags of 6 become 7 for a member, and 7 goes back to 6.
    user->flags = want ? (user->flags | 1) : (user->flags & ~1);
    return 1;
}

// Loads a portrait once per number: the bitmap file if it can be read, otherwise the default icon.
// Later calls end at the index lookup.
void CGameApp::LoadUserPortrait(int portrait)
{
    if (m_portraitIndex.count(portrait))
        return;
    char name[32];
    std::snprintf(name, sizeof name, "%d_0.bmp", portrait);
    const std::string file = GetPortraitDir() + name;
    int index = -1;
    if (PathExists(file.c_str(), 0)) {
        CBitmap bitmap;
        // A failed load leaves index at -1 and leads on to the default icon. The CBitmap deletes
        // its handle at the end of the block, after the image list has copied the picture.
        if (bitmap.Attach(::LoadImage(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)))
            index = m_portraits32.Add(&bitmap, kPortraitMask);
    }
    // The default icon's index is stored under this portrait number as well, so a file that turns
    // up later is not looked for again.
    if (index < 0) {
        HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kDefaultPortraitIcon));
        if (icon)
            index = m_portraits32.Add(icon);
    }
    if (index < 0)
        return;  // neither the file nor the default picture: tried again next time
    // The small list gets its picture from the large one. ExtractIcon creates an icon the caller
    // owns, so it is destroyed once it has been added.
    if (HICON small = m_portraits32.ExtractIcon(index)) {
        m_portraits16.Add(small);
        ::DestroyIcon(small);
    }
    m_portraitIndex[portrait] = index;
}

// Free seats are skipped, as their zeroed portrait word would otherwise request picture 0.
// Lookers-on are not covered here.
void CGameApp::LoadSeatPortraits()
{
    for (const UserRecord& r : m_seats)
        if (r.userId != 0)
            LoadUserPortrait(r.portrait);
}
