// The records the stand-in lobby sends and takes, laid out by hand (words
// little-endian, texts zero-terminated GBK), and the raw AES-128 blocks
// (ECB, no stage header) its payloads travel in.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_types.h"

namespace lobby {

using Bytes = std::vector<BYTE>;
using LobbyKey = std::array<BYTE, 16>;

constexpr std::size_t kRoomBlockSize = 444;
constexpr std::size_t kTableBlockSize = 176;
constexpr std::size_t kUserRecordSize = 320;
constexpr std::size_t kTitleListSize = 360;
constexpr std::size_t kLeaveRecordSize = 188;
constexpr std::size_t kSignAnswerSize = 272;

// The messages and record kinds of the link.
constexpr UINT kRegister = WM_APP + 4357;
constexpr UINT kForward = WM_APP + 4359;
constexpr UINT kUserInfo = WM_APP + 4360;
constexpr UINT kSign = WM_APP + 4364;
constexpr DWORD kKindEnterData = 1;
constexpr DWORD kKindLeave = 2;
constexpr DWORD kKindLookerOnJoined = 4;
constexpr DWORD kKindLeaveLost = 5;
constexpr DWORD kKindPlayerQuit = 6;
constexpr DWORD kKindLobbyMessage = 7;
constexpr DWORD kKindSignAnswer = 14;

struct LobbyUser {
    std::int32_t userId = 0;
    std::int32_t chair = 0;
    std::string name;
    std::int32_t lookerOn = 0;
    std::int32_t tableNo = 0;
    std::int32_t silver = 1000;
    std::int32_t status = 0;
};

struct RoomSettings {
    std::string areaName = "华东区";
    std::string roomName = "新手房";
    std::string webBase;
    std::string noticeBase;
    std::int32_t noticeNumber = 1;
    std::int32_t noticeDelay = 0;  // seconds; 0: no repeated notice
    std::int32_t roomOptions = 0;
    std::int32_t clientOptions = 0;
    std::string levelTitles;       // "a|b|c", empty: no list
};

// The leave record as the lobby reads it.
struct LeaveRecord {
    std::uint32_t frame = 0;
    std::int32_t userId = 0, tableNo = 0, chair = 0, serverMajor = 0, lookerOn = 0, lostDuringHand = 0, gameId = 0,
                 serverMinor = 0;
};

Bytes UserRecordBytes(const LobbyUser& user);
Bytes EnterDataBytes(const RoomSettings& room, std::int32_t tableNo, const std::vector<LobbyUser>& players,
                     const std::vector<LobbyUser>& lookers);
// Kind 6: lobby window, user id, table number, chair.
Bytes PlayerQuitBytes(std::uint32_t lobbyWnd, std::int32_t userId, std::int32_t tableNo, std::int32_t chair);
Bytes SignAnswerBytes(std::int32_t userId, const std::string& text, std::uint32_t requestId);
// False for a record shorter than the leave record.
bool ReadLeaveRecord(const BYTE* data, std::size_t size, LeaveRecord* out);

// Pads to whole blocks with zeros and enciphers them.
Bytes Encipher(const LobbyKey& key, const Bytes& plain);
Bytes Decipher(const LobbyKey& key, const Bytes& blocks);

// The key from an ini file's "NETWORK" "LobbyKey" (32 hexadecimal digits),
// the library's default without a valid one.
LobbyKey ReadLobbyKeySetting(const std::string& iniPath);

}  // namespace lobby
