// Real proxies for the proxy tests, started on free loopback ports in their own
// process group and stopped with it.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace nettest {

// A loopback port that was free a moment ago.
int FreePort();
bool Executable(const std::string& path);
// A fresh folder under the system's temporary folder.
std::string MakeTempFolder();
bool WriteTextFile(const std::string& path, const std::string& text);

class ProxyProcess {
public:
    ProxyProcess() = default;
    ~ProxyProcess();
    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    // Starts argv (output into logPath) and waits up to 5 s until 127.0.0.1:port accepts.
    bool Start(const std::vector<std::string>& argv, int port, const std::string& logPath);
    void Stop();

private:
    pid_t pid_ = -1;
};

}  // namespace nettest
