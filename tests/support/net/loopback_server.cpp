/*
 * Wraps a listening socket, one client socket and one script thread. The constructor is already
 * listening, so a client can connect before the script reaches Accept. Accept fills the client
 * socket, which the reads and writes use until it is closed or reset.
 */
#include "tests/support/net/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

LoopbackServer::LoopbackServer()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname reads back which it was.
    a.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 4);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

LoopbackServer::~LoopbackServer()
{
    // The script may still be using the sockets, so it has to end before they are closed.
    Join();
    CloseClient();
    if (listener_ >= 0)
        close(listener_);
}

void LoopbackServer::Serve(std::function<void()> script)
{
    // Assigning to a std::thread that is still joinable would end the program.
    Join();
    thread_ = std::thread(std::move(script));
}

void LoopbackServer::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool LoopbackServer::Accept(int timeoutMs)
{
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1)
        return false;
    client_ = accept(listener_, nullptr, nullptr);
    return client_ >= 0;
}

std::size_t LoopbackServer::ReadUpTo(void* out, std::size_t n, int timeoutMs)
{
    auto* at = static_cast<char*>(out);
    std::size_t got = 0;
    while (got < n) {
        pollfd p{client_, POLLIN, 0};
        // The time-out starts again for each piece, so a slow sender can take longer in all.
        if (poll(&p, 1, timeoutMs) != 1)
            break;
        ssize_t r = recv(client_, at + got, n - got, 0);
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    return got;
}

bool LoopbackServer::SendAll(const void* bytes, std::size_t n)
{
    const auto* at = static_cast<const char*>(bytes);
    std::size_t sent = 0;
    while (sent < n) {
        // With MSG_NOSIGNAL a client that has gone gives an error instead of a SIGPIPE that would
        // kill the test.
        ssize_t r = send(client_, at + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        sent += std::size_t(r);
    }
    return true;
}

void LoopbackServer::CloseClient()
{
    if (client_ >= 0)
        close(client_);
    client_ = -1;
}

void LoopbackServer::ResetClient()
{
    if (client_ < 0)
        return;
    // Lingering for zero seconds makes close drop the connection with a reset.
    linger l{1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(client_);
    client_ = -1;
}

}  // namespace nettest
