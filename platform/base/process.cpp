/*
 * Starts other programs from an argument vector and hands web addresses to the desktop's opener.
 * OpenWebAddress lets an address through only when IsWebAddress accepts it, converts it to UTF-8
 * and passes it to StartProgram as one argument.
 */
#include "platform/base/process.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/base/text.h"

extern char** environ;

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    if (program.empty())
        return false;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // The program runs on by itself; reap it when it ends so no zombie stays.
    try {
        // waitpid would block the caller, so a detached thread waits; if that thread cannot be
        // made, the program still runs and true is returned.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    }
    return true;
}

bool IsWebAddress(const std::string& url)
{
    auto startsNoCase = [&](const char* prefix) { return strncasecmp(url.c_str(), prefix, strlen(prefix)) == 0; };
    size_t schemeLength = startsNoCase("http://") ? 7 : startsNoCase("https://") ? 8 : 0;
    if (schemeLength == 0 || url.size() <= schemeLength)
        return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F || c == ' ')
            return false;
    return true;
}

bool OpenWebAddress(const std::string& url)
{
    if (!IsWebAddress(url))
        return false;
    return StartProgram("xdg-open", {GbkToUtf8(url)});
}

}  // namespace platform
