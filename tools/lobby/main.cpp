// lobby --client PROGRAM --port N [--host H] [--user U] [--table T] [--chair C]
//       [--looker] [--settings INI]: starts the client with a launch string
// and plays the lobby for it until it ends (or the lobby is interrupted,
// which ends the client), printing the transcript as it grows. The shared
// key comes from the settings file ("NETWORK" "LobbyKey").
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/window_channel.h"
#include "tools/lobby/lobby.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv)
{
    // Before any window: the client reaches this process's windows.
    if (!platform::ShareWindowsWithOtherProcesses()) {
        std::fprintf(stderr, "cannot share windows with other processes\n");
        return 1;
    }
    lobby::LobbyOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--looker") {
            options.lookerOn = 1;
            continue;
        }
        if (arg == "--client")
            options.program = value;
        else if (arg == "--host")
            options.serverHost = value;
        else if (arg == "--port")
            options.serverPort = std::atoi(value);
        else if (arg == "--user")
            options.userId = std::atoi(value);
        else if (arg == "--table")
            options.tableNo = std::atoi(value);
        else if (arg == "--chair")
            options.chair = std::atoi(value);
        else if (arg == "--settings")
            options.key = lobby::ReadLobbyKeySetting(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
        ++i;
    }
    if (options.program.empty()) {
        std::fprintf(stderr, "usage: lobby --client PROGRAM --port N [options]\n");
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    lobby::StandInLobby lobby(options);
    const bool started = lobby.Start();
    std::size_t shown = 0;
    auto show = [&] {
        const auto lines = lobby.Transcript();
        for (; shown < lines.size(); ++shown)
            std::printf("%s\n", lines[shown].c_str());
        std::fflush(stdout);
    };
    int status = 1;
    while (started && !g_stop && (status = lobby.WaitForClient(200)) < 0)
        show();
    lobby.Stop();  // a client still running goes with the lobby
    show();
    return started ? status : 1;
}
