// A world with a screen of its own on the manual clock, entities placed on
// it, and an engine object that records what it receives.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/game_screen.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity_manager.h"
#include "platform/base/clock.h"
#include "tests/support/memory_canvas.h"

// One message as a receiver saw it.
struct Received {
    uint32_t code = 0;
    int32_t target = 0;
    int32_t receiver = 0;  // the control id of the object that got it
    std::string text;      // the data as a text, when it is one
    const void* pointer = nullptr;
    int32_t word = 0;
};

// Records every message; a test may give it something to do on each one.
class Recorder : public EngineObject {
public:
    explicit Recorder(std::vector<Received>* log, int result = 1) : m_log(log), m_result(result) {}
    ~Recorder() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    int OnMessage(ControlMessage* message) override
    {
        Received r;
        r.code = message->code;
        r.target = message->target;
        r.receiver = GetControlId();
        if (const char* text = message->data.AsText())
            r.text = text;
        r.pointer = message->data.Pointer();
        r.word = message->data.AsWord();
        m_log->push_back(r);
        if (onMessage)
            onMessage(*message);
        return m_result;
    }
    std::function<void(ControlMessage&)> onMessage;
    bool* m_destroyed = nullptr;

private:
    std::vector<Received>* m_log;
    int m_result;
};

class WorldTest : public testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    void SetUp() override
    {
        platform::UseManualClock(1000);
        GetEngineTime();
        world.GetScreen()->Init(&canvas.dc, kWidth, kHeight);
    }
    void TearDown() override { platform::UseSystemClock(); }

    // Advances the manual clock and reads it, as a frame does.
    void Step(uint32_t ms)
    {
        platform::AdvanceManualClock(ms);
        GetEngineTime();
    }

    // A shown plain entity placed on a layer (1 unless given).
    Entity* Placed(int32_t x, int32_t y, int32_t w, int32_t h, int layer = 1, int32_t z = 1)
    {
        Entity* e = world.CreateEntity(kEntityPlain, "", x, y, w, h, 0.0, z, 1, 1.0);
        e->Place(world.GetScreen(), layer);
        e->Redraw();
        return e;
    }

    // A shown plain entity on no layer.
    Entity* Loose(int32_t x = 0, int32_t y = 0, int32_t w = 1, int32_t h = 1)
    {
        return world.CreateEntity(kEntityPlain, "", x, y, w, h, 0.0, 1, 1, 1.0);
    }

    // A recording object registered with the world, optionally bound to an entity.
    Recorder* AddRecorder(Entity* bound = nullptr, int result = 1)
    {
        Recorder* r = world.RegisterObject(std::make_unique<Recorder>(&log, result));
        if (bound)
            world.BindControl(r->GetRecord(), bound, kRecordBindFlags);
        return r;
    }

    std::vector<uint32_t> Codes() const
    {
        std::vector<uint32_t> codes;
        for (const Received& r : log)
            codes.push_back(r.code);
        return codes;
    }

    MemoryCanvas canvas{kWidth, kHeight, RGB(0, 0, 0)};
    EntityManager world;
    std::vector<Received> log;
};
