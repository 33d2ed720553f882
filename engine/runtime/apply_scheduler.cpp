// The Apply scheduler: adding, merging the new list into the active one, the
// tick, ending Applies and the start, hold and cancel operations.
#include <algorithm>

#include "engine/foundation/engine_log.h"
#include "engine/runtime/engine_clock.h"
#include "engine/runtime/entity_manager.h"

void InitApplyParams(ApplyParams& params, int32_t period, uint32_t code, MessageData data, int32_t target)
{
    params.block = ApplyBlock{};
    // Equal base and start mark an Apply that has not run yet; Restart relies on this.
    params.block.base = params.block.start = GetLastEngineTime();
    params.block.period = period;
    params.data.Reset();
    params.completion = ControlMessage{code, std::move(data), target};
}

// Refuses a chain id above m_eventIds with 0, the same answer as for an unusable target.
uint32_t EntityManager::AddApply(int32_t entityId, ApplyParams params, ApplyCallback action, uint32_t chainId,
                                 uint32_t flags, uint32_t holdId, int32_t cancelLevel)
{
    if (chainId > m_eventIds)
        return 0;
    return AddApplyFields(entityId, std::move(params), action, chainId, flags, holdId, cancelLevel);
}

// Nothing runs yet: the Apply waits in m_new for the next merge. Its id can already be used in
// commands queued after it, but FindActive does not see it until then.
uint32_t EntityManager::AddApplyFields(int32_t entityId, ApplyParams params, ApplyCallback action,
                                       uint32_t chainId, uint32_t flags, uint32_t holdId, int32_t cancelLevel)
{
    if (entityId) {
        const Entity* entity = FindEntity(entityId);
        if (!entity || !entity->IsPlaced())
            return 0;
    }
    Apply apply;
    apply.id = NewApplyId();
    apply.flags = flags;
    apply.block = params.block;
    apply.data = std::move(params.data);
    apply.completion = std::move(params.completion);
    apply.target = entityId;
    apply.action = action;
    apply.chainId = chainId;
    apply.holdId = holdId;
    apply.cancelLevel = cancelLevel;
    m_new.push_back(std::move(apply));
    return m_new.back().id;
}

void EntityManager::QueueCommand(Apply command)
{
    // An id of 0 is what tells MergeNewApplies that the record is a command.
    command.id = 0;
    m_new.push_back(std::move(command));
}

Apply* EntityManager::FindActive(uint32_t applyId)
{
    // Cancelled Applies also have id 0, so a search for 0 would find one of them.
    if (!applyId)
        return nullptr;
    for (Apply& apply : m_active)
        if (apply.id == applyId)
            return &apply;
    return nullptr;
}

const Apply* EntityManager::FindActiveApply(uint32_t applyId) const
{
    return const_cast<EntityManager*>(this)->FindActive(applyId);
}

// Works strictly from the front, since a command changes m_currentEvent for the Applies behind it:
// with begin, A, next step, B, A belongs to the first step and B to the second.
void EntityManager::MergeNewApplies()
{
    while (!m_new.empty()) {
        auto it = m_new.begin();
        if (it->id == 0) {
            const Apply command = std::move(*it);
            m_new.erase(it);
            RunCommand(command);
            continue;
        }
        Apply& apply = *it;
        bool chained = false;
        if (apply.chainId) {
            // Looks for the chain's tail, the live Apply without a successor. Adding A, B and C
            // links A to B and B to C; cancelled ones are passed over.
            for (Apply& earlier : m_active) {
                if (earlier.id && earlier.chainId == apply.chainId && !earlier.successor) {
                    earlier.successor = apply.id;
                    chained = true;
                    break;
                }
            }
        }
        apply.event = m_currentEvent;
        // A chained Apply is counted through its chain.
        if (!chained) {
            if (apply.chainId)
                apply.flags |= kApplyChainHead;
            // While a sequence is being built, its Applies wait until PlayEvent restarts them. A
            // chain of three plus a single Apply raises pending by 2.
            if (m_currentEvent) {
                apply.waiting = 1;
                auto event = m_events.find(m_currentEvent);
                if (event != m_events.end())
                    ++event->second.pending;
            }
        }
        if (chained || apply.holdId)
            apply.waiting = 1;
        // Splicing moves the list node itself, so the Apply keeps its address.
        m_active.splice(m_active.end(), m_new, it);
    }
}

void EntityManager::Restart(Apply& apply)
{
    const uint32_t now = GetLastEngineTime();
    apply.waiting = 0;
    // Only an Apply that has not run moves its start along. Added at 1000 and restarted at 1500,
    // both times are 1500; after a run at 1600 a restart at 2000 moves base alone.
    if (apply.block.start == apply.block.base)
        apply.block.start = now;
    apply.block.base = now;
}

// Returns false only if nothing was active after the merge. All Applies of one tick see the same
// time.
bool EntityManager::Tick()
{
    const uint32_t now = GetEngineTime();
    m_now = now;
    MergeNewApplies();
    if (m_active.empty())
        return false;
    // An action or completion may clear the list. A changed count means that the iterator and the
    // reference must not be touched again, so the tick returns at once.
    const uint64_t clears = m_clears;
    ++m_ticking;
    struct Leave {
        EntityManager& world;
        // A destructor, so that each return path runs it; only the outermost of nested ticks
        // empties m_cleared.
        ~Leave()
        {
            if (--world.m_ticking == 0)
                world.m_cleared.clear();
        }
    } leave{*this};

    for (auto it = m_active.begin(); it != m_active.end();) {
        Apply& apply = *it;
        // A cancelled Apply skips the waiting and due tests and goes straight to EndActive.
        if (apply.id != 0) {
            if (apply.waiting || !IsTimeDue(now, apply.block.base, apply.block.period)) {
                ++it;
                continue;
            }
            // The next wait counts from this tick, not from the time that was due, so a late tick
            // does not cause a burst of calls to catch up. It is set before the call because the
            // action may change the period.
            apply.block.base = now;
            Entity* target = nullptr;
            bool done = false;
            if (apply.target) {
                target = FindEntity(apply.target);
                // The target went without cancelling this Apply: it ends as if
                // cancelled and never reaches the entity.
                done = !target;
            }
            if (!done)
                done = !apply.action || apply.action(target, apply.block, *this, now) != 0;
            if (m_clears != clears)
                return true;
            if (!done) {
                ++it;
                continue;
            }
        }
        it = EndActive(it);
        if (m_clears != clears || m_active.empty())
            return true;
    }
    return true;
}

std::list<Apply>::iterator EntityManager::EndActive(std::list<Apply>::iterator it)
{
    // Cancelling only marks an Apply and erases nothing, so next survives a completion that
    // cancels its neighbours.
    auto next = std::next(it);
    // Out of the list first: whatever the completion reaches cannot take the
    // ending Apply from under us.
    std::list<Apply> ending;
    ending.splice(ending.end(), m_active, it);
    Apply& apply = ending.front();
    const bool alive = apply.target == 0 || FindEntity(apply.target) != nullptr;
    FinishApply(apply, true, alive);
    return next;
}

// The order matters: the message goes out first, then the successor starts or the step is counted
// down, and the target is destroyed last, so that the message still finds it.
void EntityManager::FinishApply(Apply& apply, bool withMessage, bool destroyTarget)
{
    if (withMessage && apply.completion.code)
        PostControlMessage(std::move(apply.completion), kDeliverNow);
    apply.completion = ControlMessage{};
    // Only an Apply without a successor counts down the step, so a chain counts once, at its end.
    // The head flag moves on because PlayEvent and StartChainHead look for it.
    if (apply.successor) {
        if (Apply* successor = FindActive(apply.successor)) {
            Restart(*successor);
            if (apply.flags & kApplyChainHead)
                successor->flags |= kApplyChainHead;
        }
    } else if (apply.event) {
        CountDownEvent(apply.event);
    }
    apply.data.Reset();
    // Looked up again, since the completion may already have destroyed the entity.
    if (destroyTarget && (apply.flags & kApplyDeletesTarget) && apply.target)
        if (Entity* entity = FindEntity(apply.target))
            DestroyEntity(entity);
}

// Ends the wait whatever its cause, be it a hold, a chain or a sequence step, and begins a full
// period.
bool EntityManager::StartApply(uint32_t applyId)
{
    Apply* apply = FindActive(applyId);
    if (!apply)
        return false;
    Restart(*apply);
    return true;
}

// With a holdId of 0 the Apply's own id is used, so a result of 0 means only that it is not
// active.
uint32_t EntityManager::HoldApply(uint32_t applyId, uint32_t holdId)
{
    Apply* apply = FindActive(applyId);
    if (!apply)
        return 0;
    apply->waiting = 1;
    apply->holdId = holdId ? holdId : apply->id;
    return apply->holdId;
}

int EntityManager::HoldEntityApplies(int32_t entityId, uint32_t holdId)
{
    int count = 0;
    for (Apply& apply : m_active) {
        if (apply.id && apply.target == entityId) {
            apply.waiting = 1;
            apply.holdId = holdId ? holdId : apply.id;
            ++count;
        }
    }
    return count;
}

// Restarts waiting and running ones alike, so a period that had partly passed begins again.
int EntityManager::ResumeEntityApplies(int32_t entityId)
{
    int count = 0;
    for (Apply& apply : m_active) {
        if (apply.id && apply.target == entityId) {
            Restart(apply);
            ++count;
        }
    }
    return count;
}

void EntityManager::StartChainHead(uint32_t chainId)
{
    for (Apply& apply : m_active) {
        if (apply.id && apply.chainId == chainId && (apply.flags & kApplyChainHead)) {
            Restart(apply);
            return;
        }
    }
}

// Only the low byte of the mode counts, so 256 acts like 0.
void EntityManager::ApplyCancelMode(Apply& apply, int mode)
{
    switch (mode & 0xff) {
    case kCancelKeepMessage:
        break;
    case kCancelFreeMessage:
        apply.completion = ControlMessage{};
        break;
    default:
        // The message is dropped; its data, owned by nobody else now, goes
        // with the Apply.
        apply.completion.code = 0;
        break;
    }
}

// Only marks the Apply, so it may be called from an action while the tick walks the list. The next
// visit by the tick sends a message that was kept and starts the successor. A cancelLevel of 5
// withstands level 4 but not level 5.
void EntityManager::CancelApply(uint32_t applyId, int32_t level, int mode)
{
    if (!applyId)
        return;
    for (Apply& apply : m_active) {
        if (apply.id == applyId && apply.cancelLevel <= level) {
            apply.id = 0;
            ApplyCancelMode(apply, mode);
            return;
        }
    }
}

void EntityManager::CancelEntityApplies(int32_t entityId, int32_t level, int mode)
{
    for (Apply& apply : m_active) {
        if (apply.id && apply.target == entityId && apply.cancelLevel <= level) {
            apply.id = 0;
            ApplyCancelMode(apply, mode);
        }
    }
}

// When the whole chain is marked in one go, no link finds its successor by id, so none starts; the
// last link still counts down the step.
void EntityManager::CancelChainApplies(uint32_t chainId, int32_t level, int mode)
{
    for (Apply& apply : m_active) {
        if (apply.id && apply.chainId == chainId && apply.cancelLevel <= level) {
            apply.id = 0;
            ApplyCancelMode(apply, mode);
        }
    }
}

// Searches the new list too, so a move added since the last merge is found.
bool EntityManager::HasApplyHeadingTo(int32_t entityId, int32_t x, int32_t y) const
{
    const auto heading = [&](const Apply& apply) {
        return apply.id && apply.target == entityId && apply.block.targetX == x && apply.block.targetY == y;
    };
    return std::any_of(m_active.begin(), m_active.end(), heading) || std::any_of(m_new.begin(), m_new.end(), heading);
}

// Unlike HasApplyHeadingTo, leaves out Applies that are still in the new list.
bool EntityManager::HasApplyOnEntity(int32_t entityId) const
{
    // A cancelled one (id 0) only waits for the tick that removes it.
    for (const Apply& apply : m_active)
        if (apply.id && apply.target == entityId)
            return true;
    return false;
}
