// Borrowed-picture entities (kind 1024): another entity's drawable shown a
// second time with this entity's geometry and opacity, for as long as that
// drawable stays on its layer.
#pragma once
#include <cstdint>

class Entity;

namespace BorrowedEntity {
// The kind's picture operation: takes the source's drawable and layer; with
// copy nonzero also its size, angle and alpha, once, and redraws. Nothing
// for a null source, a borrowed source or an entity of another kind.
void Borrow(Entity& entity, const Entity* source, int32_t copy);
}  // namespace BorrowedEntity
