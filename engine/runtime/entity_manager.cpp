// The world: construction, the entity factory and entity destruction, the
// adopted objects, frame timing, the id counters and clearing.
#include "engine/runtime/entity_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity_kinds.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/mouse_controller.h"

namespace {

// Pictures for the screen: only image records, looked up whenever drawn.
const ImageData* FindRegisteredPicture(uint32_t id)
{
    ResourceManager& resources = ResourceManager::Instance();
    ResourceRecord* record = resources.GetRecord(id);
    // The record's data is cast without a check of its own, so the type hash must match first.
    if (!record || record->typeHash != kTypeHashImage)
        return nullptr;
    return static_cast<const ImageData*>(record->data);
}

// Ids beyond this limit are still handed out; each one just adds a line to the log.
constexpr uint32_t kIdWarningLimit = 2000000000u;

}  // namespace

EntityManager::EntityManager() : m_screen(std::make_unique<GameScreen>())
{
    SetPictureLookup(&FindRegisteredPicture);
    m_screen->SetFrameAdvance(&AdvanceFrameSequence);
    // A settings file of an earlier run in the current folder is removed.
    std::error_code error;
    // The overloads with an error code are used, so a missing file or an unreadable folder does
    // not stop the world from being built.
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error)
        std::filesystem::remove(folder / "GameLog.ini", error);
}

EntityManager::~EntityManager()
{
    // Objects may still reach the world while they go, so they go first.
    while (!m_objects.empty())
        ReleaseObject(m_objects.back());
    // Stored entities are destroyed after this body, when the screen is already gone. That works
    // because an entity's destructor frees its picture without calling the screen.
    m_screen->ReleaseBuffers();
    m_screen.reset();
}

void EntityManager::SetPictureLookup(PictureLookup lookup)
{
    // The copy comes before the move, which may leave the argument empty.
    m_lookup = lookup;
    m_screen->SetPictureLookup(std::move(lookup));
}

// A refused kind uses up no id. The entity is built inside the map because it cannot be copied,
// and the pointer returned stays valid until the entity is erased.
Entity* EntityManager::CreateEntity(uint32_t kind, const char* name, int32_t x, int32_t y, int32_t width,
                                    int32_t height, double angle, int32_t z, int32_t visible, double alpha)
{
    if (!IsEntityKind(kind))
        return nullptr;
    const int32_t id = NewEntityId();
    Entity& entity = m_entities.try_emplace(id, kind).first->second;
    entity.Init(name, x, y, width, height, angle, z, visible, alpha);
    entity.SetId(id);
    return &entity;
}

Entity* EntityManager::FindEntity(int32_t id)
{
    auto it = m_entities.find(id);
    return it == m_entities.end() ? nullptr : &it->second;
}

void EntityManager::DeleteEntity(int32_t id)
{
    // Cancelling comes before the lookup, so an entity that disappears meanwhile is not touched
    // through an old pointer. It also runs for an id that is not stored.
    CancelEntityApplies(id, 7, kCancelKeepMessage);
    Entity* entity = FindEntity(id);
    if (!entity)
        return;
    // Handles are numbered per layer: only a drawable of the top layer can
    // be on its activation stack.
    if (entity->GetScreenLayer() == 4)
        m_screen->DeactivateDrawable(entity->GetDrawable());
    DestroyEntity(entity);
}

void EntityManager::DestroyEntity(Entity* entity)
{
    if (!entity)
        return;
    const int32_t id = entity->GetId();
    // Objects that go with the entity may delete it again while it goes.
    if (std::find(m_destroying.begin(), m_destroying.end(), id) != m_destroying.end())
        return;
    m_destroying.push_back(id);
    while (const EntityChild* first = entity->GetChildEntry(0)) {
        // Copied because deleting the child changes the list that first points into. With child 7
        // to be deleted and child 9 not, 7 leaves the list through its own Release, then 9 is just
        // detached and lives on. Either way the first entry goes, so the loop ends.
        const EntityChild entry = *first;
        if (entry.flags & kFollowDelete)
            DeleteEntity(entry.id);
        // A child that is not stored any more still leaves the list.
        if (entity->GetChildEntry(0) && entity->GetChildEntry(0)->id == entry.id)
            entity->RemoveChild(entry.id);
    }
    // The control is settled while the entity is still stored: its flags decide whether the record
    // dies too or is merely unbound.
    if (const int32_t controlId = entity->GetBoundControl()) {
        if (ControlRecord* record = FindControl(controlId)) {
            if (record->flags & kRecordDiesWithEntity)
                DestroyControlRecord(record);
            else
                UnbindControl(record);
        }
    }
    entity->Release();
    // The entity pointer dangles from here on, which is why the id was copied at the start.
    m_entities.erase(id);
    m_destroying.erase(std::find(m_destroying.begin(), m_destroying.end(), id));
}

int EntityManager::AddChildEntity(Entity* parent, Entity* child, uint32_t flags)
{
    return parent ? parent->AddChild(child, flags) : 0;
}

void EntityManager::RemoveChildEntity(int32_t parentId, int32_t childId)
{
    Entity* parent = FindEntity(parentId);
    if (!parent) {
        WriteGameLog("去除子实体错误，父体不存在");
        return;
    }
    parent->RemoveChild(childId);
}

EngineObject* EntityManager::AdoptObject(EngineObject* object)
{
    if (object && std::find(m_objects.begin(), m_objects.end(), object) == m_objects.end())
        m_objects.push_back(object);
    return object;
}

// The handlers are registered last, when the object already knows its world and record and the
// record points back at it.
EngineObject* EntityManager::RegisterObject(EngineObject* object)
{
    if (!object)
        return nullptr;
    AdoptObject(object);
    object->SetWorld(this);
    ControlRecord* record = CreateControl();
    object->SetRecord(record);
    record->object = object;
    object->RegisterHandlers();
    return object;
}

bool EntityManager::IsDelivering(const EngineObject* object) const
{
    return std::find(m_delivering.begin(), m_delivering.end(), object) != m_delivering.end();
}

bool EntityManager::IsReleasing(const EngineObject* object) const
{
    return std::find(m_releasing.begin(), m_releasing.end(), object) != m_releasing.end();
}

// The releasing mark makes nested calls for the same object return at once, whether they come from
// OnRelease or from the destructor. The object leaves the adopted list before OnRelease, so that
// call happens once per adoption.
void EntityManager::ReleaseObject(EngineObject* object)
{
    if (!object || IsReleasing(object))
        return;
    m_releasing.push_back(object);
    auto adopted = std::find(m_objects.begin(), m_objects.end(), object);
    if (adopted != m_objects.end()) {
        m_objects.erase(adopted);
        object->OnRelease();
    }
    // Its handler is still on the call stack, so deletion waits in the deferred list. The
    // releasing mark stays set until then.
    if (IsDelivering(object)) {
        m_deferred.push_back(object);
        return;
    }
    delete object;
    m_releasing.erase(std::find(m_releasing.begin(), m_releasing.end(), object));
}

// Skips objects still inside a handler and leaves them for a later call. An entry is taken out
// before its object is deleted, so a nested call made by the destructor cannot delete it twice.
void EntityManager::DeleteDeferredObjects()
{
    for (std::size_t i = 0; i < m_deferred.size();) {
        EngineObject* object = m_deferred[i];
        if (IsDelivering(object)) {
            ++i;
            continue;
        }
        m_deferred.erase(m_deferred.begin() + std::ptrdiff_t(i));
        delete object;
        m_releasing.erase(std::find(m_releasing.begin(), m_releasing.end(), object));
        i = 0;  // the destructor may have changed the list
    }
}

int32_t EntityManager::SetFocusControl(int32_t controlId)
{
    const int32_t previous = m_focus;
    m_focus = controlId;
    return previous;
}

// Null when no id is set, when the record is gone, or when its object is of another class.
MouseController* EntityManager::GetMouseController()
{
    ControlRecord* record = m_mouseControllerId ? FindControl(m_mouseControllerId) : nullptr;
    return record ? dynamic_cast<MouseController*>(record->object) : nullptr;
}

// The time read is stored even when no frame is due, so Now and Render use the latest reading. The
// next interval counts from the actual frame: with 40 ms, a frame drawn late at 55 makes the next
// wait start at 55, and lost time is not caught up.
bool EntityManager::IsFrameDue()
{
    m_now = GetEngineTime();
    if (!IsTimeDue(m_now, m_lastFrame, m_frameInterval))
        return false;
    m_lastFrame = m_now;
    return true;
}

int EntityManager::Render(CDC* target) { return m_screen->Render(m_now, target); }

uint32_t EntityManager::NewApplyId()
{
    const uint32_t id = ++m_applyIds;
    if (id > kIdWarningLimit)
        WriteGameLog("Apply数量超过2亿，警戒!");
    return id;
}

uint32_t EntityManager::NewEventId()
{
    const uint32_t id = ++m_eventIds;
    if (id > kIdWarningLimit)
        WriteGameLog("Event数量超过2亿，警戒!");
    return id;
}

void EntityManager::Clear()
{
    ++m_clears;
    // Applies: what was added is merged first (its commands run); then every
    // Apply ends without its message and without deleting its target.
    MergeNewApplies();
    // The Applies move to a local list first, so m_active is already empty while they are finished
    // one by one. Splicing moves the list nodes without copying, so references held by a running
    // tick stay valid.
    std::list<Apply> ending;
    ending.splice(ending.end(), m_active);
    for (Apply& apply : ending)
        FinishApply(apply, false, false);
    // A tick under way may still be inside one of these Applies' routines.
    if (m_ticking)
        m_cleared.splice(m_cleared.end(), ending);
    // Frees the Applies now when no tick is running; otherwise the list is already empty, as they
    // were moved to m_cleared.
    ending.clear();

    // Goes by the lowest id and looks again each round, since deleting one control may remove
    // others. If DeleteControl leaves the record in place, it is destroyed directly, so the loop
    // moves on.
    while (!m_controls.empty()) {
        const int32_t lowest = m_controls.begin()->first;
        DeleteControl(lowest);
        if (!m_controls.empty() && m_controls.begin()->first == lowest)
            DestroyControlRecord(&m_controls.begin()->second);
    }

    // Release follows pointers to parents and children, so all entities are unlinked while every
    // one is still stored, and erased afterwards.
    for (auto& [id, entity] : m_entities)
        entity.Release();
    m_entities.clear();
    // Emptied last, so messages queued during the steps above are dropped too.
    m_queue.clear();
}
