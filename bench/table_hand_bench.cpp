// A whole hand end to end, in real time: three of the game's programs, each
// started by a stand-in lobby, on chairs 0, 1 and 2 of the stand-in game
// server's table with a fixed deck, each playing on its own automatic play
// (its 托管 button pressed as soon as it shows). Two arms, interleaved:
//   Hand: the programs enter, their start buttons are pressed, the hand is
//         played to its end screen (the settlement box, or the start button
//         back after a drawn hand), the programs close;
//   Idle: the programs enter and close at once.
// The time of an iteration is the programs' whole life, from the lobbies'
// start to the last one's exit. Counters:
//   hand_ms          from the start buttons to the last program's end screen;
//   server_end_ms    from the start buttons to the server's end of the hand;
//   hu               1 when the hand ended in a hu (the automatic players
//                    choose at random now and then, so the deck's end varies);
//   longest_wait_ms  the longest time the table waited for a move (a move
//                    left to the turn clock shows here as about 30 s);
//   unanswered       claim offers (and dealt wins) the server closed because
//                    a seat never answered them;
//   client_cpu_ms    a program's own CPU time (user and system) for its whole
//                    life, the mean of the three; its difference between the
//                    arms is a client's CPU time per hand.
// The automatic player leaves each turn's first four seconds to the player,
// so a hand takes minutes, not seconds. The run is bounded by the table
// standing still: no move for kStillMs fails it, as does a hand longer
// than kHandLimitMs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "bench/qt_bench_main.h"
#include "tests/e2e/table_harness.h"

namespace {

using e2e::Clock;
using e2e::kSeats;
using e2e::TableHarness;

// A move comes about five seconds after the one before (the automatic
// player's hold and a request), at most the turn clock's 30 seconds when a
// seat leaves its move to the clock; longer, the table has stopped.
constexpr int kStillMs = 35000;
constexpr int kHandLimitMs = 300000;
// Asking the programs costs them CPU time too: while the hand is played only
// the server is watched; the programs are asked during the deal and at the end.
constexpr int kDealPollMs = 50;
constexpr int kEndPollMs = 200;
constexpr int kServerPollMs = 100;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Run {
    double lifeMs = 0, handMs = 0, serverEndMs = 0, cpuMsPerClient = 0;
    bool hu = false;
    int unanswered = 0;
    double longestWaitMs = 0;
    std::string failure;  // empty when every step happened
};

// What went wrong, with everything the peers and the programs tell into a
// file beside it.
std::string Failed(TableHarness& table, const std::string& what)
{
    const std::string path = (std::filesystem::current_path() / "failed_run.txt").string();
    std::ofstream out(path);
    out << what << "\n" << table.Dump();
    for (int chair = 0; chair < kSeats; ++chair)
        out << "chair " << chair << ": " << table.Ask(chair, "phase") << "; " << table.Ask(chair, "where clock")
            << "; " << table.Ask(chair, "chat") << "\n";
    return what + " (transcripts in " + path + ")";
}

bool Click(TableHarness& table, int chair, const TableHarness::Place& place)
{
    return table.Ask(chair, "click " + std::to_string(place.x) + " " + std::to_string(place.y)) == "ok";
}

// Asks a program until its named thing is shown and takes clicks.
bool WaitClickable(TableHarness& table, int chair, const std::string& name, Clock::time_point end,
                   TableHarness::Place* place)
{
    for (;;) {
        *place = table.Where(chair, name);
        if (place->shown && place->clickable)
            return true;
        if (!place->found || Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kDealPollMs));
    }
}

// The table's own lines of the server's transcript: the seats' moves and
// the hand's steps, without the game messages (online checks come while a
// table stands still).
std::vector<std::string> TableMoves(TableHarness& table)
{
    std::vector<std::string> moves;
    for (std::string& line : table.Server().Transcript())
        if (line.rfind("table ", 0) == 0 && line.find(" game message ") == std::string::npos)
            moves.push_back(std::move(line));
    return moves;
}

// Waits for the server's end of the hand while the table keeps moving.
std::string WaitForServerEnd(TableHarness& table, Clock::time_point end, double* longestWaitMs)
{
    std::size_t moves = 0;
    auto lastMove = Clock::now();
    while (!table.Server().WaitFor("hand 1 ends", kServerPollMs)) {
        const std::vector<std::string> now = TableMoves(table);
        if (now.size() != moves) {
            moves = now.size();
            *longestWaitMs = std::max(*longestWaitMs, Ms(Clock::now() - lastMove));
            lastMove = Clock::now();
        } else if (Ms(Clock::now() - lastMove) > kStillMs) {
            return Failed(table, "the table stood still for " + std::to_string(kStillMs / 1000) +
                                     " s after: " + (now.empty() ? std::string("(no move)") : now.back()));
        }
        if (Clock::now() >= end)
            return Failed(table, "the hand did not end within " + std::to_string(kHandLimitMs / 1000) + " s");
    }
    return "";
}

// The hand's end as a player sees it: the settlement box after a hu, the
// start button back after a drawn hand.
bool AtHandEnd(TableHarness& table, int chair)
{
    return table.Where(chair, "settlement").shown || table.Where(chair, "start").shown;
}

// Starts, switches to automatic play and plays the hand on every program.
std::string PlayHand(TableHarness& table, Run* run)
{
    const auto started = Clock::now();
    const auto end = started + std::chrono::milliseconds(kHandLimitMs);
    for (int chair = 0; chair < kSeats; ++chair) {
        const TableHarness::Place start = table.Where(chair, "start");
        if (!start.shown || !Click(table, chair, start))
            return Failed(table, "the start button of chair " + std::to_string(chair) + " did not take a click");
    }
    const auto dealEnd = started + std::chrono::milliseconds(e2e::kWaitMs);
    for (int chair = 0; chair < kSeats; ++chair) {
        TableHarness::Place button;
        if (!WaitClickable(table, chair, "auto", dealEnd, &button) || !Click(table, chair, button))
            return Failed(table, "the automatic-play button of chair " + std::to_string(chair) + " never took a click");
        if (table.AskUntil(chair, "chat", "托管状态", true, e2e::MsLeft(dealEnd)).find("托管状态") == std::string::npos)
            return Failed(table, "chair " + std::to_string(chair) + " did not go to automatic play");
    }
    if (std::string failure = WaitForServerEnd(table, end, &run->longestWaitMs); !failure.empty())
        return failure;
    run->serverEndMs = Ms(Clock::now() - started);
    for (const std::string& move : TableMoves(table)) {
        if (move.find("hand 1 ends") != std::string::npos)
            run->hu = move.find("winner -1") == std::string::npos;
        run->unanswered += move.find(" ran out") != std::string::npos || move.find(" too long") != std::string::npos;
    }
    const auto shownBy = Clock::now() + std::chrono::milliseconds(e2e::kWaitMs);
    for (int chair = 0; chair < kSeats; ++chair)
        while (!AtHandEnd(table, chair)) {
            if (Clock::now() >= shownBy)
                return Failed(table, "chair " + std::to_string(chair) + " never showed the hand's end");
            std::this_thread::sleep_for(std::chrono::milliseconds(kEndPollMs));
        }
    run->handMs = Ms(Clock::now() - started);
    return "";
}

Run PlayTable(const gstest::FixedDeck& deck, bool playHand)
{
    Run run;
    const double cpuBefore = ChildrenCpuMs();
    const auto born = Clock::now();
    {
        TableHarness table(TableHarness::WithDeck(deck, {}));
        if (::testing::AssertionResult started = table.Start({0, 1, 2}); !started) {
            run.failure = Failed(table, std::string("the table did not start: ") + started.message());
            return run;
        }
        if (playHand)
            run.failure = PlayHand(table, &run);
        // Programs that failed a step may wait on anything: the harness
        // ends them.
        if (!run.failure.empty())
            return run;
        for (int chair = 0; chair < kSeats; ++chair)
            table.Ask(chair, "close");
        for (int chair = 0; chair < kSeats; ++chair)
            if (table.LobbyOf(chair).WaitForClient(e2e::kWaitMs) < 0 && run.failure.empty())
                run.failure = Failed(table, "chair " + std::to_string(chair) + " did not close");
    }
    run.lifeMs = Ms(Clock::now() - born);
    run.cpuMsPerClient = (ChildrenCpuMs() - cpuBefore) / kSeats;
    return run;
}

void RunArm(benchmark::State& state, bool playHand)
{
    double cpu = 0, hand = 0, serverEnd = 0, hu = 0, unanswered = 0, longestWait = 0;
    for (auto _ : state) {
        const Run run = PlayTable(gstest::kThreeSeatsHuDeck, playHand);
        if (!run.failure.empty()) {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        state.SetIterationTime(run.lifeMs / 1000.0);
        cpu += run.cpuMsPerClient;
        hand += run.handMs;
        serverEnd += run.serverEndMs;
        hu += run.hu ? 1 : 0;
        unanswered += run.unanswered;
        longestWait += run.longestWaitMs;
    }
    auto average = [](double total) { return benchmark::Counter(total, benchmark::Counter::kAvgIterations); };
    state.counters["client_cpu_ms"] = average(cpu);
    if (playHand) {
        state.counters["hand_ms"] = average(hand);
        state.counters["server_end_ms"] = average(serverEnd);
        state.counters["hu"] = average(hu);
        state.counters["unanswered"] = average(unanswered);
        state.counters["longest_wait_ms"] = average(longestWait);
    }
}

void BM_Hand(benchmark::State& state) { RunArm(state, true); }
void BM_Idle(benchmark::State& state) { RunArm(state, false); }

BENCHMARK(BM_Hand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Idle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The programs' folders, the deck file and a failed run's transcripts.
    const std::filesystem::path work = std::filesystem::current_path() / "table_hand_bench_work";
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    // A hand takes minutes: fewer repetitions than the other benchmarks,
    // unless the command line asks for more.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    args.insert(args.begin() + 1, repetitions);
    return RunInterleavedQtBenchmarks<QApplication>(int(args.size()), args.data());
}
