/*
 * Gives a test script simple string reads and writes over one client connection, and a relay that
 * joins this client to another local port. The script runs on the thread of the loopback server,
 * which also owns the sockets. A script accepts first, reads the request, answers, and then either
 * relays or closes the client.
 */
#include "tests/support/net/fake_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

FakeProxy::~FakeProxy()
{
    // The script works on this object, so it ends before any member goes.
    Join();
}

void FakeProxy::Serve(std::function<void(FakeProxy&)> script)
{
    server_.Serve([this, script = std::move(script)] { script(*this); });
}

void FakeProxy::Join() { server_.Join(); }

bool FakeProxy::Accept(int timeoutMs) { return server_.Accept(timeoutMs); }

std::string FakeProxy::Read(std::size_t n, int timeoutMs)
{
    // Sized for n bytes and then cut to what arrived, so a short or empty string means a time-out,
    // an error or a close.
    std::string out(n, '\0');
    out.resize(server_.ReadUpTo(out.data(), n, timeoutMs));
    return out;
}

std::string FakeProxy::ReadUntil(const std::string& end, int timeoutMs)
{
    std::string out;
    // Reads byte by byte so that nothing after the end mark is taken from the stream; it stays
    // there for the next read or the relay. Without the mark it stops at 65536 bytes and returns
    // what it has.
    while (out.size() < 65536 && (out.size() < end.size() || out.compare(out.size() - end.size(), end.size(), end))) {
        std::string one = Read(1, timeoutMs);
        if (one.empty())
            break;
        out += one;
    }
    return out;
}

bool FakeProxy::Send(const std::string& bytes) { return server_.SendAll(bytes.data(), bytes.size()); }

void FakeProxy::RelayTo(int port)
{
    int target = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(std::uint16_t(port));
    // If the target refuses, the client stays open and the script may still answer it.
    if (connect(target, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(target);
        return;
    }
    pollfd fds[2] = {{server_.client(), POLLIN, 0}, {target, POLLIN, 0}};
    char b[4096];
    for (;;) {
        if (poll(fds, 2, 10000) <= 0)
            break;
        bool done = false;
        for (int i = 0; i < 2 && !done; ++i) {
            // Hang-ups and errors show in revents too; recv then reports them.
            if (!fds[i].revents)
                continue;
            ssize_t r = recv(fds[i].fd, b, sizeof b, 0);
            // What one side sent goes to the other, 1 - i. A short send ends the relay like a
            // close.
            if (r <= 0 || send(fds[1 - i].fd, b, std::size_t(r), MSG_NOSIGNAL) != r)
                done = true;
        }
        if (done)
            break;
    }
    close(target);
    CloseClient();
}

void FakeProxy::CloseClient() { server_.CloseClient(); }

}  // namespace nettest
