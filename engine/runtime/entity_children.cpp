// The child list of an entity: attaching (never in a cycle), detaching and
// the entries' follow flags.
#include "engine/foundation/game_screen.h"
#include "engine/runtime/entity.h"

// Looks on this entity's own layer, so a child placed on another layer does not count by its own
// drawable. The tag compared is the entity id that Place hands to the screen; a parent that is not
// placed holds none.
bool Entity::HoldsChildDrawable(const EntityChild& entry) const
{
    if (!IsPlaced() || !m_screen)
        return false;
    int32_t notFound = 0;
    const uint32_t tag = m_screen->GetDrawableTag(m_layer, entry.drawable, &notFound);
    return !notFound && tag == uint32_t(entry.id);
}

bool Entity::DescendsFrom(const Entity* other) const
{
    for (const Entity* e = this; e; e = e->m_parent)
        if (e == other)
            return true;
    return false;
}

// Returns the new number of children, or 0 when refused. The checks come before any link changes,
// so a refused child keeps its old parent.
int Entity::AddChild(Entity* child, uint32_t flags)
{
    // Attaching the entity to itself or to one of its descendants would make
    // a cycle that every following operation walks for ever.
    if (!child || DescendsFrom(child))
        return 0;
    if (flags & kFollowRestricted) {
        if (!IsPlaced() || !m_screen)
            return 0;
        int32_t notFound = 0;
        const uint32_t tag = m_screen->GetDrawableTag(m_layer, child->m_drawable, &notFound);
        if (notFound || tag != uint32_t(child->m_id))
            return 0;
    }
    // Also covers a child that is already in this list: its old entry goes and it is appended
    // again with the new flags, so it has no duplicate.
    if (child->m_parent)
        child->m_parent->RemoveChild(child->m_id);
    child->m_parent = this;
    // The counter grows in tens: the first child raises it to 10, the eleventh to 20.
    if (int(m_children.size()) >= m_childCapacity) {
        m_childCapacity += 10;
        m_children.reserve(std::size_t(m_childCapacity));
    }
    m_children.push_back(EntityChild{child->m_id, child->m_drawable, flags, child});
    return GetChildCount();
}

// Returns how many children remain, so 0 can mean that the last one went or that the id was not
// found.
int Entity::RemoveChild(int32_t childId)
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->id != childId)
            continue;
        if (it->child && it->child->m_parent == this)
            it->child->m_parent = nullptr;
        m_children.erase(it);
        return GetChildCount();
    }
    return 0;
}

// Unlike Release, this keeps the capacity counter and leaves the children where they are on the
// screen.
void Entity::RemoveAllChildren()
{
    for (EntityChild& entry : m_children)
        if (entry.child && entry.child->m_parent == this)
            entry.child->m_parent = nullptr;
    m_children.clear();
}

Entity* Entity::GetChild(int index) const
{
    const EntityChild* entry = GetChildEntry(index);
    return entry ? entry->child : nullptr;
}

const EntityChild* Entity::GetChildEntry(int index) const
{
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return &m_children[std::size_t(index)];
}

uint32_t Entity::SetChildFlags(int32_t childId, uint32_t flags)
{
    for (EntityChild& entry : m_children)
        if (entry.id == childId)
            return entry.flags |= flags;
    return 0;
}

// Returns the flags left in the entry; 0 therefore stands for a missing child as well as for an
// entry with no flags left.
uint32_t Entity::ClearChildFlags(int32_t childId, uint32_t flags)
{
    for (EntityChild& entry : m_children)
        if (entry.id == childId)
            return entry.flags &= ~flags;
    return 0;
}
