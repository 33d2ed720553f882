// The table pane running the engine from its own window timers on the real
// clock, as the game does: the frame timer asks for 1 ms, the window layer
// gives 10 ms, and a frame starts at the first timer message after the 30 ms
// frame interval. One iteration is 300 frames run through the thread's
// message loop; the counters give the mean period between frame starts and
// the worst one, in ms.
//
// Arms: a scene of 100 entities on a 780 x 720 logical screen stretched to a
// 1024 x 768 pane (a stretched background, 100 cards, 20 of them flown by
// timed actions that send them on again through the game's event hook, every
// other one of those turning), beside the empty pane with its background
// only. The period under load is the scene's mean against the empty pane's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/pps_package.h"
#include "bench/qt_bench_main.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/host_view.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/framework_messages.h"
#include "framework/game_frame_wnd.h"
#include "platform/gui/app.h"
#include "platform/gui/dialog.h"

namespace {

constexpr int32_t kLogicalW = 780, kLogicalH = 720, kPaneW = 1024, kPaneH = 768;
constexpr int kEntities = 100, kFlying = 20, kFrames = 300;
constexpr uint32_t kArrived = 300000;  // + the card's number

using Clock = std::chrono::steady_clock;

POINT Leg(int i, int n)
{
    if (n % 2)
        return POINT{100 + (i * 37) % 580, 300 + (i * 17) % 300};
    return POINT{680 - (i * 29) % 580, 120 + (i * 23) % 200};
}

// A core that notes when each frame starts and keeps its cards flying.
class PaneCore : public ZuzoZizoSystem {
public:
    explicit PaneCore(bool scene) : m_scene(scene) {}

    void OnSetup() override { SetLogicalSize(nullptr, kLogicalW, kLogicalH, 1); }
    void OnLoadResources() override
    {
        const uint32_t felt = RegisterBenchPackage("host_view_bench", "pane_felt", 256, 192, [](int x, int y) {
            return 0xFF000000u | uint32_t(60 + (x + y) % 40) << 8 | 30u;
        });
        const ImageRef background = GetImageRef(felt, 0);
        SetBackgroundImage(&background);
        if (!m_scene)
            return;
        const uint32_t faces = RegisterBenchPackage("host_view_bench", "pane_faces", 32 * 20, 126, [](int x, int y) {
            return (x % 32 < 2 || y < 2) ? 0xFFAA1414u : 0xFFFAF4E1u - uint32_t(x / 32);
        });
        for (int i = 0; i < kEntities; ++i) {
            const int32_t x = 40 + (i % 20) * 35, y = 100 + (i / 20) * 120;
            Entity* card = CreateImageEntity(1, x, y, faces, (i % 20) * 32, 0, 32, 126, 0, "card", 0xff00ff);
            card->SetLayer(i + 1);
            ShowEntity(card, 1);
            if (i >= kEntities - kFlying)
                m_flying[i - (kEntities - kFlying)] = card;
        }
        SetFullScreenRedraw(0);
    }
    void OnStart() override
    {
        if (!m_scene)
            return;
        for (int i = 0; i < kFlying; ++i) {
            Fly(i);
            if (i % 2)
                ApplyRotate(m_flying[i], 3.0, 0.0, 1e9, 0, 0, 0, {}, 0);
        }
    }
    int OnEvent(ControlMessage& message) override
    {
        const int i = int(message.code - kArrived);
        if (i >= 0 && i < kFlying)
            Fly(i);
        return 1;
    }
    void OnBeforeRender() override { starts.push_back(Clock::now()); }

    std::vector<Clock::time_point> starts;

private:
    void Fly(int i)
    {
        const POINT to = Leg(i, ++m_legs[i]);
        ApplyMoveTo(m_flying[i], 0, to.x, to.y, 6.0, 0, kArrived + uint32_t(i), {}, 0);
    }

    bool m_scene;
    Entity* m_flying[kFlying] = {};
    int m_legs[kFlying] = {};
};

class MainFrame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return view; }
    CQNGameTableView* view = nullptr;
};

CWinApp& App()
{
    static CWinApp app("host view bench");
    return app;
}

// The main frame with the pane, the core attached and started as the game
// does it; the frame deletes itself and its pane when destroyed.
class Pane {
public:
    explicit Pane(bool scene) : m_core(scene)
    {
        GetEngineTime();
        if (!platform::FindDialogTemplate(CQNGameTableView::kTemplateId))
            platform::RegisterDialogTemplate(CQNGameTableView::kTemplateId,
                                             DialogTemplate{WS_CHILD, 0, 0, 0, 100, 100, nullptr, "宋体", 9, {}});
        m_frame = new MainFrame;
        m_frame->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, kPaneW, kPaneH), nullptr, 0);
        m_frame->KillTimer(CGameFrameWnd::kLobbyTimer);
        App().m_pMainWnd = m_frame;
        m_frame->view = new CQNGameTableView;
        m_frame->view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kPaneW, kPaneH), m_frame, 1);
        m_frame->view->SetStartMode(1);
        m_frame->view->AttachSystem(&m_core);
        m_frame->view->OnInitialUpdate();
        m_frame->view->SendMessage(WM_GAME_ENTERED);
    }
    ~Pane()
    {
        m_frame->DestroyWindow();
        App().m_pMainWnd = nullptr;
    }

    // Runs the thread's message loop until the frames have started; returns
    // the periods between their starts in ms.
    std::vector<double> Run(int frames)
    {
        m_core.starts.clear();
        MSG msg;
        while (int(m_core.starts.size()) <= frames && ::GetMessage(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        std::vector<double> periods;
        for (std::size_t i = 1; i < m_core.starts.size(); ++i)
            periods.push_back(std::chrono::duration<double, std::milli>(m_core.starts[i] - m_core.starts[i - 1]).count());
        return periods;
    }

private:
    PaneCore m_core;
    MainFrame* m_frame = nullptr;
};

void Periods(benchmark::State& state, bool scene)
{
    Pane pane(scene);
    pane.Run(3);  // the first frames also load the pictures
    std::vector<double> all;
    for (auto _ : state) {
        const std::vector<double> periods = pane.Run(kFrames);
        all.insert(all.end(), periods.begin(), periods.end());
    }
    double sum = 0;
    for (double p : all)
        sum += p;
    state.counters["mean_period_ms"] = all.empty() ? 0 : sum / double(all.size());
    state.counters["worst_period_ms"] = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
}

double Worst(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void HundredEntityScene(benchmark::State& state) { Periods(state, true); }
BENCHMARK(HundredEntityScene)->Unit(benchmark::kMillisecond)->Iterations(1)->ComputeStatistics("max", Worst);

void EmptyPane(benchmark::State& state) { Periods(state, false); }
BENCHMARK(EmptyPane)->Unit(benchmark::kMillisecond)->Iterations(1)->ComputeStatistics("max", Worst);

}  // namespace

int main(int argc, char** argv) { return RunInterleavedQtBenchmarks<QApplication>(argc, argv); }
