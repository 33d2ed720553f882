/*
 * Reads an ini value through a 1024-byte buffer, so at most 1023 bytes arrive before the cut to
 * the caller's limit.
 */
#include "framework/ini_text.h"

#include "framework/gbk_text.h"
#include "platform/base/ini_file.h"

std::string ReadIniText(const char* section, const char* key, const char* defaultValue, const std::string& file,
                        std::size_t most)
{
    char raw[1024] = {};
    GetPrivateProfileString(section, key, defaultValue, raw, sizeof raw, file.c_str());
    std::string text(raw);
    text.resize(GbkPrefixLength(text.data(), text.size(), most));
    return text;
}
