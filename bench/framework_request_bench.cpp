// A game request from the user-interface thread through the framework's
// Request (with the communication thread and the wait window in place)
// against the stand-in server, beside a bare SocketEngine::SendRequest of
// the same size to the same server in the same run.
//
//   framework_request_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "brx/socket_engine.h"
#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/launch_string.h"
#include "tools/game_server/game_server.h"

namespace {

constexpr int kRequestId = 221080;  // a discard: the game's most frequent request
constexpr int kRequestSize = 64;
constexpr int kReplySize = 64;

class BenchApp : public CGameApp {
public:
    BenchApp() : CGameApp("kwtb", 21300, 3, 0) {}
    CGameConnection* GetConnection() override { return &connection; }
    void SetCommandLine(const std::string& line) { m_lpCmdLine = line; }
    CGameConnection connection{nullptr, 0, 0, 0};
};

// One server, one application with its connection, and one bare engine,
// made on first use on the benchmark's (the user-interface) thread.
struct World {
    World()
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "framework_request_bench";
        static char* argv[] = {name, nullptr};
        qt = std::make_unique<QApplication>(argc, argv);
        server.Start();
        server.SetReply(kRequestId, 10, gameserver::Bytes(kReplySize, 7));
        LaunchFields fields;
        std::strcpy(fields.serverHost, "127.0.0.1");
        fields.userId = 1001;
        fields.tableNo = 1;
        fields.chair = 0;
        fields.serverPort = server.port();
        app.SetCommandLine(FormatLaunchString(fields));
        app.ParseLaunchString();
        app.StartCommThread();
        app.connection.SetupCodec();
        app.connection.SetNotifyThread(app.GetCommThreadId());
        int proxyFailed = 0;
        ready = app.connection.Connect("", "127.0.0.1", server.port(), &proxyFailed) == 1;
        bare.SetCodec(kDefaultCodecKey, 128, 0x100, 0);
        ready = ready && bare.Connect("127.0.0.1", server.port(), 10, nullptr, 0, 0,
                                      reinterpret_cast<const BYTE*>(kGreeting), kGreetingSize, 10000, 0) == 1;
    }

    std::unique_ptr<QApplication> qt;
    gameserver::GameServer server;
    BenchApp app;
    SocketEngine bare{nullptr, 0, 0, 0, 1, kMaxChunk};
    bool ready = false;
};

World& TheWorld()
{
    static World* world = new World;  // kept to the end of the process
    return *world;
}

void FrameworkRequest(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no connection to the stand-in server");
        return;
    }
    BYTE request[kRequestSize] = {1, 2, 3};
    for (auto _ : state) {
        std::string text;
        int length = kRequestSize, code = 0;
        BYTE* reply = nullptr;
        if (!w.app.connection.Request(text, kRequestId, &length, request, &code, &reply, 1) || code != 10) {
            state.SkipWithError("the request failed");
            break;
        }
        FreeReplyData(reply);
    }
}

void BareSendRequest(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no connection to the stand-in server");
        return;
    }
    BYTE request[kRequestSize] = {1, 2, 3};
    for (auto _ : state) {
        MessageRecord message{};
        message.head[1] = kRequestId;
        message.length = kRequestSize;
        message.data = request;
        MessageContext context{};
        context.socket = DWORD(w.bare.GetSocket());
        context.replyExpected = 1;
        MessageRecord reply{};
        int timedOut = 0;
        if (!w.bare.SendRequest(&context, &message, &reply, &timedOut, 10000, 0, 0, 1) || MessageId(reply) != 10) {
            state.SkipWithError("the request failed");
            break;
        }
        FreeMessageData(&reply);
    }
}

BENCHMARK(FrameworkRequest)->UseRealTime();
BENCHMARK(BareSendRequest)->UseRealTime();

}  // namespace
