// The launch string the lobby starts the client with: 15 '|'-separated
// fields "%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d" (game id, server
// host, room id, lobby window, field 4, user id, table, chair, looker-on
// flag, field 9, game display name, server port, room options, client
// options, field 14). Fields 0 to 8 are required.
#pragma once
#include <cstdint>
#include <string>

constexpr int kServerHostSize = 32;   // 31 bytes and the zero
constexpr int kGameNameSize = 128;    // 127 bytes and the zero
constexpr int kLaunchRequiredFields = 9;
constexpr int kLaunchMostFields = 30;

struct LaunchFields {
    std::int32_t gameId = 0;
    char serverHost[kServerHostSize] = {};
    std::int32_t roomId = 0;
    std::uint32_t lobbyWnd = 0;  // the lobby's window handle, 32 bits in decimal
    std::int32_t field4 = 0;
    std::int32_t userId = 0;
    std::int32_t tableNo = -1;
    std::int32_t chair = -1;
    std::int32_t lookerOn = 0;
    std::int32_t field9 = 0;
    std::int32_t serverPort = 0;  // 0: the default port
    char gameName[kGameNameSize] = {};
    // Room block words 16, 292 and 308; each taken only when its field is there.
    bool hasRoomOptions = false, hasClientOptions = false, hasField14 = false;
    std::int32_t roomOptions = 0;
    std::int32_t clientOptions = 0;
    std::int32_t field14 = 0;
};

enum class LaunchResult {
    Ok,
    TooFewFields,  // not started from the lobby
    Malformed,     // a field out of its range
};

// Parses commandLine into fields, which keeps its values for fields 9 to 14
// that are absent. A malformed string leaves fields unchanged.
LaunchResult ParseLaunchFields(const std::string& commandLine, LaunchFields* fields);

// A launch-string number: optional blanks, an optional sign and decimal
// digits up to the first other character, kept to 32 bits; 0 without digits.
std::int32_t ParseLaunchNumber(const char* text);

// The launch string that starts the client again with these fields.
std::string FormatLaunchString(const LaunchFields& fields);
