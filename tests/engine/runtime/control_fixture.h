// Controls in a running engine core: the runtime's tools installed, a
// 320 x 240 screen, pictures to put on buttons, and a control that records
// what it receives.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_log.h"
#include "platform/base/paths.h"

#include "engine/runtime/control.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/engine_runtime_tools.h"
#include "tests/engine/runtime/core_fixture.h"

namespace control_test {

using namespace core_test;

// A control that keeps the codes it received (and the texts that came with them).
class Listener : public Control {
public:
    int OnMessage(ControlMessage* message) override
    {
        codes.push_back(message->code);
        texts.push_back(message->data.AsText() ? message->data.AsText() : "");
        return 1;
    }
    std::vector<uint32_t> codes;
    std::vector<std::string> texts;
};

class ControlTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        saved = CoreTools();
        InstallEngineRuntimeTools();
        Attach(320, 240);
    }
    void TearDown() override
    {
        CoreTest::TearDown();
        CoreTools() = saved;
    }

    template <class T>
    T* Make()
    {
        return World().RegisterObject(std::make_unique<T>());
    }

    // The codes of the untargeted messages waiting for the engine, drained.
    std::vector<uint32_t> Queued()
    {
        std::vector<uint32_t> codes;
        World().DrainMessages([&](ControlMessage& m) { codes.push_back(m.code); });
        return codes;
    }

    // The pointer moves there (logical pixels), then the queue is drained.
    void PointAt(int32_t x, int32_t y)
    {
        Mouse().OnMouseMove(x, y);
        core.PumpMessages();
    }
    void ClickAt(int32_t x, int32_t y)
    {
        PointAt(x, y);
        Mouse().OnLButtonDown();
        Mouse().OnLButtonUp();
    }

    // Today's engine log, which the test empties first.
    static std::string LogPath() { return platform::NativePath(GameLogPathForToday()); }
    static void ClearLog() { std::remove(LogPath().c_str()); }
    static std::string LogText()
    {
        std::stringstream text;
        text << std::ifstream(LogPath()).rdbuf();
        return text.str();
    }

    EngineCoreTools saved;
};

}  // namespace control_test
