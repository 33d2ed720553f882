// Frames of the engine core on a table-like scene built through the engine
// API: a 780 x 720 logical screen stretched to a 1024 x 768 view, a prepared
// stretched background, 80 cards (20 in flight, every other one turning)
// and 40 other pictures. Each frame is the host view's: pump the messages,
// tick the timed actions, render, stretch and paint.
//
// Arms: the cards flown by timed actions whose completion events send them
// on again through the game's event hook, beside the same moves written
// straight into the entities (no actions, no messages); and an idle frame.
// The frame counters give the mean and the 99th percentile in ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/pps_package.h"
#include "bench/qt_bench_main.h"
#include "engine/foundation/game_screen.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "platform/base/clock.h"
#include "platform/gui/app.h"
#include "platform/gui/doc_view.h"
#include "tests/support/memory_canvas.h"

namespace {

constexpr int32_t kLogicalW = 780, kLogicalH = 720, kDeviceW = 1024, kDeviceH = 768;
constexpr int kCards = 80, kFlying = 20;
constexpr uint32_t kArrived = 300000;  // + the card's number

uint32_t Package(const char* stem, int w, int h, uint32_t (*pixel)(int x, int y))
{
    return RegisterBenchPackage("engine_core_bench", stem, w, h, pixel);
}

// Where card i flies to on its leg n.
POINT Leg(int i, int n)
{
    if (n % 2)
        return POINT{100 + (i * 37) % 580, 300 + (i * 17) % 300};
    return POINT{680 - (i * 29) % 580, 120 + (i * 23) % 200};
}

class TableCore : public ZuzoZizoSystem {
public:
    int OnEvent(ControlMessage& message) override
    {
        const int i = int(message.code - kArrived);
        if (i >= 0 && i < kFlying)
            Fly(i);
        return 1;
    }
    void Fly(int i)
    {
        const POINT to = Leg(i, ++legs[i]);
        ApplyMoveTo(flying[i], 0, to.x, to.y, 6.0, 0, kArrived + uint32_t(i), {}, 0);
    }
    Entity* flying[kFlying] = {};
    int legs[kFlying] = {};
};

class Table {
public:
    Table()
    {
        platform::UseManualClock(1000);
        GetEngineTime();
        frame.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0);
        app.m_pMainWnd = &frame;
        core.InitDefaults();
        core.SetLogicalSize(nullptr, kLogicalW, kLogicalH, 1);
        core.Init();
        core.InitScreen(&window.dc, kDeviceW, kDeviceH);
        const uint32_t felt = Package("bench_felt", 256, 192, [](int x, int y) {
            return 0xFF000000u | uint32_t(60 + (x + y) % 40) << 8 | 30u;
        });
        const uint32_t faces = Package("bench_faces", 32 * 20, 126, [](int x, int y) {
            return (x % 32 < 2 || y < 2) ? 0xFFAA1414u : 0xFFFAF4E1u - uint32_t(x / 32);
        });
        const uint32_t marks = Package("bench_marks", 64, 40, [](int x, int y) {
            return (x + y) % 7 ? 0xC0FFD700u : 0u;
        });
        const ImageRef background = core.GetImageRef(felt, 0);
        core.SetBackgroundImage(&background);
        for (int i = 0; i < kCards; ++i) {
            const int32_t x = 40 + (i % 20) * 35, y = 120 + (i / 20) * 150;
            Entity* card = core.CreateImageEntity(1, x, y, faces, (i % 20) * 32, 0, 32, 126, 0, "card", 0xff00ff);
            card->SetLayer(i + 1);
            core.ShowEntity(card, 1);
            cards.push_back(card);
        }
        for (int i = 0; i < 40; ++i) {
            Entity* mark = core.CreateImageEntity(3, 40 + (i % 10) * 75, 20 + (i / 10) * 180, marks, 0, 0, 0, 0, 0,
                                                  "", 0xff00ff);
            core.ShowEntity(mark, 1);
        }
        for (int i = 0; i < kFlying; ++i)
            core.flying[i] = cards[std::size_t(kCards - kFlying + i)];
        core.SetFullScreenRedraw(0);
        Frame();
    }
    ~Table()
    {
        core.Cleanup();
        app.m_pMainWnd = nullptr;
        platform::UseSystemClock();
    }

    void Launch()
    {
        for (int i = 0; i < kFlying; ++i) {
            core.Fly(i);
            if (i % 2)
                core.ApplyRotate(core.flying[i], 3.0, 0.0, 1e9, 0, 0, 0, {}, 0);
        }
    }

    // One frame of the host view, 30 ms after the last.
    void Frame()
    {
        platform::AdvanceManualClock(30);
        core.PumpMessages();
        if (core.FrameDue()) {
            core.OnBeforeRender();
            if (core.World().HasWork())
                core.World().Tick();
            core.Render();
            core.OnAfterRender();
        }
        core.Present(&view.dc);
    }

    // The same moves written straight into the entities.
    void MoveDirectly()
    {
        ++tick;
        for (int i = 0; i < kFlying; ++i) {
            Entity* card = core.flying[i];
            card->MoveTo(100 + (tick * 6 + i * 40) % 580, 300 + (tick * 3 + i * 17) % 300);
            if (i % 2)
                card->RotateBy(3.0);
            card->Redraw();
        }
    }

private:
    CWinApp& app = App();
    static CWinApp& App()
    {
        static CWinApp instance("engine core bench");
        return instance;
    }
    CFrameWnd frame;
    MemoryCanvas window{16, 16, RGB(0, 0, 0)};
    MemoryCanvas view{kDeviceW, kDeviceH, RGB(0, 0, 0)};
    TableCore core;
    std::vector<Entity*> cards;
    int tick = 0;
};

// Runs frames and reports their mean and 99th percentile.
template <class Step>
void Frames(benchmark::State& state, Table& table, Step step)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        table.Frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms)
        sum += m;
    state.counters["mean_ms"] = ms.empty() ? 0 : sum / double(ms.size());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void CardsInFlight(benchmark::State& state)
{
    Table table;
    table.Launch();
    Frames(state, table, [] {});
}
BENCHMARK(CardsInFlight)->Unit(benchmark::kMillisecond);

void CardsMovedDirectly(benchmark::State& state)
{
    Table table;
    Frames(state, table, [&table] { table.MoveDirectly(); });
}
BENCHMARK(CardsMovedDirectly)->Unit(benchmark::kMillisecond);

void IdleFrame(benchmark::State& state)
{
    Table table;
    Frames(state, table, [] {});
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunInterleavedQtBenchmarks<QApplication>(argc, argv); }
