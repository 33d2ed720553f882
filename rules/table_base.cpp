/*
 * Keeps the state of one table and gives the default behaviour that card games override. One map
 * owns the users by id, while chairs and looker maps hold bare pointers into it, so each removal
 * clears those pointers before the object dies. A hand runs from the choice of banker through
 * turns and status bits to EndHand, which reads the result and then clears the hand's fields while
 * users, teams and running totals stay. Snapshots are built in a zeroed local record and written
 * out with the caller's size.
 */
#include "rules/table_base.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/base/clock.h"
#include "rules/table_base_functions.h"
#include "rules/table_base_record_io.h"

// Init and Reset run in this class's own versions here, because the derived parts are not built
// yet; a derived class has to set up its own fields. The lower clamp to 1 also keeps the modulo in
// NextChair and PreviousChair from dividing by zero.
TableBase::TableBase(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
                     int chairCounterCap)
    : m_tableId(tableId),
      m_roomCode(roomCode),
      m_levelScale(levelScale),
      m_chairCount(std::clamp(chairCount, 1, kMaxChairs)),  // every per-chair array holds 8
      m_options(options),
      m_reserved(reserved),
      m_chairCounterCap(chairCounterCap)
{
    Init();
    Reset(1);
}

TableBase::~TableBase()
{
    // Reset is not virtual here: the derived parts are already gone.
    TableBase::Reset(1);
}

// Takes ownership and returns a bare pointer that is valid until the user is removed. An id
// already present gets the new object, and the old one first leaves its chair and looker entries,
// so the replacement is not seated until SeatUser is called again.
TableUser* TableBase::AddUser(std::unique_ptr<TableUser> user)
{
    if (!user)
        return nullptr;
    // The id and the bare pointer are taken before the move, since user is empty afterwards.
    const DWORD id = user->userId;
    TableUser* raw = user.get();
    auto it = m_users.find(id);
    if (it != m_users.end()) {
        ForgetUserObject(it->second.get());
        it->second = std::move(user);
    } else {
        m_users.emplace(id, std::move(user));
    }
    return raw;
}

// Only a user already handed over with AddUser can sit. A former sitter of the chair stays in the
// user map.
bool TableBase::SeatUser(int chair, DWORD userId)
{
    auto it = m_users.find(userId);
    if (!ValidChair(chair) || it == m_users.end())
        return false;
    m_chairUser[chair] = it->second.get();
    return true;
}

bool TableBase::AddLooker(int chair, DWORD userId)
{
    auto it = m_users.find(userId);
    if (!ValidChair(chair) || it == m_users.end())
        return false;
    // Keyed by user id, so adding the same looker twice to a chair leaves one entry.
    m_lookers[chair][userId] = it->second.get();
    return true;
}

TableUser* TableBase::ChairUser(int chair) const
{
    return ValidChair(chair) ? m_chairUser[chair] : nullptr;
}

int TableBase::LookerCount(int chair) const
{
    return ValidChair(chair) ? static_cast<int>(m_lookers[chair].size()) : 0;
}

void TableBase::StoreResult(const ResultRecord& record, int hostA)
{
    // The record is copied, so the caller may discard its own; an earlier stored result is
    // replaced.
    m_storedResult = std::make_unique<ResultRecord>(record);
    m_storedCompanionA = hostA;
    m_storedCompanionB = 0;
}

std::vector<std::unique_ptr<TableUser>> TableBase::TakeReleasedUsers()
{
    // The move empties the table's list, so each released user is handed over once and then
    // belongs to the caller.
    return std::move(m_releasedUsers);
}

void TableBase::EmptyLookers(int chair)
{
    // Checks against the array size rather than the chair count, because a full Reset also empties
    // the chairs beyond m_chairCount.
    if (chair >= 0 && chair < kMaxChairs)
        m_lookers[chair].clear();
}

// Before a user object is destroyed, no chair and no looker map may keep it.
void TableBase::ForgetUserObject(const TableUser* user)
{
    for (int chair = 0; chair < kMaxChairs; ++chair) {
        if (m_chairUser[chair] == user)
            m_chairUser[chair] = nullptr;
        // Erasing returns the next iterator, so the loop advances by itself only when the entry
        // stays.
        for (auto it = m_lookers[chair].begin(); it != m_lookers[chair].end();) {
            if (it->second == user)
                it = m_lookers[chair].erase(it);
            else
                ++it;
        }
    }
}

int TableBase::ScoreOf(int chair) const
{
    return ValidChair(chair) && m_chairUser[chair] ? m_chairUser[chair]->score : 0;
}

int TableBase::DepositOf(int chair) const
{
    return ValidChair(chair) && m_chairUser[chair] ? m_chairUser[chair]->deposit : 0;
}

void TableBase::Init() {}

// Who sits in the chair and what stays with the sitter between hands.
void TableBase::ClearChairSitter(int chair)
{
    m_chairUser[chair] = nullptr;
    EmptyLookers(chair);
    m_chairValueA[chair] = 0;
    m_chairFlags[chair] = 0;
    m_chairFlagsB[chair] = 0;
    // No team is -1, because 0 is a real team number that CountTeams would count.
    m_chairTeam[chair] = -1;
    m_chairTick[chair] = 0;
}

// What the chair gathered during the hand.
void TableBase::ClearChairHand(int chair)
{
    m_chairValueB[chair] = m_chairValueC[chair] = m_chairValueD[chair] = m_chairValueE[chair] = 0;
    m_chairValueF[chair] = 0;
    m_chairThinkMs[chair] = 0;
    m_chairState[chair] = 0;
    m_chairWeight[chair] = 0;
    m_chairCounter[chair] = 0;
}

// The game's settings and running totals.
void TableBase::ClearGameTotals()
{
    m_allFlag2 = m_allFlag4 = m_allFlag4000 = 0;
    m_earlyLeaveGate = 0;
    std::fill(std::begin(m_handExtra), std::end(m_handExtra), 0);
    m_base = 0;
    m_depositUnit = 0;
    m_start = StartParameters{};
    m_carryValue = 0;
    m_handCount = 0;
    m_banker = 0;
    m_lastResultFlags = 0;
}

// The status, the turn and the stored outcome of the hand.
void TableBase::ClearHandProgress(DWORD now)
{
    m_status = 0;
    m_statusTick = now;
    m_turnChair = -1;
    // A start tick of 0 means no turn is being timed; SetTurnChair then adds no think time.
    m_turnTick = m_turnStartTick = m_handStartTick = 0;
    m_outcome = 0;
    m_storedResult.reset();
    m_storedCompanionA = 0;
    m_storedCompanionB = -1;
    m_storedFourth = 0;
}

// With full set, the table goes back to empty. With 0 only the hand is cleared: sitters, lookers,
// chair flags, teams, banker, hand count and carry survive for the next one.
void TableBase::Reset(int full)
{
    const DWORD now = GetTickCount();
    if (full) {
        for (int chair = 0; chair < kMaxChairs; ++chair)
            ClearChairSitter(chair);
        // Chairs and looker maps were emptied in the loop above, so destroying the users here
        // leaves no pointer to them.
        m_users.clear();
        ClearGameTotals();
        m_resetTick = now;
        // Blanks the cells but keeps the vector's size, so a grid once allocated stays allocated.
        std::fill(m_anonData.begin(), m_anonData.end(), SimulatedCell{});
    }
    std::memset(m_handId, 0, sizeof m_handId);
    std::fill(std::begin(m_dice), std::end(m_dice), 0);
    ClearHandProgress(now);
    for (int chair = 0; chair < kMaxChairs; ++chair) {
        ClearChairHand(chair);
        m_chairRefund[chair] = 0;
    }
}

void TableBase::ResetAll()
{
    Reset(1);
}

void TableBase::ClearChair(int chair)
{
    if (!ValidChair(chair))
        return;
    ClearChairSitter(chair);
    ClearChairHand(chair);
}

// Clears the settings and totals, banker and hand count included, together with the hand's
// progress. Users, sitters, per-chair values, dice and the hand id are left as they are.
void TableBase::ResetHandState()
{
    const DWORD now = GetTickCount();
    ClearGameTotals();
    ClearHandProgress(now);
    m_resetTick = now;
}

void TableBase::DeleteUser(DWORD userId)
{
    auto it = m_users.find(userId);
    if (it != m_users.end()) {
        // Must come before the erase, which destroys the object the pointers refer to.
        ForgetUserObject(it->second.get());
        m_users.erase(it);
    }
}

// The user is deleted even when the chair is out of range, and DeleteUser also drops any entries
// the user has at other chairs.
void TableBase::RemoveLooker(DWORD userId, int chair)
{
    if (chair >= 0 && chair < kMaxChairs)
        m_lookers[chair].erase(userId);
    DeleteUser(userId);
}

// Without deleteUser only the looker entries go: the object stays in the user map, and a seated
// user keeps the chair.
void TableBase::RemoveUserFromChairs(DWORD userId, int deleteUser)
{
    if (deleteUser)
        DeleteUser(userId);
    for (auto& lookers : m_lookers)
        lookers.erase(userId);
}

// Finds the chair first, because the comparison reads the id through the user object. A known user
// without a chair is still taken out of the map, but the result is then -1, the same as for an
// unknown id.
int TableBase::RemovePlayer(DWORD userId, int deleteUser)
{
    int found = -1;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        if (m_chairUser[chair] && m_chairUser[chair]->userId == userId) {
            found = chair;
            break;
        }
    }
    if (found >= 0)
        m_chairUser[found] = nullptr;
    auto it = m_users.find(userId);
    if (it != m_users.end()) {
        ForgetUserObject(it->second.get());
        // Ownership moves to the released list before the map entry is erased, so the object lives
        // on until the host collects it.
        if (!deleteUser)
            m_releasedUsers.push_back(std::move(it->second));
        m_users.erase(it);
    }
    if (found < 0)
        return -1;
    // ClearChair is virtual and runs after the sitter has gone, so an override cannot read the
    // leaving user from the chair.
    ClearChair(found);
    return found;
}

// The looker flag decides, not the seat: a user who was added but has no chair yet can count as a
// player. An unknown id is neither player nor looker.
int TableBase::IsPlayer(DWORD userId)
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookerFlag == 0 ? 1 : 0;
}

int TableBase::IsLooker(DWORD userId)
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookerFlag != 0 ? 1 : 0;
}

int TableBase::IsValidChair(int chair)
{
    return ValidChair(chair) ? 1 : 0;
}

TableUser* TableBase::FindPlayer(DWORD userId)
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookerFlag == 0 ? it->second.get() : nullptr;
}

TableUser* TableBase::FindLooker(DWORD userId)
{
    auto it = m_users.find(userId);
    return it != m_users.end() && it->second->lookerFlag != 0 ? it->second.get() : nullptr;
}

int TableBase::StartHand()
{
    m_banker = ChooseFirstBanker();
    return 1;
}

int TableBase::AfterDeal()
{
    return 1;
}

int TableBase::RollDice()
{
    RollTwoDice(&m_dice[0], &m_dice[1]);
    RollTwoDice(&m_dice[2], &m_dice[3]);
    return 1;
}

// Reset(0) has to come last, because it clears the outcome, status and chair values that the
// overridable steps may still read. The new banker and the result flags survive it. A change
// EndHandHook makes to the record is seen by AddCarry and SecondIntOf, but comes too late for
// NextBanker.
int TableBase::EndHand(ResultRecord* record, int hostB)
{
    m_banker = NextBanker(record, hostB);
    EndHandHook(record, hostB);
    AddCarry(record, hostB);
    m_lastResultFlags = SecondIntOf(record, hostB);
    Reset(0);
    return 1;
}

int TableBase::GetTableInfoSize()
{
    return sizeof(TableInfoRecord);
}

int TableBase::GetTableInfo(void* record, int size)
{
    // Zeroed first, so the entries of chairs beyond m_chairCount go out as 0.
    TableInfoRecord info{};
    info.tableId = m_tableId;
    info.roomCode = m_roomCode;
    info.chairCount = m_chairCount;
    info.base = m_base;
    info.depositUnit = m_depositUnit;
    for (int chair = 0; chair < m_chairCount; ++chair)
        info.chairState[chair] = m_chairState[chair];
    info.handCount = m_handCount;
    info.version = GetTableInfoVersion();
    WriteRecord(record, size, info);
    return 1;
}

int TableBase::FlagChair(int chair)
{
    if (!ValidChair(chair))
        return 0;
    // Sets one bit and keeps the others; it lasts until the chair's hand values are cleared, and
    // flagging twice changes nothing.
    m_chairState[chair] |= 0x2;
    return 1;
}

int TableBase::GetStateSize()
{
    return sizeof(TableStateHeader);
}

// The chair and flag arguments are ignored, so this layer gives every viewer the same header. All
// array slots are copied, and chairCount tells the reader how many are in use.
int TableBase::FillState(void* record, int size, int, int)
{
    TableStateHeader h{};
    h.roomCode = m_roomCode;
    h.levelScale = m_levelScale;
    h.chairCount = m_chairCount;
    h.options = static_cast<std::int32_t>(m_options);
    h.chairCounterCap = m_chairCounterCap;
    for (int i = 0; i < kMaxChairs; ++i) {
        h.chairValueA[i] = m_chairValueA[i];
        h.chairFlags[i] = static_cast<std::int32_t>(m_chairFlags[i]);
        h.teams[i] = m_chairTeam[i];
        h.chairThinkMs[i] = static_cast<std::int32_t>(m_chairThinkMs[i]);
        h.chairValueD[i] = m_chairValueD[i];
        h.chairValueE[i] = m_chairValueE[i];
        h.chairState[i] = m_chairState[i];
        h.chairValueF[i] = m_chairValueF[i];
        h.chairWeight[i] = m_chairWeight[i];
        h.chairCounter[i] = m_chairCounter[i];
    }
    h.allFlag2 = m_allFlag2;
    h.allFlag4 = m_allFlag4;
    h.allFlag4000 = m_allFlag4000;
    h.startParameters[0] = m_start.unitValue;
    h.startParameters[1] = m_start.minDeposit;
    h.startParameters[2] = m_start.feeRate;
    h.startParameters[3] = m_start.lossCap;
    h.startParameters[4] = m_start.lossFeePercent;
    h.carryValue = m_carryValue;
    h.handCount = m_handCount;
    h.banker = m_banker;
    for (int i = 0; i < 4; ++i)
        h.dice[i] = m_dice[i];
    h.status = static_cast<std::int32_t>(m_status);
    h.turnChair = m_turnChair;
    h.base = m_base;
    h.depositUnit = m_depositUnit;
    h.outcome = m_outcome;
    // Sent as a duration, so the reader needs no common clock. Unsigned subtraction stays right
    // when the tick counter wraps: a start at 4294967290 and a present tick of 10 give 16 ms.
    h.turnElapsedMs = m_turnChair >= 0 ? static_cast<std::int32_t>(GetTickCount() - m_turnStartTick) : 0;
    h.lastResultFlags = m_lastResultFlags;
    h.anyChairFlagB1 = AnyChairFlagB1();
    WriteRecord(record, size, h);
    return 1;
}

int TableBase::GetTableStateSize()
{
    return 0;
}

int TableBase::FillTableState(void* record, int size, int, int)
{
    WriteRecord(record, size, std::int32_t{0});
    return 1;
}

int TableBase::GetDealRecordSize()
{
    return 0;
}

int TableBase::FillDealRecord(void* record, int size, int, int)
{
    WriteRecord(record, size, std::int32_t{0});
    return 1;
}

int TableBase::GetResultSize()
{
    return sizeof(ResultRecord);
}

int TableBase::ResultFlagsA(const ResultRecord*, int)
{
    return 0;
}

int TableBase::ResultFlagsB(const ResultRecord*, int)
{
    return 0;
}

int TableBase::IsIdle()
{
    return (m_status & kStatusPlaying) == 0 ? 1 : 0;
}

int TableBase::CountTeams()
{
    // The set counts each team once: teams 0, 1, 0, -1 give 2.
    std::set<int> teams;
    for (int chair = 0; chair < m_chairCount; ++chair)
        if (m_chairTeam[chair] >= 0 && m_chairTeam[chair] < kMaxChairs)
            teams.insert(m_chairTeam[chair]);
    return static_cast<int>(teams.size());
}

int TableBase::CountTeamChairs(int team)
{
    // Rejecting negative numbers keeps chairs without a team from being counted as a team of their
    // own.
    if (team < 0 || team >= kMaxChairs)
        return 0;
    return static_cast<int>(std::count(m_chairTeam, m_chairTeam + m_chairCount, team));
}

int TableBase::CountOtherChairs(int team)
{
    int count = 0;
    // Chairs without a team are left out: with teams 0, 1, 0, -1 and team 0 the count is 1.
    for (int chair = 0; chair < m_chairCount; ++chair)
        if (m_chairTeam[chair] >= 0 && m_chairTeam[chair] != team)
            ++count;
    return count;
}

int TableBase::NextChairOfTeam(int chair, int team)
{
    if (!ValidChair(chair))
        return -1;
    // Starts one step past the chair and stops on coming back to it, so the chair itself is never
    // the answer. The loop ends only if NextChair leads round through all chairs.
    for (int c = NextChair(chair); c != chair; c = NextChair(c))
        if (m_chairTeam[c] == team)
            return c;
    return -1;
}

int TableBase::NextChairNotOfTeam(int chair, int team)
{
    if (!ValidChair(chair))
        return -1;
    // A chair without a team does qualify here, unlike in CountOtherChairs.
    for (int c = NextChair(chair); c != chair; c = NextChair(c))
        if (m_chairTeam[c] != team)
            return c;
    return -1;
}

// Every chair plays for itself, so the number of teams returned equals the number of chairs.
int TableBase::AssignTeams()
{
    for (int chair = 0; chair < m_chairCount; ++chair)
        m_chairTeam[chair] = chair;
    return m_chairCount;
}

int TableBase::EndHandHook(ResultRecord*, int)
{
    return 0;
}

int TableBase::Equals(int a, int b)
{
    return a == b ? 1 : 0;
}

int TableBase::StartCarry()
{
    // The hand count must already be raised when this runs: the first hand sets the carry to 1,
    // later hands leave it alone, and a count of 0 does nothing.
    if (m_handCount == 1)
        m_carryValue = 1;
    return m_carryValue;
}

int TableBase::AddCarry(const ResultRecord*, int)
{
    return m_carryValue;
}

int TableBase::GetTurnChair()
{
    return m_turnChair;
}

// Closes the running turn before opening the new one. If chair 2 got the turn at tick 1000 and it
// passes on at 4500, chair 2 gains 3500 ms of think time. Naming the current chair again changes
// nothing, so its timer runs on; an invalid chair such as -1 ends the turn without starting one
// for anybody.
int TableBase::SetTurnChair(int chair)
{
    if (chair == m_turnChair)
        return chair;
    const DWORD now = GetTickCount();
    if (ValidChair(m_turnChair) && m_turnStartTick != 0)
        m_chairThinkMs[m_turnChair] += now - m_turnStartTick;
    m_turnChair = chair;
    m_turnTick = m_turnStartTick = now;
    return chair;
}

int TableBase::RestartTurnTimer()
{
    // Only the restartable tick moves. m_turnStartTick stays, so think time and turnElapsedMs
    // still count from the real start of the turn.
    m_turnTick = GetTickCount();
    return 1;
}

// In 64 bits: a chair from outside (a claim's source) may be any int.
int TableBase::NextChair(int chair)
{
    // Turn order runs downwards: at four chairs 3 is followed by 2, and 0 by 3. Adding the chair
    // count before subtracting 1 keeps chair 0 from giving a negative remainder.
    return static_cast<int>((static_cast<long long>(chair) + m_chairCount - 1) % m_chairCount);
}

int TableBase::PreviousChair(int chair)
{
    // The opposite step upwards, so at four chairs 3 leads to 0.
    return static_cast<int>((static_cast<long long>(chair) + 1) % m_chairCount);
}

int TableBase::GiveTurnToBanker()
{
    SetTurnChair(m_banker);
    return GetTurnChair();
}

int TableBase::ChooseFirstBanker()
{
    return RandomBelow(m_chairCount);
}

int TableBase::NextBanker(const ResultRecord*, int)
{
    return RandomBelow(m_chairCount);
}

int TableBase::FirstIntOf(const void* block, int)
{
    std::int32_t v = 0;
    // Copying the bytes works for a block of any type or alignment. It must hold at least 4 bytes;
    // null yields 0.
    if (block)
        std::memcpy(&v, block, sizeof v);
    return v;
}

int TableBase::SecondIntOf(const void* block, int)
{
    std::int32_t v = 0;
    // Reads bytes 4 to 7, so a block that is not null must hold at least 8.
    if (block)
        std::memcpy(&v, static_cast<const unsigned char*>(block) + 4, sizeof v);
    return v;
}

DWORD TableBase::SetStatusBits(DWORD bits)
{
    // The tick is stamped even when no bit changes, which is what TouchStatus uses by passing 0.
    m_statusTick = GetTickCount();
    m_status |= bits;
    return m_status;
}

DWORD TableBase::ClearStatusBits(DWORD bits)
{
    m_statusTick = GetTickCount();
    m_status &= ~bits;
    return m_status;
}

DWORD TableBase::SetStatus(DWORD word)
{
    m_statusTick = GetTickCount();
    // Replaces the whole word, so the playing bit is lost unless the new word includes it.
    m_status = word;
    return m_status;
}

DWORD TableBase::MarkPlaying()
{
    return SetStatusBits(kStatusPlaying);
}

DWORD TableBase::TouchStatus()
{
    return SetStatusBits(0);
}

DWORD TableBase::SetStatusBit1000()
{
    return SetStatusBits(kStatusBit1000);
}

DWORD TableBase::ClearStatusBit1000()
{
    return ClearStatusBits(kStatusBit1000);
}

int TableBase::SettleScores(ResultRecord*, int, int, int*)
{
    return 0;
}

// Outcome bit 0x1 means the banker's team won, 0x4 or 0x8 that the others did. With the banker in
// team 0 and outcome 4, a chair of team 1 gets 1 and the banker gets 0. A drawn or undecided hand
// gives 0 to everybody. Teams must be assigned first, because chairs that are all at -1 compare as
// one team.
int TableBase::IsWinnerSide(const ResultRecord*, int, int chair)
{
    if (!ValidChair(chair) || !ValidChair(m_banker))
        return 0;
    const bool sameTeam = m_chairTeam[chair] == m_chairTeam[m_banker];
    if (m_outcome & 0x1)
        return sameTeam ? 1 : 0;
    if (m_outcome & (0x4 | 0x8))
        return sameTeam ? 0 : 1;
    return 0;
}

int TableBase::Reserved62()
{
    return 1;
}

int TableBase::Reserved63()
{
    return 1;
}

int TableBase::CountChairEvent(int chair)
{
    // With a cap of 3 the first three events of a hand return 1 and the fourth returns 0; a cap of
    // 0 or less refuses every event.
    if (!ValidChair(chair) || m_chairCounter[chair] >= m_chairCounterCap)
        return 0;
    ++m_chairCounter[chair];
    return 1;
}

int TableBase::SetWinOutcome(int, int self)
{
    m_outcome = self ? 8 : 4;
    return m_outcome;
}

int TableBase::SetDrawOutcome(int)
{
    m_outcome = 2;
    return m_outcome;
}

int TableBase::IsPlaying()
{
    return (m_status & kStatusPlaying) ? 1 : 0;
}

int TableBase::HasUsers()
{
    return m_users.empty() ? 0 : 1;
}

int TableBase::AnyChairFlagB1()
{
    return AnyHasBits(m_chairFlagsB, m_chairCount, 0x1);
}

int TableBase::NoHandPlayed()
{
    return m_handCount == 0 ? 1 : 0;
}

int TableBase::Reserved107()
{
    return 1;
}

int TableBase::GetUserValue44(DWORD userId)
{
    auto it = m_users.find(userId);
    if (it == m_users.end() || it->second->userId != userId)
        return 0;
    return it->second->hostValue44;
}

int TableBase::CountRealPlayers()
{
    int count = 0;
    // The id is unsigned, so the test leaves out just a sitter with id 0.
    for (int chair = 0; chair < m_chairCount; ++chair)
        if (m_chairUser[chair] && m_chairUser[chair]->userId > 0)
            ++count;
    return count;
}

int TableBase::GetTableInfoVersion()
{
    return 120;
}
