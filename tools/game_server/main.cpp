// game_server [--port N] [--version MAJOR.MINOR] [--deck FILE]
//             [--bots TABLE:CHAIR[,CHAIR...]] [--bot-move-ms N] [--bot-ready-ms N]:
// serves on 127.0.0.1 until interrupted, printing the port it listens on and
// then its transcript. --deck names the rules' test-deck file (section "Card":
// "Made", "Total", "Banker"); --bots seats automatic players, and may repeat.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "tools/game_server/game_server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// "TABLE:CHAIR,CHAIR": automatic players on those chairs of the table.
void AddBots(const char* text, gameserver::GameOptions* game)
{
    int table = 0;
    int used = 0;
    if (std::sscanf(text, "%d:%n", &table, &used) != 1 || used == 0)
        return;
    for (const char* p = text + used; *p;) {
        char* end = nullptr;
        const long chair = std::strtol(p, &end, 10);
        if (end == p)
            return;
        game->bots.push_back(gameserver::BotSeat{table, static_cast<int>(chair)});
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0')
            return;
    }
}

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
        else if (std::strcmp(argv[i], "--deck") == 0)
            options.game.deckFile = argv[i + 1];
        else if (std::strcmp(argv[i], "--bots") == 0)
            AddBots(argv[i + 1], &options.game);
        else if (std::strcmp(argv[i], "--bot-move-ms") == 0)
            options.game.botMoveMs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--bot-ready-ms") == 0)
            options.game.botReadyMs = std::atoi(argv[i + 1]);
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
