// Start checks, stakes, levels, fees and the settlement of a hand. Balances,
// stakes and fees are multiplied in 64 bits and clamped back into an int.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "brx/utilities.h"
#include "platform/base/clock.h"
#include "rules/random_source.h"
#include "rules/table_base.h"
#include "rules/table_base_functions.h"

namespace {

// Rounds up by adding b - 1 before dividing: 7 over 3 becomes 9 / 3 = 3. A zero divisor yields 0
// instead of trapping.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    return b == 0 ? 0 : (a + b - 1) / b;  // for a >= 0, b > 0
}

// These modes charge each chair on the deposit it held before the hand, so FillResult must take
// the fee before it limits losses. Modes 1 and 6 work on the changes afterwards.
bool TakesFeesFromBalances(int mode)
{
    return mode == 7 || mode == 8 || mode == 9;
}

}  // namespace

// Runs the checks in a fixed order and reports the first failure, with the chair in outChair where
// one chair is to blame. The empty-chair test has to stay first, because the later loops use
// m_chairUser without testing it.
int TableBase::StartGame(int* outChair, const StartParameters& params)
{
    int ignored = 0;
    int& out = outChair ? *outChair : ignored;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        if (!m_chairUser[chair]) {
            out = chair;
            return kStartEmptyChair;
        }
    }
    ++m_handCount;
    m_handStartTick = GetTickCount();
    m_base = ComputeBase(params.wantedBase);
    m_allFlag2 = AllChairsFlag2(m_chairFlags, m_chairCount);
    m_allFlag4 = AllChairsFlag4(m_chairFlags, m_chairCount);
    m_allFlag4000 = AllChairsFlag4000(m_chairFlags, m_chairCount);
    // Stored before the deposit unit is computed, since ComputeDepositUnit reads unitCap and
    // feeMode from m_start. It reads m_allFlag2 too, which is why the flags are set above.
    m_start = params;

    // The hand is a deposit game only if all chairs carry flag 0x4; the option switches off both
    // the unit computation and the minimum check.
    if (m_allFlag4 && (m_options & kOptionSkipDepositCheck) == 0) {
        m_depositUnit = ComputeDepositUnit(m_start.unitValue);
        for (int chair = 0; chair < m_chairCount; ++chair) {
            if (m_chairUser[chair]->deposit < m_start.minDeposit) {
                out = chair;
                return kStartDepositTooLow;
            }
        }
    }
    for (int chair = 0; chair < m_chairCount; ++chair) {
        if (m_chairUser[chair]->score < m_start.minScore) {
            out = chair;
            return kStartScoreTooLow;
        }
    }
    for (int chair = 0; chair < m_chairCount; ++chair) {
        if (m_chairUser[chair]->score > m_start.maxScore) {
            out = chair;
            return kStartScoreTooHigh;
        }
    }
    for (int chair = 0; chair < m_chairCount; ++chair) {
        // The increment comes first, so the present attempt counts: with a maximum of 3, the third
        // start passes and the fourth is refused.
        if (++m_chairUser[chair]->consecutiveStarts > params.maxConsecutiveStarts) {
            out = chair;
            return kStartTooManyStarts;
        }
    }
    // A limit of the table, not of a chair, so outChair is left unwritten.
    if (m_handCount > params.maxHandsPerSeries)
        return kStartTooManyHands;

    RollDice();
    StartHand();
    AfterDeal();
    MarkPlaying();
    GiveTurnToBanker();
    AssignTeams();
    StartCarry();
    FillRandomIdIfEmpty(m_handId);
    return kStartOk;
}

// A positive wish of the host wins unchanged. Otherwise the lowest score decides: a lowest score
// of 70 with a level scale of 2 is level 2, whose value gives a base of 3.
int TableBase::ComputeBase(int wanted)
{
    if (wanted > 0)
        return wanted;
    int scores[kMaxChairs] = {};
    for (int chair = 0; chair < m_chairCount; ++chair)
        scores[chair] = ScoreOf(chair);
    return LevelValueOfLowest(scores, m_chairCount, m_levelScale);
}

int TableBase::ComputeDepositUnit(int factor)
{
    int deposits[kMaxChairs] = {};
    for (int chair = 0; chair < m_chairCount; ++chair)
        deposits[chair] = DepositOf(chair);
    // Room 0 makes the room factor in StakeFromLowest 1, so when all chairs have flag 0x2 the room
    // no longer raises the stake.
    const int room = m_allFlag2 == 0 ? m_roomCode : 0;
    int unit = SaturateToInt(static_cast<std::int64_t>(StakeOf(deposits, room)) * factor);
    const int cap = m_start.unitCap;
    const int mode = m_start.feeMode;
    // The cap means two things. In modes 0 and 1 it is an upper bound; in modes 7, 8 and 9 it
    // replaces the unit, even upwards, once the lowest deposit can cover it. With unit 200, cap
    // 500 and lowest deposit 800, mode 0 keeps 200 and mode 8 gives 500. Mode 6 ignores the cap.
    if (mode == 0 || mode == 1) {
        if (cap != 0 && cap < unit)
            unit = cap;
    } else if (TakesFeesFromBalances(mode)) {
        const int lowest = *std::min_element(deposits, deposits + m_chairCount);
        if (cap != 0 && cap <= lowest)
            unit = cap;
    }
    return unit;
}

int TableBase::LevelOfScore(int score, int scale)
{
    return LevelFromScore(score, scale);
}

// Levels come from the score after the hand, so changes must be final by the time this is called.
int TableBase::ComputeNewLevels(const int* scores, const int* changes, int* levels)
{
    for (int chair = 0; chair < m_chairCount; ++chair)
        levels[chair] = LevelFromScore(SaturateToInt(std::int64_t{scores[chair]} + changes[chair]), m_levelScale);
    return 1;
}

int TableBase::LevelValueOf(const int* scores, int)
{
    return LevelValueOfLowest(scores, m_chairCount, m_levelScale);
}

int TableBase::StakeOf(const int* values, int room)
{
    return StakeFromLowest(values, room, m_chairCount);
}

// Reads levelsAfter, which must be filled first. Slots hold 16 bytes, so at most 15 characters of
// a name survive; when names are hidden the slots stay untouched.
int TableBase::CopyLevelNames(ResultRecord* record, int, const LevelNameMap* levels)
{
    if (LevelNamesHidden())
        return 0;
    for (int chair = 0; chair < m_chairCount; ++chair)
        LookupLevelName(levels, record->levelsAfter[chair], record->levelNames[chair], kLevelNameSlot);
    return 1;
}

// Computes the unit afresh at the time of the call; record->depositUnit, by contrast, holds the
// unit the hand was played with.
int TableBase::FillUnitValue(ResultRecord* record, int, int)
{
    record->unitValue = ComputeDepositUnit(m_start.unitValue);
    return 1;
}

int TableBase::SumOverChairs(const int* values)
{
    std::int64_t sum = 0;
    for (int chair = 0; chair < m_chairCount; ++chair)
        sum += values[chair];
    return SaturateToInt(sum);
}

// Cuts each loss to what the balances allow and takes the shortfall from the winners in proportion
// to their gains. With a limit of 100, changes of -300, 200 and 100 leave a shortfall of 200; the
// winners give up 134 and 67, and the result is -100, 66 and 33.
int TableBase::LimitLosses(const int* balances, int* changes)
{
    // Shares are measured against the gains as they came in; using the already reduced ones would
    // make the split depend on chair order.
    int incoming[kMaxChairs] = {};
    std::int64_t winnings = 0;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        incoming[chair] = changes[chair];
        if (changes[chair] > 0)
            winnings += changes[chair];
    }
    // With the option each chair may lose up to its own balance; without it, no chair may lose
    // more than the lowest balance at the table.
    const bool ownBalance = (m_options & kOptionOwnBalanceLossLimit) != 0;
    const int lowest = *std::min_element(balances, balances + m_chairCount);
    for (int chair = 0; chair < m_chairCount; ++chair) {
        // A negative balance limits the loss to nothing, never turns it into a gain.
        const std::int64_t limit = std::max(ownBalance ? balances[chair] : lowest, 0);
        if (changes[chair] >= 0 || -std::int64_t{changes[chair]} <= limit)
            continue;
        const std::int64_t shortfall = -(limit + changes[chair]);
        changes[chair] = static_cast<int>(-limit);
        if (winnings <= 0)
            continue;
        for (int w = 0; w < m_chairCount; ++w) {
            if (incoming[w] <= 0)
                continue;
            // Rounding up makes the cuts cover at least the shortfall, so the changes can sum to
            // slightly below zero but not above through rounding. The clamp to 0 keeps a winner
            // from becoming a loser.
            const std::int64_t cut = CeilDiv(shortfall * incoming[w], winnings);
            changes[w] = static_cast<int>(std::max<std::int64_t>(changes[w] - cut, 0));
        }
    }
    return 1;
}

// Charges the fee on the changes of the hand, in modes 6 and 1 only, and returns the total taken.
// Amounts are added to fees, so the array must hold zeros or earlier fees on entry.
int TableBase::TakeFee(int* changes, int* fees)
{
    std::int64_t total = 0;
    if (m_start.feeMode == 6) {
        for (int chair = 0; chair < m_chairCount; ++chair) {
            const std::int64_t v = changes[chair];
            if (v <= 0)
                continue;
            // Mode 6 charges by the size of the win. A win of 50000 at rate 1 starts at 500, is
            // multiplied by 50000 / 20000 rounded up, which is 3, and costs 1500. The factor
            // reaches 5 at 100000 and stays there above it; wins up to 100 are free.
            std::int64_t f = (v / 100) * m_start.feeRate;
            if (v <= 100)
                f = 0;
            else if (v > 10000 && v <= 100000)
                f = CeilDiv(v, 20000) * f;
            else if (v > 100000)
                f = 5 * f;
            // Holds the fee to 5 per full hundred won whatever the rate, so a win of 50000 pays at
            // most 2500.
            f = std::min(f, (v / 100) * FeeCapPerHundred());
            changes[chair] = SaturateToInt(v - f);
            fees[chair] = SaturateToInt(fees[chair] + f);
            total += f;
        }
    } else if (m_start.feeMode == 1) {
        const std::int64_t due = std::max(m_start.feeValue, 0);
        std::int64_t missing = 0;
        for (int chair = 0; chair < m_chairCount; ++chair) {
            if (!m_chairUser[chair])
                continue;
            // What the chair would own after this hand decides how much of the fixed fee it can
            // pay. With deposit 30, change -20 and a fee of 15, it pays 10 and 5 go to missing.
            const std::int64_t left = std::int64_t{m_chairUser[chair]->deposit} + changes[chair];
            const std::int64_t paid = std::clamp<std::int64_t>(left, 0, due);
            missing += due - paid;
            changes[chair] = SaturateToInt(changes[chair] - paid);
            fees[chair] = SaturateToInt(fees[chair] + paid);
            total += paid;
        }
        // Winners cover what others could not pay, in chair order, each down to a gain of 0.
        // Whatever is still missing after that is not collected.
        for (int chair = 0; chair < m_chairCount && missing > 0; ++chair) {
            if (changes[chair] <= 0)
                continue;
            const std::int64_t paid = std::min<std::int64_t>(changes[chair], missing);
            changes[chair] = SaturateToInt(changes[chair] - paid);
            fees[chair] = SaturateToInt(fees[chair] + paid);
            missing -= paid;
            total += paid;
        }
    }
    return SaturateToInt(total);
}

// Charges the fee on balances instead of winnings. It overwrites fees, unlike TakeFee, and gives
// the balances left after the fee in remaining, for LimitLosses to use as limits.
int TableBase::TakeFeeFromBalances(const int* balances, int* remaining, const int*, int* fees)
{
    std::int64_t total = 0;
    std::int64_t smallestPositive = 0;
    // Empty and negative balances are passed over, so they cannot pull the mode 8 fee down to
    // nothing.
    for (int chair = 0; chair < m_chairCount; ++chair)
        if (balances[chair] > 0 && (smallestPositive == 0 || balances[chair] < smallestPositive))
            smallestPositive = balances[chair];
    for (int chair = 0; chair < m_chairCount; ++chair) {
        const std::int64_t balance = std::max(balances[chair], 0);
        std::int64_t paid = 0;
        switch (m_start.feeMode) {
        case 7:
            paid = std::max(m_start.feeValue, 0);
            break;
        case 8:
            // Mode 8 asks the same fee of each chair, taken from the smallest positive balance,
            // which must also reach the threshold. With 12345 as the smallest and a rate of 50,
            // the fee is 61.7 rounded up to 62.
            if (smallestPositive > 0 && m_start.feeThreshold <= smallestPositive)
                paid = CeilDiv(smallestPositive * std::max(m_start.feePer10000, 0), 10000);
            break;
        case 9:
            // Mode 9 applies threshold and rate to the chair's own balance: 50000 at a rate of 50
            // pays 250.
            if (balance > 0 && balance >= m_start.feeThreshold)
                paid = CeilDiv(balance * std::max(m_start.feePer10000, 0), 10000);
            break;
        default:
            break;
        }
        // No chair pays more than it has, and balance was raised to at least 0, so a chair in debt
        // pays nothing.
        paid = std::min(paid, balance);
        remaining[chair] = SaturateToInt(balances[chair] - paid);
        fees[chair] = static_cast<int>(paid);
        total += paid;
    }
    return SaturateToInt(total);
}

int TableBase::FeeCapPerHundred()
{
    return 5;
}

// The changes plus the fees taken may fall below zero through rounding, but a sum of 1 or more
// would hand out deposit nobody lost. In that case all changes and fees are wiped and 0 is
// returned.
int TableBase::CheckZeroSum(int* changes, int* fees, int total)
{
    std::int64_t sum = total;
    for (int chair = 0; chair < m_chairCount; ++chair)
        sum += changes[chair];
    if (sum < 1)
        return 1;
    for (int chair = 0; chair < m_chairCount; ++chair)
        changes[chair] = fees[chair] = 0;
    return 0;
}

// Sets balances from the recorded starting value plus the change, not from the user's present
// value, so applying the same record twice gives the same result. Scores may go negative, deposits
// stop at 0.
int TableBase::ApplyResults(ResultRecord* record, int)
{
    const bool depositGame = m_allFlag4 && m_depositUnit != 0;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        TableUser* user = m_chairUser[chair];
        if (!user)
            continue;
        user->score = SaturateToInt(std::int64_t{record->scoresBefore[chair]} + record->scoreChanges[chair]);
        user->level = record->levelsAfter[chair];
        if (depositGame)
            user->deposit = std::max(
                SaturateToInt(std::int64_t{record->depositsBefore[chair]} + record->depositChanges[chair]), 0);
    }
    return 1;
}

// Counterpart of ApplyResults for a dry run: no user is touched, and the record is made to say
// that nothing changed. Stakes, settlement and fees stay as computed.
int TableBase::KeepResults(ResultRecord* record, int)
{
    for (int chair = 0; chair < m_chairCount; ++chair) {
        if (!m_chairUser[chair])
            continue;
        record->scoreChanges[chair] = 0;
        record->depositChanges[chair] = 0;
        record->levelsAfter[chair] = m_chairUser[chair]->level;
    }
    return 1;
}

int TableBase::FillResultEntries(const ResultRecord* record, int, ResultEntry* entries)
{
    int seconds = 0;
    int minutes = 0;
    // Read once before the loop, so all entries of the hand carry the same duration.
    GetHandDuration(&seconds, &minutes);
    for (int chair = 0; chair < m_chairCount; ++chair) {
        const TableUser* user = m_chairUser[chair];
        if (!user)
            continue;
        ResultEntry& e = entries[chair];
        e.userId = static_cast<std::int32_t>(user->userId);
        e.tableId = m_tableId;
        e.roomCode = m_roomCode;
        e.chair = chair;
        e.base = record->base;
        e.depositUnit = record->depositUnit;
        e.scoreBefore = record->scoresBefore[chair];
        e.depositBefore = record->depositsBefore[chair];
        e.minutes = minutes;
        e.seconds = seconds;
        e.one = 1;
        e.zero = 0;
        // Won, lost and even follow the score change alone; the deposit change may differ in sign.
        const int change = record->scoreChanges[chair];
        e.won = change > 0 ? 1 : 0;
        e.lost = change < 0 ? 1 : 0;
        e.even = change == 0 ? 1 : 0;
        e.scoreChange = change;
        e.depositChange = record->depositChanges[chair];
        e.levelAfter = record->levelsAfter[chair];
        std::memcpy(e.levelName, record->levelNames[chair], kLevelNameSlot);
        e.fee = record->fees[chair];
    }
    return 1;
}

// Writes the default of 60000 back into m_start. A hand longer than the limit is reported as 0
// seconds and 0 minutes, not as the limit.
int TableBase::GetHandDuration(int* seconds, int* minutes)
{
    if (m_start.maxHandSeconds < 1)
        m_start.maxHandSeconds = 60000;
    return ElapsedSecondsMinutes(m_handStartTick, seconds, minutes, m_start.maxHandSeconds);
}

// Leaves the results as they are. FillResult calls it after the settlement and before refunds,
// loss limits and fees, so any adjustment made here is still subject to those.
int TableBase::AdjustResults(ResultRecord*, int, int*, int*)
{
    return 0;
}

int TableBase::ApplyRefunds(ResultRecord* record, int hostA, int* scoreChanges, int*)
{
    if (IsRefundEnabled())
        DrawRefunds(record, hostA, scoreChanges);
    return 0;
}

// Adds to the changes instead of setting them, so amounts already in the record are kept. Deposits
// move only if all chairs had flag 0x4 at the start.
int TableBase::AddStakes(const int* stakes, const int* depositStakes, int* scoreChanges, int* depositChanges)
{
    for (int chair = 0; chair < m_chairCount; ++chair) {
        scoreChanges[chair] = SaturateToInt(std::int64_t{scoreChanges[chair]} + stakes[chair]);
        if (m_allFlag4)
            depositChanges[chair] = SaturateToInt(std::int64_t{depositChanges[chair]} + depositStakes[chair]);
    }
    return 1;
}

int TableBase::FillUserValues(ResultRecord* record)
{
    for (int chair = 0; chair < m_chairCount; ++chair) {
        if (!m_chairUser[chair])
            continue;
        record->scoresBefore[chair] = m_chairUser[chair]->score;
        record->depositsBefore[chair] = m_chairUser[chair]->deposit;
    }
    return 1;
}

// Computes the whole settlement into the record without changing a user; SettleHand decides
// afterwards whether it is applied. The order matters: stakes, adjustments and refunds shape the
// raw changes, then deposits are limited and charged, and levels come last from the final scores.
int TableBase::FillResult(ResultRecord* record, int hostA, int hostB)
{
    ResultRecord& r = *record;
    r.outcome = m_outcome;
    r.chairCount = m_chairCount;
    r.handCount = m_handCount;
    r.banker = m_banker;
    // Runs over all 8 slots because the record has fixed size; the balances below are filled for
    // the chairs in use only.
    for (int chair = 0; chair < kMaxChairs; ++chair) {
        r.teams[chair] = m_chairTeam[chair];
        r.chairValueF[chair] = m_chairValueF[chair];
        r.chairWeight[chair] = m_chairWeight[chair];
    }
    r.base = m_base;
    r.depositUnit = m_depositUnit;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        r.scoresBefore[chair] = ScoreOf(chair);
        r.depositsBefore[chair] = DepositOf(chair);
        r.stakes[chair] = SaturateToInt(std::int64_t{m_chairWeight[chair]} * m_base);
        r.depositStakes[chair] = SaturateToInt(std::int64_t{m_chairWeight[chair]} * m_depositUnit);
    }

    // scoreChanges, depositChanges and fees accumulate or may stay unwritten, so the caller must
    // pass a record whose fields are already initialised.
    AddStakes(r.stakes, r.depositStakes, r.scoreChanges, r.depositChanges);
    SettleScores(record, hostA, hostB, r.settlement);
    r.winnerSide = IsWinnerSide(record, hostA, hostB);
    AdjustResults(record, hostA, r.scoreChanges, r.depositChanges);
    ApplyRefunds(record, hostA, r.scoreChanges, r.depositChanges);

    if (m_allFlag4 && m_depositUnit != 0) {
        int total = 0;
        if (TakesFeesFromBalances(m_start.feeMode)) {
            // The fee is set aside first and losses are limited to the rest, so loss and fee
            // together stay within the deposit. A chair with 100 that pays a fee of 10 and would
            // lose 200 is cut to -90, and ends at -100.
            int remaining[kMaxChairs] = {};
            total = TakeFeeFromBalances(r.depositsBefore, remaining, r.depositChanges, r.fees);
            LimitLosses(remaining, r.depositChanges);
            for (int chair = 0; chair < m_chairCount; ++chair)
                r.depositChanges[chair] = SaturateToInt(std::int64_t{r.depositChanges[chair]} - r.fees[chair]);
        } else {
            // Losses are limited first here, so the fee is taken from gains the losers can really
            // pay.
            LimitLosses(r.depositsBefore, r.depositChanges);
            total = TakeFee(r.depositChanges, r.fees);
        }
        CheckZeroSum(r.depositChanges, r.fees, total);
    }
    ComputeNewLevels(r.scoresBefore, r.scoreChanges, r.levelsAfter);
    // Merged with OR, so flags already set in the record survive.
    r.flags |= ResultFlagsA(record, hostA) | ResultFlagsB(record, hostA);
    return 1;
}

// Applies only before the first hand of the table and while nobody is playing; a chair tick of 0
// means no time was recorded and gives 0.
int TableBase::IsEarlyLeave(int chair, int seconds)
{
    if (!ValidChair(chair) || (m_status & kStatusPlaying) || m_handCount != 0 || m_earlyLeaveGate == 0 ||
        m_chairTick[chair] == 0)
        return 0;
    // The tick difference wraps in 32 bits as intended and is widened afterwards; the product is
    // formed in 64 bits so that large second counts don't overflow.
    return std::uint64_t{GetTickCount() - m_chairTick[chair]} < std::uint64_t(std::max(seconds, 0)) * 1000 ? 1 : 0;
}

// Names the chair at fault: if the turn belongs to another chair and has lasted longer than
// seconds, that chair is returned, otherwise the chair passed in.
int TableBase::TimedOutTurnChair(int chair, int seconds)
{
    if (chair != m_turnChair &&
        std::uint64_t{GetTickCount() - m_turnTick} > std::uint64_t(std::max(seconds, 0)) * 1000)
        return m_turnChair;
    return chair;
}

// Gives a factor for chair a against chair b: 0 for team mates, 1 for opponents, -amount for the
// chair itself. With amount equal to the number of opponents a row sums to zero, such as -3 + 1 +
// 1 + 1 for one chair against three.
int TableBase::PairSign(int a, int b, int amount)
{
    if (a == b)
        return -amount;
    if (!ValidChair(a) || !ValidChair(b))
        return 1;
    return m_chairTeam[a] == m_chairTeam[b] ? 0 : 1;
}

int TableBase::Negate(int value)
{
    return -value;
}

// Losses are negative here. With a deposit of 1000, a unit of 50 and -8 units the loss is -400; a
// cap of 300 makes it -300, and at 10 percent the fee is 30. The cap bounds losses only, while the
// deposit bounds both directions.
int TableBase::DepositLoss(int chair, int units, int* fee)
{
    if (fee)
        *fee = 0;
    if (!ValidChair(chair) || !m_chairUser[chair])
        return 0;
    const std::int64_t deposit = m_chairUser[chair]->deposit;
    std::int64_t loss = std::int64_t{units} * m_depositUnit;
    loss = std::clamp(loss, -std::max<std::int64_t>(deposit, 0), std::max<std::int64_t>(deposit, 0));
    if (m_start.lossCap != 0 && -loss >= m_start.lossCap)
        loss = -std::int64_t{m_start.lossCap};
    if (fee)
        *fee = SaturateToInt(-loss * m_start.lossFeePercent / 100);
    return SaturateToInt(loss);
}

// Splits amount evenly and gives the division remainder to a single chair, so nothing is lost to
// rounding: 10 among 3 becomes 4, 3 and 3. Negative amounts split the same way, as -4, -3 and -3.
int TableBase::ShareAmount(int payee, int chair, int amount)
{
    if (payee == chair || !ValidChair(chair))
        return 0;
    const int team = m_chairTeam[chair];
    const int others = CountOtherChairs(team);
    if (others == 0)
        return 0;  // nobody to share with
    int share = amount / others;
    if (payee == NextChairNotOfTeam(chair, team))
        share += amount % others;
    return share;
}

// Checks all chairs before writing, so on a return of 0 the list is untouched. A level without an
// entry in levels leaves that levelName as the caller passed it.
int TableBase::FillPlayerLevels(PlayerLevelList* list, const LevelNameMap* levels)
{
    for (int chair = 0; chair < m_chairCount; ++chair)
        if ((m_chairState[chair] & 0x1) == 0 || !m_chairUser[chair])
            return 0;
    list->chairCount = m_chairCount;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        const TableUser* user = m_chairUser[chair];
        PlayerLevelEntry& e = list->entries[chair];
        e.userId = static_cast<std::int32_t>(user->userId);
        e.chair = chair;
        e.score = user->score;
        e.deposit = user->deposit;
        e.level = user->level;
        LookupLevelName(levels, user->level, e.levelName, sizeof e.levelName);
    }
    return 1;
}

int TableBase::AnyChairFlag100000()
{
    return (m_options & kOptionAnyChairFlag100000) || AnyHasBits(m_chairFlags, m_chairCount, 0x100000) ? 1 : 0;
}

// Tests the present chair flags, whereas m_allFlag4 keeps the answer from the start of the hand.
int TableBase::NotAllChairsFlag4()
{
    return AllChairsFlag4(m_chairFlags, m_chairCount) ? 0 : 1;
}

// Looks at deposit changes after limits and fees; a gain equal to the limit already counts.
int TableBase::IsBigWin(const ResultRecord* record)
{
    if ((m_options & kOptionBigWinAlert) == 0 || m_start.bigWinLimit == 0)
        return 0;
    for (int chair = 0; chair < m_chairCount; ++chair)
        if (record->depositChanges[chair] >= m_start.bigWinLimit)
            return 1;
    return 0;
}

int TableBase::AnyChairFlag400()
{
    return AnyHasBits(m_chairFlags, m_chairCount, 0x400);
}

int TableBase::AnyChairFlag80000()
{
    return AnyHasBits(m_chairFlags, m_chairCount, 0x80000);
}

int TableBase::AnyChairFlag200()
{
    return AnyHasBits(m_chairFlags, m_chairCount, 0x200);
}

int TableBase::LevelNamesHidden()
{
    return AnyChairFlagB1();
}

// Computes first, then either books the result or, for a nonzero dryRun, resets the changes in the
// record.
int TableBase::SettleHand(ResultRecord* record, int hostA, int hostB, int dryRun, const LevelNameMap* levels)
{
    FillResult(record, hostA, hostB);
    if (dryRun == 0)
        ApplyResults(record, hostA);
    else
        KeepResults(record, hostA);
    // Has to follow the branch above, because KeepResults replaces levelsAfter, from which the
    // names are looked up.
    CopyLevelNames(record, hostA, levels);
    FillUnitValue(record, hostA, hostB);
    return 1;
}

int TableBase::FillResultHeader(const ResultRecord* record, int hostA, int, int hostValue, ResultHeader* header,
                                ResultEntry* entries)
{
    header->chairCount = m_chairCount;
    header->tableId = m_tableId;
    header->hostValue = hostValue;
    header->flags = (NotAllChairsFlag4() ? 0x1 : 0) | (IsBigWin(record) ? 0x2 : 0);
    header->resetTick = static_cast<std::int32_t>(m_resetTick);
    // Covers empty chairs as well, which FillResultEntries skips; their entries receive these two
    // fields and nothing else.
    for (int chair = 0; chair < m_chairCount; ++chair) {
        entries[chair].tableId = m_tableId;
        entries[chair].hostValue = hostValue;
    }
    FillResultEntries(record, hostA, entries);
    return 1;
}

int TableBase::AddPlayMinutes(const ResultEntry* entries)
{
    for (int chair = 0; chair < m_chairCount; ++chair) {
        TableUser* user = m_chairUser[chair];
        // The id is compared because the chair may have a different user by now, who must not be
        // credited with these minutes.
        if (user && static_cast<DWORD>(entries[chair].userId) == user->userId)
            user->minutesPlayed = SaturateToInt(std::int64_t{user->minutesPlayed} + entries[chair].minutes);
    }
    return 1;
}

// Overwrites the stored record with the host's figures and books them. It returns 0 only when no
// result is stored; an absent block or one with another chair count is ignored and still gives 1.
int TableBase::ApplyStoredResults(const ResultBlock* block, const LevelNameMap* levels)
{
    if (!m_storedResult)
        return 0;
    if (!block || block->header.chairCount != m_chairCount)
        return 1;
    ResultRecord& r = *m_storedResult;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        const ResultEntry& e = block->entries[chair];
        r.scoresBefore[chair] = e.scoreBefore;
        r.depositsBefore[chair] = e.depositBefore;
        r.scoreChanges[chair] = e.scoreChange;
        r.depositChanges[chair] = e.depositChange;
        r.levelsAfter[chair] = e.levelAfter;
        r.fees[chair] = e.fee;
    }
    // Users take the level the host sent, since this runs before ComputeNewLevels derives
    // levelsAfter again from the scores. CopyLevelNames comes last so that the names match the
    // derived levels.
    ApplyResults(&r, m_storedCompanionA);
    r.flags |= ResultFlagsA(&r, m_storedCompanionA) | ResultFlagsB(&r, m_storedCompanionA);
    FillUnitValue(&r, m_storedCompanionA, m_storedCompanionB);
    ComputeNewLevels(r.scoresBefore, r.scoreChanges, r.levelsAfter);
    CopyLevelNames(&r, m_storedCompanionA, levels);
    return 1;
}

// Zero and negative seconds both give 0, as no elapsed time is below 0.
int TableBase::WithinSecondsOfStart(int seconds)
{
    if (seconds == 0)
        return 0;
    return std::uint64_t{GetTickCount() - m_handStartTick} < std::uint64_t(std::max(seconds, 0)) * 1000 ? 1 : 0;
}

// While this returns 0, ApplyRefunds leaves the scores alone and GetRefundWinners reports nobody.
int TableBase::IsRefundEnabled()
{
    return 0;
}

int TableBase::DrawRefunds(ResultRecord*, int, int* scoreChanges)
{
    // Cleared for each draw, so GetRefundWinners cannot report amounts from an earlier hand.
    std::fill(std::begin(m_chairRefund), std::end(m_chairRefund), 0);
    for (int chair = 0; chair < m_chairCount; ++chair) {
        const TableUser* user = m_chairUser[chair];
        if (!user || (user->flags & 0x1) == 0 || scoreChanges[chair] >= 0)
            continue;
        const int before = scoreChanges[chair];
        scoreChanges[chair] = RandomRefund(before);
        m_chairRefund[chair] = scoreChanges[chair] - before;
    }
    return 1;
}

// Returns the change after a possible refund. For -250 and a draw of 90, the running bounds are 84
// and 96, so the second band applies: 50 percent of 250 is 125, and -125 is returned.
int TableBase::RandomRefund(int change)
{
    if (change >= 0)
        return change;
    int chance = 0;
    int bands[4] = {};
    int percents[4] = {};
    GetRefundTable(&chance, bands, percents, 4);
    if (RandomNext(100) > chance)
        return change;
    const int r = RandomNext(100);
    int percent = 0;
    int upper = 0;
    for (int i = 0; i < 4; ++i) {
        upper += bands[i];
        if (r < upper) {
            percent = percents[i];
            break;
        }
    }
    // A refund is at least 1: 10 percent of a loss of 5 rounds down to 0, yet the loss becomes -4.
    const std::int64_t refund = std::max<std::int64_t>(-std::int64_t{change} * percent / 100, 1);
    return SaturateToInt(change + refund);
}

// The bands add up to 100, so each draw from 0 to 99 falls into one of them. With n below 4 only
// chance is written.
int TableBase::GetRefundTable(int* chance, int* bands, int* percents, int n)
{
    *chance = 55;
    if (n > 3) {
        const int b[4] = {84, 12, 4, 0};
        const int p[4] = {10, 50, 100, 0};
        std::copy(b, b + 4, bands);
        std::copy(p, p + 4, percents);
    }
    return 1;
}

// Fills both arrays from the front without gaps, so the index is not the chair. They need room for
// m_chairCount entries, and as only success is returned, entries past the last winner keep the
// caller's values.
int TableBase::GetRefundWinners(DWORD* userIds, int* amounts)
{
    if (!IsRefundEnabled())
        return 0;
    int found = 0;
    for (int chair = 0; chair < m_chairCount; ++chair) {
        const TableUser* user = m_chairUser[chair];
        if (!user || (user->flags & 0x1) == 0 || m_chairRefund[chair] <= 0)
            continue;
        userIds[found] = user->userId;
        amounts[found] = m_chairRefund[chair];
        ++found;
    }
    return found > 0 ? 1 : 0;
}
