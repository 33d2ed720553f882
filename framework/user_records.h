// The records of the people at a table: the application's 320-byte user
// record (also the lobby's player entry) and the 136-byte seat entry of the
// server's seat notifications and of the enter request's extension. Words
// are 32-bit little-endian, texts zero-terminated GBK.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kSeatCount = 8;
constexpr int kLookerCount = 64;
constexpr int kUserNameSize = 32;
constexpr int kSecondNameSize = 16;
constexpr int kLevelTitleSize = 16;

struct UserRecord {
    std::int32_t userId;  // 0 marks a free looker-on record
    std::int32_t flags;   // bit 0: member
    std::int32_t status;  // 12: an entry some rooms skip on entering
    std::int32_t reserved12[2];
    char name[kUserNameSize];
    char secondName[kSecondNameSize];  // shown in brackets after the name
    std::int32_t voiceKind;            // nonzero selects the second voice folder
    std::int32_t portrait;
    std::int32_t clothes;
    std::int32_t silver;
    std::int32_t level;
    char levelTitle[kLevelTitleSize];
    std::int32_t score;
    std::int32_t experience;    // the seat entry's minutes / 60
    std::int32_t disconnects;
    std::int32_t networkSpeed;
    std::int32_t results[5];    // wins, losses, draws and two more, as the server counts them
    std::int32_t tableNo;
    std::int32_t chair;         // for a looker-on the chair watched
    std::int32_t lookerOn;
    std::int32_t reserved152[2];
    std::int32_t friendFlag;
    std::int32_t unwelcomeFlag;
    std::int32_t knownFlag;
    std::int32_t reserved172[5];
    char watching[128];  // what the user watches (the game fills it for the detail box)
};
static_assert(sizeof(UserRecord) == 320);
static_assert(offsetof(UserRecord, name) == 20);
static_assert(offsetof(UserRecord, secondName) == 52);
static_assert(offsetof(UserRecord, voiceKind) == 68);
static_assert(offsetof(UserRecord, levelTitle) == 88);
static_assert(offsetof(UserRecord, score) == 104);
static_assert(offsetof(UserRecord, results) == 120);
static_assert(offsetof(UserRecord, tableNo) == 140);
static_assert(offsetof(UserRecord, lookerOn) == 148);
static_assert(offsetof(UserRecord, friendFlag) == 160);
static_assert(offsetof(UserRecord, knownFlag) == 168);
static_assert(offsetof(UserRecord, watching) == 192);

struct SeatEntry {
    std::int32_t userId;
    std::int32_t flags;
    std::int32_t status;
    std::int32_t tableNo;
    std::int32_t chair;
    std::int32_t voiceKind;
    std::int32_t portrait;
    std::int32_t networkSpeed;
    std::int32_t clothes;
    char name[kUserNameSize];
    char secondName[kSecondNameSize];
    std::int32_t silver;
    std::int32_t level;
    std::int32_t score;
    std::int32_t disconnects;
    std::int32_t results[5];  // the last one is the minutes played
    std::int32_t unread[4];
};
static_assert(sizeof(SeatEntry) == 136);
static_assert(offsetof(SeatEntry, name) == 36);
static_assert(offsetof(SeatEntry, secondName) == 68);
static_assert(offsetof(SeatEntry, silver) == 84);
static_assert(offsetof(SeatEntry, disconnects) == 96);
static_assert(offsetof(SeatEntry, results) == 100);

// The seat-name entries of notification 211910: eight of them.
struct SeatNameEntry {
    std::int32_t userId;
    char name[48];
};
static_assert(sizeof(SeatNameEntry) == 52);

// The record of the clothes (211430) and member (211440) notifications.
struct SeatValueRecord {
    std::int32_t userId;
    std::int32_t chair;
    std::int32_t value;
};
