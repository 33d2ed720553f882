// What the engine core takes from the parts of the engine that are built
// beside it: the debug chat commands, overlays, message popups and the
// reset of a button frame (with the host view) and the script engine (above
// the runtime). Each sets its entries once before an engine starts; an entry
// left unset is done without.
#pragma once
#include <cstdint>

class ScriptLoader;
class ZuzoZizoSystem;
struct PopupRecord;

struct EngineCoreTools {
    // 1 when the text is a debug command (and was carried out).
    int (*chatCommand)(ZuzoZizoSystem& core, const char* text) = nullptr;
    // Lays out a popup's box.
    void (*showMessageBox)(ZuzoZizoSystem& core, PopupRecord* record) = nullptr;
    void (*showMessagePopup)(ZuzoZizoSystem& core, const char* text, uint32_t flags, uint32_t duration, int32_t x,
                             int32_t y, int32_t width, int32_t height, uint32_t firstCode, uint32_t secondCode,
                             int32_t target) = nullptr;
    // Draws the overlays into the core's overlay buffer; nonzero when the
    // overlay buffer holds the frame.
    int (*drawOverlays)(ZuzoZizoSystem& core) = nullptr;
    // The pressed buttons of the button frame with that control id come up.
    void (*resetPressedButtons)(ZuzoZizoSystem& core, int32_t frameControlId) = nullptr;
    // Builds the script engine, registers it with the core's world and
    // enables its function groups; returns it as the resource registry's
    // loader of ".script" resources.
    ScriptLoader* (*createScriptEngine)(ZuzoZizoSystem& core) = nullptr;
};

// The one table of every engine core in the program.
EngineCoreTools& CoreTools();

// What the core asks of the view that hosts it. The host view implements it
// beside the framework's table pane, where the core's clean-up finds it.
class EngineHostView {
public:
    // The frame and tick timers stop.
    virtual void KillTimers() = 0;

protected:
    ~EngineHostView() = default;
};
