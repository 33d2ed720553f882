/*
 * Reads a key as hexadecimal text; the default is written first and replaced only by a completely
 * valid setting, never by part of one.
 */
#include "framework/key_settings.h"

#include <cctype>
#include <cstring>

#include "platform/base/ini_file.h"

namespace {

// Accepts both letter cases; -1 marks any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

void ReadKey(const char* iniPath, const char* name, BYTE key[kCodecKeySize])
{
    std::memcpy(key, kDefaultCodecKey, kCodecKeySize);
    if (!iniPath || !*iniPath)
        return;
    char text[64] = {};
    GetPrivateProfileString("NETWORK", name, "", text, sizeof text, iniPath);
    BYTE parsed[kCodecKeySize];
    // The exact length is checked first, so the loop's index pairs stay within the text.
    bool valid = std::strlen(text) == 2 * kCodecKeySize;
    for (std::size_t i = 0; valid && i < kCodecKeySize; ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        valid = high >= 0 && low >= 0;
        // Two digits make a byte: "3f" is 3 * 16 + 15 = 63. After a bad digit the loop ends and
        // parsed is not used.
        parsed[i] = static_cast<BYTE>(high * 16 + low);
    }
    if (valid)
        std::memcpy(key, parsed, kCodecKeySize);
    std::memset(text, 0, sizeof text);
    std::memset(parsed, 0, sizeof parsed);
}

}  // namespace

void ReadCodecKey(const char* iniPath, BYTE key[kCodecKeySize]) { ReadKey(iniPath, "CodecKey", key); }
void ReadLobbyKey(const char* iniPath, BYTE key[kCodecKeySize]) { ReadKey(iniPath, "LobbyKey", key); }
