// The other end of the game program's test control, for test harnesses and
// the lobby's screenshots: a listener on an abstract local socket whose name
// goes to the programs in ZIPAI_TEST_CONTROL, and one link for each program
// that connected, to send it line commands and read its one-line answers.
// Every wait has a bound in real time: the programs are other processes.
#pragma once
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace lobby {

using Clock = std::chrono::steady_clock;

inline int MsLeft(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

inline bool Readable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    return n > 0;
}

class ControlLink {
public:
    explicit ControlLink(int fd) : fd_(fd) {}
    ~ControlLink()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ControlLink(const ControlLink&) = delete;
    ControlLink& operator=(const ControlLink&) = delete;

    // The next line the program sent, "" when none came in time or it went.
    std::string ReadLine(int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (const auto at = pending_.find('\n'); at != std::string::npos) {
                std::string line = pending_.substr(0, at);
                pending_.erase(0, at + 1);
                return line;
            }
            if (fd_ < 0 || !Readable(fd_, MsLeft(end)))
                return "";
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd_);
                fd_ = -1;
                return "";
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // A command and its answer ("" when the program did not answer in time).
    std::string Ask(const std::string& command, int timeoutMs = 20000)
    {
        if (fd_ < 0)
            return "";
        const std::string line = command + "\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return "";
        return ReadLine(timeoutMs);
    }

    bool Open() const { return fd_ >= 0; }

private:
    int fd_;
    std::string pending_;
};

class ControlListener {
public:
    ControlListener()
    {
        static int made = 0;
        name_ = "zipai-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name_.data(), name_.size());
        const auto length = static_cast<socklen_t>(sizeof(sa_family_t) + 1 + name_.size());
        if (fd_ >= 0 && (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~ControlListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ControlListener(const ControlListener&) = delete;
    ControlListener& operator=(const ControlListener&) = delete;

    bool Listening() const { return fd_ >= 0; }
    const std::string& Name() const { return name_; }

    // The next program's link, or null when none connected in time.
    std::unique_ptr<ControlLink> Accept(int timeoutMs)
    {
        if (fd_ < 0 || !Readable(fd_, timeoutMs))
            return nullptr;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return client >= 0 ? std::make_unique<ControlLink>(client) : nullptr;
    }

private:
    int fd_ = -1;
    std::string name_;
};

}  // namespace lobby
