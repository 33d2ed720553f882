/*
 * Starts a real proxy program as a child process and makes sure it is gone afterwards. A test
 * usually picks a port, writes a configuration into a fresh folder, and then calls Start, which
 * returns once the port answers. The child leads its own process group, so Stop reaches its
 * helpers too. The stored process id is -1 whenever there is nothing to stop.
 */
#include "tests/support/net/proxy_launcher.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace nettest {

int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Closing frees the port for the proxy, but another process could take it first.
    close(fd);
    return ntohs(a.sin_port);
}

bool Executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::string MakeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/netproxy.XXXXXX";
    // mkdtemp replaces the X's in the string itself and makes the folder for its owner only, hence
    // the wider mode below.
    if (!mkdtemp(pattern.data()))
        return {};
    chmod(pattern.c_str(), 0755);  // the proxies drop to "nobody"
    return pattern;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close comes first in the test so that it happens even after a failed write; buffered
    // text may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

namespace {

bool Accepts(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

}  // namespace

ProxyProcess::~ProxyProcess() { Stop(); }

bool ProxyProcess::Start(const std::vector<std::string>& argv, int port, const std::string& logPath)
{
    std::vector<char*> args;
    // The pointers borrow the caller's strings, which live until after the fork.
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Set here and again in the parent, because either may run first and the group must exist
        // before it is signalled.
        setpgid(0, 0);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execv(args[0], args.data());
        // _exit skips the exit handlers and stream buffers copied from the parent; 127 tells that
        // the program could not be run.
        _exit(127);
    }
    if (pid_ < 0)
        return false;
    setpgid(pid_, pid_);
    // The proxy starts on its own; nothing to step, so look every 20 ms.
    for (int i = 0; i < 250; ++i) {
        if (Accepts(port))
            return true;
        int status;
        // The proxy ended by itself. It is reaped here and its id forgotten, so that Stop will not
        // signal an id that may since belong to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        poll(nullptr, 0, 20);
    }
    Stop();
    return false;
}

void ProxyProcess::Stop()
{
    if (pid_ <= 0)
        return;
    // A negative id means the whole group. It gets 100 times 20 ms, 2 seconds, to end before it is
    // killed.
    kill(-pid_, SIGTERM);
    int status;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            kill(-pid_, SIGKILL);  // children left in the group
            pid_ = -1;
            return;
        }
        poll(nullptr, 0, 20);
    }
    kill(-pid_, SIGKILL);
    // Waits without a limit, as SIGKILL cannot be ignored, and leaves no zombie.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace nettest
