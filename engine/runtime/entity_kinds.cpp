/*
 * Answers two questions about a kind code: whether the world may create such an entity, and which
 * routine frees its picture payload. The entity takes the routine at construction and calls it
 * when its picture is freed or renewed.
 */
#include "engine/runtime/entity_kinds.h"

#include "engine/runtime/effect_entities.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/text_entity.h"

bool IsEntityKind(uint32_t kind)
{
    switch (kind) {
    case kEntityPlain:
    case kEntityImage:
    case kEntityFrameSet:
    case kEntityPointSet:
    case kEntityItemList:
    case kEntityBorrowed:
    case kEntityText:
    case kEntityParticles:
        return true;
    default:
        return false;
    }
}

void FreePlainPayload(void* payload, uint32_t size)
{
    if (size != 0)
        ::operator delete(payload);
}

PayloadFreeRoutine FreeRoutineForKind(uint32_t kind)
{
    switch (kind) {
    case kEntityFrameSet: return &FrameSetEntity::FreePayload;
    case kEntityText: return &TextEntity::FreePayload;
    case kEntityPointSet: return &PointSetEntity::FreePayload;
    case kEntityItemList: return &ItemListEntity::FreePayload;
    case kEntityParticles: return &ParticleEntity::FreePayload;
    // Plain, image and borrowed entities end here, as would an unknown code, so the result is
    // never null.
    default: return &FreePlainPayload;
    }
}
