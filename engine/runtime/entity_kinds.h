// What the kinds of entities add to the plain record: their kind code and
// the routine that frees their picture payload. The kinds add no data, so
// the world stores every entity as a plain Entity and the kinds' operations
// are free functions applied to a stored entity of that kind.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/runtime/entity.h"

bool IsEntityKind(uint32_t kind);
PayloadFreeRoutine FreeRoutineForKind(uint32_t kind);

// Plain payloads are trivially destructible records in their own heap block;
// a payload of size 0 is borrowed and not freed.
void FreePlainPayload(void* payload, uint32_t size);
template <class T>
T* NewPlainPayload()
{
    static_assert(std::is_trivially_destructible_v<T>, "plain payloads are freed as bytes");
    return new (::operator new(sizeof(T))) T{};
}
