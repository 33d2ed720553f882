// Frames of the game's table scene in the middle of a hand, on the skin the
// build generated, on one core: 18 cards in the own hand, hidden hands,
// melds and discards at the other seats, one card open, and 20 cards in
// flight across the table (sent on again whenever they arrive). Each frame is
// the table pane's: pump the messages, tick the timed actions, render and
// paint the 1024 x 768 view.
//
// Arms: the hand with its 20 flights beside the same table at rest. The
// frame counters give the mean and the worst frame in ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/qt_bench_main.h"
#include "client/card_entity.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "framework/launch_string.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/gui/doc_view.h"
#include "tests/client/sample_hand.h"
#include "tests/support/memory_canvas.h"

namespace {

constexpr int32_t kViewW = 1024, kViewH = 768;
constexpr int kFlying = 20;

class BenchApp : public CZiPaiApp {
public:
    TableScene* GetScene() override { return &scene; }
    void SetCommandLine(const std::string& line) { m_lpCmdLine = line; }
    TableScene scene;
};

// The manual clock, set before the scene is built: the engine reads its
// time base at construction.
struct ManualClock {
    ManualClock()
    {
        platform::UseManualClock(100000);
        GetEngineTime();
    }
    ~ManualClock() { platform::UseSystemClock(); }
};

class Table {
public:
    Table()
    {
        // The engine draws only while the main window is shown.
        frame.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 0);
        app.m_pMainWnd = &frame;
        const std::filesystem::path client = CLIENT_BUILD_DIR;
        app.OverrideModuleDir(client.string() + "/");
        LaunchFields fields{};
        fields.userId = 123;
        fields.chair = 0;
        fields.tableNo = 5;
        std::strcpy(fields.serverHost, "127.0.0.1");
        app.SetCommandLine(FormatLaunchString(fields));
        app.ParseLaunchString();
        const char* names[] = {"东风", "南风", "西风"};
        for (int chair = 0; chair < kTableSeats; ++chair)
            if (UserRecord* seat = app.GetSeatRecord(chair)) {
                std::memset(seat, 0, sizeof *seat);
                seat->userId = chair == 0 ? 123 : 500 + chair;
                seat->chair = chair;
                std::strcpy(seat->name, names[chair]);
            }
        TableScene& scene = app.scene;
        const std::filesystem::path skin = client / "skins" / "Common";
        scene.SetSkinFolder(std::filesystem::relative(skin, platform::ExecutableFolder()).string().c_str());
        scene.OnInit();
        scene.InitDefaults();
        scene.OnSetup();
        scene.Init();
        scene.InitScreen(&window.dc, kViewW, kViewH);
        scene.OnScreenReady();
        scene.OnLoadResources();
        scene.OnGlobalInit();
        scene.OnStart();
        scene.OnLayout();
        LayAHand(scene);
        // The flights take the other seats' discards, which leave their
        // seats (whose layout would call them back) and cross the table.
        for (int seat = 1; seat < kTableSeats && int(flying.size()) < kFlying; ++seat)
            for (int i = 0; i < kTableCards && int(flying.size()) < kFlying; ++i) {
                CardEntity* card = scene.Card(i);
                if (card && card->GetState() == kCardStateDiscard && card->GetOwner() == seat) {
                    scene.Seat(seat)->RemoveCard(card);
                    flying.push_back(card);
                }
            }
        for (int i = 0; i < kTableCards && int(flying.size()) < kFlying; ++i)
            if (CardEntity* card = scene.Card(i); card && card->GetState() == kCardStateWall)
                flying.push_back(card);
        legs.assign(flying.size(), 0);
        Frame();
    }
    int Legs() const
    {
        int n = 0;
        for (int legCount : legs)
            n += legCount;
        return n;
    }
    ~Table()
    {
        app.scene.Cleanup();
        app.m_pMainWnd = nullptr;
    }

    // Sends every card that has arrived on its next leg.
    void KeepFlying()
    {
        EntityManager& world = app.scene.World();
        for (std::size_t i = 0; i < flying.size(); ++i) {
            Entity* sprite = flying[i]->Sprite();
            if (!sprite || world.HasApplyOnEntity(sprite->GetId()))
                continue;
            const int n = ++legs[i];
            const int32_t x = n % 2 ? 200 + int32_t(i * 31) % 600 : 800 - int32_t(i * 23) % 600;
            const int32_t y = n % 2 ? 250 + int32_t(i * 17) % 250 : 300 + int32_t(i * 13) % 200;
            flying[i]->AnimateTo(x, y, 2, 12.0, 0);
        }
    }

    // One frame of the table pane, 30 ms after the last.
    void Frame()
    {
        TableScene& scene = app.scene;
        platform::AdvanceManualClock(30);
        scene.PumpMessages();
        if (scene.FrameDue()) {
            scene.OnBeforeRender();
            if (scene.World().HasWork())
                scene.World().Tick();
            scene.Render();
            scene.OnAfterRender();
        }
        scene.Present(&view.dc);
    }

private:
    ManualClock clock;
    BenchApp app;
    CFrameWnd frame;
    MemoryCanvas window{16, 16, RGB(0, 0, 0)};
    MemoryCanvas view{kViewW, kViewH, RGB(0, 0, 0)};
    std::vector<CardEntity*> flying;
    std::vector<int> legs;
};

// Runs frames and reports their mean and the worst one.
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
    double sum = 0;
    for (double m : ms)
        sum += m;
    state.counters["mean_ms"] = ms.empty() ? 0 : sum / double(ms.size());
    state.counters["worst_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
}

void HandWithCardsInFlight(benchmark::State& state)
{
    Table table;
    Frames(state, table, [&table] { table.KeepFlying(); });
    state.counters["legs"] = table.Legs();
}
BENCHMARK(HandWithCardsInFlight)->Unit(benchmark::kMillisecond);

void HandAtRest(benchmark::State& state)
{
    Table table;
    Frames(state, table, [] {});
}
BENCHMARK(HandAtRest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunInterleavedQtBenchmarks<QApplication>(argc, argv); }
