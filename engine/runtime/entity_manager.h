// The world of one engine instance: the single owner of every entity,
// control record, timed action, sequence step and queued message, of the
// adopted engine objects, the screen and the sound player. Everything runs on the
// user-interface thread.
//
// Ids of every family start at 1 and are never reused during a run; 0 means
// none. Entities and records are stored by value and keep their addresses
// until they are erased.
#pragma once
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "engine/foundation/screen_layer.h"
#include "engine/foundation/sound_player.h"
#include "engine/runtime/apply.h"
#include "engine/runtime/control_message.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/engine_object.h"
#include "engine/runtime/entity.h"

class CDC;
class GameScreen;
class MouseController;
class ZuzoZizoSystem;

class EntityManager {
public:
    EntityManager();
    ~EntityManager();
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    GameScreen* GetScreen() const { return m_screen.get(); }
    // The engine core whose world this is (controls reach the engine's API
    // through it); null for a world without core.
    ZuzoZizoSystem* GetCore() const { return m_core; }
    void SetCore(ZuzoZizoSystem* core) { m_core = core; }
    CSoundPlayer& GetSoundPlayer() { return m_sound; }
    // Where the screen and the entities' operations find pictures by id (the
    // resource registry's picture records unless set otherwise).
    void SetPictureLookup(PictureLookup lookup);
    const ImageData* FindPicture(uint32_t imageId) const { return m_lookup && imageId ? m_lookup(imageId) : nullptr; }

    // Entities.
    // Null for a kind that is not an entity kind; the new entity has no
    // picture and is not placed.
    Entity* CreateEntity(uint32_t kind, const char* name, int32_t x, int32_t y, int32_t width, int32_t height,
                         double angle, int32_t z, int32_t visible, double alpha);
    Entity* FindEntity(int32_t id);
    // Cancels the entity's Applies of level 7 or less (their messages are
    // still sent) and destroys it.
    void DeleteEntity(int32_t id);
    void DestroyEntity(Entity* entity);
    int AddChildEntity(Entity* parent, Entity* child, uint32_t flags);
    void RemoveChildEntity(int32_t parentId, int32_t childId);

    // Adopted objects. Registering is how objects come into a world: adopted,
    // given the world and a control record of their own, then they fill their
    // event slots. The world owns them from then on.
    EngineObject* AdoptObject(EngineObject* object);
    EngineObject* RegisterObject(EngineObject* object);
    template <class T>
    T* RegisterObject(std::unique_ptr<T> object)
    {
        T* raw = object.release();
        RegisterObject(static_cast<EngineObject*>(raw));
        return raw;
    }
    // OnRelease, then deletion; an object that is not adopted is only
    // deleted. An object that is handling a message is deleted when its
    // handler has returned.
    void ReleaseObject(EngineObject* object);

    // Keyboard focus; returns the previous control.
    int32_t SetFocusControl(int32_t controlId);
    int32_t GetFocusControl() const { return m_focus; }

    // The engine's own mouse controller, found through its record.
    void SetMouseControllerId(int32_t controlId) { m_mouseControllerId = controlId; }
    int32_t GetMouseControllerId() const { return m_mouseControllerId; }
    MouseController* GetMouseController();

    // Frames.
    void SetFrameInterval(int32_t ms) { m_frameInterval = ms; }
    int32_t GetFrameInterval() const { return m_frameInterval; }
    // Reads the clock; true at most once per frame interval.
    bool IsFrameDue();
    // One step of the Apply scheduler: merge what was added, then call every
    // due Apply once. False when no Apply is active after the merge.
    bool Tick();
    bool HasWork() const { return !m_active.empty() || !m_new.empty(); }
    int Render(CDC* target);
    uint32_t Now() const { return m_now; }

    // Ends every Apply without its message, deletes every control and entity
    // and drops the queued messages (they name what is gone). Events, objects
    // without record, the counters and the screen stay.
    void Clear();

    // Statistics.
    int GetEntityCount() const { return static_cast<int>(m_entities.size()); }
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    int GetApplyCount() const { return static_cast<int>(m_active.size() + m_events.size()); }
    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    int GetMessageCount() const { return static_cast<int>(m_queue.size()); }

    // Id counters.
    int32_t NewEntityId() { return ++m_entityIds; }
    int32_t NewControlId() { return ++m_controlIds; }
    uint32_t NewApplyId();
    uint32_t NewEventId();

    // Control records.
    ControlRecord* CreateControl();
    ControlRecord* CreateControlOnEntity(int32_t entityId, uint32_t flags);
    int BindControl(ControlRecord* record, Entity* entity, uint32_t flags);
    int UnbindControl(ControlRecord* record);
    int AddChildControl(ControlRecord* parent, ControlRecord* child);
    int AddChildControlById(int32_t parentId, int32_t childId);
    ControlRecord* FindControl(int32_t controlId);
    int DeleteControl(int32_t controlId);
    void DestroyControlRecord(ControlRecord* record);
    void ActivateControl(int32_t controlId);
    void DeactivateControl(int32_t controlId);
    int32_t GetActiveControl();

    // The message queue, first in, first out.
    int PostMessage(uint32_t code, MessageData data);
    // With a target and mode 0: delivered at once (0 when the target names no
    // control); otherwise queued.
    int SendControlMessage(int32_t target, uint32_t code, MessageData data, int mode);
    // With a target: mode 1 queues, every other mode delivers at once.
    // Without a target: queued.
    int PostControlMessage(ControlMessage message, int mode);
    ControlMessage PopMessage();
    // Drains the queue, messages queued meanwhile included: a message with a
    // target goes to its control (dropped when the control is gone), one
    // without goes to untargeted(ControlMessage&). Data left in a message is
    // freed after it was handled.
    template <class Untargeted>
    void DrainMessages(Untargeted&& untargeted)
    {
        while (!m_queue.empty()) {
            ControlMessage message = std::move(m_queue.front());
            m_queue.pop_front();
            if (message.target)
                DeliverNow(std::move(message));
            else
                untargeted(message);
        }
    }
    // Calls the object's handler; destruction of the object that the handler
    // asks for waits until it has returned.
    int DeliverToObject(EngineObject* object, ControlMessage* message);

    // Timed actions (new Applies and commands wait for the next tick).
    uint32_t AddApply(int32_t entityId, ApplyParams params, ApplyCallback action, uint32_t chainId, uint32_t flags,
                      uint32_t holdId, int32_t cancelLevel);
    // The same without the check that the chain id was issued.
    uint32_t AddApplyFields(int32_t entityId, ApplyParams params, ApplyCallback action, uint32_t chainId,
                            uint32_t flags, uint32_t holdId, int32_t cancelLevel);
    void QueueCommand(Apply command);
    bool StartApply(uint32_t applyId);
    uint32_t HoldApply(uint32_t applyId, uint32_t holdId);
    int HoldEntityApplies(int32_t entityId, uint32_t holdId);
    int ResumeEntityApplies(int32_t entityId);
    void StartChainHead(uint32_t chainId);
    void CancelApply(uint32_t applyId, int32_t level, int mode);
    void CancelEntityApplies(int32_t entityId, int32_t level, int mode);
    void CancelChainApplies(uint32_t chainId, int32_t level, int mode);
    bool HasApplyOnEntity(int32_t entityId) const;
    // An Apply of the entity, running or added since the last tick, that
    // heads for that point.
    bool HasApplyHeadingTo(int32_t entityId, int32_t x, int32_t y) const;
    const Apply* FindActiveApply(uint32_t applyId) const;
    int GetNewApplyCount() const { return static_cast<int>(m_new.size()); }

    // Sequence steps.
    uint32_t NewEvent();
    const Event* FindEvent(uint32_t eventId) const;
    void PlayEvent(uint32_t eventId);
    void CountDownEvent(uint32_t eventId);
    uint32_t GetCurrentEvent() const { return m_currentEvent; }
    uint32_t GetSavedEvent() const { return m_savedEvent; }

private:
    int DeliverNow(ControlMessage message);
    Apply* FindActive(uint32_t applyId);
    void MergeNewApplies();
    void RunCommand(const Apply& command);
    void Restart(Apply& apply);
    // Unlinks the Apply from the active list and ends it; returns the next one.
    std::list<Apply>::iterator EndActive(std::list<Apply>::iterator it);
    void FinishApply(Apply& apply, bool withMessage, bool destroyTarget);
    static void ApplyCancelMode(Apply& apply, int mode);
    void NextSequenceStep();
    void EndSequence();
    void BeginSequence(uint32_t eventId);
    bool IsDelivering(const EngineObject* object) const;
    bool IsReleasing(const EngineObject* object) const;
    void DeleteDeferredObjects();

    std::unique_ptr<GameScreen> m_screen;
    ZuzoZizoSystem* m_core = nullptr;
    PictureLookup m_lookup;
    std::map<int32_t, Entity> m_entities;
    std::map<int32_t, ControlRecord> m_controls;
    std::list<Apply> m_active;
    std::list<Apply> m_new;
    // Applies that Clear took away during a tick: the tick may still be
    // inside one of their routines, so they are freed when it returns.
    std::list<Apply> m_cleared;
    std::map<uint32_t, Event> m_events;
    std::deque<ControlMessage> m_queue;
    std::vector<EngineObject*> m_objects;
    std::vector<EngineObject*> m_delivering;  // objects inside their handler, innermost last
    std::vector<EngineObject*> m_releasing;   // objects being released and not deleted yet
    std::vector<EngineObject*> m_deferred;    // released while handling a message
    std::vector<int32_t> m_destroying;        // entities inside DestroyEntity
    int32_t m_entityIds = 0;
    uint32_t m_applyIds = 0;
    uint32_t m_eventIds = 0;
    int32_t m_controlIds = 0;
    int32_t m_focus = 0;
    uint32_t m_now = 0;
    int32_t m_frameInterval = 40;
    uint32_t m_lastFrame = 0;
    uint32_t m_savedEvent = 0;
    uint32_t m_currentEvent = 0;
    int32_t m_mouseControllerId = 0;
    int m_ticking = 0;
    uint64_t m_clears = 0;  // counts Clear calls, so that a tick sees one happen under it
    // Closes the music track and stops using the effects library when it goes.
    CSoundPlayer m_sound;
};
