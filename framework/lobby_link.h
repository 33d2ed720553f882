// The client's side of the lobby link that start-up and the services need:
// the leave record, the registration of the frame, web signatures, and the
// decipher step of the lobby's payloads.
#pragma once
#include <cstdint>
#include <vector>

#include "brx/packet_codec.h"
#include "framework/user_records.h"
#include "platform/base/win_types.h"

struct LobbyLeaveRecord {
    std::uint32_t frameWnd;  // 0 during start-up
    std::int32_t userId;
    std::int32_t tableNo;
    std::int32_t chair;
    std::int32_t serverMajor;  // when a newer server major version was found
    std::int32_t lookerOn;
    std::int32_t lostDuringHand;
    std::int32_t gameId;
    std::int32_t serverMinor;  // when a newer server minor version was found
    std::int32_t zero[38];
};
static_assert(sizeof(LobbyLeaveRecord) == 188);

constexpr int kSignTextSize = 256;
constexpr int kSignAnswerSize = 272;
constexpr DWORD kSignWaitMs = 6000;

// The lobby's answer (kind 14), after the decipher step.
struct SignAnswer {
    std::int32_t userId;
    std::int32_t zero4;
    char text[260];
    std::uint32_t requestId;
};
static_assert(sizeof(SignAnswer) == kSignAnswerSize);
static_assert(offsetof(SignAnswer, requestId) == 268);

// A pending request for a web signature; it stays until the application
// goes, so that a late answer always finds it.
struct SignRequest {
    std::int32_t userId = 0;
    HANDLE answered = nullptr;  // manual reset; null once the wait ended
    char text[kSignTextSize + 24] = {};
    std::uint32_t id = 0;
};

// The lobby's payloads are raw AES-128 blocks (ECB, no stage header) under
// a key both programs hold: product ini section "NETWORK", key "LobbyKey",
// 32 hexadecimal digits; the library's default otherwise.
void ReadLobbyKey(const char* iniPath, BYTE key[kCodecKeySize]);
// False for a length that is not a whole number of blocks.
bool DecipherLobbyPayload(const BYTE key[kCodecKeySize], const void* data, std::size_t length,
                          std::vector<BYTE>* out);
bool EncipherLobbyPayload(const BYTE key[kCodecKeySize], const void* data, std::size_t length,
                          std::vector<BYTE>* out);

// A user record the lobby sent (length bytes of it; a shorter record is
// padded with zeros); its texts are cut to end within their fields.
UserRecord LobbyUserRecord(const BYTE* data, int length);
