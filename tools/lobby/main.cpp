// lobby --client PROGRAM --port N [--host H] [--user U] [--table T] [--chair C]
//       [--looker] [--bots C[,C...]] [--settings INI] [--grab DIR [--grab-ms N]]:
// starts the client with a launch string and plays the lobby for it until it
// ends (or the lobby is interrupted, which ends the client), printing the
// transcript as it grows. --bots names the chairs of the table that the game
// server's automatic players hold: the lobby lists them among the table's
// players, as it lists every user at the table. The shared key comes from the settings file ("NETWORK"
// "LobbyKey"). --grab turns on the game program's test control and writes a
// picture of its window every N ms (default 2000) as DIR/table-NNN.png.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/core/window_channel.h"
#include "tools/game_server/bot_users.h"
#include "tools/lobby/control_link.h"
#include "tools/lobby/lobby.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

// Pictures of the client's window through its test control, one a period.
class WindowPictures {
public:
    WindowPictures(std::string folder, int periodMs) : folder_(std::move(folder)), periodMs_(periodMs)
    {
        ::setenv("ZIPAI_TEST_CONTROL", listener_.Name().c_str(), 1);  // before the client starts
    }
    void Step()
    {
        if (!link_) {
            link_ = listener_.Accept(0);
            if (!link_)
                return;
            link_->ReadLine(5000);  // its hello
            next_ = lobby::Clock::now();
        }
        if (!link_->Open() || lobby::Clock::now() < next_)
            return;
        next_ += std::chrono::milliseconds(periodMs_);
        char name[32];
        std::snprintf(name, sizeof name, "/table-%03d.png", ++taken_);
        const std::string answer = link_->Ask("grab " + folder_ + name, 10000);
        std::fprintf(stderr, "picture %s%s: %s\n", folder_.c_str(), name, answer.c_str());
    }

private:
    std::string folder_;
    int periodMs_;
    lobby::ControlListener listener_;
    std::unique_ptr<lobby::ControlLink> link_;
    lobby::Clock::time_point next_;
    int taken_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Before any window: the client reaches this process's windows.
    if (!platform::ShareWindowsWithOtherProcesses()) {
        std::fprintf(stderr, "cannot share windows with other processes\n");
        return 1;
    }
    lobby::LobbyOptions options;
    std::string grabFolder;
    int grabMs = 2000;
    std::string botChairs;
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
        else if (arg == "--grab")
            grabFolder = value;
        else if (arg == "--bots")
            botChairs = value;
        else if (arg == "--grab-ms")
            grabMs = std::max(100, std::atoi(value));
        else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
        ++i;
    }
    for (const char* at = botChairs.c_str(); *at;) {
        char* end = nullptr;
        const long chair = std::strtol(at, &end, 10);
        if (end == at || chair < 0 || chair > 2 || (*end && *end != ',')) {
            std::fprintf(stderr, "--bots takes chairs 0 to 2, separated by commas\n");
            return 2;
        }
        const int c = static_cast<int>(chair);
        options.others.push_back(lobby::LobbyUser{gameserver::BotUserId(options.tableNo, c), c,
                                                  gameserver::BotUserName(c), 0, options.tableNo});
        at = *end ? end + 1 : end;
    }
    if (options.program.empty()) {
        std::fprintf(stderr, "usage: lobby --client PROGRAM --port N [options]\n");
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::unique_ptr<WindowPictures> pictures;
    if (!grabFolder.empty())
        pictures = std::make_unique<WindowPictures>(grabFolder, grabMs);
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
    while (started && !g_stop && (status = lobby.WaitForClient(pictures ? 50 : 200)) < 0) {
        show();
        if (pictures)
            pictures->Step();
    }
    lobby.Stop();  // a client still running goes with the lobby
    show();
    return started ? status : 1;
}
