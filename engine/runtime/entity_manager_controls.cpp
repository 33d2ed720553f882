// The world's control records: creation, binding to entities, parents,
// deletion and the activation of controls on the top screen layer.
#include <algorithm>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/game_screen.h"
#include "engine/runtime/entity_manager.h"

namespace {

// The record loses its entity; the entity keeps nothing of the record.
void LoseEntity(ControlRecord& record)
{
    record.entityId = 0;
    record.entity = nullptr;
}

}  // namespace

ControlRecord* EntityManager::CreateControl()
{
    const int32_t id = NewControlId();
    ControlRecord& record = m_controls.try_emplace(id).first->second;
    record.controlId = id;
    record.m_registryId = id;
    record.m_world = this;
    return &record;
}

ControlRecord* EntityManager::FindControl(int32_t controlId)
{
    auto it = m_controls.find(controlId);
    return it == m_controls.end() ? nullptr : &it->second;
}

// Steps shared by binding and creating on an entity: the entity is taken from
// any other record, then carries this one.
static void TakeEntity(EntityManager& world, ControlRecord& record, Entity& entity)
{
    const int32_t other = entity.GetBoundControl();
    if (other && other != record.RegistryId()) {
        if (ControlRecord* previous = world.FindControl(other)) {
            WriteGameLog("控件申请冲突，申请绑定实体已被其他控件绑定!");
            WriteGameLog("强制解除原有绑定，可能造成逻辑错误，care!");
            LoseEntity(*previous);
        }
    }
    entity.SetBoundControl(record.RegistryId());
}

ControlRecord* EntityManager::CreateControlOnEntity(int32_t entityId, uint32_t flags)
{
    Entity* entity = FindEntity(entityId);
    if (!entity) {
        WriteGameLog("控件申请失败，未能获取指定实体");
        return nullptr;
    }
    ControlRecord* record = CreateControl();
    record->entityId = entity->GetId();
    record->entity = entity;
    TakeEntity(*this, *record, *entity);
    record->flags = flags;
    return record;
}

int EntityManager::BindControl(ControlRecord* record, Entity* entity, uint32_t flags)
{
    if (!record) {
        WriteGameLog("控件绑定失败，控件不存在");
        return 0;
    }
    if (!entity) {
        WriteGameLog("控件绑定失败，指定实体不能为空");
        return 0;
    }
    // A record moved to another entity leaves its old one unbound, so that the
    // old entity's destruction cannot take this record with it.
    if (record->entity && record->entity != entity && record->entity->GetBoundControl() == record->RegistryId())
        record->entity->SetBoundControl(0);
    record->entityId = entity->GetId();
    record->entity = entity;
    TakeEntity(*this, *record, *entity);
    if (!entity->TakesMouse() && record->HasEventSlots())
        entity->SetMouseReception(1);
    record->flags = flags;
    return 1;
}

int EntityManager::UnbindControl(ControlRecord* record)
{
    if (!record) {
        WriteGameLog("控件解除失败，控件不存在");
        return 0;
    }
    Entity* entity = FindEntity(record->entityId);
    if (!entity) {
        WriteGameLog("控件解除失败，未能获取指定实体");
        return 0;
    }
    entity->SetBoundControl(0);
    entity->SetMouseReception(0);
    LoseEntity(*record);
    record->flags = 0;
    return 1;
}

int EntityManager::AddChildControl(ControlRecord* parent, ControlRecord* child)
{
    if (!parent || !child)
        return 0;
    return AddChildControlById(parent->controlId, child->controlId);
}

int EntityManager::AddChildControlById(int32_t parentId, int32_t childId)
{
    if (!FindControl(parentId)) {
        WriteGameLog("控件添加错误：父控件不存在");
        return 0;
    }
    ControlRecord* child = FindControl(childId);
    if (!child) {
        WriteGameLog("控件添加错误：子控件不存在");
        return 0;
    }
    child->parent = parentId;
    return 999999;
}

int EntityManager::DeleteControl(int32_t controlId)
{
    ControlRecord* record = FindControl(controlId);
    if (!record) {
        WriteGameLog("控件删除错误：目标控件不存在");
        return 0;
    }
    if ((record->flags & kRecordDeletesEntity) && record->entity &&
        record->entity->GetBoundControl() == controlId)
        DeleteEntity(record->entityId);  // with flag 0x80 this destroys the record too
    if (ControlRecord* still = FindControl(controlId))
        DestroyControlRecord(still);
    return 1;
}

void EntityManager::DestroyControlRecord(ControlRecord* record)
{
    if (!record)
        return;
    const int32_t key = record->RegistryId();
    if (Entity* entity = record->entity; entity && entity->GetBoundControl() == key) {
        entity->SetMouseReception(0);
        entity->SetBoundControl(0);
    }
    LoseEntity(*record);
    EngineObject* object = record->object;
    record->object = nullptr;
    if (object) {
        // The object may end this record itself while it goes: the record is
        // found again by its key afterwards.
        ReleaseObject(object);
        if (IsReleasing(object) && object->GetRecord() == record)
            object->SetRecord(nullptr);  // it lives on until its handler returns
    }
    m_controls.erase(key);
}

int32_t EntityManager::GetActiveControl()
{
    const uint32_t tag = m_screen->GetActiveDrawable();
    Entity* entity = tag ? FindEntity(int32_t(tag)) : nullptr;
    return entity ? entity->GetBoundControl() : 0;
}

// The record's bound entity when it lies on the top screen layer.
static Entity* TopLayerEntity(ControlRecord* record)
{
    if (!record || !record->entity || record->entity->GetScreenLayer() != 4)
        return nullptr;
    return record->entity;
}

void EntityManager::ActivateControl(int32_t controlId)
{
    if (!TopLayerEntity(FindControl(controlId)))
        return;
    if (const int32_t active = GetActiveControl())
        SendControlMessage(active, kMsgDeactivated, MessageData{}, kDeliverNow);
    // The old control's handler may have changed the world.
    ControlRecord* record = FindControl(controlId);
    Entity* entity = TopLayerEntity(record);
    if (!entity)
        return;
    m_screen->ActivateDrawable(entity->GetDrawable());
    record->Send(kMsgActivated, MessageData{});
}

void EntityManager::DeactivateControl(int32_t controlId)
{
    ControlRecord* record = FindControl(controlId);
    Entity* entity = TopLayerEntity(record);
    if (!entity)
        return;
    m_screen->DeactivateDrawable(entity->GetDrawable());
    record->Send(kMsgDeactivated, MessageData{});
    if (const int32_t active = GetActiveControl())
        SendControlMessage(active, kMsgActivated, MessageData{}, kDeliverNow);
}
