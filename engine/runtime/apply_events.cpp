// Sequences: the steps (Events) that count the Applies and nested sequences
// added under them, and the commands that build, play and stop them.
#include <vector>

#include "engine/runtime/entity_manager.h"

uint32_t EntityManager::NewEvent()
{
    const uint32_t id = NewEventId();
    m_events[id] = Event{};
    return id;
}

const Event* EntityManager::FindEvent(uint32_t eventId) const
{
    auto it = m_events.find(eventId);
    return it == m_events.end() ? nullptr : &it->second;
}

void EntityManager::CountDownEvent(uint32_t eventId)
{
    while (eventId) {
        auto it = m_events.find(eventId);
        if (it == m_events.end())
            return;
        Event& event = it->second;
        if (event.pending > 0 && --event.pending > 0)
            return;
        const uint32_t next = event.next;
        const uint32_t parent = event.parent;
        m_events.erase(eventId);
        auto nextIt = next ? m_events.find(next) : m_events.end();
        if (nextIt != m_events.end()) {
            // A nested sequence stays one pending item of its outer step until
            // its last step ends: the next step takes over the parent.
            if (parent)
                nextIt->second.parent = parent;
            PlayEvent(next);
            nextIt = m_events.find(next);
            if (nextIt == m_events.end() || nextIt->second.pending > 0 || next == m_currentEvent)
                return;
            // An empty last step has nothing to wait for: it ends at once.
            eventId = next;
            continue;
        }
        eventId = parent;
    }
}

void EntityManager::PlayEvent(uint32_t eventId)
{
    auto it = m_events.find(eventId);
    if (it == m_events.end())
        return;
    Event& event = it->second;
    event.previous = 0;
    // A nested sequence whose outer step is still being built waits for it.
    if (event.parent && event.parent == m_currentEvent)
        return;
    for (Apply& apply : m_active)
        if (apply.event == eventId && (apply.chainId == 0 || (apply.flags & kApplyChainHead)))
            Restart(apply);
    std::vector<uint32_t> nested;
    for (const auto& [id, candidate] : m_events)
        if (candidate.parent == eventId && id != eventId)
            nested.push_back(id);
    for (uint32_t id : nested)
        PlayEvent(id);
}

void EntityManager::BeginSequence(uint32_t eventId)
{
    auto it = m_events.find(eventId);
    if (it == m_events.end() || eventId == m_currentEvent)
        return;
    if (m_currentEvent) {
        auto outer = m_events.find(m_currentEvent);
        if (outer != m_events.end())
            ++outer->second.pending;
        it->second.parent = m_currentEvent;
        m_savedEvent = m_currentEvent;
    }
    m_currentEvent = eventId;
}

void EntityManager::NextSequenceStep()
{
    const uint32_t step = NewEvent();
    const uint32_t old = m_currentEvent;
    m_currentEvent = step;
    if (!old)
        return;
    auto oldIt = m_events.find(old);
    if (oldIt == m_events.end())
        return;
    Event& current = oldIt->second;
    Event& made = m_events[step];
    if (current.pending > 0) {
        current.next = step;
        made.previous = old;
    } else if (const uint32_t previous = current.previous) {
        // An empty step is dropped: the new one follows the step before it.
        const uint32_t after = current.next;
        if (after && m_events.count(after))
            m_events[after].previous = previous;
        m_events.erase(oldIt);
        auto before = m_events.find(previous);
        if (before != m_events.end())
            before->second.next = step;
        m_events[step].previous = previous;
    } else {
        // Nothing was counted in the first step yet: it goes on being built,
        // and the new step, which nothing can reach, goes again.
        m_currentEvent = old;
        m_events.erase(step);
    }
}

void EntityManager::EndSequence()
{
    m_currentEvent = 0;
    if (const uint32_t saved = m_savedEvent) {
        const Event* event = FindEvent(saved);
        m_savedEvent = event ? event->parent : 0;
        m_currentEvent = saved;
    }
}

void EntityManager::RunCommand(const Apply& command)
{
    switch (command.flags) {
    case kCommandBeginSequence: BeginSequence(command.event); break;
    case kCommandNextStep: NextSequenceStep(); break;
    case kCommandEndSequence: EndSequence(); break;
    case kCommandPlaySequence: PlayEvent(command.event); break;
    case kCommandStartChainHead: StartChainHead(command.chainId); break;
    case kCommandResumeEntity: ResumeEntityApplies(int32_t(command.successor)); break;
    case kCommandCancel:
        if (command.successor)
            CancelApply(command.successor, command.cancelLevel, command.waiting & 0xff);
        else
            CancelChainApplies(command.chainId, command.cancelLevel, command.waiting & 0xff);
        break;
    case kCommandCancelEntity:
        CancelEntityApplies(int32_t(command.successor), command.cancelLevel, command.waiting & 0xff);
        break;
    case kCommandHoldEntity: HoldEntityApplies(int32_t(command.successor), command.holdId); break;
    case kCommandHoldApply: HoldApply(command.successor, command.holdId); break;
    default: break;
    }
}
