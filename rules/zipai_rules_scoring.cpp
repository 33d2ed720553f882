/*
 * Turns melds, winning scores and claims into numbers from the arguments alone, with no stored
 * state. Meld values mostly come from the evaluation functions, while fours that complete a shown
 * three have their own values here. The units of a win are what the settlement spreads over the
 * chairs.
 */
#include "rules/zipai_rules_scoring.h"

#include <algorithm>

#include "rules/zipai_rules_evaluation.h"

namespace {

int SmallOrBig(int kind, int small, int big) { return kind > 10 ? big : small; }

}  // namespace

ZiPaiShownHuXi ZiPaiMeldHuXiOnTable(int type, int kindA, int kindB, int kindC)
{
    switch (type) {
    case kZiPaiCombination: {
        const int v = ZiPaiCombinationHuXi(kindA, kindB, kindC);
        return {v, v};
    }
    case kZiPaiPeng:
    case kZiPaiOwnThree:
    case kZiPaiOwnFour:
    case kZiPaiFourFromThree: {
        const int kinds[4] = {kindA, kindB, kindC, -1};
        const int v = ZiPaiSearchMeldHuXi(type, kinds);
        return {v, v};
    }
    // The seat already counted the three. A big own three gave 6 and its four is worth 12, so 6 is
    // added; a small one goes from 3 to 9, also 6.
    case kZiPaiOwnThreeOwnFour: return {6, SmallOrBig(kindA, 9, 12)};
    case kZiPaiPengFour: return {SmallOrBig(kindA, 5, 6), SmallOrBig(kindA, 6, 9)};
    case kZiPaiOwnThreeFour: return {3, SmallOrBig(kindA, 6, 9)};
    default: return {0, 0};
    }
}

int ZiPaiWinUnits(int winScore, bool tenHuXiRule, int bonusCount, int outcome)
{
    if (winScore < (tenHuXiRule ? 10 : 15)) return 0;  // no win, nothing to pay
    // Integer division drops the remainder: under the normal rule 20 gives 5 / 3 = 1, and the
    // fixed unit makes it 2 before any extras.
    const int base = tenHuXiRule ? (winScore - 10) / 5 : (winScore - 15) / 3;
    int k = base + bonusCount + 1;
    if (outcome & kZiPaiSelfDrawn) ++k;
    if (outcome & kZiPaiWallUsedUp) ++k;
    return k;
}

int ZiPaiSettlePoints(int chairCount, int winner, int losingSeat, int outcome, int units, int* points)
{
    constexpr int kPointSlots = 8;
    std::fill(points, points + kPointSlots, 0);
    const int chairs = std::clamp(chairCount, 0, kPointSlots);
    const auto valid = [chairs](int chair) { return chair >= 0 && chair < chairs; };
    if (!valid(winner) || units <= 0) return 0;
    if (outcome & kZiPaiOnDiscard) {
        if (!valid(losingSeat) || losingSeat == winner) return 0;
        points[winner] += 2 * units;
        points[losingSeat] -= 2 * units;
    } else {
        points[winner] += 2 * units;
        // The winner's gain is fixed at twice the units, so this balances only with exactly two
        // other chairs: 3 units give +6, -3, -3. With four chairs the sum is -3, and the points
        // are wiped below.
        for (int c = 0; c < chairs; ++c)
            if (c != winner) points[c] -= units;
    }
    int sum = 0;
    for (int c = 0; c < kPointSlots; ++c) sum += points[c];
    if (sum != 0) {
        std::fill(points, points + kPointSlots, 0);
        return 0;
    }
    return 1;
}

int ZiPaiClaimPriority(int seat, int source, int bits, int nextOfSource, int previousOfSource)
{
    // The steps of 100 exceed the largest distance, 3, so distance only settles ties within one
    // kind of claim: a hu from the previous seat, 397, still beats a four from the next, 299.
    int d = -2;
    if (seat == source)
        d = 0;
    else if (seat == nextOfSource)
        d = -1;
    else if (seat == previousOfSource)
        d = -3;
    if (bits & kZiPaiClaimHu) return 400 + d;
    if (bits & (kZiPaiClaimFourFromThree | kZiPaiClaimFourFromPeng | kZiPaiClaimFourFromOwnThree)) return 300 + d;
    if (bits & kZiPaiClaimPeng) return 200 + d;
    if (bits & kZiPaiClaimChi) return 100 + d;
    return 0;
}
