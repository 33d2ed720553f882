/*
 * Picks the request a seat would send in the table's current phase, or none when it has no move.
 * The phase decides who may act: the opening seat, the chair whose turn it is, or, on an offer, a
 * chair whose claim does not stand yet. AnswerOffer tries the claims in a fixed order and ends in
 * a pass, so an offer open to the chair gets some answer.
 */
#include "tools/game_server/game_seat_bot.h"

#include <algorithm>

#include "tools/game_server/game_claims.h"

namespace gameserver {

namespace {

BotRequest Claim(std::uint32_t id, int userId, int tableNo, const ZiPaiClaimRecord& claim)
{
    return BotRequest{id, ClaimRequestBody(id, userId, tableNo, claim)};
}

std::optional<BotRequest> AnswerOffer(ZiPaiRules& rules, const GameTable& table, int chair, int userId, int tableNo)
{
    // Silence, not a pass: a chair with no option has nothing to answer, and one whose claim
    // already stands would otherwise claim again on the next call.
    if (rules.m_noOption[chair] || table.HoldsClaim(chair))
        return std::nullopt;
    const int options = rules.m_claimOptions[chair];
    ZiPaiClaimRecord claim{};
    std::uint32_t id = 0;
    if (options & kZiPaiClaimHu) {
        ZiPaiClaimRecord hu = ClaimOnOffer(rules, chair);
        hu.listed[0] = 0;  // no opening code
        return Claim(kReqHu, userId, tableNo, hu);
    }
    if (FourClaim(rules, chair, options, &claim, &id))
        return Claim(id, userId, tableNo, claim);
    // The option bit alone is not enough: the helper can still refuse, and the choice then falls
    // through to the next claim.
    if ((options & kZiPaiClaimPeng) && PengClaim(rules, chair, &claim))
        return Claim(kReqPeng, userId, tableNo, claim);
    if ((options & kZiPaiClaimChi) && ChiClaim(rules, chair, &claim))
        return Claim(kReqChi, userId, tableNo, claim);
    return Claim(kReqPass, userId, tableNo, ClaimOnOffer(rules, chair));
}

}  // namespace

std::optional<BotRequest> ChooseBotRequest(ZiPaiRules& rules, const GameTable& table, int chair, int userId,
                                           int tableNo)
{
    if (chair < 0 || chair >= kZiPaiSeats)
        return std::nullopt;
    switch (table.phase()) {
    case HandPhase::OpeningHu: {
        if (chair != table.openingSeat())
            return std::nullopt;
        ZiPaiClaimRecord claim = ClaimOnOffer(rules, chair);
        // An opening claim takes no offered card, so its source is the chair itself and its card
        // -1.
        claim.source = chair;
        claim.card = -1;
        claim.listed[0] = rules.m_openingFlag[chair] & (kOpeningDealtWin | kOpeningManySets);
        return Claim(kReqHu, userId, tableNo, claim);
    }
    case HandPhase::Discard: {
        if (chair != rules.GetTurnChair())
            return std::nullopt;
        const int card = ChooseDiscard(rules, chair);
        if (card < 0)
            return std::nullopt;
        return BotRequest{kReqDiscard, DiscardRequestBody(userId, tableNo, chair, card)};
    }
    case HandPhase::Draw:
        if (chair != rules.GetTurnChair())
            return std::nullopt;
        return BotRequest{kReqDraw, DrawRequestBody(userId, tableNo, chair)};
    case HandPhase::Offer:
        return AnswerOffer(rules, table, chair, userId, tableNo);
    case HandPhase::Idle:
        break;
    }
    return std::nullopt;
}

}  // namespace gameserver
