/*
 * Holds a control's event slots and its link to an entity, and passes messages on to the control's
 * object. Slot writes also decide whether the bound entity takes mouse input. SetEnabled and Send
 * both end in Deliver, which goes through the world when there is one and calls the object
 * directly otherwise.
 */
#include "engine/runtime/control_record.h"

#include "engine/runtime/engine_object.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"

const ControlMessage* ControlRecord::GetEventSlot(int i) const
{
    if (i < 0 || i >= kEventSlots || !enabled || !eventSlots)
        return nullptr;
    const ControlMessage& slot = (*eventSlots)[std::size_t(i)];
    // Code 0 marks an empty slot, so callers get null instead of a message without a code.
    return slot.code ? &slot : nullptr;
}

uint32_t ControlRecord::SetEventSlot(int i, uint32_t code, int32_t target, MessageData slotData)
{
    if (i < 0 || i >= kEventSlots)
        return 0;
    if (!eventSlots)
        eventSlots = std::make_unique<std::array<ControlMessage, kEventSlots>>();
    ControlMessage& slot = (*eventSlots)[std::size_t(i)];
    const uint32_t previous = slot.code;
    slot.code = code;
    slot.data = std::move(slotData);
    slot.target = target;
    if (entity) {
        if (i != 0 && !entity->TakesMouse())
            entity->SetMouseReception(1);
        else if (i == 0 && !HasEventSlots())
            entity->SetMouseReception(0);
    }
    return previous;
}

uint32_t ControlRecord::SetEventSlotAt(int i, uint32_t base, int32_t target, MessageData slotData)
{
    // The code follows from the slot number: with base 1000, slot 3 gets code 1003.
    return SetEventSlot(i, uint32_t(i) + base, target, std::move(slotData));
}

bool ControlRecord::HasEventSlots() const
{
    if (!eventSlots)
        return false;
    for (const ControlMessage& slot : *eventSlots)
        if (slot.code)
            return true;
    return false;
}

bool ControlRecord::IsClickable() const { return enabled && eventSlots && (*eventSlots)[kSlotClick].code; }

int ControlRecord::SetEnabled(int32_t on)
{
    // Stored before the message goes out, so the handler already sees the new state.
    enabled = on;
    return Send(on ? kMsgEnabled : kMsgDisabled, MessageData{});
}

int ControlRecord::Send(uint32_t code, MessageData messageData)
{
    ControlMessage message{code, std::move(messageData), 0};
    return Deliver(&message);
}

int ControlRecord::Deliver(ControlMessage* message)
{
    // The handler may delete this record: nothing of it is read afterwards.
    EngineObject* receiver = object;
    if (!receiver || !message)
        return 0;
    if (m_world)
        return m_world->DeliverToObject(receiver, message);
    return receiver->OnMessage(message);
}

void ControlRecord::Reset()
{
    controlId = 0;
    parent = 0;
    // The entity is told while the pointer is still set, and flags is tested for data ownership
    // before it is zeroed.
    if (entity) {
        entity->SetMouseReception(0);
        entity->SetBoundControl(0);
    }
    entity = nullptr;
    if (flags & kRecordOwnsData)
        data.Reset();
    entityId = 0;
    flags = 0;
}
