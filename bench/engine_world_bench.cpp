// The engine world against the bare work it wraps: a tick of 2,000 active
// timed actions beside calling their routine in a plain loop; pumping 10,000
// queued messages beside a plain queue and handler map; a mouse move over 80
// overlapping cards beside the screen's hit test alone. Arms of one
// comparison run interleaved in random order, repeated; compare the medians.
#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "bench/qt_bench_main.h"
#include "engine/foundation/game_screen.h"
#include "engine/runtime/apply_actions.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/mouse_controller.h"
#include "platform/base/clock.h"
#include "tests/support/memory_canvas.h"

namespace {

constexpr int kApplies = 2000;
constexpr int kMessages = 10000;
constexpr int kCards = 80;

// A world of the table's logical size on the manual clock.
struct Table {
    MemoryCanvas target{780, 720, RGB(0, 0, 0)};
    std::unique_ptr<EntityManager> world = std::make_unique<EntityManager>();
    Table()
    {
        platform::UseManualClock(1000);
        GetEngineTime();
        world->GetScreen()->Init(&target.dc, 780, 720);
        world->SetFrameInterval(30);
    }
    ~Table() { platform::UseSystemClock(); }
    Entity* Card(int32_t x, int32_t y, int32_t z)
    {
        Entity* e = world->CreateEntity(kEntityPlain, "", x, y, 32, 126, 0.0, z, 1, 1.0);
        e->Place(world->GetScreen(), 1);
        e->Redraw();
        return e;
    }
};

// Waits that never end: the scheduler's own cost per active Apply.
void TickWorld(benchmark::State& state)
{
    Table table;
    for (int i = 0; i < kApplies; ++i) {
        Entity* e = table.Card(10 + i % 700, 10 + i / 700 * 200, i);
        ApplyParams params;
        InitApplyParams(params, 30, 210047, {}, 0);
        params.block.duration = 0x7fffffff;
        table.world->AddApplyFields(e->GetId(), params, &ActionDelay, 0, 0, 0, 2);
    }
    for (auto _ : state) {
        platform::AdvanceManualClock(30);
        benchmark::DoNotOptimize(table.world->Tick());
    }
}
BENCHMARK(TickWorld)->Unit(benchmark::kMicrosecond);

void TickBareLoop(benchmark::State& state)
{
    Table table;
    std::vector<ApplyBlock> blocks(kApplies);
    for (ApplyBlock& block : blocks) {
        block.period = 30;
        block.base = GetLastEngineTime();
        block.duration = 0x7fffffff;
    }
    for (auto _ : state) {
        platform::AdvanceManualClock(30);
        const uint32_t now = GetEngineTime();
        for (ApplyBlock& block : blocks)
            if (IsTimeDue(now, block.base, block.period)) {
                block.base = now;
                benchmark::DoNotOptimize(ActionDelay(nullptr, block, *table.world, now));
            }
    }
}
BENCHMARK(TickBareLoop)->Unit(benchmark::kMicrosecond);

// A control that takes what it gets.
struct Sink : EngineObject {
    int count = 0;
    int OnMessage(ControlMessage*) override { return ++count; }
};

// Half to controls, half to the engine, with small owned payloads on every fourth.
void PumpWorld(benchmark::State& state)
{
    Table table;
    std::vector<int32_t> controls;
    for (int i = 0; i < 100; ++i)
        controls.push_back(table.world->RegisterObject(std::make_unique<Sink>())->GetControlId());
    int untargeted = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            MessageData data = i % 4 == 0 ? MessageData::CopyOf(i) : MessageData{};
            if (i % 2)
                table.world->SendControlMessage(controls[size_t(i) % controls.size()], 5, std::move(data),
                                                kDeliverQueued);
            else
                table.world->PostMessage(210028, std::move(data));
        }
        table.world->DrainMessages([&](ControlMessage&) { ++untargeted; });
    }
    benchmark::DoNotOptimize(untargeted);
}
BENCHMARK(PumpWorld)->Unit(benchmark::kMicrosecond);

void PumpBareQueue(benchmark::State& state)
{
    struct Message {
        uint32_t code;
        int* data;
        int32_t target;
    };
    std::map<int32_t, std::unique_ptr<Sink>> handlers;
    for (int i = 1; i <= 100; ++i)
        handlers[i] = std::make_unique<Sink>();
    std::deque<Message> queue;
    int untargeted = 0;
    ControlMessage delivered;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i)
            queue.push_back(Message{i % 2 ? 5u : 210028u, i % 4 == 0 ? new int(i) : nullptr, i % 2 ? 1 + i % 100 : 0});
        while (!queue.empty()) {
            Message m = queue.front();
            queue.pop_front();
            if (m.target) {
                auto it = handlers.find(m.target);
                if (it != handlers.end())
                    it->second->OnMessage(&delivered);
            } else {
                ++untargeted;
            }
            delete m.data;
        }
    }
    benchmark::DoNotOptimize(untargeted);
}
BENCHMARK(PumpBareQueue)->Unit(benchmark::kMicrosecond);

// 80 cards fanned 8 pixels apart, each on a control that wants move, enter
// and leave; the pointer goes back and forth between two of them.
struct Fan : Table {
    MouseController* mouse = nullptr;
    Fan()
    {
        mouse = world->RegisterObject(std::make_unique<MouseController>());
        world->SetMouseControllerId(mouse->GetControlId());
        for (int i = 0; i < kCards; ++i) {
            Entity* e = Card(60 + i * 8, 360, i + 1);
            Sink* control = world->RegisterObject(std::make_unique<Sink>());
            world->BindControl(control->GetRecord(), e, kRecordBindFlags);
            for (int slot : {kSlotMove, kSlotEnter, kSlotLeave})
                control->GetRecord()->SetEventSlot(slot, uint32_t(slot), control->GetControlId(), {});
        }
    }
};

void MouseMoveWorld(benchmark::State& state)
{
    Fan fan;
    int step = 0;
    for (auto _ : state) {
        fan.mouse->OnMouseMove(step % 2 ? 300 : 420, 360 + step % 3);
        ++step;
    }
}
BENCHMARK(MouseMoveWorld)->Unit(benchmark::kMicrosecond);

void MouseMoveHitTestOnly(benchmark::State& state)
{
    Fan fan;
    int step = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fan.world->GetScreen()->HitTest(step % 2 ? 300 : 420, 360 + step % 3));
        ++step;
    }
}
BENCHMARK(MouseMoveHitTestOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunInterleavedQtBenchmarks(argc, argv); }
