// The music track's command strings, played on SDL2_mixer's music stream.
// A device is named by its file path, as the strings name it:
//   "open <path>", "play <path>", "status <path> mode" (reply "playing" or
//   "stopped"), "seek <path> to start", "close <path>".
// Playback runs in the background; one track sounds at a time.
#pragma once
#include "platform/base/win_types.h"

// Error codes of the command strings the player may see.
constexpr DWORD kMciUnrecognizedCommand = 261;
constexpr DWORD kMciInvalidDeviceName = 263;
constexpr DWORD kMciFileNotFound = 275;
constexpr DWORD kMciDeviceOpen = 289;
constexpr DWORD kMciHardware = 262;

// 0 on success, else an error code; the text answer goes to reply (cut to
// replySize with its terminating zero; empty on errors).
DWORD SendMciCommand(const char* command, char* reply, UINT replySize);
