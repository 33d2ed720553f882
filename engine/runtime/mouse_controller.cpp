/*
 * Turns raw mouse, key and timer input into slot messages for the controls. One MouseState is
 * updated first and then copied into the messages as data. An event goes out through the
 * controller's own record, and then to the control under the pointer, or for keys to the focus
 * control and for the wheel to the active one. OnMouseMove decides what is hovered, the button
 * handlers remember what was pressed, and OnTick measures the times behind double clicks, hovering
 * and held keys.
 */
#include "engine/runtime/mouse_controller.h"

#include <algorithm>

#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/entity_manager.h"
#include "platform/gui/gdi.h"

namespace {

constexpr int32_t kTickMs = 100;
// Put into m_sincePress to rule out a double click, which works as long as the click window is not
// above this value.
constexpr int32_t kLongPast = 5000;
// Counters that grow every tick stop here instead of overflowing.
constexpr int32_t kCounterCap = 1 << 30;

// The sum is at most one tick above the cap before it is cut, which still fits in 32 bits.
int32_t Grow(int32_t value) { return std::min(value + kTickMs, kCounterCap); }

}  // namespace

// Choosing the arrow at once gives ApplyCursor a cursor from the start.
MouseController::MouseController() { SetSystemCursor(IDC_ARROW); }

void MouseController::RegisterHandlers() { m_state = MouseState{}; }

int MouseController::Send(const ControlMessage* slot)
{
    // A slot without data gets the state as it stands now, so callers update the flags and
    // position before they send. They read the result as whether the message was taken: 0 lets a
    // drag go on to the hit test or a double click count as a plain press.
    if (!slot || !m_world)
        return 0;
    // Every send carries a block of its own; the slot keeps its template.
    ControlMessage message{slot->code, slot->data.IsEmpty() ? MessageData::CopyOf(m_state) : slot->data,
                           slot->target};
    return m_world->PostControlMessage(std::move(message), kDeliverNow);
}

int MouseController::SendOwnSlot(int n) { return Send(m_record ? m_record->GetEventSlot(n) : nullptr); }

int MouseController::SendTargetSlot(int32_t controlId, int n)
{
    if (!m_world || !controlId)
        return 0;
    // While one entity is pressed, controls are sent nothing as long as the pointer is over
    // another: with 7 pressed and 9 hovered, 9 gets no enter or move until the release.
    if (m_state.pressedEntity && m_state.hoveredEntity != m_state.pressedEntity)
        return 0;
    const ControlRecord* record = m_world->FindControl(controlId);
    return Send(record ? record->GetEventSlot(n) : nullptr);
}

void MouseController::LeaveHovered()
{
    // The messages go out before the fields are cleared, because SendTargetSlot compares the
    // hovered entity with the pressed one and the data sent is a copy of this state.
    const int32_t control = m_state.hoveredControl;
    SendOwnSlot(kSlotLeave);
    SendTargetSlot(control, kSlotLeave);
    if (Has(kMouseHovering))
        SendTargetSlot(control, kSlotHoverMove);
    m_hoverTime = 0;
    m_state.flags &= ~kMouseHovering;
    m_state.hoveredEntity = 0;
    m_state.hoveredControl = 0;
}

void MouseController::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (!m_world)
        return;
    // RecheckHover calls this with the position unchanged; that gives a dx and dy of 0, does not
    // set the moved flag and keeps a pending double click alive.
    if (x != m_state.x || y != m_state.y) {
        m_sincePress = kLongPast;  // no double click across a move
        m_state.flags |= kMouseMoved;
    }
    m_state.dx = x - m_state.x;
    m_state.dy = y - m_state.y;
    m_state.x = x;
    m_state.y = y;

    SendOwnSlot(kSlotMove);
    if (Has(kMouseLeftDown))
        SendOwnSlot(kSlotLeftDrag);
    if (Has(kMouseRightDown))
        SendOwnSlot(kSlotRightDrag);
    if (Has(kMouseHovering))
        SendOwnSlot(kSlotHoverMove);

    // A drag stays with the control that takes it.
    const bool dragging = Has(kMouseMoved) && m_state.hoveredEntity && m_state.hoveredControl;
    // A drag that is taken returns before the hit test, so the control stays hovered even when the
    // pointer runs off its picture. With both buttons held, the right drag is offered first.
    if (dragging && Has(kMouseRightDown) && SendTargetSlot(m_state.hoveredControl, kSlotRightDrag)) {
        m_state.flags &= ~kMouseMoved;
        return;
    }
    if (dragging && Has(kMouseLeftDown) && SendTargetSlot(m_state.hoveredControl, kSlotLeftDrag)) {
        m_state.flags &= ~kMouseMoved;
        return;
    }

    GameScreen* screen = m_world->GetScreen();
    // Without a screen the hit is 0, which is handled like empty space.
    m_state.hitEntity = screen ? int32_t(screen->HitTest(x, y)) : 0;
    if (m_state.hoveredEntity) {
        if (m_state.hitEntity == m_state.hoveredEntity) {
            if (m_world->FindControl(m_state.hoveredControl)) {
                SendTargetSlot(m_state.hoveredControl, kSlotMove);
                m_state.flags &= ~kMouseMoved;
            }
            return;
        }
        // The old control gets its leave message before the new one gets its enter.
        LeaveHovered();
    }

    m_state.hoveredEntity = m_state.hitEntity;
    if (!m_state.hoveredEntity)
        return;
    if (const Entity* entity = m_world->FindEntity(m_state.hoveredEntity)) {
        m_state.hoveredControl = entity->GetBoundControl();
        m_state.geometry = entity->GetGeometry();
    }
    if (!m_state.hoveredControl || !m_world->FindControl(m_state.hoveredControl))
        return;
    SendTargetSlot(m_state.hoveredControl, kSlotEnter);
    if (Has(kMouseMoved))
        SendTargetSlot(m_state.hoveredControl, kSlotMove);
    m_state.flags &= ~kMouseMoved;
}

void MouseController::OnLButtonDown(int32_t, int32_t, uint32_t)
{
    m_state.flags &= ~kMouseHovering;
    m_state.flags |= kMouseLeftDown;
    // The time grows in steps of 100 ms. With a window of 300, a second press after two ticks is a
    // double click and one after three ticks is not.
    const bool doubleClick = m_sincePress < m_clickWindow;
    if (doubleClick) {
        m_sincePress = kLongPast;
        // When nobody takes the double click, it is sent again as an ordinary press.
        if (!SendOwnSlot(kSlotDoubleClick))
            SendOwnSlot(kSlotLeftDown);
    } else {
        SendOwnSlot(kSlotLeftDown);
    }
    const int32_t control = m_state.hoveredControl;
    if (!m_world || !m_state.hoveredEntity || !control || !m_world->FindControl(control))
        return;
    // If the control takes the double click, the time stays long past and a third press starts
    // afresh. Otherwise the press counts as a plain one and the time restarts at 0.
    if (doubleClick && SendTargetSlot(control, kSlotDoubleClick))
        return;
    m_sincePress = 0;
    if (Has(kMouseLeftDown) && !Has(kMouseMoved)) {
        SendTargetSlot(control, kSlotLeftDown);
        m_state.pressedEntity = m_state.hoveredEntity;
    }
}

void MouseController::OnLButtonUp(int32_t, int32_t, uint32_t)
{
    m_state.flags &= ~(kMouseHovering | kMouseLeftDown);
    SendOwnSlot(kSlotLeftUp);
    SendOwnSlot(kSlotClick);
    // The button flag and pressedEntity must both be cleared before RecheckHover, which does
    // nothing while a button is down and whose enter message SendTargetSlot would otherwise hold
    // back. With the hovered entity cleared too, the entity under the pointer gets an enter
    // without a leave before it.
    if (m_state.hoveredEntity != m_state.pressedEntity) {
        // Released over another entity than the pressed one: no click; what
        // lies under the pointer is looked at afresh.
        m_state.hoveredEntity = 0;
        m_state.hoveredControl = 0;
        m_state.pressedEntity = 0;
        RecheckHover();
        return;
    }
    m_state.pressedEntity = 0;
    const int32_t control = m_state.hoveredControl;
    if (m_state.hoveredEntity && control) {
        // A control sees a click only when press and release fall on the same entity, whereas the
        // controller's own click slot above is sent on every release.
        SendTargetSlot(control, kSlotLeftUp);
        SendTargetSlot(control, kSlotClick);
    }
}

void MouseController::OnRButtonDown(int32_t, int32_t, uint32_t)
{
    m_state.flags &= ~kMouseHovering;
    m_state.flags |= kMouseRightDown;
    SendOwnSlot(kSlotRightDown);
    // Unlike the other two buttons, the right one does not set pressedEntity, so it does not tie
    // later messages to one entity.
    const int32_t control = m_state.hoveredControl;
    if (m_world && control && m_world->FindControl(control) && !Has(kMouseMoved))
        SendTargetSlot(control, kSlotRightDown);
}

void MouseController::OnRButtonUp(int32_t, int32_t, uint32_t)
{
    m_state.flags &= ~(kMouseHovering | kMouseRightDown);
    SendOwnSlot(kSlotRightUp);
    if (m_state.hoveredEntity && m_state.hoveredControl)
        SendTargetSlot(m_state.hoveredControl, kSlotRightUp);
}

void MouseController::OnMButtonDown(int32_t, int32_t, uint32_t)
{
    m_state.flags &= ~kMouseHovering;
    m_state.flags |= kMouseMiddleDown;
    SendOwnSlot(kSlotMiddleDown);
    if (m_state.hoveredEntity && m_state.hoveredControl && !Has(kMouseMoved)) {
        SendTargetSlot(m_state.hoveredControl, kSlotMiddleDown);
        m_state.pressedEntity = m_state.hoveredEntity;
    }
}

void MouseController::OnMButtonUp(int32_t, int32_t, uint32_t)
{
    m_state.flags &= ~(kMouseHovering | kMouseMiddleDown);
    SendOwnSlot(kSlotMiddleUp);
    if (m_state.hoveredEntity && m_state.hoveredControl)
        SendTargetSlot(m_state.hoveredControl, kSlotMiddleUp);
}

void MouseController::OnMouseWheel(int32_t, int32_t, int32_t delta, uint32_t)
{
    // The low 16 bits are read as a signed number, so 65416 becomes -120 and counts as a turn
    // toward the user.
    const int16_t turn = int16_t(delta);
    if (turn == 0 || !m_world)
        return;
    const int slot = turn < 0 ? kSlotWheelToward : kSlotWheelAway;
    SendOwnSlot(slot);
    SendTargetSlot(m_world->GetActiveControl(), slot);
}

void MouseController::OnKeyDown(int32_t key, int32_t repeat, uint32_t flags)
{
    m_state.keyFlags = flags;
    m_state.keyDown = key;
    // A key is never recorded as both down and up; OnKeyUp does the same the other way round.
    if (m_state.keyUp == key)
        m_state.keyUp = 0;
    m_state.keyRepeat = repeat;
    SendOwnSlot(kSlotKeyDown);
    if (m_world && m_world->GetFocusControl())
        SendTargetSlot(m_world->GetFocusControl(), kSlotKeyDown);
    // Restarts the hold time that OnTick counts for key repeats.
    m_keyHeld = 0;
}

void MouseController::OnKeyUp(int32_t key, int32_t, uint32_t flags)
{
    m_state.keyFlags = flags;
    m_state.keyUp = key;
    if (m_state.keyDown == key)
        m_state.keyDown = 0;
    SendOwnSlot(kSlotKeyUp);
    if (m_world && m_world->GetFocusControl())
        SendTargetSlot(m_world->GetFocusControl(), kSlotKeyUp);
    m_keyHeld = 0;
}

void MouseController::OnTick()
{
    m_sincePress = Grow(m_sincePress);
    if (m_state.hoveredEntity) {
        m_hoverTime = Grow(m_hoverTime);
        // The flag makes this fire once until a button event or LeaveHovered clears it. With a
        // delay of 500 the sixth tick, at 600, is the first to pass.
        if (m_hoverTime > m_hoverDelay && !Has(kMouseHovering)) {
            m_state.flags |= kMouseHovering;
            SendOwnSlot(kSlotHover);
            SendTargetSlot(m_state.hoveredControl, kSlotHover);
        }
    }
    if (m_state.keyDown) {
        m_keyHeld = Grow(m_keyHeld);
        // The click window also serves as the delay before repeats; after that, one repeat goes
        // out per tick while the key stays down.
        if (m_keyHeld > m_clickWindow) {
            m_state.keyFlags |= kKeyHeldFlag;
            SendOwnSlot(kSlotKeyRepeat);
            if (m_world && m_world->GetFocusControl())
                SendTargetSlot(m_world->GetFocusControl(), kSlotKeyRepeat);
        }
    }
}

void MouseController::OnLeaveView()
{
    // Held buttons are released first, at the last known position. If one were still down, a
    // control that takes drags could swallow the move below and never get its leave message.
    if (Has(kMouseRightDown))
        OnRButtonUp();
    if (Has(kMouseLeftDown))
        OnLButtonUp();
    OnMouseMove(-10000, -10000);
}

void MouseController::RecheckHover()
{
    // With a button down, the repeated move would send drag messages although the pointer had not
    // moved.
    if (m_world && m_world->GetScreen() && !Has(kMouseLeftDown) && !Has(kMouseRightDown))
        OnMouseMove(m_state.x, m_state.y);
}

void MouseController::ResetRecord()
{
    if (m_record)
        m_record->Reset();
    RecheckHover();
}

void MouseController::SetSystemCursor(const char* name)
{
    m_cursor = LoadCursor(nullptr, name);
    m_cursorSet = 1;
    ApplyCursor();
}

void MouseController::SetCursorResource(const char* name)
{
    m_cursor = ResourceManager::Instance().FindCursor(name);
    m_cursorSet = 1;
    ApplyCursor();
}

void MouseController::ApplyCursor()
{
    if (m_cursorSet == 1)
        ::SetCursor(m_cursor);
}
