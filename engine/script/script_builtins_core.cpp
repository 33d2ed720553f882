// The built-in functions: the lookup through the groups, and the core group
// that is always there (waits, colours, starting scripts, the view size, log
// lines, sound effects).
#include <string>

#include "engine/foundation/engine_log.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/script_builtin_args.h"
#include "engine/script/script_engine.h"
#include "engine/script/script_resource_paths.h"

using namespace script_builtin;

// Offers the call to one group after another until one gives a status other than
// SCRIPT_NOT_HANDLED. A failure also ends the search, so later groups don't see a call that an
// earlier one recognised and refused. A name from a group that is switched off ends as
// SCRIPT_NOT_HANDLED, just like an unknown name.
ScriptStatus ScriptEngine::CallBuiltin(ScriptInstance* instance)
{
    struct Group {
        uint32_t option;  // 0: always there
        ScriptStatus (ScriptEngine::*call)(ScriptInstance*);
    };
    // The order is the order of precedence: a name known to two groups goes to the earlier one.
    static constexpr Group kGroups[] = {
        {0, &ScriptEngine::CallCoreFunction},
        {kScriptCreateFunctions, &ScriptEngine::CallCreateFunction},
        {kScriptEntityFunctions, &ScriptEngine::CallEntityFunction},
        {kScriptResourceFunctions, &ScriptEngine::CallResourceFunction},
    };
    for (const Group& group : kGroups) {
        if (group.option && !(m_options & group.option))
            continue;
        const ScriptStatus result = (this->*group.call)(instance);
        if (result != SCRIPT_NOT_HANDLED)
            return result;
    }
    return SCRIPT_NOT_HANDLED;
}

ScriptStatus ScriptEngine::CallCoreFunction(ScriptInstance* instance)
{
    // Kept in a local because name is only a view of its text and is read all the way down the
    // function.
    const ScriptValue call = instance->GetCallText();
    const std::string_view name = call.View();
    const int count = instance->GetValueCount();
    if (NameIs(name, {"等待", "WAIT"})) {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        // The message names the instance by its tag: a wait cancelled or an
        // instance gone leaves nothing to free or to misread.
        if (!m_core.ApplyWait(IntAt(*instance, 0), ENGINE_MSG_SCRIPT_RESUME, MessageData::Word(instance->GetTag()),
                              GetControlId(), 0))
            return ReportCallFailure(instance, kCallFailed);
        return SCRIPT_SUSPENDED;
    }
    if (NameIs(name, {"红黄绿", "颜色", "RGB"})) {
        if (count < 3)
            return ReportCallFailure(instance, kCallTooFewArguments);
        // Keeps the low eight bits and does not clamp: 256 becomes 0 and -1 becomes 255.
        const auto component = [&](int index) { return static_cast<uint32_t>(IntAt(*instance, index)) & 0xffu; };
        // The first component lands in the lowest byte: 255, 128, 0 gives 0x0080ff, which is
        // 33023.
        const uint32_t colour = component(0) | component(1) << 8 | component(2) << 16;
        // The list carries the arguments in and the results out, so it may be cleared only after
        // the components have been read.
        instance->ClearValues();
        instance->PushValue(ScriptValue::FromUnsigned(colour));
        return SCRIPT_NEXT;
    }
    if (NameIs(name, {"触发脚本", "RUNSCRIPT"})) {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        std::string arguments;
        // Index 0 is the script's name, so the joined text starts at index 1: the values name, 5,
        // 7 give "5,7", and a name alone gives an empty text.
        for (int i = 1; i < count; ++i) {
            if (i > 1)
                arguments += ',';
            arguments += TextAt(*instance, i);
        }
        // The started script runs as its own top-level instance; how it
        // ends is its own business.
        RunScriptByName(instance->GetValue(0), ScriptValue::FromText(arguments));
        return SCRIPT_NEXT;
    }
    if (name == "获取当前屏幕大小") {
        instance->ClearValues();
        // Two results, width first; a script that takes them in relies on this order.
        instance->PushValue(ScriptValue::FromInt(m_core.GetViewWidth()));
        instance->PushValue(ScriptValue::FromInt(m_core.GetViewHeight()));
        return SCRIPT_NEXT;
    }
    if (name == "时间戳") {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        WriteGameLog("%d:%s", static_cast<int>(GetLastEngineTime()), TextAt(*instance, 0).c_str());
        return SCRIPT_NEXT;
    }
    if (name == "播放音效") {
        if (count < 1)
            return ReportCallFailure(instance, kCallTooFewArguments);
        const std::string file = TextAt(*instance, 0);
        // The path is tested before the sound player gets it, so a refused path never leads to an
        // attempt to open the file.
        if (!IsScriptResourcePath(file))
            return ReportCallFailure(instance, kCallArgumentRefused);
        m_core.World().GetSoundPlayer().PlayEffectFile(file.c_str());
        return SCRIPT_NEXT;
    }
    return SCRIPT_NOT_HANDLED;
}
