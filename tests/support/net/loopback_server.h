// The listening side the network test helpers share: one client at a time on
// 127.0.0.1 on a free port, a script on its own thread, and blocking reads
// and writes bounded by real-millisecond time-outs.
#pragma once
#include <cstddef>
#include <functional>
#include <thread>

namespace nettest {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    int client() const { return client_; }

    // Runs script on the server's thread, after the previous one has ended.
    void Serve(std::function<void()> script);
    void Join();

    bool Accept(int timeoutMs);
    // Reads until n bytes, a time-out, an error or the client's close;
    // returns how many bytes arrived.
    std::size_t ReadUpTo(void* out, std::size_t n, int timeoutMs);
    bool ReadExact(void* out, std::size_t n, int timeoutMs) { return ReadUpTo(out, n, timeoutMs) == n; }
    bool SendAll(const void* bytes, std::size_t n);
    void CloseClient();
    void ResetClient();  // an RST instead of a FIN

private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace nettest
