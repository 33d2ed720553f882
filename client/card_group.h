// A control that keeps an ordered list of child controls and a current
// index: the base of a seat, whose children are the cards it holds.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/runtime/engine_object.h"

class CardGroup : public EngineObject {
public:
    CardGroup() = default;

    // 33 naming a child's control makes it the current one and posts its
    // slot 27; 34 moves to the next child and posts its slot 28.
    int OnMessage(ControlMessage* message) override;

    // The child becomes a child control of the group, its entity two layers
    // above the group's.
    virtual void SetChildLayers(int32_t childControlId);
    // After the child list changed.
    virtual void OnChildrenChanged() {}

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    int32_t GetChild(int i) const { return m_children[std::size_t(i)]; }
    const std::vector<int32_t>& Children() const { return m_children; }
    int GetCurrent() const { return m_current; }

protected:
    void AddChild(int32_t controlId);
    // False when the id is not in the list.
    bool RemoveChild(int32_t controlId);
    bool HasChild(int32_t controlId) const;

private:
    void PostChildSlot(int32_t controlId, int slot);

    std::vector<int32_t> m_children;
    int m_current = 0;
};
