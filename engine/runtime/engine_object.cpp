/*
 * Lets an engine object act through its world and its control record, two plain pointers that may
 * be null. Without a world the cursor and destroy calls do nothing; without a record both ids read
 * as 0 and nothing goes to a parent.
 */
#include "engine/runtime/engine_object.h"

#include "engine/foundation/resource_manager.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/mouse_controller.h"

int EngineObject::OnMessage(ControlMessage* /*message*/) { return 1; }

int EngineObject::DestroyThroughWorld()
{
    if (!m_world)
        return 0;
    // Either branch can end with this object deleted, so no member is touched after the call.
    if (m_record)
        return m_world->DeleteControl(m_record->RegistryId());
    m_world->ReleaseObject(this);
    return 1;
}

void EngineObject::SetSystemCursor(const char* name)
{
    if (MouseController* mouse = m_world ? m_world->GetMouseController() : nullptr)
        mouse->SetSystemCursor(name);
}

void EngineObject::SetCursorResource(const char* name)
{
    if (MouseController* mouse = m_world ? m_world->GetMouseController() : nullptr)
        mouse->SetCursorResource(name);
}

int32_t EngineObject::GetControlId() const { return m_record ? m_record->controlId : 0; }

int32_t EngineObject::GetEntityId() const { return m_record ? m_record->entityId : 0; }

ResourceManager* EngineObject::GetResourceManager() const { return &ResourceManager::Instance(); }

int EngineObject::SendToParent(uint32_t code, MessageData data)
{
    if (!m_world || !m_record || !m_record->parent)
        return 0;
    return m_world->SendControlMessage(m_record->parent, code, std::move(data), kDeliverNow);
}
