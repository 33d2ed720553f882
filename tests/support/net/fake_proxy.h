// A scripted proxy on 127.0.0.1 for the answers real proxies do not give:
// the script reads the client's request, answers what it likes and may then
// relay the stream to a target port.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/net/loopback_server.h"

namespace nettest {

class FakeProxy {
public:
    FakeProxy() = default;
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    int port() const { return server_.port(); }
    void Serve(std::function<void(FakeProxy&)> script);
    void Join();

    // For the script. Time-outs are upper bounds in real milliseconds.
    bool Accept(int timeoutMs = 5000);
    std::string Read(std::size_t n, int timeoutMs = 5000);
    std::string ReadUntil(const std::string& end, int timeoutMs = 5000);
    bool Send(const std::string& bytes);
    // Connects to 127.0.0.1:port and copies both ways until either side closes.
    void RelayTo(int port);
    void CloseClient();

private:
    LoopbackServer server_;
};

}  // namespace nettest
