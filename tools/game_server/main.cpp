// game_server: the stand-in game server as a program (kServerUsage says how
// to start it). It serves on 127.0.0.1 until interrupted, printing the port
// it listens on and then its transcript.
#include <csignal>
#include <cstdio>
#include <string>

#include "tools/game_server/game_server.h"
#include "tools/game_server/server_args.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv)
{
    gameserver::ServerArgs args;
    std::string error;
    if (!gameserver::ParseServerArgs(argc, argv, &args, &error)) {
        std::fprintf(stderr, "game_server: %s\n%s", error.c_str(), gameserver::kServerUsage);
        return 2;
    }
    if (args.help) {
        std::fputs(gameserver::kServerUsage, stdout);
        return 0;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    gameserver::GameServer server(args.options);
    if (!server.Start(args.port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", args.port);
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
