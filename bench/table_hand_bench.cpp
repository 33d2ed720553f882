// A whole hand end to end, in real time: the stand-in game server with
// automatic players on all three chairs plays one hand (no pause between
// moves), while the game's program, started by the stand-in lobby, looks on
// at chair 1. Two arms, interleaved:
//   Hand:   the program enters, the hand is played to its end, the program
//           closes; the wall time is the hand's, from the server's start to
//           its end (the next hand waits until the program has gone);
//   NoHand: the program enters and closes at once.
// Counter client_cpu_ms is the program's own CPU time (user and system) for
// the whole run; its difference between the arms is the client's CPU time
// per hand.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <sys/resource.h>

#include "bench/qt_bench_main.h"
#include "platform/core/window_channel.h"
#include "tests/e2e/table_harness.h"

namespace {

double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One run of the looking-on program; false when a step failed.
bool LookOn(bool playHand, double* handMs, double* cpuMs)
{
    namespace fs = std::filesystem;
    gameserver::ServerOptions options;
    options.game.botMoveMs = 0;
    // One hand only: with no pause before the next, the three automatic
    // players would start hand after hand at once, and the looking-on
    // program would never catch up with the flood of them to close.
    options.game.botReadyMs = 10 * e2e::kWaitMs;
    if (playHand)
        for (int chair = 0; chair < e2e::kSeats; ++chair)
            options.game.bots.push_back(gameserver::BotSeat{e2e::kTable, chair});
    gameserver::GameServer server(options);
    lobby::ControlListener listener;
    ::setenv("ZIPAI_TEST_CONTROL", listener.Name().c_str(), 1);
    lobby::LobbyOptions look;
    look.program = e2e::InstallProgram(fs::current_path() / "table_hand_bench");
    look.workingDir = fs::path(look.program).parent_path().string();
    look.tableNo = e2e::kTable;
    look.chair = 1;
    look.lookerOn = playHand ? 1 : 0;
    const double cpuBefore = ChildrenCpuMs();
    const auto start = e2e::Clock::now();
    if (!server.Start())
        return false;
    look.serverPort = server.port();
    lobby::StandInLobby lobby(look);
    if (!lobby.Start())
        return false;
    auto link = listener.Accept(e2e::kWaitMs);
    if (!link || link->ReadLine(e2e::kWaitMs).rfind("hello", 0) != 0)
        return false;
    if (!server.WaitFor(" table 5 chair 1 ", e2e::kWaitMs))
        return false;
    if (playHand && !server.WaitFor("hand 1 ends", e2e::kWaitMs))
        return false;
    *handMs = std::chrono::duration<double, std::milli>(e2e::Clock::now() - start).count();
    link->Ask("close");
    if (lobby.WaitForClient(e2e::kWaitMs) < 0)
        return false;
    *cpuMs = ChildrenCpuMs() - cpuBefore;
    server.Stop();
    return true;
}

void Run(benchmark::State& state, bool playHand)
{
    double cpuTotal = 0;
    for (auto _ : state) {
        double handMs = 0, cpuMs = 0;
        if (!LookOn(playHand, &handMs, &cpuMs)) {
            state.SkipWithError("a step of the table did not happen");
            return;
        }
        state.SetIterationTime(handMs / 1000.0);
        cpuTotal += cpuMs;
    }
    state.counters["client_cpu_ms"] = benchmark::Counter(cpuTotal, benchmark::Counter::kAvgIterations);
}

void BM_Hand(benchmark::State& state) { Run(state, true); }
void BM_NoHand(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_Hand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NoHand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Before the first window of this program: the program reaches the lobby's.
const bool g_shared = platform::ShareWindowsWithOtherProcesses();

}  // namespace

int main(int argc, char** argv)
{
    (void)g_shared;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return RunInterleavedQtBenchmarks<QApplication>(argc, argv);
}
