// The base of every control: an engine object bound to one display entity
// through its control record. The usual geometry and visibility operations
// go to that entity, which is redrawn; where a change can move the entity
// under or away from the pointer, the mouse controller is asked (through the
// queue) to look again at what lies under it.
#pragma once
#include <cstdint>

#include "engine/runtime/engine_object.h"
#include "platform/base/win_types.h"

class Entity;
class MouseController;
class ZuzoZizoSystem;

// Every control binds its entity with these record flags: the two live and
// die together.
constexpr uint32_t kControlBindFlags = 144;

// The system message after which the engine core lets the mouse controller
// look again at what lies under the pointer.
constexpr uint32_t kMsgRecheckHover = 84;
// A frame has placed its button (or ended a fade): the control lays itself
// out again.
constexpr uint32_t kMsgRelayout = 14;

class Control : public EngineObject {
public:
    Control() = default;
    ~Control() override = default;

    virtual int BindEntity(Entity* entity);
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void SetLayer(int32_t layer);
    virtual void SetSize(int32_t width, int32_t height);
    virtual void ScaleSize(double fx, double fy);
    virtual void SetAlpha(double alpha);
    virtual void SetFlags(uint32_t flags);
    virtual void SetClipRect(const RECT& rect);
    virtual void RotateBy(double degrees);
    virtual void SetAngle(double degrees);
    virtual void RotateAbout(int32_t x, int32_t y, double degrees);
    virtual void Show();
    virtual void Hide();
    virtual void SetEnabled(int32_t on);
    virtual void Activate();
    virtual void Deactivate();
    virtual void SetFocus();
    virtual void ClearFocus();
    virtual void SetParentControlId(int32_t parentId);
    virtual void SetParentControl(ControlRecord* parent);
    // The record's slot becomes {code, or the slot number for 0, data, this
    // control}; slots outside 0 to 29 are refused.
    virtual void SetEventSlot(int slot, uint32_t code, MessageData data);
    virtual void RecheckHover();

    int32_t IsVisible() const;
    int32_t IsClickable() const;

    // The bound entity; null for an unbound control.
    Entity* GetEntity() const;

protected:
    MouseController* Mouse() const;
    // The engine core of the control's world; null outside one.
    ZuzoZizoSystem* Core() const;
    // Helpers of the buttons: a sound resource through the world's sound
    // player (0 plays nothing), the click message delivered (at once to its
    // target control, queued for the engine without one), and a move to the
    // pointer of an input message's state.
    void PlaySoundResource(int32_t number);
    void DeliverClick(const ControlMessage& click);
    void MoveToPointer(const MessageData& state);
};
