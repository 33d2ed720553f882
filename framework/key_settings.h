// The deployment's keys, read from the product ini file (section "NETWORK",
// 32 hexadecimal digits each). Client and peers must hold the same values;
// without a valid setting the library's default key is used. Keys are never
// logged or shown.
#pragma once
#include "brx/packet_codec.h"

// The game server's codec key ("CodecKey").
void ReadCodecKey(const char* iniPath, BYTE key[kCodecKeySize]);
// The key of the lobby's payloads ("LobbyKey").
void ReadLobbyKey(const char* iniPath, BYTE key[kCodecKeySize]);
