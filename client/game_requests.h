// The game's requests to the game server and the records they carry, which
// the server relays back as notifications. Words are 32-bit little-endian,
// every byte not named is 0; the first 16 bytes are the sender's identity
// head {user id, room id, table, chair}.
#pragma once
#include <cstddef>
#include <cstdint>

#include "brx/machine_id.h"
#include "framework/request_records.h"

// Request ids (the notifications that relay them carry the same ids).
constexpr int kReqWatchAsk = 221050;         // ask to see a player's cards
constexpr int kReqWatchPermission = 221052;  // the player's answer
constexpr int kReqMove = 221080;             // discard
constexpr int kReqDraw = 229000;
constexpr int kReqPass = 229005;
constexpr int kReqPeng = 229025;
constexpr int kReqChi = 229030;
constexpr int kReqFourMove = 229045;         // four of a kind (option 0x200)
constexpr int kReqFourOnMeld = 229049;       // four of a kind on a shown meld
constexpr int kReqHu = 229080;
constexpr int kReqGameMessage = 229500;      // to every seat of the table
constexpr int kReqServerMessage = 229510;    // to the server only
constexpr int kReqExitAsk = 400006;
constexpr int kReqExitReply = 400007;

// Every id above this one is a game request.
constexpr int kLastFrameworkRequest = 220000;

// Reply codes the callers act on.
constexpr int kReplyWaitingForSeats = 210050;  // accepted, the other seats still decide
constexpr int kReplyRequestFailed = 10100;     // local: no reply came

constexpr int kMoveCardRoom = 64;

struct MoveRequest {  // 221080, sent as 104 + 4 x count bytes
    RequestHeader header;
    std::int32_t zero16;
    std::int32_t tableNo;
    std::int32_t chair;
    std::int32_t userId;
    char machineId[kMachineIdSize];
    std::int32_t zero64[4];
    std::int32_t one;  // 1
    std::int32_t zero84[4];
    std::int32_t count;
    std::int32_t cards[kMoveCardRoom];
};
static_assert(offsetof(MoveRequest, machineId) == 32);
static_assert(offsetof(MoveRequest, one) == 80);
static_assert(offsetof(MoveRequest, count) == 100);
static_assert(offsetof(MoveRequest, cards) == 104);
constexpr int kMoveHeadSize = static_cast<int>(offsetof(MoveRequest, cards));

struct DrawRequest {  // 229000
    RequestHeader header;
    std::int32_t zero16;
    std::int32_t tableNo;
    std::int32_t chair;
    std::int32_t userId;
    std::int32_t zero32[16];
};
static_assert(sizeof(DrawRequest) == 96);
constexpr int kDrawReplySize = 56;

// The claims: bytes 12..31 follow the rules' claim record (claiming seat,
// source seat, claimed card, two hand cards).
struct PassRequest {  // 229005
    RequestHeader header;
    std::int32_t pendingSeat;
    std::int32_t pendingCard;
    std::int32_t zero24[4];
};
static_assert(sizeof(PassRequest) == 40);

struct PengRequest {  // 229025
    RequestHeader header;
    std::int32_t pendingSeat;
    std::int32_t pendingCard;
    std::int32_t handCards[2];
    std::int32_t minusOne;  // -1
    std::int32_t zero36[7];
};
static_assert(sizeof(PengRequest) == 64);

struct ChiRequest {  // 229030
    RequestHeader header;
    std::int32_t pendingSeat;
    std::int32_t pendingCard;
    std::int32_t handCards[2];
    std::int32_t pendingAgain;
    std::int32_t extra[2][3];  // -1 where a group is absent
    std::int32_t extraCount;   // 0, 1 or 2
    std::int32_t zero64[5];
};
static_assert(sizeof(ChiRequest) == 84);
static_assert(offsetof(ChiRequest, extra) == 36);
static_assert(offsetof(ChiRequest, extraCount) == 60);

struct FourRequest {  // 229045 and 229049
    RequestHeader header;
    std::int32_t pendingSeat;
    std::int32_t pendingCard;
    std::int32_t ownCards[3];
    std::int32_t meldType;  // 0 for 229045; 256 or 1024 for 229049
    std::int32_t zero40[6];
};
static_assert(sizeof(FourRequest) == 64);

struct HuRequest {  // 229080
    RequestHeader header;
    std::int32_t seat;  // the pending card's, or the own at the opening
    std::int32_t card;  // the pending card, -1 at the opening
    std::int32_t word;  // 0, or the own opening option word
    std::int32_t zero28[5];
};
static_assert(sizeof(HuRequest) == 48);

struct WatchAskRequest {  // 221050
    RequestHeader header;
    std::int32_t zero16[4];
};
static_assert(sizeof(WatchAskRequest) == 32);

// 221052 and 400007, and the notifications 221160 and 400007 that relay
// them (word 0 then holds the answering user's id).
struct AnswerRecord {
    RequestHeader header;
    std::int32_t askingUserId;
    std::int32_t yes;  // allow / agree (1) or forbid / refuse (0)
    std::int32_t zero24[4];
};
static_assert(sizeof(AnswerRecord) == 40);

constexpr int kExitReasonSize = 64;

struct ExitAskRecord {  // 400006, request and notification
    RequestHeader header;
    char reason[kExitReasonSize];  // zero-terminated, zero-padded
};
static_assert(sizeof(ExitAskRecord) == 80);

constexpr int kGameMessagePayloadMax = 256;

struct GameMessage {  // 229500 and 229510, sent as 40 + n bytes
    RequestHeader header;
    std::int32_t target;  // the caller's for 229500, -1 for 229510
    std::int32_t gameId;
    std::int32_t subCode;
    std::int32_t zero28;
    std::int32_t failureFlag;
    std::uint16_t length;  // n, at most 256
    unsigned char payload[kGameMessagePayloadMax];
    unsigned char pad[2];
};
static_assert(sizeof(GameMessage) == 296);
static_assert(offsetof(GameMessage, length) == 36);
static_assert(offsetof(GameMessage, payload) == 38);
constexpr int kGameMessageHeadSize = 40;

// Game-message sub-codes.
constexpr int kGmPlayerBack = 19840324;
constexpr int kGmPlayerOffline = 19840325;
constexpr int kGmMoveCard = 19840326;
constexpr int kGmFanxinCard = 19840327;
constexpr int kGmAutoPlay = 19840328;
constexpr int kGmReentered = 19840329;
constexpr int kGmNetBroken = 19840330;
constexpr int kGmOnlineCheck = 19840332;
constexpr int kGmOnlineFollowup = 19840333;
constexpr int kGmOnlineList = 19840334;
constexpr int kGmOnlineAnswer = 19840335;
constexpr int kGameMessageTarget = -2;  // every seat of the table
