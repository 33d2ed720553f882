/*
 * Points five entries of the engine core's tool table at runtime functions, so the core reaches
 * them through pointers; calling it again stores the same addresses.
 */
#include "engine/runtime/engine_runtime_tools.h"

#include "engine/runtime/button_frame.h"
#include "engine/runtime/debug_commands.h"
#include "engine/runtime/engine_core_tools.h"
#include "engine/runtime/engine_popups.h"

void InstallEngineRuntimeTools()
{
    EngineCoreTools& tools = CoreTools();
    tools.chatCommand = &RunDebugCommand;
    tools.showMessageBox = &LayOutPopupBox;
    tools.showMessagePopup = &ShowEnginePopup;
    tools.drawOverlays = &DrawEngineOverlays;
    tools.resetPressedButtons = &ResetFramePressedButtons;
}
