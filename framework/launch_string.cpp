/*
 * Converts between the launch string and its fields. Parsing splits the line, fills a copy of the
 * caller's fields, checks the ranges and only then stores the copy. Formatting writes all 15
 * fields in the order the parser reads them.
 */
#include "framework/launch_string.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "brx/utilities.h"
#include "framework/gbk_text.h"
#include "framework/user_records.h"

// Adds up in unsigned arithmetic, where overflow wraps instead of being undefined: "4294967295"
// gives -1.
std::int32_t ParseLaunchNumber(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // Kept to 32 bits as the lobby writes them (a window handle may pass 2^31).
    std::uint32_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

LaunchResult ParseLaunchFields(const std::string& commandLine, LaunchFields* fields)
{
    std::string line = commandLine;
    if (!line.empty() && line.front() == '"') {
        line.erase(0, 1);
        if (!line.empty())
            line.pop_back();
    }
    // SplitBarList works on a writable, zero-terminated buffer, which also has to outlive the
    // parts read below.
    std::vector<char> text(line.begin(), line.end());
    text.push_back('\0');
    char* parts[kLaunchMostFields] = {};
    char* rest = nullptr;
    const int count = SplitBarList(text.data(), parts, kLaunchMostFields, &rest);
    if (count < kLaunchRequiredFields)
        return LaunchResult::TooFewFields;

    auto number = [&](int i) { return ParseLaunchNumber(parts[i]); };
    // Starting from the caller's values is what preserves absent optional fields, so fields must
    // not be null.
    LaunchFields f = *fields;
    f.gameId = number(0);
    CopyGbkText(f.serverHost, sizeof f.serverHost, parts[1]);
    f.roomId = number(2);
    // The detour through a signed number loses nothing: 4000000000 becomes -294967296 and converts
    // back to 4000000000.
    f.lobbyWnd = static_cast<std::uint32_t>(number(3));
    f.field4 = number(4);
    f.userId = number(5);
    f.tableNo = number(6);
    f.chair = number(7);
    f.lookerOn = number(8);
    if (count > 9)
        f.field9 = number(9);
    if (count > 10)
        CopyGbkText(f.gameName, sizeof f.gameName, parts[10]);
    if (count > 11)
        f.serverPort = number(11);
    // The flag tells a transmitted 0 from a field that was not there.
    if (count > 12) {
        f.roomOptions = number(12);
        f.hasRoomOptions = true;
    }
    if (count > 13) {
        f.clientOptions = number(13);
        f.hasClientOptions = true;
    }
    if (count > 14) {
        f.field14 = number(14);
        f.hasField14 = true;
    }
    // The chair and the looker-on flag index the seat records, the port
    // goes to the socket: nothing out of range is taken.
    if (f.tableNo < 0 || f.chair < 0 || f.chair >= kSeatCount || (f.lookerOn != 0 && f.lookerOn != 1) ||
        f.serverPort < 0 || f.serverPort > 65535)
        return LaunchResult::Malformed;
    *fields = f;
    return LaunchResult::Ok;
}

std::string FormatLaunchString(const LaunchFields& f)
{
    // Large enough for the longest case: 13 numbers of up to 11 characters, 14 bars and texts of
    // 31 and 127 bytes make 315, plus the zero.
    char text[512];
    std::snprintf(text, sizeof text, "%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d", f.gameId, f.serverHost, f.roomId,
                  static_cast<int>(f.lobbyWnd), f.field4, f.userId, f.tableNo, f.chair, f.lookerOn, f.field9,
                  f.gameName, f.serverPort, f.roomOptions, f.clientOptions, f.field14);
    return text;
}
