// The message queue of the world and delivery to controls.
#include "engine/runtime/entity_manager.h"

int EntityManager::PostMessage(uint32_t code, MessageData data)
{
    if (!code)
        return 0;
    m_queue.push_back(ControlMessage{code, std::move(data), 0});
    return 1;
}

int EntityManager::SendControlMessage(int32_t target, uint32_t code, MessageData data, int mode)
{
    if (!code)
        return 0;
    if (target && mode == kDeliverNow)
        return DeliverNow(ControlMessage{code, std::move(data), target});
    m_queue.push_back(ControlMessage{code, std::move(data), target});
    return 1;
}

int EntityManager::PostControlMessage(ControlMessage message, int mode)
{
    if (!message.code)
        return 0;
    if (message.target && mode != kDeliverQueued)
        return DeliverNow(std::move(message));
    m_queue.push_back(std::move(message));
    return 1;
}

ControlMessage EntityManager::PopMessage()
{
    if (m_queue.empty())
        return ControlMessage{};
    ControlMessage message = std::move(m_queue.front());
    m_queue.pop_front();
    return message;
}

int EntityManager::DeliverNow(ControlMessage message)
{
    // The target is resolved now: a control that has gone gets nothing, and
    // the message's data goes with the message either way.
    ControlRecord* record = FindControl(message.target);
    if (!record)
        return 0;
    record->Deliver(&message);
    return 1;
}

int EntityManager::DeliverToObject(EngineObject* object, ControlMessage* message)
{
    m_delivering.push_back(object);
    const int result = object->OnMessage(message);
    m_delivering.pop_back();
    if (!m_deferred.empty())
        DeleteDeferredObjects();
    return result;
}
