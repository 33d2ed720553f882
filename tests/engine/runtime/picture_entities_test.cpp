// The picture operations of image, frame-set and borrowed-picture entities.
#include <gtest/gtest.h>

#include "engine/runtime/borrowed_entity.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/image_frames.h"
#include "tests/engine/runtime/core_fixture.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using core_test::AddPlainPicture;
using core_test::Opaque;

// Creates its entities through the fixture's world. They sit on no layer until a test calls Place,
// so a test that needs a drawable has to place the entity first.
class Pictures : public WorldTest {
protected:
    Entity* Make(uint32_t kind, int32_t w = 10, int32_t h = 10)
    {
        return world.CreateEntity(kind, "", 50, 50, w, h, 0.0, 1, 1, 1.0);
    }
};

TEST_F(Pictures, AnImageTakesItsRectangleAndTintAndLooksThePictureUp)
{
    // Four frames lasting 10, 20, 30 and 40 ms, 100 ms in all. The values differ so that a sum
    // shows which frames went into it.
    const uint32_t id = AddPlainPicture("pe_image", 16, 30, Opaque(1, 2, 3), 4, {10, 20, 30, 40});
    Entity* e = Make(kEntityImage);
    ASSERT_EQ(ImageEntity::SetImage(world, *e, id, 2, 3, 8, 9, RGB(5, 6, 7)), 1);
    const ImagePayload* payload = ImageEntity::Payload(*e);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->sourceX, 2);
    EXPECT_EQ(payload->height, 9);
    EXPECT_EQ(payload->image, world.FindPicture(id));
    EXPECT_EQ(e->GetPicture()->resource, id);
    EXPECT_TRUE(e->IsPictureCreated());
    ImageEntity::SetTint(*e, RGB(1, 1, 1));
    EXPECT_EQ(ImageEntity::GetTint(*e), RGB(1, 1, 1));
    EXPECT_EQ(ImageEntity::TotalDuration(world, *e), 100);
    // The range is half-open: frames 1 and 2 give 20 + 30 = 50, and frame 3 with its 40 ms is left
    // out.
    EXPECT_EQ(ImageEntity::SumDurations(world, *e, 1, 3), 50);
    EXPECT_EQ(ImageEntity::SumDurations(world, *e, 0, 4), 0);  // to must lie below the count
    // Setting it again reuses the payload: a placed entity's drawable keeps it.
    ASSERT_NE(e->Place(world.GetScreen(), 1), 0);
    const PictureDescriptor* picture = e->GetPicture();
    // Id 0 names no picture, so the looked-up image becomes null and the total duration drops from
    // 100 to 0, while the descriptor keeps its address.
    ImageEntity::SetPicture(world, *e, 0, 0, 0, 4, 4, 123, 0xff00ff);
    EXPECT_EQ(e->GetPicture(), picture);
    EXPECT_EQ(ImageEntity::Payload(*e)->image, nullptr);
    EXPECT_EQ(ImageEntity::TotalDuration(world, *e), 0);

    // Other kinds are left alone.
    Entity* text = Make(kEntityText);
    EXPECT_EQ(ImageEntity::SetImage(world, *text, id, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(text->GetPicture(), nullptr);
    ImageEntity::SetTint(*text, 5);
    // The 5 was not stored: for an entity that is no image the getter answers 0xff00ff.
    EXPECT_EQ(ImageEntity::GetTint(*text), 0xff00ffu);
}

TEST_F(Pictures, ABorrowedPictureCopiesItsSourcesGeometryOnce)
{
    Entity* source = Make(kEntityImage, 30, 40);
    ImageEntity::SetImage(world, *source, 0, 0, 0, 30, 40, 0xff00ff);
    // Placing the source gives it the drawable and the layer 2 that the borrower's payload is
    // compared with below.
    source->Place(world.GetScreen(), 2);
    source->SetAngle(45.0);
    source->SetAlpha(0.5);
    Entity* borrower = Make(kEntityBorrowed, 1, 1);
    BorrowedEntity::Borrow(*borrower, source, 1);
    const auto* payload = static_cast<const BorrowedPayload*>(borrower->GetPicture()->payload);
    EXPECT_EQ(payload->drawable, source->GetDrawable());
    EXPECT_EQ(payload->layer, 2);
    EXPECT_EQ(borrower->GetWidth(), 30);
    EXPECT_EQ(borrower->GetHeight(), 40);
    EXPECT_DOUBLE_EQ(borrower->GetAngle(), 45.0);
    EXPECT_DOUBLE_EQ(borrower->GetAlpha(), 0.5);
    // Changes made to the source after the call do not reach the borrower, which keeps the width
    // 30 and the alpha 0.5 copied at that moment.
    source->SetSize(5, 5);
    source->SetAlpha(1.0);
    EXPECT_EQ(borrower->GetWidth(), 30);
    EXPECT_DOUBLE_EQ(borrower->GetAlpha(), 0.5);

    // Without copy only the drawable; never a borrowed one or nothing.
    Entity* plain = Make(kEntityBorrowed, 3, 3);
    BorrowedEntity::Borrow(*plain, source, 0);
    EXPECT_EQ(plain->GetWidth(), 3);
    Entity* second = Make(kEntityBorrowed, 3, 3);
    BorrowedEntity::Borrow(*second, borrower, 1);
    BorrowedEntity::Borrow(*second, nullptr, 1);
    // Both calls were refused, so no descriptor was ever attached, not even an empty one.
    EXPECT_EQ(second->GetPicture(), nullptr);
    BorrowedEntity::Borrow(*source, plain, 1);  // not a borrowed-picture entity
    EXPECT_EQ(source->GetPicture()->kind, kPictureImage);
}

TEST_F(Pictures, AFrameSetPlaysItsSequenceOnceStarted)
{
    // Each row holds a picture id, a source position and a duration. The durations add up to 100 +
    // 100 + 200 = 400, the total expected below.
    FrameSequenceFrame frames[] = {{7, 0, 0, 100}, {7, 0, 10, 100}, {8, 0, 20, 200}};
    FrameSequence sequence;
    sequence.frameWidth = 12;
    sequence.frameHeight = 10;
    sequence.frames = frames;
    sequence.frameCount = 3;
    Entity* e = Make(kEntityFrameSet);
    ASSERT_EQ(FrameSetEntity::SetSequence(*e, &sequence, 2.0, kPlayEndless), 999999);
    EXPECT_EQ(sequence.total, 400);
    EXPECT_EQ(e->GetPicture()->resource, 7u);
    EXPECT_EQ(e->GetPicture()->width, 12);
    const FrameSequencePlayer* player = FrameSetEntity::Player(*e);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playing, 1);
    // The player's playing field is already 1 here, yet Advance reports a pause until Play is
    // called.
    EXPECT_EQ(FrameSetEntity::Advance(*e, 1000), kFramePaused);  // created paused
    FrameSetEntity::Play(*e);
    EXPECT_EQ(FrameSetEntity::Advance(*e, 1000), kFrameCurrent);
    // At speed 2.0: 150 ms in, the third frame; 225 ms in, past the end, the
    // first frame again, 50 ms into it.
    EXPECT_EQ(FrameSetEntity::Advance(*e, 1150), kFrameCurrent);
    // 150 ms at speed 2.0 are 300 ms of sequence time, and the third frame covers 200 to 400.
    EXPECT_EQ(player->frameIndex, 2);
    EXPECT_EQ(player->picture, 8u);
    // 225 ms at speed 2.0 make 450, and taking off the total of 400 leaves 50, inside the first
    // frame's 100.
    EXPECT_EQ(FrameSetEntity::Advance(*e, 1225), kFrameCurrent);
    EXPECT_EQ(player->frameIndex, 0);
    EXPECT_EQ(player->sourceY, 0);

    // Taking a sequence again starts it over; a null one changes nothing.
    FrameSetEntity::TakeSequence(*e, nullptr, 1.0, 0);
    // The flags passed with the null sequence were 0, so finding both bits still set shows that
    // the call returned before storing them.
    EXPECT_EQ(player->playFlags, uint32_t(kPlayEndless | kPlayRunning));
    FrameSetEntity::TakeSequence(*e, &sequence, 1.0, kPlayRunning);
    EXPECT_EQ(player->frameIndex, 0);
    EXPECT_EQ(player->start, 0u);
    EXPECT_EQ(FrameSetEntity::SetSequence(*Make(kEntityImage), &sequence, 1.0, 0), 0);
}

}  // namespace
