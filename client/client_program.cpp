/*
 * Registers dialogs, menu, icons and sounds, then selects the script engine.
 */
#include "client/client_program.h"

#include "client/client_resources.h"
#include "engine/script/script_engine_tool.h"

void PrepareClientProgram()
{
    RegisterClientResources();
    UseScriptEngine();
}
