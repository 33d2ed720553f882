// The world's record of one control: its binding to an entity, its parent
// control, its enabled state and its 30 event slots, each a message template
// that the mouse controller sends for one kind of input.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/runtime/control_message.h"

class Entity;
class EngineObject;
class EntityManager;

constexpr int kEventSlots = 30;

// Record flags.
enum : uint32_t {
    kRecordDeletesEntity = 0x10,  // deleting the control deletes its bound entity
    kRecordOwnsData = 0x20,       // resetting the record frees its data
    kRecordDiesWithEntity = 0x80, // destroying the bound entity destroys the record
    kRecordBindFlags = 0x90,      // every control and its entity live and die together
};

class ControlRecord {
public:
    uint32_t flags = 0;
    int32_t parent = 0;
    int32_t enabled = 1;
    std::unique_ptr<std::array<ControlMessage, kEventSlots>> eventSlots;  // made on the first write
    int32_t controlId = 0;
    int32_t entityId = 0;
    Entity* entity = nullptr;
    EngineObject* object = nullptr;
    MessageData data;

    // Slot i when the record is enabled and the slot holds a code; else null.
    const ControlMessage* GetEventSlot(int i) const;
    // Stores {code, data, target} in slot i (0 to 29; others are refused with
    // 0) and returns the code that was there. Writing slot 1 to 29 lets the
    // bound entity take mouse input; emptying the slots through slot 0 stops it.
    uint32_t SetEventSlot(int i, uint32_t code, int32_t target, MessageData data);
    uint32_t SetEventSlotAt(int i, uint32_t base, int32_t target, MessageData data);
    bool HasEventSlots() const;
    bool IsClickable() const;

    // Stores the flag and tells the object (70 enabled, 69 disabled).
    int SetEnabled(int32_t on);
    // Delivers at once to the object (target 0); 0 without an object. The
    // message's data is freed after the handler unless the handler took it.
    int Send(uint32_t code, MessageData data);
    int Deliver(ControlMessage* message);
    // Leaves the control id, parent, binding, flags and owned data; the slots
    // and the enabled flag stay.
    void Reset();

    // The key the world keeps the record under, which Reset leaves alone.
    int32_t RegistryId() const { return m_registryId; }

private:
    friend class EntityManager;
    EntityManager* m_world = nullptr;
    int32_t m_registryId = 0;
};
