// game_server [--port N] [--version MAJOR.MINOR]: serves on 127.0.0.1 until
// interrupted, printing the port it listens on and then its transcript.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "tools/game_server/game_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv)
{
    gameserver::ServerOptions options;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--version") == 0)
            std::sscanf(argv[i + 1], "%d.%d", &options.versionMajor, &options.versionMinor);
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    gameserver::GameServer server(options);
    if (!server.Start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!g_stop) {
        server.WaitFor("\x01never", 200);
        const auto lines = server.Transcript();
        for (; shown < lines.size(); ++shown)
            std::printf("%s\n", lines[shown].c_str());
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
