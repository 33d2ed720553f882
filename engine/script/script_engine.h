// The script engine: the engine object that owns the scripts (the registered
// templates, the running instances, the globals and the lowering's stacks),
// starts them by name, runs an instance until it ends, waits or fails,
// performs the calls that scripts make (built-in functions, the host's
// functions, other scripts, serially or in parallel), resumes instances from
// its messages 131 and 132, and reports errors as engine popups (system
// message 88). Everything runs on the user-interface thread.
//
// Queued messages name an instance by its tag, never by its address: an
// instance found no more (or not waiting for that message) is left alone.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string_view>

#include "engine/foundation/script_loader.h"
#include "engine/runtime/control_message.h"
#include "engine/runtime/engine_object.h"
#include "engine/script/language/script_instance.h"
#include "engine/script/language/script_library.h"
#include "engine/script/language/script_run.h"
#include "engine/script/script_value.h"

class Entity;
class ZuzoZizoSystem;

// Codes of the engine's own messages.
enum : uint32_t {
    ENGINE_MSG_SCRIPT_RESUME = 131,  // a waiting instance goes on
    ENGINE_MSG_SCRIPT_START = 132,   // the callee of a parallel call starts
    ENGINE_MSG_SCRIPT_ERROR = 88,    // the engine core shows the text as a popup
};

// Failure codes of ReportCallFailure.
enum ScriptCallFailure : int {
    kCallTooFewArguments = 1,
    kCallFailed = 10,
    kCallArgumentRefused = 20,
    kCallSerialInterrupted = 30,
};

// Option bits: the function groups beside the core group.
enum : uint32_t {
    kScriptCreateFunctions = 0x1,
    kScriptEntityFunctions = 0x2,
    kScriptResourceFunctions = 0x4,
};

class ScriptEngine : public EngineObject, public ScriptLoader, public ScriptLibrary {
public:
    explicit ScriptEngine(ZuzoZizoSystem& core);
    ~ScriptEngine() override;

    int OnMessage(ControlMessage* message) override;

    virtual ScriptStatus RunInstance(ScriptInstance* instance);
    virtual ScriptStatus CallFunction(ScriptInstance* instance);
    // The host's functions; the engine's own knows none.
    virtual ScriptStatus CallGameFunction(ScriptInstance* instance);
    int ReportError(const ScriptValue& text) override;
    virtual ScriptStatus ReportCallFailure(ScriptInstance* instance, int code);

    int LoadScripts(const ScriptValue& source) override { return ScriptLibrary::LoadScripts(source); }
    // Starts a registered script as a new top-level instance and runs it at
    // once; the arguments are one comma-separated text.
    ScriptStatus RunScriptByName(const ScriptValue& name, const ScriptValue& arguments);

    ScriptStatus CallBuiltin(ScriptInstance* instance);
    ScriptStatus CallCoreFunction(ScriptInstance* instance);
    ScriptStatus CallCreateFunction(ScriptInstance* instance);
    ScriptStatus CallEntityFunction(ScriptInstance* instance);
    ScriptStatus CallResourceFunction(ScriptInstance* instance);

    int GetRunningCount() const override { return static_cast<int>(m_running.size()); }
    int GetLoadedCount() const override { return ScriptLibrary::GetLoadedCount(); }

    ScriptEngine& EnableCreateFunctions();
    ScriptEngine& EnableEntityFunctions();
    ScriptEngine& EnableResourceFunctions();
    uint32_t GetOptions() const { return m_options; }
    int NextTag() { return ++m_tagCounter; }

    // A copy of the message is queued when the instance ends.
    void SetCompletionMessage(ScriptInstance* instance, const ControlMessage& message);
    // The running instance with that tag; null when none.
    ScriptInstance* FindInstance(int tag) const;

    ZuzoZizoSystem& Core() const { return m_core; }
    const ScriptRunBounds& RunBounds() const { return m_bounds; }

    // Entities that scripts made; only those may a script delete.
    void NoteScriptEntity(int32_t entityId) { m_scriptEntities.insert(entityId); }
    bool IsScriptEntity(int32_t entityId) const { return m_scriptEntities.count(entityId) != 0; }
    void ForgetScriptEntity(int32_t entityId) { m_scriptEntities.erase(entityId); }

private:
    // What a running instance waits for before it may run on.
    enum class Awaits : uint8_t {
        Nothing,    // running, ended its wait, stopped or failed
        Resume,     // message 131 (a timed wait, or a host's function)
        Start,      // message 132 (the callee of a parallel call)
    };
    struct Running {
        std::unique_ptr<ScriptInstance> instance;
        std::unique_ptr<ControlMessage> completion;
        int callerTag = 0;  // the serial caller that takes the results; 0 for none
        Awaits awaits = Awaits::Nothing;
    };

    // A new instance of a registered script, tagged and appended to the
    // running list; null when no script has the name.
    Running* MakeRunning(std::string_view name);
    Running* FindRunning(int tag);
    Running* FindRunning(const ScriptInstance* instance);
    ScriptStatus EndInstance(Running& running);
    // Reports the instance's error and stops it for good; a caller that
    // waits for it fails with it, and so on up the chain.
    ScriptStatus FailInstance(ScriptInstance& instance);
    void ResumeFromMessage(int tag, Awaits expected);

    ZuzoZizoSystem& m_core;
    uint32_t m_options = 0;
    int m_tagCounter = 0;
    std::list<Running> m_running;
    ScriptRunBounds m_bounds;
    std::set<int32_t> m_scriptEntities;
};
