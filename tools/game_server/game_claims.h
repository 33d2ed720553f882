// The moves a seat can make with its own cards, built from the rules
// object's state: the claims on the open card (a four, a peng, a chi with
// the further combinations that lay down every loose copy of the kind) and
// a card to discard. The automatic players choose with them, and the table
// makes a four for a seat whose claim window ran out.
#pragma once
#include <cstdint>
#include <vector>

#include "rules/zipai_rules.h"

namespace gameserver {

// A claim of the seat on the open card, without cards yet.
ZiPaiClaimRecord ClaimOnOffer(ZiPaiRules& rules, int seat);
// The seat's cards in hand, in wall order.
std::vector<int> HandCards(ZiPaiRules& rules, int seat);

// A four on the open card by one of the option bits 0x200, 0x100, 0x400 the
// seat was offered: the claim and the request that makes it.
bool FourClaim(ZiPaiRules& rules, int seat, int options, ZiPaiClaimRecord* claim, std::uint32_t* requestId);
bool PengClaim(ZiPaiRules& rules, int seat, ZiPaiClaimRecord* claim);
// A chi the rules accept and after which the seat still has a card to discard.
bool ChiClaim(ZiPaiRules& rules, int seat, ZiPaiClaimRecord* claim);
// After the chi some kind is held once or twice.
bool LeavesCardToDiscard(ZiPaiRules& rules, int seat, const ZiPaiClaimRecord& chi);
// A card the seat may discard that breaks no three and, where it can, no pair
// and no combination; -1 when every kind is held three times or more.
int ChooseDiscard(ZiPaiRules& rules, int seat);

}  // namespace gameserver
