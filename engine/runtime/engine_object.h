// The base of every engine object that receives messages: the engine core,
// the mouse controller, the script engine and every control. The world owns
// registered objects, gives each a control record and delivers the messages
// addressed to that record to OnMessage.
#pragma once
#include <cstdint>

#include "engine/runtime/control_message.h"

class ControlRecord;
class EntityManager;
class ResourceManager;

class EngineObject {
public:
    EngineObject() = default;
    virtual ~EngineObject() = default;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    // Called by the world just before it deletes the object.
    virtual void OnRelease() {}
    // The message handler; nonzero means handled. The message's data is
    // freed after the handler returns unless the handler moved it out.
    virtual int OnMessage(ControlMessage* message);
    virtual void SetWorld(EntityManager* world) { m_world = world; }
    // Fills the record's event slots.
    virtual void RegisterHandlers() {}
    // Deletes the object's control (with its entity when the record says so),
    // or, without a record, releases the object from the world.
    virtual int DestroyThroughWorld();
    // The world's mouse controller takes a system cursor or a cursor resource.
    virtual void SetSystemCursor(const char* name);
    virtual void SetCursorResource(const char* name);

    int32_t GetControlId() const;
    int32_t GetEntityId() const;
    ResourceManager* GetResourceManager() const;
    // Delivers at once to the parent control; 0 without one.
    int SendToParent(uint32_t code, MessageData data);

    EntityManager* GetWorld() const { return m_world; }
    ControlRecord* GetRecord() const { return m_record; }
    void SetRecord(ControlRecord* record) { m_record = record; }

protected:
    EntityManager* m_world = nullptr;
    ControlRecord* m_record = nullptr;
};
