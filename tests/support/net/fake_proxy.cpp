#include "tests/support/net/fake_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

FakeProxy::FakeProxy()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

FakeProxy::~FakeProxy()
{
    Join();
    CloseClient();
    close(listener_);
}

void FakeProxy::Serve(std::function<void(FakeProxy&)> script)
{
    Join();
    thread_ = std::thread([this, script = std::move(script)] { script(*this); });
}

void FakeProxy::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool FakeProxy::Accept(int timeoutMs)
{
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1)
        return false;
    client_ = accept(listener_, nullptr, nullptr);
    return client_ >= 0;
}

std::string FakeProxy::Read(std::size_t n, int timeoutMs)
{
    std::string out;
    while (out.size() < n) {
        pollfd p{client_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1)
            break;
        char b[512];
        ssize_t r = recv(client_, b, std::min(sizeof b, n - out.size()), 0);
        if (r <= 0)
            break;
        out.append(b, std::size_t(r));
    }
    return out;
}

std::string FakeProxy::ReadUntil(const std::string& end, int timeoutMs)
{
    std::string out;
    while (out.size() < 65536 && (out.size() < end.size() || out.compare(out.size() - end.size(), end.size(), end))) {
        std::string one = Read(1, timeoutMs);
        if (one.empty())
            break;
        out += one;
    }
    return out;
}

bool FakeProxy::Send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t r = send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += std::size_t(r);
    }
    return true;
}

void FakeProxy::RelayTo(int port)
{
    int target = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    if (connect(target, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(target);
        return;
    }
    pollfd fds[2] = {{client_, POLLIN, 0}, {target, POLLIN, 0}};
    char b[4096];
    for (;;) {
        if (poll(fds, 2, 10000) <= 0)
            break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            if (!fds[i].revents)
                continue;
            ssize_t r = recv(fds[i].fd, b, sizeof b, 0);
            if (r <= 0 || send(fds[1 - i].fd, b, std::size_t(r), MSG_NOSIGNAL) != r)
                done = true;
        }
        if (done)
            break;
    }
    close(target);
    CloseClient();
}

void FakeProxy::CloseClient()
{
    if (client_ >= 0)
        close(client_);
    client_ = -1;
}

}  // namespace nettest
