// How the host describes one player move to the meld layer, and the layer's
// status, option and card-state codes.
#pragma once
#include <cstdint>

#include "platform/base/win_types.h"

// One move: a claim on a discard or a move on the claimant's own cards.
struct ClaimRecord {
    std::int32_t head[3];  // the host's own
    std::int32_t claimant;  // for a bonus card: the seat
    std::int32_t source;    // the discarder, or the claimant itself; for a bonus card: the card
    std::int32_t card;
    std::int32_t listed[3];  // the claimant's cards; for a hu: situation, robbed-four kind
    std::int32_t fourKind;   // 1 made on a discard, 2 added to a shown three
    std::int32_t extra;      // the host's own
};
static_assert(sizeof(ClaimRecord) == 44);

// Move record as the host passes it to PrepareRecord: a seat and a card list.
constexpr int kMoveRecordSeat = 3;
constexpr int kMoveRecordFlagA = 20;
constexpr int kMoveRecordFlagB = 25;
constexpr int kMoveRecordCards = 26;  // 64 card ids
constexpr int kMoveRecordInts = kMoveRecordCards + 64;

// Status bits of this layer.
constexpr DWORD kStatusOwnTurn = 0x100;
constexpr DWORD kStatusAfterChi = 0x20;
constexpr DWORD kStatusAfterPeng = 0x40;
constexpr DWORD kStatusAfterFour = 0x80;
constexpr DWORD kStatusClaimWait = 0x400;
constexpr DWORD kStatusStopped = 0x1000000;
constexpr DWORD kStatusRobExposedFour = 0x2000000;
constexpr DWORD kStatusRobAddedFour = 0x4000000;
constexpr DWORD kStatusRobOther = 0x8000000;
constexpr DWORD kStatusRobBits = kStatusRobExposedFour | kStatusRobAddedFour | kStatusRobOther;

// Table option bits this layer reads.
constexpr DWORD kOptionWildcards = 0x1;
constexpr DWORD kOptionWildcardIsNext = 0x2;
constexpr DWORD kOptionSubstituteShape = 0x4;
constexpr DWORD kOptionSixteenCards = 0x10;
constexpr DWORD kOptionNoChi = 0x100;
constexpr DWORD kOptionNoWinOnDiscard = 0x200;
constexpr DWORD kOptionRobExposedFour = 0x1000;
constexpr DWORD kOptionRobAddedFour = 0x2000;
constexpr DWORD kOptionWildcardRun = 0x20000;
constexpr DWORD kOptionSeveralWinners = 0x40000;
constexpr DWORD kOptionPayForAll = 0x80000;
constexpr DWORD kOptionSecondDice = 0x10000000;

// Card states of this layer.
constexpr int kCardPengHand = 10;
constexpr int kCardPengClaimed = 30;
constexpr int kCardChiHand = 14;
constexpr int kCardChiClaimed = 34;
constexpr int kCardFourOwn = 12;
constexpr int kCardFourClaimed = 32;
constexpr int kCardBonusAside = 16;

// Claim option and request bits.
constexpr int kClaimPeng = 0x1;
constexpr int kClaimFour = 0x2;
constexpr int kClaimChi = 0x4;
constexpr int kClaimHu = 0x8;

// Situation bits of a hu.
constexpr int kSituationDiscard = 1;
constexpr int kSituationSelfDrawn = 2;
constexpr int kSituationRobbedFour = 4;

// The meld lists of a seat.
constexpr int kListPeng = 0;
constexpr int kListChi = 1;
constexpr int kListFourFromThree = 2;
constexpr int kListConcealedFour = 3;
constexpr int kListAddedFour = 4;

constexpr int kClaimFlagOnlyActor = 0x20;
constexpr int kRefusedWinScore = -1000;
constexpr int kReplyRefused = 229100;
constexpr int kReplyFailed = 10100;
