/*
 * Points an entity's picture at the drawable of another entity, so both show the same picture
 * without a second copy being made here.
 */
#include "engine/runtime/borrowed_entity.h"

#include "engine/foundation/drawable_picture.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_kinds.h"

namespace BorrowedEntity {

void Borrow(Entity& entity, const Entity* source, int32_t copy)
{
    if (entity.GetKind() != kEntityBorrowed || !source || source->GetKind() == kEntityBorrowed)
        return;
    PictureDescriptor& picture = entity.MakePicture();
    // A payload that is already there is reused and its fields overwritten in place.
    if (!picture.payload) {
        picture.payload = NewPlainPayload<BorrowedPayload>();
        picture.payloadSize = sizeof(BorrowedPayload);
    }
    picture.kind = kPictureBorrowed;
    auto& payload = *static_cast<BorrowedPayload*>(picture.payload);
    payload.drawable = source->GetDrawable();
    payload.layer = source->GetScreenLayer();
    // Without copy the entity keeps its own size, angle and alpha, and no redraw is requested
    // here.
    if (copy) {
        entity.SetSize(source->GetWidth(), source->GetHeight());
        entity.SetAngle(source->GetAngle());
        entity.SetAlpha(source->GetAlpha());
        entity.Redraw();
    }
    entity.SetPictureCreated(1);
}

}  // namespace BorrowedEntity
