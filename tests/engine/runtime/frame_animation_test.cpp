// Frame sequences and their player, the frame operations of image entities
// and the two frame actions.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/foundation/image_data.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/apply_actions.h"
#include "engine/runtime/entity_kinds.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/image_frames.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

// A sequence of frames with the given durations, 10 x 10 each.
struct Sequence {
    // The sequence points into this vector's buffer, so the helper must outlive each player that
    // uses it, and a copy of it would still point at the original's frames.
    std::vector<FrameSequenceFrame> frames;
    FrameSequence sequence;
    explicit Sequence(std::vector<int32_t> durations)
    {
        for (std::size_t i = 0; i < durations.size(); ++i)
            frames.push_back(FrameSequenceFrame{7, 0, int32_t(i) * 10, durations[i]});
        sequence.frameWidth = sequence.frameHeight = 10;
        // The pointer is taken after the loop, since push_back may move the buffer while the
        // vector grows.
        sequence.frames = frames.data();
        sequence.frameCount = int32_t(frames.size());
        // The sum needs the frames and their count, so it comes last. The player measures the end
        // of a pass against this total.
        SumFrameDurations(sequence);
    }
};

// The player keeps a pointer to the sequence, which the caller has to keep alive. Speed multiplies
// the elapsed time: at 2.0 a sequence of 400 ms is over after 200 ms.
FrameSequencePlayer Playing(FrameSequence& sequence, double speed, uint32_t flags)
{
    FrameSequencePlayer player;
    player.sequence = &sequence;
    player.speed = speed;
    player.playFlags = flags;
    player.playing = 1;
    return player;
}

TEST(FrameSequence, PlaysAtItsSpeedAndStopsOrStartsOverAtItsEnd)
{
    // At speed 2.0, 150 ms count as 300. The frames end at 100, 200 and 400, so frame 2 is showing
    // and the 200 ms of the frames before it are consumed. 225 ms count as 450, past the end, and
    // there the flags decide whether the player stops, starts over or asks to be hidden.
    Sequence s({100, 100, 200});
    struct Case {
        uint32_t flags;
        uint32_t at;
        int result;
        int32_t frame;
        int32_t consumed;
    } cases[] = {
        {kPlayRunning, 150, kFrameCurrent, 2, 200},
        {kPlayRunning, 225, kFrameStopped, 0, 0},
        {kPlayRunning | kPlayEndless, 225, kFrameCurrent, 0, 0},
        {kPlayRunning | kPlayRewindAtEnd | kPlayHideAtEnd, 225, kFrameEndedHide, 0, 0},
        {kPlayRunning | kPlayRewindAtEnd, 225, kFrameCurrent, 0, 0},
    };
    for (const Case& c : cases) {
        FrameSequencePlayer player = Playing(s.sequence, 2.0, c.flags);
        // The first call sets the start time, so the later times count from 1000 and not from
        // zero.
        EXPECT_EQ(AdvanceFrameSequence(player, 1000), kFrameCurrent);
        EXPECT_EQ(AdvanceFrameSequence(player, 1000 + c.at), c.result) << c.flags << " at " << c.at;
        EXPECT_EQ(player.frameIndex, c.frame) << c.flags << " at " << c.at;
        EXPECT_EQ(player.consumed, c.consumed) << c.flags << " at " << c.at;
    }
    // Endless, 50 ms into the first frame again: the start moved on by the scaled length.
    FrameSequencePlayer player = Playing(s.sequence, 2.0, kPlayRunning | kPlayEndless);
    AdvanceFrameSequence(player, 1000);
    AdvanceFrameSequence(player, 1225);
    // One pass of 400 ms at speed 2.0 takes 200 ms, so the start goes from 1000 to 1200 and not to
    // 1225. Keeping the 25 ms left over stops an endless sequence from drifting a little with each
    // pass.
    EXPECT_EQ(player.start, 1200u);
    EXPECT_EQ(player.sourceY, 0);
}

TEST(FrameSequence, ASequenceOfNoLengthOrASpeedOfNothingStops)
{
    // Frames that take no time never use up any of the elapsed time, so even an endless player has
    // to stop instead of starting over again and again.
    Sequence empty({0, 0});
    FrameSequencePlayer endless = Playing(empty.sequence, 1.0, kPlayRunning | kPlayEndless);
    EXPECT_EQ(AdvanceFrameSequence(endless, 500), kFrameStopped);
    EXPECT_EQ(endless.playing, 0);
    Sequence s({100});
    // At zero or negative speed the end could not be reached either, and the endless flag does not
    // help.
    for (double speed : {0.0, -1.0}) {
        FrameSequencePlayer player = Playing(s.sequence, speed, kPlayRunning | kPlayEndless);
        EXPECT_EQ(AdvanceFrameSequence(player, 500), kFrameStopped) << speed;
    }
}

TEST(FrameSequence, PausingAndResumingContinuesTheFrameFromItsBeginning)
{
    Sequence s({100, 100, 100});
    FrameSequencePlayer player = Playing(s.sequence, 1.0, kPlayRunning);
    AdvanceFrameSequence(player, 1000);
    // 150 ms in, frame 1 has been showing for 50 of its 100 ms.
    AdvanceFrameSequence(player, 1150);
    EXPECT_EQ(player.frameIndex, 1);
    player.playFlags &= ~kPlayRunning;
    // A call while paused still matters: the resumed frame is timed from 5000, the time of this
    // call. The 50 ms shown earlier do not count, so frame 1 lasts until 5100 and is still there
    // at 5099.
    EXPECT_EQ(AdvanceFrameSequence(player, 5000), kFramePaused);
    player.playFlags |= kPlayRunning;
    EXPECT_EQ(AdvanceFrameSequence(player, 5099), kFrameCurrent);
    EXPECT_EQ(player.frameIndex, 1);
    AdvanceFrameSequence(player, 5100);
    EXPECT_EQ(player.frameIndex, 2);
}

TEST(FrameSequence, ANextSequenceTakesOverAtTheEnd)
{
    Sequence first({100});
    Sequence second({50, 50});
    second.sequence.total = 0;  // not summed yet: taking it over sums it
    first.sequence.next = &second.sequence;
    FrameSequencePlayer player = Playing(first.sequence, 1.0, kPlayRunning);
    AdvanceFrameSequence(player, 1000);
    // The first sequence ends at 1100 and leaves 60 ms for the second, whose first frame takes 50,
    // so its frame 1 is showing. Time past the end is carried over, not dropped.
    EXPECT_EQ(AdvanceFrameSequence(player, 1160), kFrameCurrent);
    EXPECT_EQ(player.sequence, &second.sequence);
    EXPECT_EQ(player.frameIndex, 1);
}

// Pictures by id for the world and its screen.
class Frames : public WorldTest {
protected:
    void SetUp() override
    {
        // The base sets up the world first; the settings below are then made on it.
        WorldTest::SetUp();
        world.SetFrameInterval(30);
        // An unknown id gives null, which is how a test stands in for an image that is missing.
        world.SetPictureLookup([this](uint32_t id) -> const ImageData* {
            auto it = images.find(id);
            return it == images.end() ? nullptr : &it->second;
        });
    }

    // An image of frames of 10 x 30 stacked vertically, with frame times when given.
    void AddImage(uint32_t id, int frames, std::vector<int32_t> times = {})
    {
        ImageData& image = images[id];
        image.resId = id;
        image.width = 10;
        // The height is that of a single frame, while the pixel buffer holds all of them: four
        // frames take 10 * 30 * 4 * 4 = 4800 bytes.
        image.height = 30;
        image.frameCount = WORD(frames);
        pixels.emplace_back(std::size_t(10 * 30 * frames * 4), uint8_t(255));
        image.pixels = pixels.back().data();
        image.bufferSize = DWORD(pixels.back().size());
        if (!times.empty()) {
            // The times are moved into the fixture before their address is taken, because the
            // image keeps a bare pointer and the parameter is gone after the call.
            frameTimes.push_back(std::move(times));
            image.frameTimes = frameTimes.back().data();
            // The flag tells that the image has times of its own. Without it the frames count as
            // untimed.
            image.flags |= kImageFrameTimes;
        }
    }

    Entity* ImageEntityOf(uint32_t id)
    {
        Entity* e = world.CreateEntity(kEntityImage, "", 50, 50, 10, 30, 0.0, 1, 1, 1.0);
        // The entity takes over this payload. The picture has to be complete before Place, which
        // refuses an image entity that has none.
        auto* payload = NewPlainPayload<ImagePayload>();
        payload->imageId = id;
        payload->width = 10;
        payload->height = 30;
        PictureDescriptor& picture = e->MakePicture();
        picture = PictureDescriptor{kPictureImage, id, sizeof(ImagePayload), 10, 30, payload, 0xff00ff};
        e->SetPictureCreated(1);
        e->Place(world.GetScreen(), 1);
        e->Redraw();
        return e;
    }

    uint32_t Animate(Entity* e, int32_t mode, int32_t count, uint32_t duration = 0)
    {
        ApplyParams params;
        InitApplyParams(params, 30, 0, {}, 0);
        // The action reads its mode from the first value and its count from the second. The
        // duration in milliseconds serves as a time limit.
        params.block.a[0] = mode;
        params.block.a[1] = count;
        params.block.duration = duration;
        return world.AddApplyFields(e->GetId(), params, &ActionFrameAnimation, 0, 0, 0, 2);
    }

    // Runs frames of 10 ms until nothing is left; every change of the frame shown.
    std::vector<int32_t> Run(Entity* e, int limit = 400)
    {
        std::vector<int32_t> shown;
        // The starting frame is not recorded, so a run from frame 0 begins its list with 1, and a
        // frame that stays on over several ticks is listed once.
        int32_t last = ImageEntity::GetFrame(*e);
        // The limit of 400 steps, 4 seconds of clock time, ends the loop if an action never
        // finishes.
        for (int i = 0; i < limit && world.HasWork(); ++i) {
            Step(10);
            world.Tick();
            if (ImageEntity::GetFrame(*e) != last)
                shown.push_back(last = ImageEntity::GetFrame(*e));
        }
        return shown;
    }

    // Map nodes stay where they are when more images are added, so the addresses given out by the
    // lookup remain valid.
    std::map<uint32_t, ImageData> images;
    // Growing the outer vector moves the inner ones without moving their buffers, so the pixel
    // pointers held by earlier images stay good.
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::vector<int32_t>> frameTimes;
};

TEST_F(Frames, SetFrameWrapsByTheFrameCountAndReportsTheFramesTime)
{
    AddImage(1, 4, {10, 20, 30, 40});
    AddImage(2, 4);
    Entity* timed = ImageEntityOf(1);
    Entity* plain = ImageEntityOf(2);
    // 5 wraps to frame 1 of 4. The result is that frame's time, 20, and the source moves down by
    // one frame height to 30.
    EXPECT_EQ(ImageEntity::SetFrame(world, *timed, 5), 20);
    EXPECT_EQ(ImageEntity::Payload(*timed)->sourceY, 30);
    EXPECT_EQ(ImageEntity::GetFrame(*timed), 1);
    // An image without times reports 0 here although the frame does change, so 0 alone does not
    // mean failure.
    EXPECT_EQ(ImageEntity::SetFrame(world, *plain, 2), 0);
    EXPECT_EQ(ImageEntity::Payload(*plain)->sourceY, 60);
    // Asked for a duration, an untimed image answers 100 ms, unlike the 0 from SetFrame. A frame
    // number too large wraps here as well: 7 is frame 3.
    EXPECT_EQ(ImageEntity::FrameDuration(world, *plain, 2), 100);
    EXPECT_EQ(ImageEntity::FrameDuration(world, *timed, 7), 40);
    EXPECT_EQ(ImageEntity::NextFrame(world, *timed), 30);
    // The four times add up to 100, and the frames end at 10, 30, 60 and 100. 65 falls into the
    // last one.
    EXPECT_EQ(ImageEntity::SetFrameByTime(world, *timed, 100 + 65), 40);  // 65 into the cycle: frame 3
    EXPECT_EQ(ImageEntity::GetFrame(*timed), 3);
    EXPECT_EQ(ImageEntity::SetFrameByTime(world, *timed, 70), 0) << "frame 3 is showing already";
    EXPECT_EQ(ImageEntity::SetFrameByTime(world, *plain, 40), 0) << "no times to go by";
}

TEST_F(Frames, OperationsOnOtherKindsOrWithoutAPictureChangeNothing)
{
    Entity* plain = Placed(50, 50, 10, 10);
    EXPECT_EQ(ImageEntity::SetFrame(world, *plain, 1), 0);
    EXPECT_EQ(ImageEntity::GetFrameCount(world, *plain), 0);
    Entity* missing = ImageEntityOf(99);  // an image that is not (or no longer) there
    EXPECT_EQ(ImageEntity::SetFrame(world, *missing, 1), 0);
    EXPECT_EQ(ImageEntity::GetFrame(*missing), 0);
    EXPECT_EQ(ImageEntity::FrameDuration(world, *missing, 0), 0);
    EXPECT_EQ(FrameSetEntity::Advance(*plain, 100), kFrameStopped);
}

TEST_F(Frames, TheAnimationModesStepPlaySetAndRunForATime)
{
    // With 20 ms a frame, the limit of 90 ms falls after the wrap to frame 0 at 80, and the end
    // then jumps to frame 3. Playing for 50 ms passes the changes at 20 and 40 but not the one at
    // 60.
    AddImage(1, 4, {20, 20, 20, 20});
    struct Case {
        int32_t mode, count;
        uint32_t duration;
        std::vector<int32_t> shown;
    } cases[] = {
        {1, 2, 0, {1, 2}},                 // step two frames
        {3, 2, 0, {2}},                    // show frame 2
        {0, 2, 0, {1, 2, 3, 0, 1, 2, 3}},  // play twice, ending on the last frame
        {0, -1, 90, {1, 2, 3, 0, 3}},      // endless, but the time limit shows the last frame
        {2, 50, 0, {1, 2}},                // play for 50 ms
        {4, 1, 0, {}},                     // no such mode
    };
    for (const Case& c : cases) {
        // A new entity for each case starts at frame 0, on which the expected lists depend.
        Entity* e = ImageEntityOf(1);
        Animate(e, c.mode, c.count, c.duration);
        EXPECT_EQ(Run(e), c.shown) << "mode " << c.mode << " count " << c.count;
        world.DeleteEntity(e->GetId());
    }
}

TEST_F(Frames, TheFrameSetActionEndsWhenThePlayerStopsAndHidesWhenItSaysSo)
{
    // The sequence is a local that both entities' players point to. Their flags do not claim
    // ownership, so deleting an entity leaves it alone.
    Sequence s({30, 30});
    for (uint32_t flags : {uint32_t(kPlayRunning), uint32_t(kPlayRunning | kPlayRewindAtEnd | kPlayHideAtEnd)}) {
        Entity* e = world.CreateEntity(kEntityFrameSet, "", 50, 50, 10, 10, 0.0, 1, 1, 1.0);
        auto* player = NewPlainPayload<FrameSequencePlayer>();
        *player = Playing(s.sequence, 1.0, flags);
        e->MakePicture() = PictureDescriptor{kPictureFrameSet, 7, sizeof(FrameSequencePlayer), 10, 10, player, 0};
        e->SetPictureCreated(1);
        e->Place(world.GetScreen(), 1);
        ApplyParams params;
        InitApplyParams(params, 30, 0, {}, 0);
        world.AddApplyFields(e->GetId(), params, &ActionFrameSet, 0, 0, 0, 6);
        // Ten ticks of 30 ms are well beyond the 60 ms of one pass, so the end is surely reached.
        for (int i = 0; i < 10; ++i) {
            Step(30);
            world.Tick();
        }
        if (flags & kPlayHideAtEnd) {
            EXPECT_EQ(e->IsVisible(), 0);
            EXPECT_TRUE(world.HasWork()) << "rewound and paused, it waits to be played again";
            // The waiting action would not end by itself, so it is cancelled before its entity is
            // deleted.
            world.CancelEntityApplies(e->GetId(), 7, kCancelKeepMessage);
            world.Tick();
        } else {
            EXPECT_EQ(e->IsVisible(), 1);
            EXPECT_FALSE(world.HasWork());
        }
        world.DeleteEntity(e->GetId());
    }
}

TEST_F(Frames, AFrameSetThatOwnsItsSequenceFreesItWithTheEntity)
{
    ResourceManager& resources = ResourceManager::Instance();
    // The total is read before anything is allocated, so the comparison at the end covers the
    // sequence and its frames as well as the payload.
    const int before = resources.GetMemResTotal();
    auto* sequence = static_cast<FrameSequence*>(resources.NewMemRes(sizeof(FrameSequence), nullptr));
    *sequence = FrameSequence{};
    sequence->frames =
        static_cast<FrameSequenceFrame*>(resources.NewMemRes(2 * sizeof(FrameSequenceFrame), nullptr));
    sequence->frameCount = 2;
    Entity* e = world.CreateEntity(kEntityFrameSet, "", 50, 50, 10, 10, 0.0, 1, 1, 1.0);
    auto* player = NewPlainPayload<FrameSequencePlayer>();
    player->sequence = sequence;
    // This flag makes the player the owner of both blocks, the sequence and its frame array, which
    // is why both come from the resource manager here and not from the stack.
    player->playFlags = kPlayOwnsSequence;
    e->MakePicture() = PictureDescriptor{kPictureFrameSet, 0, sizeof(FrameSequencePlayer), 10, 10, player, 0};
    e->SetPictureCreated(1);
    // The entity was never placed, so the freeing cannot depend on its having been on a screen.
    world.DeleteEntity(e->GetId());
    EXPECT_EQ(resources.GetMemResTotal(), before);
}

}  // namespace
