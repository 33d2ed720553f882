// The decisions of the table's extras as plain functions: the screenshot's
// file name and whether the relief money is offered.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/win_types.h"

// "<stem>_<user>_<year><month*100+day>_<hour*10000+minute*100+second>",
// every number without leading zeros.
std::string ScreenshotName(const std::string& stem, int userId, const SYSTEMTIME& time);

enum class ReliefOffer { None, ShowButton, ClaimNow };

struct ReliefTerms {
    int32_t silverThreshold = 0;
    int32_t active = 0;
    int32_t dailyLimit = 0;
    int32_t startTime = 0;  // calendar seconds
    int32_t endTime = 0;
};

// silver: what the player holds at the table and in the safe box; claims:
// today's claims so far; now: calendar seconds; hour: the local hour 0..23.
ReliefOffer DecideRelief(int64_t silver, const ReliefTerms& terms, int claims, int64_t now, int hour);
