// Helpers the engine foundation's tests share: files, a decoded package, a
// day of the engine log of one's own.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/pps_decoder.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace foundation_test {

using Bytes = std::vector<std::uint8_t>;

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path)
{
    Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A decoded package that frees itself.
struct DecodedPps {
    DWORD size = 0;
    ImageData image;
    std::string paletteName, error;
    explicit DecodedPps(const Bytes& file) { size = DecodePps(file.data(), file.size(), image, &paletteName, &error); }
    ~DecodedPps() { FreeImageData(image); }
    DecodedPps(const DecodedPps&) = delete;
    DecodedPps& operator=(const DecodedPps&) = delete;
    Bytes Pixels() const { return Bytes(image.pixels, image.pixels + image.bufferSize); }
};

// Runs the manual clock on a day that no other test program writes engine
// logs for, with that day's log file removed; returns the file's native path.
inline std::string UseLogDay(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    platform::UseManualClock(1000);
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    platform::SetManualLocalTime(t);
    std::string path = platform::NativePath(GameLogPathForToday());
    std::remove(path.c_str());
    return path;
}

}  // namespace foundation_test
