// Free functions of the table base: random draws, timing, levels, stakes and
// chair-flag tests.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/win_types.h"
#include "rules/table_base_records.h"

constexpr int kLevelCount = 20;
extern const int kLevelThresholds[kLevelCount];
extern const int kLevelValues[kLevelCount];

// A 64-bit amount clamped into an int: balances and fees multiply in 64 bits.
int SaturateToInt(std::int64_t value);

int RandomBelow(int n);
// Each die 1..6; returns 1.
int RollTwoDice(int* die1, int* die2);
// Draws value mod n until one not yet drawn comes and appends it, until all
// n are placed; returns 1.
int RandomPermutation(int* array, int n);

// Seconds and minutes since a start tick, seconds 0 when above max; returns 0
// (and 0, 0) for a start tick of 0, else 1.
int ElapsedSecondsMinutes(DWORD startTick, int* seconds, int* minutes, int maxSeconds);

int LevelFromScore(int score, int scale);
int LevelValueOfLowest(const int* scores, int n, int scale);
int StakeFromLowest(const int* values, int room, int n);
// Copies the level's name into destination (size bytes, always terminated);
// nothing when the map or the level is absent.
void LookupLevelName(const LevelNameMap* levels, int level, char* destination, std::size_t size);

int AllHaveBits(const DWORD* words, int n, DWORD bits);
int AnyHasBits(const DWORD* words, int n, DWORD bits);
int AllChairsFlag2(const DWORD* words, int n);
int AllChairsFlag4(const DWORD* words, int n);
int AllChairsFlag4000(const DWORD* words, int n);
