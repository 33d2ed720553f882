// The engine API's timed actions: the words, periods and routines each maker
// gives its Apply, the frame animation's play-time limit, the animation
// entity, and the commands of sequences and holds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/runtime/apply_actions.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/image_frames.h"
#include "tests/engine/runtime/core_fixture.h"

namespace {

using namespace core_test;

// The text entity is shared by the tests as the target of the actions. It is placed by its
// factory, which the makers require.
class Applies : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        Attach(200, 150);
        entity = core.CreateTextEntity(1, 20, 20, 10, 10, 0, "");
    }
    // The Apply as the next tick merges it, held so that it does not run.
    const Apply* Merged(uint32_t id)
    {
        // The hold is given before the tick that merges the Apply. In the other order the routine
        // could run once and change the very words the test wants to read.
        core.HoldApply(id, 0);
        World().Tick();
        return World().FindActiveApply(id);
    }
    Entity* entity = nullptr;
};

TEST_F(Applies, EachMakerGivesItsApplyItsPeriodRoutineAndWords)
{
    // Speeds and opacities are stored in hundredths: 1.5 becomes 150, and -0.0333 is cut to -3. A
    // value that is no number becomes 0, and one too large becomes the largest int32_t. A period
    // of 0 turns into 30 for most makers here but stays 0 for a wait; -5 turns into 30 for a move
    // and is kept for a show.
    const struct {
        const char* maker;
        uint32_t id;
        int32_t period;
        ApplyCallback action;
        int32_t a0, a1;
        uint32_t flags;
    } cases[] = {
        {"move speed 3", core.ApplyMoveTo(entity, 0, 90, 80, 3.0, 50, 0, {}, 0), 50, &ActionMoveToward, 300, 0, 0},
        {"move period -5", core.ApplyMoveTo(entity, 0, 90, 80, 1.5, -5, 0, {}, 0), 30, &ActionMoveToward, 150, 0, 0},
        {"move period 0", core.ApplyMoveTo(entity, 0, 90, 80, 1.0, 0, 0, {}, 0), 30, &ActionMoveToward, 100, 0, 0},
        {"show period -5", core.ApplyShow(entity, 1, 0, -5, 0, {}, 0), -5, &ActionShowHide, 1, 0, 0},
        {"show period 0, delete", core.ApplyShow(entity, 0, 0, 0, 0, {}, 1), 30, &ActionShowHide, 0, 0, 1},
        {"fade", core.ApplyFade(entity, 0.1, 1.0, 0, 0, 0, {}, 0, 0), 30, &ActionFade, 10, 100, 0},
        {"fade down", core.ApplyFade(entity, -0.0333, 0.0, 0, 40, 0, {}, 1, 0), 40, &ActionFade, -3, 0, 1},
        {"fade no number", core.ApplyFade(entity, std::nan(""), 1e300, 0, 0, 0, {}, 0, 0), 30, &ActionFade, 0,
         std::numeric_limits<int32_t>::max(), 0},
        {"timer", core.ApplyTimer(3000, 0, {}, 0, 0), 30, &ActionDelay, 0, 0, 0},
        {"wait 0", core.ApplyWait(0, 0, {}, 0, 0), 0, &ActionNone, 0, 0, 0},
        {"wait 70", core.ApplyWait(70, 0, {}, 0, 0), 70, &ActionNone, 0, 0, 0},
        {"delete", core.ApplyDeleteEntity(entity, 0, 0, 0, {}), 30, &ActionNone, 0, 0, 1},
        {"resize", core.ApplyResize(entity, 4, 6, 40, 60, 2, 3, 0, 0, 0, {}, 0), 30, &ActionResize, 40, 60, 0},
        {"rotate", core.ApplyRotate(entity, 2.5, 0.5, 90.0, 0, 20, 0, {}, 0), 20, &ActionRotate, 0, 0, 0},
    };
    // The Applies were made while the table was filled and share one target. They are all held
    // before the single tick, so that none can move, fade or delete the entity before its words
    // are read.
    for (const auto& c : cases)
        core.HoldApply(c.id, 0);
    World().Tick();
    for (const auto& c : cases) {
        const Apply* apply = World().FindActiveApply(c.id);
        ASSERT_NE(apply, nullptr) << c.maker;
        EXPECT_EQ(apply->block.period, c.period) << c.maker;
        EXPECT_EQ(apply->action, c.action) << c.maker;
        EXPECT_EQ(apply->cancelLevel, 2) << c.maker;
        EXPECT_EQ(apply->flags & kApplyDeletesTarget, c.flags) << c.maker;
        // The rotation keeps doubles in its words, two words to each, so comparing single words
        // would say nothing. They are read further down as Double(0), Double(2) and Double(4).
        if (c.action != &ActionRotate) {
            EXPECT_EQ(apply->block.a[0], c.a0) << c.maker;
            EXPECT_EQ(apply->block.a[1], c.a1) << c.maker;
        }
    }
    // The numbers 0, 8, 12 and 13 are rows of the table: the first move, the timer, the resize and
    // the rotation. A row inserted above them shifts these numbers.
    const Apply* move = World().FindActiveApply(cases[0].id);
    EXPECT_EQ(move->target, entity->GetId());
    EXPECT_EQ(move->block.targetX, 90);
    EXPECT_EQ(move->block.targetY, 80);
    EXPECT_EQ(World().FindActiveApply(cases[8].id)->block.duration, 3000u);
    // A timer belongs to no entity, so its target is 0.
    EXPECT_EQ(World().FindActiveApply(cases[8].id)->target, 0);
    const Apply* resize = World().FindActiveApply(cases[12].id);
    EXPECT_EQ(resize->block.a[2], 2);
    EXPECT_EQ(resize->block.a[3], 3);
    const Apply* rotate = World().FindActiveApply(cases[13].id);
    EXPECT_DOUBLE_EQ(rotate->block.Double(0), 2.5);
    EXPECT_DOUBLE_EQ(rotate->block.Double(2), 0.5);
    EXPECT_DOUBLE_EQ(rotate->block.Double(4), 90.0);
    // The resize sets the first size at once.
    EXPECT_EQ(entity->GetWidth(), 4);
    EXPECT_EQ(entity->GetHeight(), 6);
}

TEST_F(Applies, MakersRefuseWhatIsNoPlacedEntityAndChainsNeverIssued)
{
    // This entity exists in the world but was not placed on a screen layer, and the makers refuse
    // it just as they refuse a null pointer.
    Entity* loose = World().CreateEntity(kEntityPlain, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0);
    for (Entity* target : {static_cast<Entity*>(nullptr), loose}) {
        EXPECT_EQ(core.ApplyMoveTo(target, 0, 1, 1, 1.0, 0, 0, {}, 0), 0u);
        EXPECT_EQ(core.ApplyFrameAnimation(target, 0, 1, 0, 0, 0, {}, 0), 0u);
        EXPECT_EQ(core.ApplyDeleteEntity(target, 0, 0, 0, {}), 0u);
        EXPECT_EQ(core.ApplyShow(target, 1, 0, 0, 0, {}, 0), 0u);
        EXPECT_EQ(core.ApplyFade(target, 0.1, 1.0, 0, 0, 0, {}, 0, 0), 0u);
        EXPECT_EQ(core.ApplyResize(target, 1, 1, 2, 2, 1, 1, 0, 0, 0, {}, 0), 0u);
        EXPECT_EQ(core.ApplyRotate(target, 1.0, 0.0, 9.0, 0, 0, 0, {}, 0), 0u);
    }
    // A chain has to be an id handed out before. An unknown number is refused, while the id from
    // NewEventId accepts two waits one after the other.
    EXPECT_EQ(core.ApplyTimer(10, 0, {}, 0, 987654), 0u);
    const uint32_t chain = core.NewEventId();
    const uint32_t first = core.ApplyWait(30, 0, {}, 0, chain);
    const uint32_t second = core.ApplyWait(30, 0, {}, 0, chain);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_EQ(World().FindActiveApply(first), nullptr);  // nothing merges before the tick
}

TEST_F(Applies, ATimerPostsItsEventToTheGameAtTheFirstFrameAfterItsDelay)
{
    core.ApplyTimer(3000, 210047, MessageData::Text("late"), 0, 0);
    // 2970 is one period of 30 short of the delay, so nothing may have been posted. The next 60
    // take it past 3000, and the text arrives along with the code.
    RunFrames(2970);
    EXPECT_TRUE(core.events.empty());
    RunFrames(60);
    EXPECT_EQ(core.events, (std::vector<uint32_t>{210047}));
    EXPECT_EQ(core.eventTexts, (std::vector<std::string>{"late"}));
}

// Both pictures have four frames, but only the first has frame times, 100 each or 400 for a full
// pass.
class FrameAnimation : public Applies {
protected:
    void SetUp() override
    {
        Applies::SetUp();
        timed = AddPlainPicture("anim_timed", 8, 30, Opaque(1, 1, 1), 4, {100, 100, 100, 100});
        untimed = AddPlainPicture("anim_untimed", 8, 30, Opaque(2, 2, 2), 4);
    }
    Entity* Image(uint32_t id) { return core.CreateImageEntity(1, 50, 50, id, 0, 0, 0, 0, 0, "", 0xff00ff); }
    uint32_t timed = 0, untimed = 0;
};

TEST_F(FrameAnimation, PlayingTwiceFromTheSecondFrameStopsAfterItsPlayTime)
{
    // The limit is the play count times the sum of the frame times, less the frames before the
    // start: 2 * 400 - 100 = 700. A start of 5 wraps to frame 1 but takes nothing off, which
    // leaves 800. A count of 0 from frame 2 would give -200 and so sets no limit. Mode 3 has none
    // either, although its frames have times.
    const struct {
        uint32_t image;
        int32_t mode, count, start;
        int32_t period;
        uint32_t limit;
        int32_t frame;
    } cases[] = {
        {0, 0, 2, 1, 100, 700, 1},     // 2 x 400 - 100
        {0, 0, 2, 5, 100, 800, 1},     // a start past the frames counts nothing before it
        {0, 0, -1, 1, 100, 0, 1},      // endless: no limit
        {0, 0, 0, 2, 100, 0, 2},       // a limit of nothing or below sets none
        {1, 0, 2, 1, 100, 0, 1},       // no frame times: no sum to go by
        {0, 3, 2, 0, 100, 0, 0},
    };
    for (const auto& c : cases) {
        Entity* e = Image(c.image ? untimed : timed);
        // The period is passed as 0 and comes back as 100, for the picture without frame times as
        // well.
        const Apply* apply = Merged(core.ApplyFrameAnimation(e, c.mode, c.count, c.start, 0, 0, {}, 0));
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(apply->block.period, c.period);
        EXPECT_EQ(apply->block.duration, c.limit) << c.count << " from " << c.start;
        EXPECT_EQ(apply->block.a[0], c.mode);
        EXPECT_EQ(apply->block.a[1], c.count);
        EXPECT_EQ(apply->action, &ActionFrameAnimation);
        // The start frame is shown by the maker itself, since the held Apply has not run.
        EXPECT_EQ(ImageEntity::GetFrame(*e), c.frame);
    }
}

TEST_F(FrameAnimation, ModesOutsideTheFourAndOtherKindsAreRefused)
{
    Entity* e = Image(timed);
    // The refused calls ask for a start at frame 0, so a frame still at 2 shows that the mode is
    // checked before anything is changed.
    ImageEntity::SetFrame(World(), *e, 2);
    for (int32_t mode : {4, -1})
        EXPECT_EQ(core.ApplyFrameAnimation(e, mode, 1, 0, 0, 0, {}, 0), 0u) << mode;
    EXPECT_EQ(ImageEntity::GetFrame(*e), 2);
    EXPECT_EQ(core.ApplyFrameAnimation(entity, 0, 1, 0, 0, 0, {}, 0), 0u);  // a text entity
}

TEST_F(FrameAnimation, TheAnimationEntityPlaysEveryFrameOfThePicture)
{
    // The picture has no frame times, so each of its ten frames gets 30 and the whole sequence
    // 300.
    const uint32_t ten = AddPlainPicture("anim_ten", 12, 20, Opaque(3, 3, 3), 10);
    Entity* e = core.CreateAnimationEntity(2, 60, 70, ten, 0, 0, 0, "烟花");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetKind(), kEntityFrameSet);
    EXPECT_FALSE(e->IsVisible());
    EXPECT_EQ(e->GetScreenLayer(), 2);
    EXPECT_EQ(e->GetWidth(), 12);
    EXPECT_EQ(e->GetHeight(), 20);
    const FrameSequencePlayer* player = FrameSetEntity::Player(*e);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playFlags, uint32_t(kPlayMadeByEngine | kPlayOwnsSequence));
    EXPECT_DOUBLE_EQ(player->speed, 1.0);
    const FrameSequence& sequence = *player->sequence;
    ASSERT_EQ(sequence.frameCount, 10);
    EXPECT_EQ(sequence.total, 300);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(sequence.frames[i].picture, ten);
        // The frames lie below one another in one picture, 20 rows each, so the last one starts at
        // row 180.
        EXPECT_EQ(sequence.frames[i].sourceY, 20 * i);
        EXPECT_EQ(sequence.frames[i].duration, 30);
    }
    // Frame times in the picture take the place of the default: four times 100 gives 400.
    const uint32_t timedSet = core.CreateAnimationEntity(2, 0, 0, timed, 0, 0, 0, "")->GetId();
    EXPECT_EQ(FrameSetEntity::Player(*core.FindEntity(timedSet))->sequence->total, 400);

    // Its Apply outlives the makers' stop.
    RunFrames(30);
    ASSERT_TRUE(World().HasApplyOnEntity(e->GetId()));
    // The makers tested above give their Applies a cancel level of 2. A stop at level 3 leaves
    // this one running, and level 6 ends it. The frames in between are needed because the check is
    // made on the world after it has ticked.
    core.StopEntityApplies(e->GetId(), 3, 1);
    RunFrames(30);
    EXPECT_TRUE(World().HasApplyOnEntity(e->GetId()));
    core.StopEntityApplies(e->GetId(), 6, 1);
    RunFrames(30);
    EXPECT_FALSE(World().HasApplyOnEntity(e->GetId()));

    // Without a picture there is nothing to play, so no entity is made.
    EXPECT_EQ(core.CreateAnimationEntity(2, 0, 0, 0x7777, 0, 0, 0, ""), nullptr);
}

TEST_F(Applies, SequencesAndHoldsAreCommandsForTheNextTick)
{
    // The second sequence is begun while the first is still open. Its event exists at once, but
    // its parent is 0 until the tick carries out the commands in their order.
    const uint32_t outer = core.BeginSequence();
    core.ApplyWait(30, 0, {}, 0, 0);
    const uint32_t inner = core.BeginSequence();  // no end: a nested step of the first
    core.ApplyWait(30, 0, {}, 0, 0);
    EXPECT_EQ(World().FindEvent(inner)->parent, 0u);
    World().Tick();
    ASSERT_NE(World().FindEvent(inner), nullptr);
    EXPECT_EQ(World().FindEvent(inner)->parent, outer);
    EXPECT_EQ(core.NextSequenceStep(), kEngineDone);
    // Two sequences were begun, so two ends are needed: the first closes the inner one, the second
    // the outer one.
    EXPECT_EQ(core.EndSequence(), kEngineDone);
    core.EndSequence();
    World().Tick();

    // Held right after it is made, an Apply never runs until started again.
    const uint32_t held = core.ApplyTimer(0, 210010, {}, 0, 0);
    EXPECT_EQ(core.HoldApply(held, 0), kEngineDone);
    RunFrames(300);
    EXPECT_TRUE(core.events.empty());
    // The timer was kept and not dropped: once started, it posts its event a single time.
    ASSERT_TRUE(World().StartApply(held));
    RunFrames(60);
    EXPECT_EQ(core.events, (std::vector<uint32_t>{210010}));
}

}  // namespace
