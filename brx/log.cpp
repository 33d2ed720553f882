#include "brx/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "brx/utilities.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace {

constexpr int kPrefixSize = 260;
constexpr int kStampLength = 22;  // "yyyy/mm/dd  hh:mm:ss  "

// Constant-initialised and trivially destroyed in practice, so it exists for
// every caller, before LogInit and during static destruction alike.
std::mutex g_lock;
bool g_open = false;
char g_prefix[kPrefixSize] = "BRXLog";
unsigned g_flags = kLogDefaultFlags;

void WriteLine(const char* fileName, const char* line, std::size_t length)
{
    // One write per line on an O_APPEND descriptor: other writers of the same
    // daily file never interleave inside a line.
    int fd = ::open(fileName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ssize_t written = ::write(fd, line, length);
    (void)written;  // a lost line is not reported
    ::close(fd);
}

}  // namespace

void LogInit(const char* prefix, unsigned flags)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (prefix)
        std::snprintf(g_prefix, sizeof g_prefix, "%s", prefix);
    if (flags)
        g_flags = flags;
    g_open = true;
}

void LogShutdown()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_open = false;
}

void LogPrintf(const char* format, ...)
{
    if (!format)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_open)
        return;

    SYSTEMTIME now{};
    GetLocalTime(&now);
    char line[kLogBufferSize];
    int length = std::snprintf(line, sizeof line, "%04d/%02d/%02d  %02d:%02d:%02d  ", now.wYear, now.wMonth,
                               now.wDay, now.wHour, now.wMinute, now.wSecond);
    if (length != kStampLength)
        length = static_cast<int>(std::strlen(line));

    const bool lineEnd = (g_flags & kLogLineEnd) != 0;
    // Room for the text: the line buffer less the stamp, the line end and the zero.
    const int room = kLogBufferSize - length - (lineEnd ? 2 : 0);
    va_list args;
    va_start(args, format);
    int textLength = std::vsnprintf(line + length, static_cast<std::size_t>(room), format, args);
    va_end(args);
    if (textLength < 0)
        textLength = 0;
    length += textLength < room ? textLength : room - 1;
    if (lineEnd) {
        line[length++] = '\r';
        line[length++] = '\n';
    }
    line[length] = '\0';

    if (!(g_flags & kLogToFile))
        return;
    char folder[MAX_PATH];
    GetProgramFolder(folder);
    std::string fileName = folder;
    fileName += g_prefix;
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d.log", now.wYear, now.wMonth, now.wDay);
    fileName += date;
    WriteLine(platform::NativePath(fileName.c_str()).c_str(), line, static_cast<std::size_t>(length));
}

int GetProgramFolder(char* out)
{
    if (!out)
        return 0;
    char module[MAX_PATH] = {};
    DWORD length = GetModuleFileName(nullptr, module, sizeof module);
    if (length == 0 || length >= sizeof module)
        module[0] = '\0';  // a cut name would name the wrong folder
    GetPathParts(module, kPathDrive | kPathDirectory, out);
    return 1;
}
