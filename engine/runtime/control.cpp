/*
 * Applies a control's operations to the entity bound to its record and keeps the pointer's hover
 * state in step. Geometry, opacity and visibility changes go through Forward, which changes the
 * entity, redraws it and, where asked, calls RecheckHover. Activation, focus and parenting go to
 * the world instead. Calls on a control without the record, entity or world they need do nothing.
 */
#include "engine/runtime/control.h"

#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/mouse_controller.h"

Entity* Control::GetEntity() const { return m_record ? m_record->entity : nullptr; }

MouseController* Control::Mouse() const { return m_world ? m_world->GetMouseController() : nullptr; }

ZuzoZizoSystem* Control::Core() const { return m_world ? m_world->GetCore() : nullptr; }

void Control::PlaySoundResource(int32_t number)
{
    if (number && m_world)
        m_world->GetSoundPlayer().PlayResourceEffect(number, "sound");
}

void Control::DeliverClick(const ControlMessage& click)
{
    if (m_world)
        m_world->PostControlMessage(click, kDeliverNow);
}

// Data that yields no MouseState leaves the control where it is. MoveTo is virtual, so a derived
// control's own version is the one that runs.
void Control::MoveToPointer(const MessageData& state)
{
    if (const MouseState* pointer = state.As<MouseState>())
        MoveTo(pointer->x, pointer->y);
}

namespace {

// Runs op on the control's bound entity, redraws it and, with recheck, asks
// for the hover re-check; nothing for an unbound control.
template <class Op>
void Forward(Control& control, bool recheck, Op op)
{
    Entity* entity = control.GetEntity();
    if (!entity)
        return;
    op(*entity);
    entity->Redraw();
    // Comes after op because RecheckHover compares the pointer with the entity's new position,
    // size and visibility.
    if (recheck)
        control.RecheckHover();
}

}  // namespace

// Gives 0 without a world, otherwise whatever BindControl returns.
int Control::BindEntity(Entity* entity)
{
    if (!m_world)
        return 0;
    return m_world->BindControl(m_record, entity, kControlBindFlags);
}

void Control::MoveBy(int32_t dx, int32_t dy)
{
    Forward(*this, true, [&](Entity& e) { e.MoveBy(dx, dy); });
}

void Control::MoveTo(int32_t x, int32_t y)
{
    Forward(*this, true, [&](Entity& e) { e.MoveTo(x, y); });
}

void Control::SetLayer(int32_t layer)
{
    Forward(*this, true, [&](Entity& e) { e.SetLayer(layer); });
}

void Control::SetSize(int32_t width, int32_t height)
{
    Forward(*this, true, [&](Entity& e) { e.SetSize(width, height); });
}

void Control::ScaleSize(double fx, double fy)
{
    Forward(*this, true, [&](Entity& e) { e.ScaleSize(fx, fy); });
}

// Unlike a move or a resize, a change of opacity asks for no hover re-check.
void Control::SetAlpha(double alpha)
{
    Forward(*this, false, [&](Entity& e) { e.SetAlpha(alpha); });
}

void Control::SetFlags(uint32_t flags)
{
    Forward(*this, true, [&](Entity& e) { e.SetFlags(flags); });
}

void Control::SetClipRect(const RECT& rect)
{
    Forward(*this, false, [&](Entity& e) { e.SetClipRect(rect); });
}

void Control::RotateBy(double degrees)
{
    Forward(*this, true, [&](Entity& e) { e.RotateBy(degrees); });
}

void Control::SetAngle(double degrees)
{
    Forward(*this, true, [&](Entity& e) { e.SetAngle(degrees); });
}

void Control::RotateAbout(int32_t x, int32_t y, double degrees)
{
    Forward(*this, true, [&](Entity& e) { e.RotateAbout(x, y, degrees); });
}

void Control::Show()
{
    Forward(*this, true, [](Entity& e) { e.Show(); });
}

void Control::Hide()
{
    Forward(*this, true, [](Entity& e) { e.Hide(); });
}

// Works on the record, so it also takes effect for a control with no entity; RecheckHover then
// returns early.
void Control::SetEnabled(int32_t on)
{
    if (!m_record)
        return;
    m_record->SetEnabled(on);
    RecheckHover();
}

// Needs a bound entity as well as a world. The re-check message is posted unconditionally, without
// the comparison that RecheckHover makes first.
void Control::Activate()
{
    if (!m_world || !GetEntity())
        return;
    m_world->ActivateControl(GetControlId());
    m_world->PostMessage(kMsgRecheckHover, MessageData{});
}

void Control::Deactivate()
{
    if (!m_world || !GetEntity())
        return;
    m_world->DeactivateControl(GetControlId());
    m_world->PostMessage(kMsgRecheckHover, MessageData{});
}

void Control::SetFocus()
{
    if (m_world && m_record)
        m_world->SetFocusControl(GetControlId());
}

// Control id 0 stands for no control.
void Control::ClearFocus()
{
    if (m_world && m_record)
        m_world->SetFocusControl(0);
}

void Control::SetParentControlId(int32_t parentId)
{
    if (m_world && m_record)
        m_world->AddChildControlById(parentId, GetControlId());
}

void Control::SetParentControl(ControlRecord* parent)
{
    if (m_world && m_record)
        m_world->AddChildControl(parent, m_record);
}

void Control::SetEventSlot(int slot, uint32_t code, MessageData data)
{
    if (slot < 0 || slot >= kEventSlots || !m_record)
        return;
    // A code of 0 falls back to the slot number, so slot 8 (kSlotClick) with code 0 sends code 8.
    // The message is targeted at this control.
    m_record->SetEventSlot(slot, code ? code : uint32_t(slot), GetControlId(), std::move(data));
}

// Asks for a new look only when the recorded hover no longer fits the entity, which spares the
// queue a message after each small change.
void Control::RecheckHover()
{
    const Entity* entity = GetEntity();
    const MouseController* mouse = Mouse();
    if (!entity || !entity->TakesMouse() || !mouse)
        return;
    const MouseState& state = mouse->State();
    const bool inside = EntityContainsPoint(*entity, state.x, state.y);
    const bool hovered = state.hoveredEntity == entity->GetId();
    // A hovered entity needs the re-check once it is hidden or no longer under the pointer;
    // another entity needs it once it is visible and under the pointer. A hovered entity that
    // moves but still covers the pointer sends nothing.
    const bool recheck = hovered ? !(entity->IsVisible() && inside) : entity->IsVisible() && inside;
    // Mouse() gave a controller, so m_world is not null here. Target 0 addresses the engine, and
    // queued delivery lets the current operation finish first.
    if (recheck)
        m_world->SendControlMessage(0, kMsgRecheckHover, MessageData{}, kDeliverQueued);
}

// An unbound control counts as not visible.
int32_t Control::IsVisible() const
{
    const Entity* entity = GetEntity();
    return entity ? entity->IsVisible() : 0;
}

int32_t Control::IsClickable() const { return m_record && m_record->IsClickable() ? 1 : 0; }
