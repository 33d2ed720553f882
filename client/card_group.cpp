/*
 * Keeps child control ids in order with one current index, and moves that index on messages 33 and
 * 34. Each move calls OnChildrenChanged first and then posts a copy of the child's own slot
 * message, so a derived class can react before the child does.
 */
#include "client/card_group.h"

#include <algorithm>

#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"

namespace {

constexpr std::size_t kGrowthStep = 10;
constexpr int kSlotChosen = 27;
constexpr int kSlotLeft = 28;

}  // namespace

void CardGroup::AddChild(int32_t controlId)
{
    // Room grows by ten ids at a time. Duplicates aren't checked for here; HasChild tells a caller
    // beforehand.
    if (m_children.size() == m_children.capacity())
        m_children.reserve(m_children.size() + kGrowthStep);
    m_children.push_back(controlId);
}

bool CardGroup::RemoveChild(int32_t controlId)
{
    const auto it = std::find(m_children.begin(), m_children.end(), controlId);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    // Removing the last of five children while it is current leaves index 4 with a count of 4, so
    // the index goes back to 0.
    if (m_current >= GetChildCount())
        m_current = 0;
    return true;
}

bool CardGroup::HasChild(int32_t controlId) const
{
    return std::find(m_children.begin(), m_children.end(), controlId) != m_children.end();
}

void CardGroup::SetChildLayers(int32_t childControlId)
{
    if (!m_world || !m_record)
        return;
    ControlRecord* child = m_world->FindControl(childControlId);
    if (!child)
        return;
    m_world->AddChildControl(m_record, child);
    if (m_record->entity && child->entity) {
        child->entity->SetLayer(m_record->entity->GetLayer() + 2);
        child->entity->Redraw();
    }
}

void CardGroup::PostChildSlot(int32_t controlId, int slot)
{
    ControlRecord* record = m_world ? m_world->FindControl(controlId) : nullptr;
    if (!record)
        return;
    record->SetEnabled(1);
    if (const ControlMessage* template_ = record->GetEventSlot(slot)) {
        // A copy is posted because the slot keeps its message for the next time.
        ControlMessage copy = *template_;
        m_world->PostControlMessage(std::move(copy), kDeliverQueued);
    }
}

int CardGroup::OnMessage(ControlMessage* message)
{
    if (!message || m_children.empty())
        return 1;
    if (message->code == 33) {
        const auto it = std::find(m_children.begin(), m_children.end(), message->data.AsWord());
        if (it == m_children.end())
            return 1;
        m_current = int(it - m_children.begin());
        OnChildrenChanged();
        PostChildSlot(*it, kSlotChosen);
        // Must come after PostChildSlot, which enables the child.
        if (ControlRecord* record = m_world->FindControl(*it))
            record->SetEnabled(0);
        return 1;
    }
    if (message->code == 34) {
        // Wraps around: with three children, index 2 goes to 0. The empty list has already
        // returned above, so the modulo never divides by zero.
        m_current = (m_current + 1) % GetChildCount();
        OnChildrenChanged();
        PostChildSlot(m_children[std::size_t(m_current)], kSlotLeft);
    }
    return 1;
}
