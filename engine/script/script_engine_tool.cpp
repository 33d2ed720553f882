#include "engine/script/script_engine_tool.h"

#include <memory>

#include "engine/runtime/engine_core_tools.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "engine/script/script_engine.h"

ScriptLoader* CreateScriptEngine(ZuzoZizoSystem& core)
{
    // The world adopts it, gives it the world and a control record of its
    // own, bound both ways, and lets it fill its event slots.
    ScriptEngine* engine = core.World().RegisterObject(std::make_unique<ScriptEngine>(core));
    engine->EnableCreateFunctions().EnableEntityFunctions().EnableResourceFunctions();
    return engine;
}

void UseScriptEngine() { CoreTools().createScriptEngine = &CreateScriptEngine; }
