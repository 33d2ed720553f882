// Runs of scripts: starting one by name, running an instance until it ends,
// waits or fails, the calls it makes, and the hand-over of results to a
// serial caller.
#include <iterator>
#include <string>

#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/language/script_lexer.h"
#include "engine/script/script_engine.h"
#include "engine/script/script_engine_texts.h"

ScriptStatus ScriptEngine::RunScriptByName(const ScriptValue& name, const ScriptValue& arguments)
{
    Running* running = MakeRunning(name.View());
    if (!running) {
        ReportError(ScriptValue::FromText(FormatScriptText(script_engine_text::kNoSuchScript, {name.View()})));
        return SCRIPT_ERROR;
    }
    if (!arguments.IsEmpty()) {
        running->instance->ClearValues();
        running->instance->SplitValues(arguments.View());
    }
    return RunInstance(running->instance.get());
}

ScriptStatus ScriptEngine::RunInstance(ScriptInstance* instance)
{
    if (!instance)
        return SCRIPT_ERROR;
    // Nested runs (serial calls, scripts that start scripts) are bounded, and
    // so are the statements of one outermost run.
    ScriptRunScope scope(m_bounds, *instance);
    if (!scope)
        return FailInstance(*instance);
    for (;;) {
        switch (m_bounds.RunStatements(*instance)) {
        case SCRIPT_ENDED: {
            Running* running = FindRunning(instance);
            return running ? EndInstance(*running) : SCRIPT_ENDED;
        }
        case SCRIPT_ERROR:
            return FailInstance(*instance);
        case SCRIPT_STOPPED:
            return SCRIPT_STOPPED;
        case SCRIPT_CALL:
            switch (const ScriptStatus result = CallFunction(instance)) {
            case SCRIPT_SUSPENDED:
                instance->SetStatus(SCRIPT_SUSPENDED);
                // Waiting for its serial callee, it goes on when that ends;
                // otherwise message 131 runs it on.
                if (instance->GetAwaitedTag() == 0)
                    if (Running* running = FindRunning(instance))
                        running->awaits = Awaits::Resume;
                return result;
            case SCRIPT_STOPPED:
                return result;
            case SCRIPT_ERROR:
                return FailInstance(*instance);
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

ScriptStatus ScriptEngine::EndInstance(Running& running)
{
    ScriptInstance& instance = *running.instance;
    const int tag = instance.GetTag();
    Running* caller = FindRunning(running.callerTag);
    if (caller)
        caller->instance->SplitValues(instance.JoinValues().View());
    if (running.completion) {
        ControlMessage copy = *running.completion;
        m_core.PostControlMessage(&copy, kDeliverQueued);
    }
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (&*it == &running) {
            m_running.erase(it);
            break;
        }
    }
    if (caller && caller->instance->GetAwaitedTag() != 0 && caller->instance->GetAwaitedTag() == tag) {
        caller->instance->SetAwaitedTag(0);
        RunInstance(caller->instance.get());
    }
    return SCRIPT_ENDED;
}

ScriptStatus ScriptEngine::FailInstance(ScriptInstance& instance)
{
    instance.SetStatus(SCRIPT_ERROR);
    // A failure that reported itself leaves the text empty; an empty popup
    // would tell nothing.
    if (!instance.GetErrorText().IsEmpty())
        ReportError(instance.GetErrorText());
    // A caller that waits for this instance would wait for ever: it fails
    // too, and so does whoever waits for it.
    for (ScriptInstance* failed = &instance;;) {
        Running* running = FindRunning(failed);
        if (!running)
            break;
        running->awaits = Awaits::Nothing;
        Running* caller = FindRunning(running->callerTag);
        if (!caller || caller->instance->GetAwaitedTag() == 0 || caller->instance->GetAwaitedTag() != failed->GetTag())
            break;
        caller->instance->SetAwaitedTag(0);
        caller->instance->SetStatus(SCRIPT_ERROR);
        ReportCallFailure(caller->instance.get(), kCallSerialInterrupted);
        failed = caller->instance.get();
    }
    return SCRIPT_ERROR;
}

ScriptStatus ScriptEngine::CallFunction(ScriptInstance* instance)
{
    ScriptStatus result = CallBuiltin(instance);
    if (result != SCRIPT_NOT_HANDLED)
        return result;
    result = CallGameFunction(instance);
    if (result != SCRIPT_NOT_HANDLED)
        return result;
    const ScriptValue name = instance->GetCallText();
    Running* callee = MakeRunning(name.View());
    if (!callee) {
        ReportError(ScriptValue::FromText(
            FormatScriptText(script_engine_text::kUnsupportedFunction, {instance->GetName().View(), name.View()})));
        return SCRIPT_ERROR;
    }
    ScriptInstance* calleeInstance = callee->instance.get();
    const int calleeTag = calleeInstance->GetTag();
    calleeInstance->ClearValues();
    calleeInstance->SplitValues(instance->JoinValues().View());
    instance->ClearValues();
    if (instance->GetParallelCount() > 0) {
        instance->SetParallelCount(instance->GetParallelCount() - 1);
        callee->awaits = Awaits::Start;
        m_core.SendControlMessage(ENGINE_MSG_SCRIPT_START, MessageData::Word(calleeTag), GetControlId(),
                                  kDeliverQueued);
        return SCRIPT_NEXT;
    }
    callee->callerTag = instance->GetTag();
    // The callee may have ended and gone when this returns.
    switch (RunInstance(calleeInstance)) {
    case SCRIPT_ERROR:
        return SCRIPT_ERROR;
    case SCRIPT_SUSPENDED:
        instance->SetAwaitedTag(calleeTag);
        instance->SetStatus(SCRIPT_SUSPENDED);
        return SCRIPT_SUSPENDED;
    default:
        return SCRIPT_NEXT;
    }
}
