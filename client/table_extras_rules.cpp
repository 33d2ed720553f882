/*
 * Maps plain arguments to a screenshot name or a relief decision; neither function keeps state, so
 * equal input gives equal results.
 */
#include "client/table_extras_rules.h"

#include <cstdio>

std::string ScreenshotName(const std::string& stem, int userId, const SYSTEMTIME& time)
{
    char name[128];
    // 5 March 2024, 09:07:02 gives 305 and 90702, so the name ends in 2024305_90702.
    std::snprintf(name, sizeof name, "%s_%d_%d%d_%d", stem.c_str(), userId, int(time.wYear),
                  int(time.wMonth) * 100 + int(time.wDay),
                  int(time.wHour) * 10000 + int(time.wMinute) * 100 + int(time.wSecond));
    return name;
}

ReliefOffer DecideRelief(int64_t silver, const ReliefTerms& terms, int claims, int64_t now, int hour)
{
    // Both time bounds are exclusive; hours 2 to 5 offer nothing.
    const bool allowed = silver < terms.silverThreshold && terms.active == 1 && claims < terms.dailyLimit &&
                         terms.startTime < now && now < terms.endTime && (hour < 2 || hour > 5);
    if (!allowed)
        return ReliefOffer::None;
    return silver > 20 ? ReliefOffer::ShowButton : ReliefOffer::ClaimNow;
}
