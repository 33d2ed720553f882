/*
 * Helpers that keep no data of their own: a table passes in its arrays and gets back random draws,
 * elapsed time, levels, stakes or bit tests over its chairs' words. Levels come in two steps: a
 * score is matched against scaled thresholds to give an index, and that index picks an entry of a
 * parallel value table. Both the level value and the stake follow the lowest chair, so one poor
 * player holds down the whole table.
 */
#include "rules/table_base_functions.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "brx/bits.h"
#include "platform/base/clock.h"
#include "rules/random_source.h"

// Must stay ascending and parallel to kLevelValues: LevelFromScore keeps the last threshold
// reached and its result indexes both tables.
const int kLevelThresholds[kLevelCount] = {0,    10,   30,    60,    100,   200,   400,
                                           640,  920,  1240,  2140,  4640,  7390,  10390,
                                           13640, 20640, 35640, 51640, 68640, 86640};
const int kLevelValues[kLevelCount] = {1, 2, 3, 4, 5, 10, 12, 14, 16, 18, 50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

int SaturateToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

int RandomBelow(int n)
{
    return RandomNext(n);
}

int RollTwoDice(int* die1, int* die2)
{
    *die1 = RandomNext(6) + 1;
    *die2 = RandomNext(6) + 1;
    return 1;
}

int RandomPermutation(int* array, int n)
{
    if (n <= 0)
        return 1;
    std::vector<bool> drawn(static_cast<std::size_t>(n), false);
    int placed = 0;
    int misses = 0;
    while (placed < n) {
        const int v = RandomNext(n);
        if (!drawn[static_cast<std::size_t>(v)]) {
            drawn[static_cast<std::size_t>(v)] = true;
            array[placed++] = v;
            misses = 0;
            continue;
        }
        // A source that keeps repeating itself (a fixed test sequence) must
        // not hang the table: place the rest in order.
        if (++misses > 64 * n) {
            for (int i = 0; i < n; ++i)
                if (!drawn[static_cast<std::size_t>(i)])
                    array[placed++] = i;
        }
    }
    return 1;
}

int ElapsedSecondsMinutes(DWORD startTick, int* seconds, int* minutes, int maxSeconds)
{
    if (startTick == 0) {
        *seconds = 0;
        *minutes = 0;
        return 0;
    }
    // Unsigned subtraction gives the right span even when the tick counter wrapped between start
    // and now.
    const DWORD elapsed = (GetTickCount() - startTick) / 1000;
    int s = elapsed > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(elapsed);
    if (s > maxSeconds)
        s = 0;
    *seconds = s;
    *minutes = s / 60;
    return 1;
}

int LevelFromScore(int score, int scale)
{
    if (score <= 0)
        return 0;
    int level = 0;
    // With scale 2 and score 70 the scaled thresholds run 0, 20, 60, 120, so the result is level
    // 2.
    for (int n = 0; n < kLevelCount; ++n)
        if (static_cast<std::int64_t>(score) >= static_cast<std::int64_t>(scale) * kLevelThresholds[n])
            level = n;
    return level;
}

int LevelValueOfLowest(const int* scores, int n, int scale)
{
    if (n <= 0)
        return kLevelValues[0];
    const int lowest = *std::min_element(scores, scores + n);
    return kLevelValues[LevelFromScore(lowest, scale)];
}

int StakeFromLowest(const int* values, int room, int n)
{
    const int lowest = n > 0 ? *std::min_element(values, values + n) : 0;
    // A lowest value of 800 gives 8, its logarithm 3 and power 8; room 25 multiplies by 3, so the
    // stake is 24. Values below 100 count as 100.
    const std::int64_t power = PowerOfTwo(IntLog2(std::max(lowest, 100) / 100));
    return SaturateToInt(power * (room / 10 + 1));
}

void LookupLevelName(const LevelNameMap* levels, int level, char* destination, std::size_t size)
{
    if (!levels || size == 0)
        return;
    auto it = levels->find(level);
    if (it == levels->end())
        return;
    const char* name = it->second.name;
    const std::size_t length = strnlen(name, sizeof it->second.name);
    // One byte is kept back for the terminator, so longer names are cut.
    const std::size_t copied = std::min(length, size - 1);
    std::memcpy(destination, name, copied);
    destination[copied] = '\0';
}

int AllHaveBits(const DWORD* words, int n, DWORD bits)
{
    for (int i = 0; i < n; ++i)
        if ((words[i] & bits) != bits)
            return 0;
    return 1;
}

int AnyHasBits(const DWORD* words, int n, DWORD bits)
{
    // With n of 0 this test fails while AllHaveBits succeeds.
    for (int i = 0; i < n; ++i)
        if (words[i] & bits)
            return 1;
    return 0;
}

int AllChairsFlag2(const DWORD* words, int n) { return AllHaveBits(words, n, 0x2); }
int AllChairsFlag4(const DWORD* words, int n) { return AllHaveBits(words, n, 0x4); }
int AllChairsFlag4000(const DWORD* words, int n) { return AllHaveBits(words, n, 0x4000); }
