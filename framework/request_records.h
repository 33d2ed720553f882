// The records of the framework's requests to the game server and of the
// replies it reads. Words are 32-bit little-endian, texts zero-terminated
// GBK; every byte not named is 0.
#pragma once
#include <cstddef>
#include <cstdint>

#include "brx/machine_id.h"

// Request ids.
constexpr int kReqSafeBoxOpen = 200040;
// Taking and saving share TransferRecord, but only taking fills its protection word.
constexpr int kReqSilverTake = 200041;
constexpr int kReqSilverSave = 200042;
constexpr int kReqSafeBoxQuery = 200043;
constexpr int kReqEnter = 200110;
constexpr int kReqVersion = 201001;
constexpr int kReqNetStats = 201020;
constexpr int kReqLeave = 201120;
constexpr int kReqAskLeave = 201125;
constexpr int kReqHandRunning = 201130;
constexpr int kReqTableState = 201140;
constexpr int kReqSendStart = 201160;
constexpr int kReqStartGame = 201161;
constexpr int kReqValue = 201180;
constexpr int kReqCallPlayer = 201200;
constexpr int kReqChat = 201210;
constexpr int kReqTableChat = 201211;
constexpr int kReqChangeTable = 201300;
constexpr int kReqRandomTable = 201302;
constexpr int kReqWelfareClaim = 214000;
constexpr int kReqWelfareConfig = 214010;

// Reply codes.
constexpr int kReplyOk = 10;
constexpr int kReplyText = 60031;      // the data is a message text
// The local codes share one number range with the server's, so a new one must not equal a code the
// server can send.
constexpr int kReplyTimedOut = 1030;   // local: no reply in time
constexpr int kReplyNotConnected = 1031;  // local
constexpr int kReplyEntered = 200500;
constexpr int kReplyEnteredSeats = 200510;
constexpr int kReplyHandRunning = 210030;
constexpr int kReplyLeaveWait = 210085;
constexpr int kReplyKeepPlaying = 210086;
constexpr int kReplySilverLow = 210090;
constexpr int kReplySilverHigh = 210091;
constexpr int kReplyChangeTooOften = 210092;

// Leads many of the requests, so their own fields begin at offset 16. Enter, safe box, transfer
// and net statistics records do not follow this order: the room id is at 4 here, but at 12 in
// EnterRecord and at 8 in TransferRecord.
struct RequestHeader {
    std::int32_t userId;
    std::int32_t roomId;
    std::int32_t tableNo;
    std::int32_t chair;
};
// The sizes and offsets are part of the exchange with the server; these checks stop the build when
// an edit shifts a field.
static_assert(sizeof(RequestHeader) == 16);

// 201130, 201140, 201160, 201161, 201300, 201302.
struct PaddedHeaderRecord {
    RequestHeader header;
    std::int32_t zero[4];
};
static_assert(sizeof(PaddedHeaderRecord) == 32);

// Describes two users: the first four words the one who leaves, the last three before the machine
// id the own user. The eight words take 32 bytes, the machine id 32 and the zeros 32, which makes
// 96.
struct LeaveRecord {  // 201120 and 201125
    std::int32_t userId;  // the leaving user
    std::int32_t roomId;
    std::int32_t tableNo;
    std::int32_t chair;   // the leaving user's
    std::int32_t other;   // 1 when the leaving user is not the own user
    std::int32_t ownTableNo;
    std::int32_t ownChair;
    std::int32_t ownUserId;
    char machineId[kMachineIdSize];
    std::int32_t zero[8];
};
static_assert(sizeof(LeaveRecord) == 96);

// Counts bytes, not characters: 30 two-byte GBK characters take 60, and a 31st would no longer
// fit. The field has one byte more for the ending zero.
constexpr int kChatTextMax = 61;

struct ChatRecord {  // 201210 and 201211
    RequestHeader header;
    char machineId[kMachineIdSize];
    char text[kChatTextMax + 1];
    // The text starts at 48 and ends at 110; these 18 bytes fill the record up to 128.
    char zero[18];
};
static_assert(sizeof(ChatRecord) == 128);
static_assert(offsetof(ChatRecord, text) == 48);

// Does not start with RequestHeader, since flags and game id come before the room. The numbers in
// the zero fields' names are their offsets: lookerOn at 56 takes four bytes, so zero60 follows,
// and its 12 bytes lead to enterValue at 72.
struct EnterRecord {  // 200110
    std::int32_t userId;
    std::int32_t flags;
    std::int32_t gameId;
    std::int32_t roomId;
    std::int32_t tableNo;
    std::int32_t chair;
    char machineId[kMachineIdSize];
    std::int32_t lookerOn;
    std::int32_t zero60[3];
    std::int32_t enterValue;
    std::int32_t zero76[3];
    std::int32_t enterFlags;
    std::int32_t zero92[4];
};
static_assert(sizeof(EnterRecord) == 108);
static_assert(offsetof(EnterRecord, lookerOn) == 56);
static_assert(offsetof(EnterRecord, enterValue) == 72);
static_assert(offsetof(EnterRecord, enterFlags) == 88);

// Carries no room, table or chair. The machine id runs from 12 to 44, and eight zero words
// complete the 76 bytes.
struct SafeBoxRecord {  // 200040 and 200043
    std::int32_t userId;
    std::int32_t gameId;
    std::int32_t zero8;
    char machineId[kMachineIdSize];
    std::int32_t zero44[8];
};
static_assert(sizeof(SafeBoxRecord) == 76);
static_assert(offsetof(SafeBoxRecord, machineId) == 12);

// The values start at 1, so a record left at zero names neither direction.
constexpr int kTransferToSafeBox = 1;
constexpr int kTransferToGame = 2;

// Seven words end at 28, five zero words lead to the machine id at 48, and that ends at 80, where
// seatSilver begins. Direction follows at 84.
struct TransferRecord {  // 200041 and 200042
    std::int32_t userId;
    std::int32_t gameId;
    std::int32_t roomId;
    std::int32_t tableNo;
    std::int32_t chair;
    std::int32_t amount;
    // Stays 0 in a 200042 request.
    std::int32_t protection;  // 200041 only
    std::int32_t zero28[5];
    char machineId[kMachineIdSize];
    std::int32_t seatSilver;
    std::int32_t direction;
    std::int32_t zero88[6];
};
static_assert(sizeof(TransferRecord) == 112);
static_assert(offsetof(TransferRecord, machineId) == 48);
static_assert(offsetof(TransferRecord, seatSilver) == 80);

// The name begins at 16 and has room for 31 bytes and its zero. The zero word at 48 must stay, or
// value would move away from 52.
struct WelfareClaimRecord {  // 214000
    RequestHeader header;
    char userName[32];
    std::int32_t zero48;
    std::int32_t value;
    std::int32_t place;  // 0 or 1
    std::int32_t zero60[11];
};
static_assert(sizeof(WelfareClaimRecord) == 104);
static_assert(offsetof(WelfareClaimRecord, value) == 52);

// One word longer than PaddedHeaderRecord, 36 bytes against 32, with the value directly behind the
// header at 16.
struct ValueRecord {  // 201180
    RequestHeader header;
    std::int32_t value;
    std::int32_t zero[4];
};
static_assert(sizeof(ValueRecord) == 36);

// Holds two user and chair pairs: one in the header, the other at 16 and 20. The inner userId is
// not the header's.
struct CallPlayerRecord {  // 201200
    RequestHeader header;
    std::int32_t userId;
    std::int32_t chair;
    std::int32_t zero[4];
};
static_assert(sizeof(CallPlayerRecord) == 40);

struct WelfareConfigRequest {  // 214010
    RequestHeader header;
    std::int32_t zero16;
    // Lies at 20, behind a zero word, and not at 16 as in ValueRecord.
    std::int32_t value;
    std::int32_t zero[74];
};
static_assert(sizeof(WelfareConfigRequest) == 320);

// As long as RequestHeader but laid out differently: only the user id is shared, and the next two
// words are unsigned times in milliseconds.
struct NetStatsRecord {  // 201020
    std::int32_t userId;
    std::uint32_t averageMs;
    std::uint32_t longestMs;
    std::int32_t zero;
};
static_assert(sizeof(NetStatsRecord) == 16);

// Replies.
constexpr int kVersionReplySize = 28;  // major, minor, and words not read
// The result and the query reply differ in length, eight words against six, so one size cannot
// check both.
constexpr int kSafeBoxResultSize = 32;
constexpr int kSafeBoxQuerySize = 24;
constexpr int kWelfareConfigSize = 124;
// Plain bytes without alignment of their own; a word inside should be copied out rather than read
// through a cast pointer.
struct WelfareConfig {
    unsigned char bytes[kWelfareConfigSize];
};

// The table state that the enter reply and 201140 carry for a running hand:
// one state record of the game, which its game buffer holds.
constexpr int kGameStateSize = 1560;
