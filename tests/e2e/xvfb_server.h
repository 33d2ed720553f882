// A real X server for a test: Xvfb on a display it picks itself (it names
// it on a pipe), killed with the object. The programs a test starts reach
// it through DISPLAY and Qt's xcb platform.
#pragma once
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/lobby/control_link.h"

extern char** environ;

namespace e2e {

class XvfbServer {
public:
    // Waits at most timeoutMs for the server to name its display.
    explicit XvfbServer(int timeoutMs, const char* screen = "1280x800x24")
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int failed = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (failed) {
            pid_ = -1;
            ::close(fds[0]);
            return;
        }
        std::string number;
        const auto end = lobby::Clock::now() + std::chrono::milliseconds(timeoutMs);
        char c;
        while (lobby::Readable(fds[0], lobby::MsLeft(end)) && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~XvfbServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace e2e
