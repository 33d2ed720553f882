// The script engine's record keeping: its options, its running list, its
// messages and its error reports.
#include "engine/script/script_engine.h"

#include <string>

#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/language/script_lexer.h"
#include "engine/script/script_engine_texts.h"

ScriptEngine::ScriptEngine(ZuzoZizoSystem& core) : m_core(core) {}

// The instances go first, while the other members and the base parts still exist; each was built
// with a pointer to the globals.
ScriptEngine::~ScriptEngine() { m_running.clear(); }

// Like its two siblings it sets one bit, so repeating it changes nothing, and returns the engine
// so that calls can be chained.
ScriptEngine& ScriptEngine::EnableCreateFunctions()
{
    m_options |= kScriptCreateFunctions;
    return *this;
}

ScriptEngine& ScriptEngine::EnableEntityFunctions()
{
    m_options |= kScriptEntityFunctions;
    return *this;
}

ScriptEngine& ScriptEngine::EnableResourceFunctions()
{
    m_options |= kScriptResourceFunctions;
    return *this;
}

// Returns 0 for the two codes it takes, even when the tag resumes nothing, and 1 for a null
// message or another code.
int ScriptEngine::OnMessage(ControlMessage* message)
{
    if (!message)
        return 1;
    switch (message->code) {
    case ENGINE_MSG_SCRIPT_RESUME:
        ResumeFromMessage(message->data.AsWord(), Awaits::Resume);
        return 0;
    case ENGINE_MSG_SCRIPT_START:
        ResumeFromMessage(message->data.AsWord(), Awaits::Start);
        return 0;
    default:
        return 1;
    }
}

void ScriptEngine::ResumeFromMessage(int tag, Awaits expected)
{
    // A stale message (its instance gone, or now waiting for something
    // else) resumes nothing.
    Running* running = FindRunning(tag);
    if (!running || running->awaits != expected)
        return;
    // Cleared before the run, because the run may set a new wait, which clearing afterwards would
    // wipe out. It may also end the instance and erase this record, so running must not be used
    // after the call.
    running->awaits = Awaits::Nothing;
    RunInstance(running->instance.get());
}

int ScriptEngine::ReportError(const ScriptValue& text)
{
    return m_core.SendControlMessage(ENGINE_MSG_SCRIPT_ERROR, MessageData::Text(text.Text().c_str()), 0,
                                     kDeliverNow);
}

// The result is SCRIPT_ERROR for every code, so a built-in function can return this call directly.
// A null instance yields empty names.
ScriptStatus ScriptEngine::ReportCallFailure(ScriptInstance* instance, int code)
{
    const std::string script = instance ? instance->GetName().Text() : std::string();
    const std::string function = instance ? instance->GetCallText().Text() : std::string();
    std::string text;
    switch (code) {
    case kCallTooFewArguments:
        text = FormatScriptText(script_engine_text::kTooFewArguments, {script, function});
        break;
    case kCallFailed:
        text = FormatScriptText(script_engine_text::kCallFailed, {script, function});
        break;
    case kCallArgumentRefused:
        text = FormatScriptText(script_engine_text::kArgumentRefused, {script, function});
        break;
    case kCallSerialInterrupted:
        text = FormatScriptText(script_engine_text::kSerialInterrupted, {script});
        break;
    default:
        break;
    }
    // An unknown code has no text; an empty popup would tell nothing.
    if (!text.empty())
        ReportError(ScriptValue::FromText(text));
    return SCRIPT_ERROR;
}

// This answer lets CallFunction go on and look for a script with the called name.
ScriptStatus ScriptEngine::CallGameFunction(ScriptInstance* /*instance*/) { return SCRIPT_NOT_HANDLED; }

// A second call replaces the first message, and an instance that is not in the running list is
// ignored. EndInstance queues the message; FailInstance does not.
void ScriptEngine::SetCompletionMessage(ScriptInstance* instance, const ControlMessage& message)
{
    if (Running* running = FindRunning(instance))
        running->completion = std::make_unique<ControlMessage>(message);
}

ScriptInstance* ScriptEngine::FindInstance(int tag) const
{
    for (const Running& running : m_running)
        if (running.instance->GetTag() == tag)
            return running.instance.get();
    return nullptr;
}

ScriptEngine::Running* ScriptEngine::MakeRunning(std::string_view name)
{
    auto instance = std::make_unique<ScriptInstance>(&Globals());
    if (!MakeInstance(name, *instance))
        return nullptr;
    // Tagged only once the script is found, so an unknown name uses up no tag.
    instance->SetTag(NextTag());
    m_running.push_back(Running{std::move(instance), nullptr, 0, Awaits::Nothing});
    // The list keeps this address valid while other records come and go, which nested runs rely
    // on.
    return &m_running.back();
}

ScriptEngine::Running* ScriptEngine::FindRunning(int tag)
{
    // Tags start at 1; 0 is the callerTag of an instance without a serial caller.
    if (tag == 0)
        return nullptr;
    for (Running& running : m_running)
        if (running.instance->GetTag() == tag)
            return &running;
    return nullptr;
}

ScriptEngine::Running* ScriptEngine::FindRunning(const ScriptInstance* instance)
{
    for (Running& running : m_running)
        if (running.instance.get() == instance)
            return &running;
    return nullptr;
}
