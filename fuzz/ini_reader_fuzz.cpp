// Ini files as other programs (the lobby, the skins) write them: read by
// section and key, and a value written into them reads back as written.
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "platform/base/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::string section(in.Text());
    const std::string key(in.Text());
    const std::string value(in.Text());
    const std::string_view file = in.Rest();
    static const std::string path = fuzz::ScratchPath("ini-reader-fuzz.ini");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), std::streamsize(file.size()));
    }
    char out[256];
    const DWORD n = GetPrivateProfileString(section.c_str(), key.c_str(), "default", out, sizeof out, path.c_str());
    fuzz::Check(n < sizeof out && out[n] == 0, "value not terminated where it says");
    GetPrivateProfileInt(section.c_str(), key.c_str(), -7, path.c_str());

    // A value without line breaks or edge blanks, under names that can be
    // written, comes back as it went in.
    const auto plain = [](const std::string& t) {
        return t.find_first_of("\r\n") == std::string::npos && (t.empty() || (t.front() != ' ' && t.back() != ' ' &&
                                                                                t.front() != '\t' && t.back() != '\t'));
    };
    const bool nameable = !section.empty() && !key.empty() && plain(section) && plain(key) &&
                          section.find_first_of("[]") == std::string::npos && key.find('=') == std::string::npos &&
                          key.front() != '[' && key.front() != ';';
    if (nameable && plain(value) && value.size() < sizeof out) {
        if (WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), path.c_str())) {
            GetPrivateProfileString(section.c_str(), key.c_str(), "default", out, sizeof out, path.c_str());
            fuzz::Check(value == out, "a written value reads back otherwise");
        }
    }
    return 0;
}
