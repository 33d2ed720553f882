#include "engine/foundation/engine_log.h"

#include <cstdarg>
#include <cstdio>

#include "engine/foundation/engine_paths.h"
#include "platform/base/clock.h"

namespace {

void LogFileName(const SYSTEMTIME& now, char* out, std::size_t size)
{
    std::snprintf(out, size, "Game%d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
}

}  // namespace

const char* GameLogPathForToday()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char name[64];
    LogFileName(now, name, sizeof name);
    return GetPathBesideExe(name);
}

void WriteGameLog(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    // One reading of the clock names the file and stamps the line, so a line
    // written at midnight lands in the file of the day it carries.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char name[64];
    LogFileName(now, name, sizeof name);
    char line[1200];
    int length = std::snprintf(line, sizeof line, "%02d/%02d/%02d     %02d:%02d:%02d      %s\r\n", now.wYear, now.wMonth,
                               now.wDay, now.wHour, now.wMinute, now.wSecond, message);
    if (length <= 0)
        return;
    std::FILE* file = OpenEngineFile(GetPathBesideExe(name), "ab");
    if (!file)
        return;
    std::fwrite(line, 1, static_cast<std::size_t>(length) < sizeof line ? length : sizeof line - 1, file);
    std::fclose(file);
}
