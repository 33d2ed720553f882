// Turns the host view's input into engine messages. For each input the
// controller sends the message of the matching event slot of its own record
// and the one of the control bound to the entity concerned: the entity under
// the pointer (found by the screen's hit test), the active control for the
// wheel, the focus control for keys. It keeps the hover, press, click,
// double-click, drag and key-repeat state, entities by id, and the cursor.
#pragma once
#include <cstdint>

#include "engine/runtime/engine_object.h"
#include "engine/runtime/mouse_state.h"
#include "platform/gui/gdi_types.h"

class MouseController : public EngineObject {
public:
    MouseController();
    ~MouseController() override = default;

    // Clears the state.
    void RegisterHandlers() override;

    // Sends slot n of the own record; the slot's data, or a copy of the
    // state when it has none, goes with it. 0 when the slot is empty.
    int SendOwnSlot(int n);
    // The same with slot n of that control's record, refused while the
    // pointer is over another entity than the pressed one.
    int SendTargetSlot(int32_t controlId, int n);

    // Input, in logical coordinates. The buttons act on the position of the
    // last move.
    void OnMouseMove(int32_t x, int32_t y, uint32_t flags = 0);
    void OnLButtonDown(int32_t x = 0, int32_t y = 0, uint32_t flags = 0);
    void OnLButtonUp(int32_t x = 0, int32_t y = 0, uint32_t flags = 0);
    void OnRButtonDown(int32_t x = 0, int32_t y = 0, uint32_t flags = 0);
    void OnRButtonUp(int32_t x = 0, int32_t y = 0, uint32_t flags = 0);
    void OnMButtonDown(int32_t x = 0, int32_t y = 0, uint32_t flags = 0);
    void OnMButtonUp(int32_t x = 0, int32_t y = 0, uint32_t flags = 0);
    void OnMouseWheel(int32_t x, int32_t y, int32_t delta, uint32_t flags = 0);
    void OnKeyDown(int32_t key, int32_t repeat, uint32_t flags = 0);
    void OnKeyUp(int32_t key, int32_t repeat, uint32_t flags = 0);
    // Every 100 ms while the cursor is inside the view.
    void OnTick();
    // The cursor has left the view: buttons come up, the hovered entity is left.
    void OnLeaveView();
    // Looks again at what lies under the pointer (after entities moved,
    // showed or hid there).
    void RecheckHover();
    void ResetRecord();
    void SetHoverDelay(int32_t ms) { m_hoverDelay = ms; }

    // Cursor.
    void SetSystemCursor(const char* name) override;
    void SetCursorResource(const char* name) override;
    void ApplyCursor();
    HCURSOR GetCursor() const { return m_cursor; }

    const MouseState& State() const { return m_state; }
    MouseState* GetState() { return &m_state; }
    int32_t HoverTime() const { return m_hoverTime; }

private:
    int Send(const ControlMessage* slot);
    bool Has(uint32_t flag) const { return (m_state.flags & flag) != 0; }
    void LeaveHovered();

    MouseState m_state;
    int32_t m_hoverDelay = 1500;
    int32_t m_clickWindow = 500;
    HCURSOR m_cursor = nullptr;
    int32_t m_hoverTime = 0;
    // 5000 stands for a press long past, so that the first press of a run is
    // no double click.
    int32_t m_sincePress = 5000;
    int32_t m_keyHeld = 0;
    int32_t m_cursorSet = 0;
};
