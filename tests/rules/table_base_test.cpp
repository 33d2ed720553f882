/*
 * Exercises a game table through its public calls: users are handed to it and seated, a hand is
 * started, and the changes, fees and records it produces are compared with numbers worked out by
 * hand. The fixture swaps in a manual clock and counts destroyed users, so elapsed times and
 * ownership can be checked exactly. Random results are fixed by installing a scripted source for
 * the length of a scope. Many tests write the table's public fields directly instead of playing up
 * to a state, so they depend on the order in which those fields are set and then read by the next
 * call.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/clock.h"
#include "rules/random_source.h"
#include "rules/table_base.h"
#include "rules/table_base_functions.h"

namespace {

// Counts destructions so tests see which user objects the table destroyed.
struct CountedUser : TableUser {
    explicit CountedUser(int* destroyed) : destroyed_(destroyed) {}
    ~CountedUser() override { ++*destroyed_; }
    // Not owned. It points at the fixture's counter, which outlives the tables because they are
    // locals of the test bodies and are destroyed before the fixture.
    int* destroyed_;
};

// Gives each test a fresh destruction counter and a clock that moves when the test advances it.
// Tests build their own TableBase because the constructor arguments differ from case to case.
class Table : public testing::Test {
protected:
    // Starting at tick 100000 lets tests compare absolute ticks, such as 101500 after an advance
    // of 1500.
    void SetUp() override { platform::UseManualClock(100000); }
    // The clock is chosen by a free function, not per table, so it has to be put back for tests
    // that do not use this fixture.
    void TearDown() override { platform::UseSystemClock(); }

    // Ownership moves to the table, and the returned raw pointer is valid until the table destroys
    // or gives up the user. The fields are filled before the move because the unique_ptr is empty
    // afterwards.
    TableUser* Seat(TableBase& t, int chair, DWORD id, int score = 1000, int deposit = 1000)
    {
        auto user = std::make_unique<CountedUser>(&destroyed_);
        user->userId = id;
        user->score = score;
        user->deposit = deposit;
        TableUser* raw = t.AddUser(std::move(user));
        // An ASSERT macro cannot be used here, since it returns without a value and this helper
        // returns a pointer.
        EXPECT_TRUE(t.SeatUser(chair, id));
        return raw;
    }

    // Chairs 0, 1 and 2 get the user ids 101, 102 and 103, which later tests use as literals.
    void SeatThree(TableBase& t, int score = 1000, int deposit = 1000)
    {
        for (int chair = 0; chair < 3; ++chair)
            Seat(t, chair, static_cast<DWORD>(101 + chair), score, deposit);
    }

    // Opens the score, start and hand limits so wide that a first start passes them. A test then
    // tightens the one limit it is about; fields not set here keep the defaults of
    // StartParameters.
    static StartParameters OpenParameters()
    {
        StartParameters p;
        p.minScore = INT_MIN;
        p.maxScore = INT_MAX;
        p.maxConsecutiveStarts = 100;
        p.maxHandsPerSeries = 100;
        return p;
    }

    int destroyed_ = 0;
};

TEST_F(Table, RemovingAUserClearsEveryPointerToIt)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    TableUser* seated = Seat(t, 0, 7);
    ASSERT_TRUE(t.AddLooker(1, 7));
    ASSERT_TRUE(t.AddLooker(2, 7));
    // User 7 sits on chair 0 and also watches chairs 1 and 2, so three places refer to one object.
    // The last argument 1 asks for deletion, and the object must be destroyed exactly once with
    // none of the three left pointing at it.
    t.RemoveLooker(7, 1);
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(t.ChairUser(0), nullptr);  // the chair no longer points at the freed object
    EXPECT_EQ(t.LookerCount(2), 0);
    EXPECT_EQ(t.FindPlayer(7), nullptr);
    (void)seated;

    Seat(t, 1, 8);
    t.RemoveUserFromChairs(8, 1);
    EXPECT_EQ(destroyed_, 2);
    EXPECT_EQ(t.ChairUser(1), nullptr);
}

TEST_F(Table, RemovePlayerFreesItsChairOrReturnsMinusOne)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    Seat(t, 2, 9);
    // Both fields get values that differ from their cleared state, which shows what freeing the
    // chair resets: the team goes back to -1 while the refund of 55 stays.
    t.m_chairTeam[2] = 1;
    t.m_chairRefund[2] = 55;
    EXPECT_EQ(t.RemovePlayer(9, 0), 2);
    EXPECT_EQ(t.ChairUser(2), nullptr);
    EXPECT_EQ(t.m_chairTeam[2], -1);
    EXPECT_EQ(t.m_chairRefund[2], 55);  // kept by ClearChair
    EXPECT_EQ(destroyed_, 0);           // without the delete flag the object is handed back
    // The returned container owns the user and is a temporary, so the user dies at the end of this
    // statement. That is why the count moves from 0 to 1 on the next line.
    EXPECT_EQ(t.TakeReleasedUsers().size(), 1u);
    EXPECT_EQ(destroyed_, 1);

    auto looker = std::make_unique<CountedUser>(&destroyed_);
    looker->userId = 10;
    t.AddUser(std::move(looker));
    // User 10 was added but never seated, so there is no chair to report and the result is -1. The
    // removal still takes place, and the flag 1 destroys the object.
    EXPECT_EQ(t.RemovePlayer(10, 1), -1);
    EXPECT_EQ(t.HasUsers(), 0);
    EXPECT_EQ(destroyed_, 2);
}

TEST_F(Table, PlayersAndLookersByFlag)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    Seat(t, 0, 5);
    auto looker = std::make_unique<TableUser>();
    looker->userId = 6;
    // The flag decides the role here: user 6 has no chair and watches none, yet counts as a looker
    // and is not found as a player.
    looker->lookerFlag = 1;
    t.AddUser(std::move(looker));
    EXPECT_EQ(t.IsPlayer(5), 1);
    EXPECT_EQ(t.IsLooker(5), 0);
    EXPECT_EQ(t.IsLooker(6), 1);
    EXPECT_NE(t.FindLooker(6), nullptr);
    EXPECT_EQ(t.FindPlayer(6), nullptr);
    EXPECT_EQ(t.IsPlayer(99), 0);
}

TEST_F(Table, ChairOrderTeamsAndSharing)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    // Play runs towards lower chair numbers: with 3 chairs, next of 0 is 2 and next of 2 is 1.
    // Previous goes the other way and wraps from 2 to 0.
    EXPECT_EQ(t.NextChair(0), 2);
    EXPECT_EQ(t.NextChair(2), 1);
    EXPECT_EQ(t.PreviousChair(2), 0);
    // Each chair gets a team of its own, so three chairs make three teams and a search for another
    // chair of team 1 ends with -1.
    EXPECT_EQ(t.AssignTeams(), 3);
    EXPECT_EQ(t.CountTeams(), 3);
    EXPECT_EQ(t.NextChairOfTeam(1, 1), -1);
    EXPECT_EQ(t.NextChairNotOfTeam(1, 1), 0);
    // No chair holds team 8 or team -1, and asking for them must give 0.
    EXPECT_EQ(t.CountTeamChairs(8), 0);
    EXPECT_EQ(t.CountTeamChairs(-1), 0);
    // The second argument is the chair that is left out of the split. The shares 51, 50 and 0 add
    // up to the full 101, so the odd unit is not lost.
    EXPECT_EQ(t.ShareAmount(0, 1, 101), 51);  // 101 / 2 plus the remainder for chair 0
    EXPECT_EQ(t.ShareAmount(2, 1, 101), 50);
    EXPECT_EQ(t.ShareAmount(1, 1, 101), 0);

    // Everybody on one team: nobody to share with, and no division by zero.
    for (int chair = 0; chair < 3; ++chair)
        t.m_chairTeam[chair] = 4;
    EXPECT_EQ(t.ShareAmount(0, 1, 90), 0);
}

TEST_F(Table, ChairCountIsKeptWithinTheArrays)
{
    // The per-chair arrays have a fixed length, so a count of 20 is cut to kMaxChairs. A count of
    // 0 is raised to 1, which keeps chair 0 usable and makes it its own neighbour.
    TableBase big(1, -1, 1, 20, 0, 0, 3);
    EXPECT_EQ(big.m_chairCount, kMaxChairs);
    TableBase none(1, -1, 1, 0, 0, 0, 3);
    EXPECT_EQ(none.m_chairCount, 1);
    EXPECT_EQ(none.NextChair(0), 0);
}

TEST_F(Table, TurnTimingAndStatusTicks)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    EXPECT_EQ(t.SetTurnChair(1), 1);
    platform::AdvanceManualClock(1500);
    EXPECT_EQ(t.SetTurnChair(1), 1);  // same chair: no tick changes
    EXPECT_EQ(t.m_turnTick, 100000u);
    // Passing the turn books the time on the chair that gives it up: 101500 - 100000 = 1500 ms for
    // chair 1. The repeated call for chair 1 above must not restart that measurement.
    EXPECT_EQ(t.SetTurnChair(2), 2);
    EXPECT_EQ(t.m_chairThinkMs[1], 1500u);
    EXPECT_EQ(t.m_turnStartTick, 101500u);

    // With 3001 ms gone, a limit of 3 seconds has run out and the chair in turn is reported, while
    // a limit of 4 seconds has not and the result is 0.
    platform::AdvanceManualClock(3001);
    EXPECT_EQ(t.TimedOutTurnChair(0, 3), 2);
    EXPECT_EQ(t.TimedOutTurnChair(2, 3), 2);
    EXPECT_EQ(t.TimedOutTurnChair(0, 4), 0);

    // Touching returns the word unchanged and moves its tick. Clearing bit 0x1 from 0x5 leaves
    // 0x4, and the table counts as idle although that bit is still set.
    t.SetStatus(0x5);
    platform::AdvanceManualClock(10);
    EXPECT_EQ(t.TouchStatus(), 0x5u);
    EXPECT_EQ(t.m_statusTick, GetTickCount());
    EXPECT_EQ(t.ClearStatusBits(0x1), 0x4u);
    EXPECT_EQ(t.IsIdle(), 1);
}

TEST_F(Table, TurnTimesSurviveTheTickCounterWrapping)
{
    // The counter is 32 bits wide, so 0xFFFFF000 + 0x2000 wraps to 0x1000. Unsigned subtraction
    // still gives 0x1000 - 0xFFFFF000 = 0x2000; comparing the ticks by size or using a signed
    // wider type would break this.
    platform::UseManualClock(0xFFFFF000u);
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    t.SetTurnChair(0);
    platform::AdvanceManualClock(0x2000);
    t.SetTurnChair(1);
    EXPECT_EQ(t.m_chairThinkMs[0], 0x2000u);
}

// One start attempt on a three-chair table. Scores and deposits are indexed by chair, and
// chairFlags is given to each of the three chairs.
struct StartCase {
    const char* name;
    int scores[3];
    int deposits[3];
    DWORD chairFlags;
    StartParameters params;
    int expectedCode;
    // The value -99 means that the call must leave the caller's chair variable alone.
    int expectedChair;
};

TEST_F(Table, StartChecksReportTheFirstFailureInOrder)
{
    StartParameters open = OpenParameters();
    // The first sets break one limit each. The combined sets break two at once, so the code that
    // comes back tells which check runs first.
    StartParameters deposit = open;
    deposit.minDeposit = 500;
    StartParameters scoreRange = open;
    scoreRange.minScore = 100;
    scoreRange.maxScore = 2000;
    StartParameters starts = open;
    starts.maxConsecutiveStarts = 0;
    StartParameters hands = open;
    hands.maxHandsPerSeries = 0;
    StartParameters depositAndScore = deposit;
    depositAndScore.minScore = 100;
    StartParameters scoreAndStarts = scoreRange;
    scoreAndStarts.maxConsecutiveStarts = 0;
    StartParameters startsAndHands = starts;
    startsAndHands.maxHandsPerSeries = 0;

    // Each check covers the chairs before the next check begins. In "score below before above"
    // chair 0 is too high with 3000, yet chair 2 with 50 is reported because the low check comes
    // first. In "deposit before score" chair 0 fails on score, but chair 2 with a deposit of 100
    // wins for the same reason. A limit of 0 starts fails at chair 0, whose first start already
    // counts as 1.
    const StartCase cases[] = {
        {"deposit below the minimum", {50, 5000, 1000}, {900, 400, 100}, 0x4, deposit, kStartDepositTooLow, 1},
        {"deposit ignored without flag 4", {1000, 1000, 1000}, {0, 0, 0}, 0x0, deposit, kStartOk, -99},
        {"score below before above", {3000, 1000, 50}, {0, 0, 0}, 0, scoreRange, kStartScoreTooLow, 2},
        {"score above", {1000, 3000, 1000}, {0, 0, 0}, 0, scoreRange, kStartScoreTooHigh, 1},
        {"consecutive starts", {1, 1, 1}, {0, 0, 0}, 0, starts, kStartTooManyStarts, 0},
        {"too many hands", {1, 1, 1}, {0, 0, 0}, 0, hands, kStartTooManyHands, -99},
        {"all fine", {1, 1, 1}, {0, 0, 0}, 0, open, kStartOk, -99},
        {"deposit before score", {50, 1000, 1000}, {900, 900, 100}, 0x4, depositAndScore, kStartDepositTooLow, 2},
        {"score before starts", {1000, 1000, 50}, {0, 0, 0}, 0, scoreAndStarts, kStartScoreTooLow, 2},
        {"starts before hands", {1, 1, 1}, {0, 0, 0}, 0, startsAndHands, kStartTooManyStarts, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table per case is needed because a failed start leaves raised counters behind.
        TableBase t(1, -1, 1, 3, 0, 0, 3);
        for (int chair = 0; chair < 3; ++chair) {
            Seat(t, chair, static_cast<DWORD>(201 + chair), c.scores[chair], c.deposits[chair]);
            t.m_chairFlags[chair] = c.chairFlags;
        }
        // Not a valid chair number, so a write to it by the call cannot go unnoticed.
        int chair = -99;
        EXPECT_EQ(t.StartGame(&chair, c.params), c.expectedCode);
        EXPECT_EQ(chair, c.expectedChair);
        EXPECT_EQ(t.IsPlaying(), c.expectedCode == kStartOk ? 1 : 0);
    }
}

TEST_F(Table, StartCountersStayAfterAFailedStart)
{
    TableBase t(1, -1, 1, 3, kOptionSkipDepositCheck, 0, 3);
    SeatThree(t, 1000, 0);
    for (int chair = 0; chair < 3; ++chair)
        t.m_chairFlags[chair] = 0x4;
    // The start raises the counter before comparing it: 2 becomes 3, which is above the limit of
    // 2. Chair 0 has gone from 0 to 1 by then and chair 2 has not been reached.
    t.ChairUser(1)->consecutiveStarts = 2;
    StartParameters p = OpenParameters();
    p.minDeposit = 500;  // not checked: the option skips the deposit check
    p.maxConsecutiveStarts = 2;
    int chair = -1;
    EXPECT_EQ(t.StartGame(&chair, p), kStartTooManyStarts);
    EXPECT_EQ(chair, 1);
    EXPECT_EQ(t.ChairUser(0)->consecutiveStarts, 1);  // the chairs before it keep their increment
    EXPECT_EQ(t.ChairUser(1)->consecutiveStarts, 3);
    EXPECT_EQ(t.ChairUser(2)->consecutiveStarts, 0);
    // The hand is counted although it never began, unlike a start that stops at an empty chair,
    // where the count stays 0. The deposit unit is still 0, so it is worked out after these
    // checks.
    EXPECT_EQ(t.m_handCount, 1);
    EXPECT_EQ(t.m_depositUnit, 0);
    EXPECT_EQ(t.IsPlaying(), 0);
}

TEST_F(Table, StartGameStopsAtAnEmptyChairAndOtherwiseStartsAHand)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    Seat(t, 0, 1);
    Seat(t, 2, 3);
    int chair = -1;
    EXPECT_EQ(t.StartGame(&chair, OpenParameters()), kStartEmptyChair);
    EXPECT_EQ(chair, 1);
    EXPECT_EQ(t.m_handCount, 0);

    Seat(t, 1, 2);
    // The first four draws are zero-based dice, so 3, 4, 0, 5 become 4, 5, 1, 6. A change in the
    // number or order of draws inside StartGame would shift the banker, who comes from the fifth.
    SequenceRandomSource fixed({3, 4, 0, 5, 1});
    // Declared after the source it refers to, so it is destroyed first and the table never draws
    // from a dead object.
    ScopedRandomSource use(fixed);
    EXPECT_EQ(t.StartGame(&chair, OpenParameters()), kStartOk);
    EXPECT_EQ(t.m_dice[0], 4);
    EXPECT_EQ(t.m_dice[1], 5);
    EXPECT_EQ(t.m_dice[2], 1);
    EXPECT_EQ(t.m_dice[3], 6);
    EXPECT_EQ(t.m_banker, 1);  // the fifth draw, below 3 chairs
    EXPECT_EQ(t.GetTurnChair(), 1);
    EXPECT_EQ(t.m_carryValue, 1);
    EXPECT_EQ(std::strlen(t.m_handId), 30u);
    // One and not two: the earlier attempt stopped at the empty chair before any start was
    // counted.
    EXPECT_EQ(t.ChairUser(0)->consecutiveStarts, 1);
}

struct LevelCase {
    int score;
    int scale;
    int level;
};

// Checks both sides of a threshold: 9 is level 0 and 10 is level 1, 29 is level 1 and 30 is level
// 2. The scale multiplies the thresholds, so at scale 2 the first level begins at 20. Negative
// scores give 0, and the largest int stays at level 19.
TEST(Levels, ScoreToLevel)
{
    const LevelCase cases[] = {
        {-5, 1, 0}, {0, 1, 0},      {9, 1, 0},          {10, 1, 1},          {29, 1, 1},  {30, 1, 2},
        {86639, 1, 18}, {86640, 1, 19}, {INT_MAX, 1, 19}, {19, 2, 0},        {20, 2, 1},
        {INT_MAX, 100000, 15},  // 100000 × 35640 is beyond an int and must not wrap
    };
    for (const LevelCase& c : cases)
        EXPECT_EQ(LevelFromScore(c.score, c.scale), c.level) << c.score << " scale " << c.scale;
}

TEST_F(Table, BaseAndStakeFromTheLowest)
{
    // The scores 60, 640 and 200 have the levels 3, 7 and 5. The lowest, 3, decides and has the
    // value 4.
    const int levels3_7_5[3] = {60, 640, 200};
    EXPECT_EQ(LevelValueOfLowest(levels3_7_5, 3, 1), 4);
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    Seat(t, 0, 1, 60);
    Seat(t, 1, 2, 640);
    Seat(t, 2, 3, 200);
    EXPECT_EQ(t.ComputeBase(0), 4);
    // A base other than 0 is taken as given; 0 asks for it to be worked out from the seated users.
    EXPECT_EQ(t.ComputeBase(33), 33);

    const int a[3] = {250, 900, 1000};
    const int b[3] = {99, 900, 1000};
    const int c[3] = {400, 900, 1000};
    // The stake rises in steps and never falls below 1: a lowest amount of 99 gives 1, 250 gives 2
    // and 400 gives 4. The settlement test shows 8 for 1000, so it is not a plain division by 100.
    EXPECT_EQ(StakeFromLowest(a, -1, 3), 2);
    EXPECT_EQ(StakeFromLowest(b, -1, 3), 1);
    // The second argument scales the stake by integer division: 25 / 10 + 1 = 3, and 4 × 3 = 12.
    // With -1 the factor is 1.
    EXPECT_EQ(StakeFromLowest(c, 25, 3), 12);
    const int rich[3] = {INT_MAX, INT_MAX, INT_MAX};
    EXPECT_EQ(StakeFromLowest(rich, 2000000000, 3), INT_MAX);  // saturates, never wraps negative
}

TEST_F(Table, DepositUnitIsCappedByFeeMode)
{
    TableBase t(1, 25, 1, 3, 0, 0, 3);
    SeatThree(t, 1000, 400);  // stake 4 × (25 / 10 + 1) = 12
    EXPECT_EQ(t.ComputeDepositUnit(10), 120);
    // Writing m_start directly lets one table be tried with several modes and caps without
    // starting a hand. The uncapped unit is 12 × 10 = 120, so a cap of 50 shows at once.
    t.m_start.unitCap = 50;
    t.m_start.feeMode = 1;
    EXPECT_EQ(t.ComputeDepositUnit(10), 50);
    t.m_start.feeMode = 8;
    EXPECT_EQ(t.ComputeDepositUnit(10), 50);  // 50 <= lowest deposit 400
    t.m_start.unitCap = 500;
    EXPECT_EQ(t.ComputeDepositUnit(10), 120);
    t.m_start.feeMode = 6;
    EXPECT_EQ(t.ComputeDepositUnit(10), 120);
    EXPECT_EQ(t.ComputeDepositUnit(INT_MAX), INT_MAX);  // 64-bit product, clamped
}

struct FeeCase {
    int win;
    int fee;
};

// The share grows with the win at a rate of 2: 2 percent of 5000 is 100, 4 percent of 30000 is
// 1200 and 5 percent of 200000 is 10000. Small wins and losses pay nothing. For INT_MAX the
// division comes first: 2147483647 / 100 = 21474836, times 5 is 107374180. Multiplying first would
// overflow an int, or give 107374182 in 64 bits.
TEST_F(Table, FeeModeSixByWinSize)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    t.m_start.feeMode = 6;
    t.m_start.feeRate = 2;
    const FeeCase cases[] = {{100, 0}, {5000, 100}, {30000, 1200}, {200000, 10000}, {-500, 0}, {INT_MAX, 107374180}};
    for (const FeeCase& c : cases) {
        // The table gets bare pointers without a length, so the arrays have 8 slots even though
        // three chairs are in play.
        int changes[8] = {c.win, 0, 0};
        int fees[8] = {};
        EXPECT_EQ(t.TakeFee(changes, fees), c.fee) << c.win;
        EXPECT_EQ(fees[0], c.fee);
        EXPECT_EQ(changes[0], c.win - c.fee);
    }
}

TEST_F(Table, FeeModeOneTakesWhatIsMissingFromTheWinners)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    SeatThree(t, 0, 10);
    t.m_start.feeMode = 1;
    t.m_start.feeValue = 30;
    int changes[8] = {100, -5, -10};
    int fees[8] = {};
    // chair 1 has 5 left and pays 5, chair 2 has 0 and pays 0: 55 missing, taken from chair 0
    EXPECT_EQ(t.TakeFee(changes, fees), 90);
    // Chair 0 pays its own 30 plus the missing 55, which leaves 100 - 85 = 15 of its win. The
    // total stays at 3 × 30 = 90 whoever pays it.
    EXPECT_EQ(fees[0], 85);
    EXPECT_EQ(fees[1], 5);
    EXPECT_EQ(fees[2], 0);
    EXPECT_EQ(changes[0], 15);
}

TEST_F(Table, FeesFromBalances)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    const int balances[8] = {20, 5000, 2000000000};
    int remaining[8] = {};
    int fees[8] = {};
    // Mode 7 takes a flat 30 but no more than the balance holds: 20 + 30 + 30 = 80.
    t.m_start.feeMode = 7;
    t.m_start.feeValue = 30;
    EXPECT_EQ(t.TakeFeeFromBalances(balances, remaining, nullptr, fees), 80);
    EXPECT_EQ(fees[0], 20);
    EXPECT_EQ(remaining[0], 0);

    // Mode 9 charges each balance by rate: 5000 × 150 / 10000 = 75. Chair 0 is below the threshold
    // of 1000 and pays nothing, which also shows that the 20 left in fees by the previous call is
    // overwritten.
    t.m_start.feeMode = 9;
    t.m_start.feePer10000 = 150;
    t.m_start.feeThreshold = 1000;
    t.TakeFeeFromBalances(balances, remaining, nullptr, fees);
    EXPECT_EQ(fees[0], 0);
    EXPECT_EQ(fees[1], 75);
    EXPECT_EQ(fees[2], 30000000);  // 2e9 × 150 needs 64 bits
    EXPECT_EQ(remaining[2], 2000000000 - 30000000);

    // Mode 8 charges the same amount to chairs 0 and 2 although their balances are 20 and
    // 2000000000, so the lowest balance sets the fee. The threshold drops to 10 to let a balance
    // of 20 through, and the rate of 150 is still set from above.
    t.m_start.feeMode = 8;
    t.m_start.feeThreshold = 10;
    t.TakeFeeFromBalances(balances, remaining, nullptr, fees);
    EXPECT_EQ(fees[0], 1);  // ⌈20 × 150 / 10000⌉
    EXPECT_EQ(fees[2], 1);
}

struct LimitCase {
    const char* name;
    DWORD options;
    int balances[3];
    int changes[3];
    int expected[3];
};

TEST_F(Table, LossLimits)
{
    // What is cut from a loss is taken back from the winners, so the changes still add up to zero.
    // In "own balance" the loss of 100 is cut to 30 and the winner's 100 falls by the same 70.
    // Without the option the lowest balance limits each chair: chair 1 holds 500 but loses just
    // 30. With two winners the cut is split, 50 each in the third case. A negative balance counts
    // as 0.
    const LimitCase cases[] = {
        {"own balance", kOptionOwnBalanceLossLimit, {30, 500, 500}, {-100, 100, 0}, {-30, 30, 0}},
        {"lowest balance", 0, {30, 500, 500}, {-10, -100, 110}, {-10, -30, 40}},
        {"two winners share the cut", kOptionOwnBalanceLossLimit, {0, 500, 500}, {-100, 50, 50}, {0, 0, 0}},
        {"large balances", kOptionOwnBalanceLossLimit,
         {1500000000, 2000000000, 2000000000}, {-2000000000, 1000000000, 1000000000},
         {-1500000000, 750000000, 750000000}},
        {"negative balance never pays out", kOptionOwnBalanceLossLimit, {-50, 500, 500}, {-100, 100, 0}, {0, 0, 0}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableBase t(1, -1, 1, 3, c.options, 0, 3);
        int changes[8] = {c.changes[0], c.changes[1], c.changes[2]};
        t.LimitLosses(c.balances, changes);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(changes[i], c.expected[i]) << i;
    }
}

TEST_F(Table, DepositLossAndZeroSum)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    SeatThree(t, 0, 2000000000);
    t.m_depositUnit = 1000000;
    t.m_start.lossFeePercent = 10;
    int fee = 0;
    // The second argument counts units: 3 × 1000000 is lost, and 10 percent of that is reported as
    // the fee. In the next call 5000 units would be 5000000000, beyond an int, so the deposit of
    // 2000000000 limits the loss and the fee follows the limited amount.
    EXPECT_EQ(t.DepositLoss(0, -3, &fee), -3000000);
    EXPECT_EQ(fee, 300000);
    EXPECT_EQ(t.DepositLoss(0, -5000, &fee), -2000000000);  // 64-bit product, limited by the deposit
    EXPECT_EQ(fee, 200000000);
    t.m_start.lossCap = 1000;
    EXPECT_EQ(t.DepositLoss(0, -3, &fee), -1000);
    // Chair 5 does not exist at a table of three, and the answer is 0.
    EXPECT_EQ(t.DepositLoss(5, -3, &fee), 0);

    int changes[8] = {10, -5, -5};
    int fees[8] = {1, 1, 1};
    // The fees are not part of the sum: 10 - 5 - 5 = 0 passes although three fees of 1 are
    // present.
    EXPECT_EQ(t.CheckZeroSum(changes, fees, 0), 1);
    int gains[8] = {10, -5, 0};
    // The sum is 5, so the check fails and wipes both arrays, which keeps an unbalanced hand from
    // being booked.
    EXPECT_EQ(t.CheckZeroSum(gains, fees, 0), 0);
    EXPECT_EQ(gains[0], 0);
    EXPECT_EQ(fees[0], 0);
}

TEST_F(Table, SettlementWritesTheResultAndAppliesIt)
{
    TableBase t(7, -1, 1, 3, 0, 0, 3);
    SeatThree(t, 100, 1000);
    for (int chair = 0; chair < 3; ++chair)
        t.m_chairFlags[chair] = 0x4;
    // Weights multiply the units of the hand and add up to zero here. They are set before
    // StartGame and have to survive it, because the settlement reads them later.
    t.m_chairWeight[0] = 2;
    t.m_chairWeight[1] = -1;
    t.m_chairWeight[2] = -1;
    StartParameters p = OpenParameters();
    p.unitValue = 10;
    int chair = -1;
    ASSERT_EQ(t.StartGame(&chair, p), kStartOk);
    ASSERT_EQ(t.m_depositUnit, 80);  // stake 8 of the lowest deposit 1000, × 10
    ASSERT_EQ(t.m_base, 5);          // level 4 of the lowest score 100

    LevelNameMap names;
    LevelName n{};
    n.level = 4;
    std::strcpy(n.name, "name-of-four-is-long");
    names[4] = n;
    ResultRecord r{};
    // The fourth argument is the dry-run switch; 0 lets the result reach the users.
    EXPECT_EQ(t.SettleHand(&r, 0, 0, 0, &names), 1);
    EXPECT_EQ(r.chairCount, 3);
    EXPECT_EQ(r.stakes[0], 10);
    // The base 5 times the weight 2 gives 10, and the deposit unit 80 times 2 gives 160. Chair 1
    // loses 5 points and drops from 100 to 95, which is why its level afterwards is 3 and no
    // longer 4.
    EXPECT_EQ(r.scoreChanges[0], 10);
    EXPECT_EQ(r.depositChanges[0], 160);
    EXPECT_EQ(r.depositChanges[1], -80);
    EXPECT_EQ(t.ChairUser(0)->score, 110);
    EXPECT_EQ(t.ChairUser(0)->deposit, 1160);
    EXPECT_EQ(t.ChairUser(1)->deposit, 920);
    EXPECT_EQ(r.levelsAfter[1], 3);
    EXPECT_EQ(r.unitValue, 80);
    EXPECT_STREQ(r.levelNames[0], "name-of-four-is");  // cut to its 16-byte slot

    ResultHeader header{};
    ResultEntry entries[kMaxChairs] = {};
    // 125000 ms are 125 seconds and 2 whole minutes; the remaining 5 seconds are dropped and not
    // rounded.
    platform::AdvanceManualClock(125000);
    EXPECT_EQ(t.FillResultHeader(&r, 0, 0, 77, &header, entries), 1);
    EXPECT_EQ(header.tableId, 7);
    EXPECT_EQ(header.flags, 0);
    EXPECT_EQ(entries[1].hostValue, 77);
    EXPECT_EQ(entries[1].lost, 1);
    EXPECT_EQ(entries[0].won, 1);
    EXPECT_EQ(entries[0].seconds, 125);
    EXPECT_EQ(entries[0].minutes, 2);
    t.AddPlayMinutes(entries);
    EXPECT_EQ(t.ChairUser(2)->minutesPlayed, 2);
}

struct BalanceFeeCase {
    const char* name;
    DWORD options;
    int feeMode;
    int deposits[3];
    int depositChanges[3];  // expected
    int fees[3];            // expected
};

// Fees taken from the balances come first; the losses are then limited by what
// is left, and the fee comes off every change last.
TEST_F(Table, SettlementOrdersFeesAndLossLimitsByFeeMode)
{
    // With weights 2, -1, -1 and a unit of 100 the raw changes are 200, -100, -100. In mode 7 the
    // fee of 10 first leaves 990, 40, 990. The lowest balance cuts both losses to 40 and the win
    // to 80, and the fees then give 70, -50, -50. With own balances chair 2 still loses 100, so
    // the win is 140 before its fee. In mode 1 the limit sees the full 50, chair 1 has nothing
    // left for its fee, and the winner pays 20.
    const BalanceFeeCase cases[] = {
        {"mode 7, lowest balance", 0, 7, {1000, 50, 1000}, {70, -50, -50}, {10, 10, 10}},
        {"mode 7, own balance", kOptionOwnBalanceLossLimit, 7, {1000, 50, 1000}, {130, -50, -110}, {10, 10, 10}},
        {"mode 1, limit first, winner covers", kOptionOwnBalanceLossLimit, 1, {1000, 50, 1000}, {130, -50, -110},
         {20, 0, 10}},
    };
    for (const BalanceFeeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableBase t(7, -1, 1, 3, c.options, 0, 3);
        for (int chair = 0; chair < 3; ++chair) {
            Seat(t, chair, static_cast<DWORD>(301 + chair), 100, c.deposits[chair]);
            t.m_chairFlags[chair] = 0x4;
            t.m_chairWeight[chair] = chair == 0 ? 2 : -1;
        }
        StartParameters p = OpenParameters();
        p.unitValue = 100;  // stake 1 of the lowest deposit, unit 100
        p.feeMode = c.feeMode;
        p.feeValue = 10;
        int chair = -1;
        ASSERT_EQ(t.StartGame(&chair, p), kStartOk);
        ASSERT_EQ(t.m_depositUnit, 100);
        ResultRecord r{};
        t.FillResult(&r, 0, 0);
        int total = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.depositChanges[i], c.depositChanges[i]) << i;
            EXPECT_EQ(r.fees[i], c.fees[i]) << i;
            EXPECT_GE(c.deposits[i] + r.depositChanges[i], 0) << i;  // nobody loses more than held
            // Fees leave the table, so they have to be added back before the changes of the three
            // chairs balance.
            total += r.depositChanges[i] + r.fees[i];
        }
        EXPECT_EQ(total, 0);
    }
}

TEST_F(Table, BigWinRaisesTheHeaderFlags)
{
    TableBase t(7, -1, 1, 3, kOptionBigWinAlert, 0, 3);
    SeatThree(t, 100, 1000);
    t.m_chairFlags[0] = t.m_chairFlags[1] = 0x4;  // chair 2 does not play for deposit
    t.m_start.bigWinLimit = 500;
    ResultRecord r{};
    r.depositChanges[1] = 500;
    ResultHeader header{};
    ResultEntry entries[kMaxChairs] = {};
    t.FillResultHeader(&r, 0, 0, 0, &header, entries);
    // The limit is inclusive: 500 raises bit 0x2 and 499 does not. Bit 0x1 is set in both cases,
    // so it does not depend on the size of the win.
    EXPECT_EQ(header.flags, 0x3);
    r.depositChanges[1] = 499;
    t.FillResultHeader(&r, 0, 0, 0, &header, entries);
    EXPECT_EQ(header.flags, 0x1);
    // With the option gone, a win of ten times the limit is no longer reported.
    t.m_options = 0;
    r.depositChanges[1] = 5000;
    EXPECT_EQ(t.IsBigWin(&r), 0);
}

// Copies the bytes because an offset in a byte buffer need not be aligned for an int, and a
// pointer cast would break the aliasing rules. The caller must keep offset + 4 within the vector.
int IntAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    std::int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST_F(Table, StateHeaderCarriesTheTableWords)
{
    TableBase t(3, 25, 2, 3, 0x10, 0, 4);
    SeatThree(t);
    t.m_chairValueA[1] = 11;
    t.m_chairFlags[2] = 0x4000;
    t.m_chairFlagsB[1] = 0x1;
    t.m_chairValueD[0] = 44;
    t.m_chairValueE[2] = 55;
    t.m_chairValueF[1] = 66;
    t.m_chairWeight[2] = 77;
    t.m_chairCounter[0] = 2;
    StartParameters p = OpenParameters();
    p.unitValue = 5;
    p.lossFeePercent = 9;
    // The first four draws become the dice 1, 2, 3, 4, expected at offsets 164 to 176.
    SequenceRandomSource draws({0, 1, 2, 3, 2});
    ScopedRandomSource use(draws);
    int chair = -1;
    ASSERT_EQ(t.StartGame(&chair, p), kStartOk);
    platform::AdvanceManualClock(1234);

    // The filler differs from 0, so the fields expected to be 0 must really have been written.
    std::vector<unsigned char> s(static_cast<std::size_t>(t.GetStateSize()), 0xEE);
    t.FillState(s.data(), static_cast<int>(s.size()), 0, 0);
    // These offsets are a wire layout, and moving a field breaks whoever reads the block. Chair
    // arrays are eight ints wide: m_chairValueA[1] at 24 puts that array's start at 20, and
    // m_chairFlags[2] at 60 puts the next start at 52, which is 32 bytes on. Offset 424 holds the
    // 1234 ms since the hand began.
    const struct {
        std::size_t offset;
        int value;
    } fields[] = {
        {0, 25},   {4, 2},    {8, 3},     {12, 0x10}, {16, 4},   {24, 11},   {60, 0x4000}, {96, 5},
        {112, 9},  {116, 0},  {120, 1},   {124, 1},   {128, 2},  {132, 0},   {140, 2},     {164, 1},
        {168, 2},  {172, 3},  {176, 4},   {180, 1},   {184, 2},  {220, 44},  {260, 55},    {332, 66},
        {368, 77}, {392, 2},  {424, 1234}, {432, 1},  {440, 0},
    };
    for (const auto& f : fields)
        EXPECT_EQ(IntAt(s, f.offset), f.value) << "offset " << f.offset;
}

TEST_F(Table, EndHandKeepsTheSeriesAndResetHandStateStartsANewOne)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    SeatThree(t);
    t.m_chairFlags[1] = 0x4;
    t.m_chairWeight[1] = 3;
    t.m_chairTick[1] = 9;
    int chair = -1;
    // Four dice and the first banker use five draws. The sixth, 1, is left for the banker that
    // EndHand picks.
    SequenceRandomSource draws({0, 0, 0, 0, 2, 1});
    ScopedRandomSource use(draws);
    ASSERT_EQ(t.StartGame(&chair, OpenParameters()), kStartOk);
    platform::AdvanceManualClock(50);
    ResultRecord r{};
    r.flags = 0x30;
    EXPECT_EQ(t.EndHand(&r, 0), 1);
    EXPECT_EQ(t.m_banker, 1);  // NextBanker's draw
    EXPECT_EQ(t.m_lastResultFlags, 0x30);
    EXPECT_EQ(t.m_handCount, 1);
    EXPECT_EQ(t.m_carryValue, 1);
    EXPECT_EQ(t.IsIdle(), 1);
    EXPECT_EQ(t.GetTurnChair(), -1);
    EXPECT_EQ(t.m_handId[0], '\0');
    EXPECT_EQ(t.m_chairWeight[1], 0);
    EXPECT_EQ(t.m_chairFlags[1], 0x4u);  // chair words and users stay
    EXPECT_EQ(t.m_chairTick[1], 9u);
    EXPECT_NE(t.ChairUser(2), nullptr);
    EXPECT_EQ(t.m_chairTeam[2], 2);

    // Ends the whole series: hand count, banker, carried value and last result flags return to 0,
    // while the users keep their chairs. EndHand above kept all four for the next hand.
    t.ResetHandState();
    EXPECT_EQ(t.m_handCount, 0);
    EXPECT_EQ(t.m_banker, 0);
    EXPECT_EQ(t.m_carryValue, 0);
    EXPECT_EQ(t.m_lastResultFlags, 0);
    EXPECT_EQ(t.m_resetTick, GetTickCount());
    EXPECT_NE(t.ChairUser(2), nullptr);
    EXPECT_EQ(t.NoHandPlayed(), 1);

    // Goes furthest of the three resets: the three users are destroyed and even the teams, which
    // outlived EndHand, go back to -1.
    t.ResetAll();
    EXPECT_EQ(t.ChairUser(2), nullptr);
    EXPECT_EQ(t.HasUsers(), 0);
    EXPECT_EQ(destroyed_, 3);
    EXPECT_EQ(t.m_chairTeam[2], -1);
}

TEST_F(Table, ChairQueries)
{
    TableBase t(1, -1, 1, 3, 0, 0, 2);
    SeatThree(t);
    t.ChairUser(1)->hostValue44 = 4444;
    EXPECT_EQ(t.GetUserValue44(102), 4444);
    EXPECT_EQ(t.GetUserValue44(999), 0);

    // The result tells whether the event was counted. Chair 3 is outside the table and is refused
    // the same way as a chair at its cap.
    EXPECT_EQ(t.CountChairEvent(0), 1);
    EXPECT_EQ(t.CountChairEvent(0), 1);
    EXPECT_EQ(t.CountChairEvent(0), 0);  // capped at 2
    EXPECT_EQ(t.m_chairCounter[0], 2);
    EXPECT_EQ(t.CountChairEvent(3), 0);

    PlayerLevelList list{};
    // The list is filled once bit 0x1 is set on all three chairs. FlagChair sets 0x2 on chair 2,
    // which does not make it ready, so the test adds 0x1 itself.
    t.m_chairState[0] = t.m_chairState[1] = 0x1;
    EXPECT_EQ(t.FillPlayerLevels(&list, nullptr), 0);  // chair 2 is not ready
    t.FlagChair(2);
    EXPECT_EQ(t.m_chairState[2], 0x2);
    t.m_chairState[2] |= 0x1;
    t.ChairUser(2)->level = 6;
    LevelNameMap names;
    LevelName six{};
    six.level = 6;
    std::strcpy(six.name, "six");
    names[6] = six;
    EXPECT_EQ(t.FillPlayerLevels(&list, &names), 1);
    EXPECT_EQ(list.chairCount, 3);
    EXPECT_EQ(list.entries[2].userId, 103);
    EXPECT_EQ(list.entries[2].chair, 2);
    EXPECT_STREQ(list.entries[2].levelName, "six");

    t.AssignTeams();
    t.m_banker = 0;
    // Chair 0 is the banker. This outcome puts chair 1 on the winning side, bit 0x1 turns it round
    // in favour of chair 0, and after a draw chair 1 has not won either.
    t.SetWinOutcome(0, 0);
    EXPECT_EQ(t.IsWinnerSide(nullptr, 0, 0), 0);
    EXPECT_EQ(t.IsWinnerSide(nullptr, 0, 1), 1);
    t.m_outcome = 0x1;
    EXPECT_EQ(t.IsWinnerSide(nullptr, 0, 0), 1);
    t.SetDrawOutcome(0);
    EXPECT_EQ(t.IsWinnerSide(nullptr, 0, 1), 0);
    // A chair paired with itself gives the negated third argument, chairs of different teams give
    // 1, and chairs of the same team give 0.
    EXPECT_EQ(t.PairSign(1, 1, 40), -40);
    EXPECT_EQ(t.PairSign(1, 2, 40), 1);
    t.m_chairTeam[2] = 1;
    EXPECT_EQ(t.PairSign(1, 2, 40), 0);
    EXPECT_EQ(t.CountOtherChairs(1), 1);
    t.m_chairTeam[0] = -1;
    EXPECT_EQ(t.CountOtherChairs(1), 0);  // chairs without a team are not counted

    // No hand has started yet, so the answer is 0. Afterwards the end is exclusive: 4999 ms are
    // within 5 seconds and 5000 ms are not.
    EXPECT_EQ(t.WithinSecondsOfStart(5), 0);
    t.m_handStartTick = GetTickCount();
    platform::AdvanceManualClock(4999);
    EXPECT_EQ(t.WithinSecondsOfStart(5), 1);
    EXPECT_EQ(t.WithinSecondsOfStart(0), 0);
    platform::AdvanceManualClock(1);
    EXPECT_EQ(t.WithinSecondsOfStart(5), 0);
}

TEST_F(Table, DryRunKeepsTheUsersAsTheyWere)
{
    TableBase t(7, -1, 1, 3, 0, 0, 3);
    SeatThree(t, 100, 1000);
    // A weight of 3 would change the score in a real settlement, so the zeros below come from the
    // dry-run argument 1.
    t.m_chairWeight[0] = 3;
    int chair = -1;
    ASSERT_EQ(t.StartGame(&chair, OpenParameters()), kStartOk);
    ResultRecord r{};
    t.SettleHand(&r, 0, 0, 1, nullptr);
    EXPECT_EQ(r.scoreChanges[0], 0);
    EXPECT_EQ(t.ChairUser(0)->score, 100);
}

TEST_F(Table, StoredResultsAreAppliedFromTheHostsBlock)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    SeatThree(t, 100, 1000);
    EXPECT_EQ(t.ApplyStoredResults(nullptr, nullptr), 0);  // nothing stored
    // Marks a result as stored; without this the call above has nothing to apply. The mark
    // outlasts an apply, as the two calls below both return 1.
    t.StoreResult(ResultRecord{}, 0);
    ResultBlock block{};
    block.header.chairCount = 2;  // another table's block: no change
    block.entries[0].scoreBefore = 100;
    block.entries[0].scoreChange = 900;
    block.entries[0].levelAfter = 4;
    EXPECT_EQ(t.ApplyStoredResults(&block, nullptr), 1);
    EXPECT_EQ(t.ChairUser(0)->score, 100);
    block.header.chairCount = 3;
    // Makes the entries of chairs 1 and 2 agree with their users' score of 100, with a change of
    // 0.
    for (int chair = 1; chair < 3; ++chair)
        block.entries[chair].scoreBefore = 100;
    EXPECT_EQ(t.ApplyStoredResults(&block, nullptr), 1);
    EXPECT_EQ(t.ChairUser(0)->score, 1000);
    // The level is copied from the entry and not worked out again: a score of 1000 would give more
    // than 4, since 640 is already level 7.
    EXPECT_EQ(t.ChairUser(0)->level, 4);
    EXPECT_EQ(t.ChairUser(1)->score, 100);
}

TEST_F(Table, RecordsStayWithinTheGivenSize)
{
    TableBase t(3, 5, 1, 3, 0x10, 0, 3);
    SeatThree(t);
    unsigned char buffer[600];
    std::memset(buffer, 0xAB, sizeof buffer);
    // The full state takes 444 bytes but 100 are offered. Byte 99 is cleared and byte 100 keeps
    // its filler, so the fill uses the given size and stops there.
    t.FillState(buffer, 100, 0, 0);
    EXPECT_EQ(buffer[99], 0);
    EXPECT_EQ(buffer[100], 0xAB);
    std::memset(buffer, 0xAB, sizeof buffer);
    EXPECT_EQ(t.GetTableInfo(buffer, t.GetTableInfoSize()), 1);
    TableInfoRecord info;
    std::memcpy(&info, buffer, sizeof info);
    EXPECT_EQ(info.tableId, 3);
    EXPECT_EQ(info.roomCode, 5);
    EXPECT_EQ(info.version, 120);
    // The first byte after the table info is untouched.
    EXPECT_EQ(buffer[88], 0xAB);
    EXPECT_EQ(t.GetStateSize(), 444);
    EXPECT_EQ(t.GetResultSize(), 560);
}

TEST_F(Table, EarlyLeaveAndRefundTable)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    t.m_earlyLeaveGate = 1;
    t.m_chairTick[1] = GetTickCount();
    platform::AdvanceManualClock(2000);
    // Two seconds have passed since the chair's tick: that is less than 3, so leaving is early,
    // but it is not less than 2.
    EXPECT_EQ(t.IsEarlyLeave(1, 3), 1);
    EXPECT_EQ(t.IsEarlyLeave(1, 2), 0);
    EXPECT_EQ(t.IsEarlyLeave(0, 3), 0);
    EXPECT_EQ(t.IsRefundEnabled(), 0);

    SequenceRandomSource draws({55, 90});  // refunded (55 <= 55), 50 percent band
    ScopedRandomSource use(draws);
    EXPECT_EQ(t.RandomRefund(-100), -50);
    SequenceRandomSource noRefund({56});
    // Replaces the source installed above while that one is still in scope; the two are undone in
    // reverse order. A first draw of 56 is just past the refund limit of 55, so the full 100 is
    // lost.
    ScopedRandomSource use2(noRefund);
    EXPECT_EQ(t.RandomRefund(-100), -100);
}

TEST_F(Table, ChairDisplayNames)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    // The names follow the heavenly stems, so chair 0 has the first and chair 7 the eighth. Index
    // 8 is past the last chair and falls back to a dash.
    EXPECT_EQ(t.GetChairDisplayName(0), "游戏玩家【甲】");
    EXPECT_EQ(t.GetChairDisplayName(7), "游戏玩家【辛】");
    EXPECT_EQ(t.GetChairDisplayName(8), "游戏玩家【-】");
}

TEST_F(Table, SimulatedPlayersStayWithinTheirBlocks)
{
    TableBase t(1, -1, 1, 3, 0, 0, 3);
    SeatThree(t);
    SimulatedPlayerBlock block{};
    // Entries 0 and 1 are marked and entry 2 is not. The viewer is chair 1, so entry 0 is the one
    // checked for replaced values.
    block.entryValues[0] = 1;
    block.entryValues[1] = 1;
    block.entryValues[2] = 0;
    SequenceRandomSource draws({0, 1, 200, 5, 0});
    ScopedRandomSource use(draws);
    EXPECT_EQ(t.AnonymizeEntries(&block, 50, 1), 1);  // 50 entries asked, 8 exist
    EXPECT_EQ(block.entries[0].randomFlag, 1);
    EXPECT_EQ(block.entries[0].value20, 1);
    // The draw of 200 is reduced to 93, so a large draw still gives a value below 107.
    EXPECT_EQ(block.entries[0].value24, 200 % 107);
    EXPECT_EQ(block.entries[0].value28, 15);
    EXPECT_EQ(block.entries[0].value32, 1);  // at least 1 when value20 is 1
    EXPECT_EQ(block.entries[0].value84, 1000);
    EXPECT_EQ(block.entries[1].value84, 0);  // the viewer's own entry is left alone
    EXPECT_EQ(t.GetAnonDataSize(), 3 * 3 * 32);

    unsigned char out[200];
    std::memset(out, 0xCD, sizeof out);
    // Offers 150 of the 200 bytes, and the filler at byte 150 shows that nothing is written past
    // the given size.
    EXPECT_EQ(t.BuildAnonRecord(out, 150, 1, 2, 1, 0), 1);
    EXPECT_EQ(out[149], 0);
    EXPECT_EQ(out[150], 0xCD);
    SimulatedRecordHeader header;
    std::memcpy(&header, out, sizeof header);
    EXPECT_EQ(header.realPlayers, 3);
    EXPECT_EQ(t.BuildAnonRecord(out, 150, 1, 2, 5, 0), 0);
}

TEST(RandomDraws, PermutationsAreCompleteAndDiffer)
{
    int a[80];
    int b[80];
    RandomPermutation(a, 80);
    RandomPermutation(b, 80);
    // 80 values within 0 to 79 and no repeats mean that each number occurs once. The range is
    // asserted first because v is then used as an index.
    bool seen[80] = {};
    for (int v : a) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 80);
        EXPECT_FALSE(seen[v]);
        seen[v] = true;
    }
    // Two decks drawn in the same second from the system source are not the same deck.
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST(RandomDraws, PermutationKeepsItsDrawOrderAndNeverHangs)
{
    // A number already taken is skipped: the second 2 and the second 0 are dropped, which leaves
    // 2, 0, 1, 3 in the order drawn.
    SequenceRandomSource draws({2, 2, 0, 1, 0, 3});
    ScopedRandomSource use(draws);
    int p[4];
    RandomPermutation(p, 4);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3], 3);

    // This source keeps giving 0, so redrawing until a new number appears would never end. The
    // remaining places get the unused numbers in rising order, 1 and then 2.
    SequenceRandomSource stuck({0});
    ScopedRandomSource use2(stuck);
    int q[3];
    RandomPermutation(q, 3);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 1);
    EXPECT_EQ(q[2], 2);
}

TEST(RandomDraws, SystemSourceStaysInRange)
{
    SystemRandomSource s;
    for (int i = 0; i < 1000; ++i) {
        const int v = s.Next(6);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
    }
    // A range of 0 has no valid number, and dividing by it would crash, so the answer is fixed at
    // 0, the same as for a range of 1.
    EXPECT_EQ(s.Next(0), 0);
    EXPECT_EQ(s.Next(1), 0);
}

}  // namespace
