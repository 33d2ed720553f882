// An engine core attached with a script engine of its own, whose host
// functions record what scripts hand them, and whose popups are kept.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/engine_core_tools.h"
#include "engine/script/script_engine.h"
#include "tests/engine/runtime/core_fixture.h"

namespace script_engine_test {

// A host with a few functions of its own:
//   结果(...)      records its arguments;
//   停止()         stops the script;
//   挂起()         suspends it until message 131 comes with its tag;
//   完成消息(code) gives the instance a completion message without target.
class HostEngine : public ScriptEngine {
public:
    using ScriptEngine::ScriptEngine;

    ScriptStatus CallGameFunction(ScriptInstance* instance) override
    {
        const std::string name = instance->GetCallText().Text();
        if (name == "结果") {
            results.push_back(instance->Values());
            return SCRIPT_NEXT;
        }
        if (name == "停止")
            return SCRIPT_STOPPED;
        if (name == "挂起") {
            suspendedTags.push_back(instance->GetTag());
            return SCRIPT_SUSPENDED;
        }
        if (name == "完成消息") {
            ControlMessage message;
            message.code = uint32_t(instance->GetValue(0).ToInt());
            SetCompletionMessage(instance, message);
            return SCRIPT_NEXT;
        }
        return SCRIPT_NOT_HANDLED;
    }

    // Each result as its texts joined by ",".
    std::vector<std::string> ResultTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& values : results) {
            std::string line;
            for (std::size_t i = 0; i < values.size(); ++i)
                line += (i ? "," : "") + values[i].Text();
            texts.push_back(line);
        }
        return texts;
    }

    std::vector<std::vector<ScriptValue>> results;
    std::vector<int> suspendedTags;
};

inline std::vector<std::string>& PopupTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

inline ScriptLoader* MakeHostEngine(ZuzoZizoSystem& core)
{
    HostEngine* engine = core.World().RegisterObject(std::make_unique<HostEngine>(core));
    engine->EnableCreateFunctions().EnableEntityFunctions().EnableResourceFunctions();
    return engine;
}

class ScriptEngineTest : public core_test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        PopupTexts().clear();
        CoreTools().createScriptEngine = &MakeHostEngine;
        CoreTools().showMessagePopup = [](ZuzoZizoSystem&, const char* text, uint32_t, uint32_t, int32_t, int32_t,
                                          int32_t, int32_t, uint32_t, uint32_t,
                                          int32_t) { PopupTexts().push_back(text); };
        Attach(200, 150);
        engine = static_cast<HostEngine*>(core.GetScriptEngine());
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override
    {
        CoreTools().createScriptEngine = nullptr;
        CoreTools().showMessagePopup = nullptr;
        CoreTest::TearDown();
    }

    // Loads a source (this file's literals are GBK at run time); the blocks handled.
    int Load(const char* source) { return engine->LoadScripts(ScriptValue::FromText(source)); }
    ScriptStatus Run(const char* name, const char* arguments = "")
    {
        return engine->RunScriptByName(ScriptValue::FromText(name), ScriptValue::FromText(arguments));
    }
    // The popups shown once the queue has been drained.
    std::vector<std::string> Popups()
    {
        core.PumpMessages();
        return PopupTexts();
    }

    HostEngine* engine = nullptr;
};

}  // namespace script_engine_test
