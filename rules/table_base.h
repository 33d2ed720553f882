// The first class of the rules chain TableBase <- CardTable <- MeldTable <-
// ZiPaiRules: one game table independent of the card game: chairs, users and
// lookers-on, the status word, banker, turn order and timing, teams, start
// checks, scores, levels, fees and results. The host creates the users, fills
// the per-chair words and serialises its calls on a table with m_lock.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/win_types.h"
#include "rules/table_base_records.h"

// Table status bits of this layer.
constexpr DWORD kStatusPlaying = 0x1;
constexpr DWORD kStatusBit1000 = 0x1000;

// Table option bits of this layer.
constexpr DWORD kOptionSkipDepositCheck = 0x400000;
constexpr DWORD kOptionAnyChairFlag100000 = 0x1000000;
constexpr DWORD kOptionBigWinAlert = 0x2000000;
constexpr DWORD kOptionOwnBalanceLossLimit = 0x4000000;

// The methods call each other through the virtual table, so overriding one step, such as
// NextBanker or NextChair, also changes the methods here that use it. The slot numbers in the
// group comments follow the order of declaration: a virtual method inserted in between shifts all
// later ones.
class TableBase {
public:
    // A chair count outside 1..8 is clamped rather than refused, so read m_chairCount back instead
    // of relying on the argument. The other values are stored unchecked.
    TableBase(int tableId, int roomCode, int levelScale, int chairCount, DWORD options, int reserved,
              int chairCounterCap);
    virtual ~TableBase();  // slot 0
    // A copy would hold chair and looker pointers into the user map of another table.
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;

    // Host side, not virtual: hand a user to the table, seat it or let it look on.
    TableUser* AddUser(std::unique_ptr<TableUser> user);
    // False when the chair is outside 0..m_chairCount-1 or the user was not added before; nothing
    // changes then.
    bool SeatUser(int chair, DWORD userId);
    bool AddLooker(int chair, DWORD userId);
    // Null for an empty or invalid chair. The table keeps ownership, so the pointer must not be
    // held past the user's removal.
    TableUser* ChairUser(int chair) const;
    int LookerCount(int chair) const;
    // Keeps a result for ApplyStoredResults with the host's pass-through value.
    void StoreResult(const ResultRecord& record, int hostA);
    // Users removed without the delete flag: the table no longer owns them.
    std::vector<std::unique_ptr<TableUser>> TakeReleasedUsers();

    // Chairs, users, hand lifecycle (slots 1..18).
    virtual void Init();
    // EndHand calls this with 0 through the virtual table, so a derived class can clear its own
    // hand fields in an override; it has to call this version too, or the old hand's values stay.
    virtual void Reset(int full);
    virtual void ResetAll();
    virtual void ClearChair(int chair);
    virtual void ResetHandState();
    virtual void RemoveLooker(DWORD userId, int chair);
    virtual void RemoveUserFromChairs(DWORD userId, int deleteUser);
    // Returns the chair that became free, or -1 when the user had none. Without deleteUser the
    // object waits in the released list.
    virtual int RemovePlayer(DWORD userId, int deleteUser);
    virtual int IsPlayer(DWORD userId);
    virtual int IsLooker(DWORD userId);
    virtual int IsValidChair(int chair);
    virtual TableUser* FindPlayer(DWORD userId);
    virtual TableUser* FindLooker(DWORD userId);
    virtual int StartHand();
    virtual int AfterDeal();
    virtual int RollDice();
    virtual int StartGame(int* outChair, const StartParameters& params);
    virtual int EndHand(ResultRecord* record, int hostB);

    // Records (slots 19..31). Byte buffers are filled up to size bytes at most.
    virtual int GetTableInfoSize();
    // Returns 1 whatever the size, so a caller who needs the whole record must compare its buffer
    // with GetTableInfoSize first.
    virtual int GetTableInfo(void* record, int size);
    virtual int FlagChair(int chair);
    virtual int GetStateSize();
    virtual int FillState(void* record, int size, int chair, int flag);
    virtual int GetTableStateSize();
    virtual int FillTableState(void* record, int size, int chair, int flag);
    virtual int GetDealRecordSize();
    virtual int FillDealRecord(void* record, int size, int chair, int flag);
    virtual int GetResultSize();
    virtual int FillResult(ResultRecord* record, int hostA, int hostB);
    virtual int ResultFlagsA(const ResultRecord* record, int hostA);
    virtual int ResultFlagsB(const ResultRecord* record, int hostA);

    // Teams, turns, status (slots 32..66).
    virtual int IsIdle();
    virtual int CountTeams();
    virtual int CountTeamChairs(int team);
    virtual int CountOtherChairs(int team);
    virtual int NextChairOfTeam(int chair, int team);
    virtual int NextChairNotOfTeam(int chair, int team);
    virtual int AssignTeams();
    // Called by EndHand after the next banker is chosen and before the carry is updated; its
    // return value is ignored there.
    virtual int EndHandHook(ResultRecord* record, int hostB);
    virtual int Equals(int a, int b);
    virtual int StartCarry();
    // Returns the carry unchanged here. An override has to store its new value in m_carryValue,
    // because EndHand ignores what is returned.
    virtual int AddCarry(const ResultRecord* record, int hostB);
    virtual int GetTurnChair();
    // Returns the chair passed in, without checking it against the chair count.
    virtual int SetTurnChair(int chair);
    virtual int RestartTurnTimer();
    // An override must lead through all chairs and back to the first, or the searches by team
    // never end.
    virtual int NextChair(int chair);
    virtual int PreviousChair(int chair);
    virtual int GiveTurnToBanker();
    virtual int ChooseFirstBanker();
    // Runs before EndHand resets the table, so m_outcome, m_banker and the chair values still
    // describe the finished hand.
    virtual int NextBanker(const ResultRecord* record, int hostB);
    virtual int FirstIntOf(const void* block, int unused);
    virtual int SecondIntOf(const void* block, int unused);
    virtual DWORD SetStatusBits(DWORD bits);
    virtual DWORD ClearStatusBits(DWORD bits);
    virtual DWORD SetStatus(DWORD word);
    virtual DWORD MarkPlaying();
    virtual DWORD TouchStatus();
    virtual DWORD SetStatusBit1000();
    virtual DWORD ClearStatusBit1000();
    // Settles nothing at this level: it returns 0 and leaves the record and points untouched.
    virtual int SettleScores(ResultRecord* record, int hostA, int hostB, int* points);
    virtual int IsWinnerSide(const ResultRecord* record, int hostA, int chair);
    virtual int Reserved62();
    virtual int Reserved63();
    virtual int CountChairEvent(int chair);
    virtual int SetWinOutcome(int hostA, int self);
    virtual int SetDrawOutcome(int hostA);

    // Scores, deposits, levels, fees, results (slots 67..88).
    virtual int ComputeBase(int wanted);
    virtual int ComputeDepositUnit(int factor);
    virtual int LevelOfScore(int score, int scale);
    virtual int ComputeNewLevels(const int* scores, const int* changes, int* levels);
    virtual int LevelValueOf(const int* scores, int ignored);
    virtual int StakeOf(const int* values, int room);
    virtual int CopyLevelNames(ResultRecord* record, int hostA, const LevelNameMap* levels);
    virtual int FillUnitValue(ResultRecord* record, int hostA, int hostB);
    virtual int SumOverChairs(const int* values);
    virtual int LimitLosses(const int* balances, int* changes);
    virtual int TakeFee(int* changes, int* fees);
    virtual int TakeFeeFromBalances(const int* balances, int* remaining, const int* ignored, int* fees);
    virtual int FeeCapPerHundred();
    virtual int CheckZeroSum(int* changes, int* fees, int total);
    virtual int ApplyResults(ResultRecord* record, int hostA);
    virtual int KeepResults(ResultRecord* record, int hostA);
    virtual int FillResultEntries(const ResultRecord* record, int hostA, ResultEntry* entries);
    virtual int GetHandDuration(int* seconds, int* minutes);
    virtual int AdjustResults(ResultRecord* record, int hostA, int* scoreChanges, int* depositChanges);
    virtual int ApplyRefunds(ResultRecord* record, int hostA, int* scoreChanges, int* depositChanges);
    virtual int AddStakes(const int* stakes, const int* depositStakes, int* scoreChanges, int* depositChanges);
    virtual int FillUserValues(ResultRecord* record);

    // Timing, sharing, alerts, chair-flag queries (slots 89..107).
    virtual int IsPlaying();
    virtual int IsEarlyLeave(int chair, int seconds);
    virtual int TimedOutTurnChair(int chair, int seconds);
    virtual int PairSign(int a, int b, int amount);
    virtual int Negate(int value);
    virtual int DepositLoss(int chair, int units, int* fee);
    virtual int ShareAmount(int payee, int chair, int amount);
    virtual int FillPlayerLevels(PlayerLevelList* list, const LevelNameMap* levels);
    virtual int AnyChairFlag100000();
    virtual int NotAllChairsFlag4();
    virtual int IsBigWin(const ResultRecord* record);
    virtual int AnyChairFlag400();
    virtual int AnyChairFlag80000();
    virtual int AnyChairFlag200();
    virtual int LevelNamesHidden();
    virtual int HasUsers();
    virtual int AnyChairFlagB1();
    virtual int NoHandPlayed();
    virtual int Reserved107();

    // Settlement steps, stored results, loss refund (slots 108..120).
    virtual int SettleHand(ResultRecord* record, int hostA, int hostB, int dryRun, const LevelNameMap* levels);
    virtual int FillResultHeader(const ResultRecord* record, int hostA, int ignored, int hostValue,
                                 ResultHeader* header, ResultEntry* entries);
    virtual int AddPlayMinutes(const ResultEntry* entries);
    virtual int ApplyStoredResults(const ResultBlock* block, const LevelNameMap* levels);
    virtual int GetUserValue44(DWORD userId);
    virtual int WithinSecondsOfStart(int seconds);
    virtual int CountRealPlayers();
    virtual int IsRefundEnabled();
    virtual int DrawRefunds(ResultRecord* record, int hostA, int* scoreChanges);
    virtual int RandomRefund(int change);
    virtual int GetRefundTable(int* chance, int* bands, int* percents, int n);
    virtual int GetRefundWinners(DWORD* userIds, int* amounts);
    virtual int GetTableInfoVersion();

    // Simulated players (slots 121..125).
    virtual int GetAnonDataSize();
    virtual std::string GetChairDisplayName(int chair);
    virtual int AnonymizeEntries(SimulatedPlayerBlock* record, int n, int viewerChair);
    virtual int StoreAnonData(const SimulatedPlayerBlock* record, int n, int chair);
    virtual int BuildAnonRecord(void* out, int size, int first, int second, int chair, int flag);

    // Construction parameters.
    int m_tableId;
    int m_roomCode;
    int m_levelScale;
    int m_chairCount;  // 1..8
    DWORD m_options;
    int m_reserved;
    // Upper limit for m_chairCounter, enforced by CountChairEvent.
    int m_chairCounterCap;

    std::recursive_mutex m_lock;  // for the host; no operation takes it

    // Per-chair words; the host sets those the table does not.
    TableUser* m_chairUser[kMaxChairs] = {};
    // This word, both flag words, the team and the tick belong to the sitter: they last from hand
    // to hand and are cleared by ClearChair or a full Reset.
    int m_chairValueA[kMaxChairs] = {};
    DWORD m_chairFlags[kMaxChairs] = {};
    DWORD m_chairFlagsB[kMaxChairs] = {};
    // Cleared by every Reset but not by ClearChair, so it outlasts a player who leaves.
    int m_chairRefund[kMaxChairs] = {};
    // Team number 0..7, or -1 for none; the constructor's Reset replaces the zeros given here with
    // -1.
    int m_chairTeam[kMaxChairs] = {};
    DWORD m_chairTick[kMaxChairs] = {};
    // From here down to m_chairCounter the values belong to one hand and return to 0 on every
    // Reset, as well as when the chair is cleared.
    int m_chairValueB[kMaxChairs] = {};
    int m_chairValueC[kMaxChairs] = {};
    int m_chairValueD[kMaxChairs] = {};
    int m_chairValueE[kMaxChairs] = {};
    // Grows only when the turn moves on, so it does not include the turn still running.
    DWORD m_chairThinkMs[kMaxChairs] = {};
    int m_chairState[kMaxChairs] = {};
    int m_chairValueF[kMaxChairs] = {};
    int m_chairWeight[kMaxChairs] = {};
    int m_chairCounter[kMaxChairs] = {};

    // Hand fields.
    int m_allFlag2 = 0;
    int m_allFlag4 = 0;  // deposit game
    int m_allFlag4000 = 0;
    int m_earlyLeaveGate = 0;     // set by the host, read by IsEarlyLeave
    int m_handExtra[3] = {};      // host's; cleared with the all-chair flags
    StartParameters m_start;  // the stored start parameters
    int m_base = 0;
    int m_depositUnit = 0;
    // 0 while the hand is undecided; IsWinnerSide also takes bit 0x1 as a win of the banker's
    // team.
    int m_outcome = 0;  // 2 drawn hand, 4 or 8 a win
    int m_carryValue = 0;
    // Back to 0 on a full Reset or ResetHandState; an ordinary end of hand keeps it.
    int m_handCount = 0;
    // A chair index that EndHand sets for the coming hand and that Reset(0) leaves in place.
    int m_banker = 0;
    // Second integer of the last result record, kept over Reset(0) so that FillState can still
    // report it between hands.
    int m_lastResultFlags = 0;
    char m_handId[32] = {};
    int m_dice[4] = {};
    DWORD m_status = 0;
    // Time of the last write to the status, even one that left the word unchanged.
    DWORD m_statusTick = 0;
    // -1 while nobody has the turn.
    int m_turnChair = -1;
    // Set together with m_turnStartTick when the turn changes, but moved alone by
    // RestartTurnTimer.
    DWORD m_turnTick = 0;
    DWORD m_turnStartTick = 0;
    DWORD m_handStartTick = 0;
    DWORD m_resetTick = 0;
    // Every Reset drops it, including the one at the end of EndHand, so a result that has to
    // outlast the hand must be stored after that call.
    std::unique_ptr<ResultRecord> m_storedResult;
    int m_storedCompanionA = 0;
    // -1 after a reset, 0 once StoreResult has run.
    int m_storedCompanionB = -1;
    int m_storedFourth = 0;
    std::vector<SimulatedCell> m_anonData;  // chairs × chairs cells once allocated

protected:
    int ChairCount() const { return m_chairCount; }
    // Tests against the chairs in use, not the array size: at a table of four, chairs 4..7 are
    // invalid although the arrays have room for them.
    bool ValidChair(int chair) const { return chair >= 0 && chair < m_chairCount; }
    void EmptyLookers(int chair);
    // Compares object addresses, not ids, and searches all chairs; it must run while the object
    // still exists.
    void ForgetUserObject(const TableUser* user);
    int ScoreOf(int chair) const;
    int DepositOf(int chair) const;

private:
    // Does not check the index, so callers must pass a chair within the arrays.
    void ClearChairSitter(int chair);
    void ClearChairHand(int chair);
    void ClearGameTotals();
    // Takes the time from the caller so that the status tick and the reset tick of one reset
    // agree.
    void ClearHandProgress(DWORD now);
    // Destroys the object, so pointers got from AddUser, FindPlayer or ChairUser become invalid.
    // An unknown id is ignored.
    void DeleteUser(DWORD userId);

    // The only owner of users present at the table, players and lookers alike.
    std::unordered_map<DWORD, std::unique_ptr<TableUser>> m_users;
    // One map per chair, keyed by user id, holding bare pointers to objects owned by m_users.
    std::unordered_map<DWORD, TableUser*> m_lookers[kMaxChairs];
    // Untouched by Reset; users still here when the table is destroyed are destroyed with it.
    std::vector<std::unique_ptr<TableUser>> m_releasedUsers;
};
