// The Apply scheduler: timing, chains, holds, commands in their order,
// sequences and their steps, cancelling, and receivers that change the
// lists while they are walked.
#include <gtest/gtest.h>

#include "engine/runtime/apply_actions.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

// Every call of the recording action: which Apply (its word 9) and when.
struct Call {
    int32_t tag;
    uint32_t now;
};
// The action is a plain function with no place for test state, so its records live here; SetUp
// empties them, otherwise one test would see the calls of the one before.
std::vector<Call> calls;

// Records the call; done after word 8 calls (1 when 0).
int Recording(Entity*, ApplyBlock& block, EntityManager&, uint32_t now)
{
    calls.push_back(Call{block.a[9], now});
    ++block.counter;
    // The counter lives in the block, which stays with the Apply between calls, so each Apply
    // counts for itself even though all share this function.
    return block.counter >= (block.a[8] ? block.a[8] : 1) ? 1 : 0;
}

class Applies : public WorldTest {
protected:
    void SetUp() override
    {
        // The target and the receiver are created in the world, so the base class has to be set up
        // first.
        WorldTest::SetUp();
        calls.clear();
        world.SetFrameInterval(30);
        target = Placed(50, 50, 10, 10);
        receiver = AddRecorder();
    }

    // An Apply of the recording action: tag, number of calls, completion code.
    uint32_t Add(int32_t tag, int32_t callsToEnd = 1, uint32_t code = 0, uint32_t chain = 0, int32_t period = 30,
                 int32_t cancelLevel = 2, uint32_t flags = 0, Entity* on = nullptr, MessageData data = {})
    {
        ApplyParams params;
        InitApplyParams(params, period, code, std::move(data), receiver->GetControlId());
        params.block.a[9] = tag;
        params.block.a[8] = callsToEnd;
        // Returns the id of the new Apply, or 0 when the world refuses it. Completion messages go
        // to the receiver, not to the target.
        return world.AddApply((on ? on : target)->GetId(), std::move(params), &Recording, chain, flags, 0,
                              cancelLevel);
    }

    std::vector<int32_t> Tags() const
    {
        std::vector<int32_t> tags;
        for (const Call& c : calls)
            tags.push_back(c.tag);
        return tags;
    }

    // Ticks every 30 ms until nothing is left or the limit is reached.
    void RunFrames(int limit = 100)
    {
        for (int i = 0; i < limit && world.HasWork(); ++i) {
            // Time moves before the tick because a new Apply is first due one period after it was
            // made; ticking first would waste a frame.
            Step(30);
            world.Tick();
        }
    }

    void Queue(uint32_t type, uint32_t event = 0)
    {
        // A command is an Apply of a special type put in the same queue, and it takes effect at a
        // later tick. This helper fills in only the event; commands that need an entity, an Apply
        // or a chain are built by hand in the tests.
        Apply command = MakeCommand(type);
        command.event = event;
        world.QueueCommand(command);
    }

    Entity* target = nullptr;
    Recorder* receiver = nullptr;
};

TEST_F(Applies, TheFirstCallComesOnePeriodAfterTheApplyWasMadeThenEveryPeriod)
{
    Add(1, 3);
    const uint32_t made = GetLastEngineTime();
    Step(29);
    world.Tick();
    EXPECT_TRUE(calls.empty());
    Step(1);
    world.Tick();
    Step(15);
    world.Tick();
    Step(15);
    world.Tick();
    Step(30);
    world.Tick();
    // Exactly three calls in five ticks: those at +29 and +45 came too early and did nothing.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].now, made + 30);
    EXPECT_EQ(calls[1].now, made + 60);
    EXPECT_EQ(calls[2].now, made + 90);
    EXPECT_FALSE(world.Tick());
}

TEST_F(Applies, DueTestsHoldAcrossTheClockWrapAndPeriodsOfZeroRunEveryTick)
{
    // The clock starts 11 ms before it wraps to 0. The first Apply is due 30 ms later, when the
    // clock reads 19; at the first tick it reads 9, which is a smaller number than the start but
    // not yet due.
    platform::UseManualClock(0xFFFFFFFFu - 10);
    GetEngineTime();
    Add(1, 2, 0, 0, 30);
    Add(2, 2, 0, 0, 0);
    Step(20);  // wrapped
    world.Tick();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{2}));
    Step(10);
    world.Tick();
    // Both are due in the second tick and run in the order they were added.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{2, 1, 2}));
}

TEST_F(Applies, AChainRunsOneAfterAnotherEachStartingOnePeriodLater)
{
    const uint32_t chain = world.NewEventId();
    Add(1, 2, 0, chain);
    Add(2, 1, 0, chain);
    Add(3, 1, 0, chain);
    RunFrames();
    // Only the head of a chain runs. The first Apply is called at +30 and +60, and the second
    // starts to wait only when the first has ended, so it comes at +90 and the third at +120.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 1, 2, 3}));
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].now - calls[1].now, 30u);
    EXPECT_EQ(calls[3].now - calls[2].now, 30u);
}

TEST_F(Applies, AChainIdThatWasNeverIssuedOrATargetThatIsNotPlacedIsRefused)
{
    // Refusal shows in the returned id 0, and nothing is added. Entity id 0 further down is
    // different from the unknown id 999: it asks for an Apply without an entity and is accepted.
    EXPECT_EQ(Add(1, 1, 0, 5), 0u);
    Entity* loose = world.CreateEntity(kEntityPlain, "", 0, 0, 4, 4, 0.0, 1, 1, 1.0);
    EXPECT_EQ(Add(1, 1, 0, 0, 30, 2, 0, loose), 0u);
    ApplyParams params;
    InitApplyParams(params, 30, 0, {}, 0);
    EXPECT_EQ(world.AddApplyFields(999, params, &Recording, 0, 0, 0, 2), 0u);
    EXPECT_NE(world.AddApplyFields(0, params, &Recording, 0, 0, 0, 2), 0u) << "an Apply without entity";
}

TEST_F(Applies, CommandsTakeEffectInTheOrderTheyWereQueuedAmongTheApplies)
{
    Entity* other = Placed(80, 80, 10, 10);
    Add(1, 1, 0, 0, 30, 2, 0, other);
    Apply stop = MakeCommand(kCommandCancelEntity);
    // Commands carry their arguments in ordinary Apply fields: here successor holds the entity id
    // and waiting holds the cancel mode.
    stop.successor = uint32_t(other->GetId());
    stop.cancelLevel = 3;
    stop.waiting = kCancelFreeMessage;
    world.QueueCommand(stop);
    Add(2, 1, 0, 0, 30, 2, 0, other);  // after the stop: untouched
    const uint32_t held = Add(3);
    Apply hold = MakeCommand(kCommandHoldApply);
    hold.successor = held;
    world.QueueCommand(hold);
    RunFrames(5);
    // Apply 1 was queued before the stop and is gone, 2 came after it and runs, and 3 is held
    // until StartApply. Were commands carried out ahead of the queued Applies, the stop would find
    // nothing and 1 would run as well.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{2}));
    EXPECT_TRUE(world.StartApply(held));
    RunFrames();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{2, 3}));
}

TEST_F(Applies, AHoldIdGivenWhenAddingMakesTheApplyWait)
{
    ApplyParams params;
    InitApplyParams(params, 30, 0, {}, 0);
    params.block.a[9] = 1;
    // The 77 is a hold id, and any value but 0 makes the Apply wait from the start.
    const uint32_t id = world.AddApply(target->GetId(), params, &Recording, 0, 0, 77, 2);
    RunFrames(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(world.HoldApply(id, 0), id) << "hold id 0 stands for the Apply's own";
    EXPECT_EQ(world.HoldApply(12345, 0), 0u);
    // Resuming by entity needs no hold id, and it returns the number of Applies set going.
    EXPECT_EQ(world.ResumeEntityApplies(target->GetId()), 1);
    RunFrames();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Applies, EntityHoldsAndResumesAndChainHeadsRunAsCommands)
{
    const uint32_t chain = world.NewEventId();
    Add(1, 1, 0, chain);
    Apply hold = MakeCommand(kCommandHoldEntity);
    hold.successor = uint32_t(target->GetId());
    world.QueueCommand(hold);
    RunFrames(3);
    EXPECT_TRUE(calls.empty());
    Apply start = MakeCommand(kCommandStartChainHead);
    start.chainId = chain;
    // Starting the chain head lets the Apply go although it was the entity that was held.
    world.QueueCommand(start);
    RunFrames();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1}));
    // The Apply, the hold and the resume are all taken up in the same tick, in this order, so the
    // hold is lifted before the Apply is due.
    Add(2);
    world.QueueCommand(hold);
    Apply resume = MakeCommand(kCommandResumeEntity);
    resume.successor = uint32_t(target->GetId());
    world.QueueCommand(resume);
    RunFrames();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2}));
}

TEST_F(Applies, ASequencePlaysItsStepsOneAfterAnotherAndErasesThem)
{
    const uint32_t first = world.NewEvent();
    // Everything added between begin and end is collected into steps. The members of one step run
    // side by side, and the next step starts when the last of them has ended.
    Queue(kCommandBeginSequence, first);
    Add(1, 2);
    Add(2, 1);
    Queue(kCommandNextStep);
    Add(3, 1);
    Queue(kCommandEndSequence);
    RunFrames(3);
    EXPECT_TRUE(calls.empty()) << "a sequence waits until it is played";
    EXPECT_EQ(world.GetApplyCount(), 5);  // three Applies and two steps
    Queue(kCommandPlaySequence, first);
    RunFrames();
    // Applies 1 and 2 share the first step and are called in the same frame; 1 needs a second
    // call, and only then does 3 follow.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2, 1, 3}));
    EXPECT_EQ(calls[0].now, calls[1].now);
    EXPECT_EQ(world.FindEvent(first), nullptr);
    EXPECT_EQ(world.GetApplyCount(), 0);
    // The end command closes the sequence that was being built, so Applies added from now on
    // belong to no step.
    EXPECT_EQ(world.GetCurrentEvent(), 0u);
}

TEST_F(Applies, AnEmptyStepIsDroppedButAStepRightAfterTheBeginKeepsBuildingTheFirst)
{
    const uint32_t first = world.NewEvent();
    Queue(kCommandBeginSequence, first);
    Queue(kCommandNextStep);  // nothing counted yet: still the first step
    Add(1);
    Queue(kCommandNextStep);
    Queue(kCommandNextStep);  // the step between them stays empty
    Add(2);
    Queue(kCommandEndSequence);
    world.Tick();
    // Neither the early step command nor the doubled one leaves a step behind. The steps are
    // looked at before playing, because playing erases them.
    EXPECT_EQ(world.GetApplyCount(), 4) << "two Applies and two steps";
    const Event* head = world.FindEvent(first);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(world.FindEvent(head->next), nullptr);
    // With the empty step gone, the second real step must be linked straight to the first in both
    // directions, or playing would stop at the gap.
    EXPECT_EQ(world.FindEvent(head->next)->previous, first);
    Queue(kCommandPlaySequence, first);
    RunFrames();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(world.GetApplyCount(), 0);
}

TEST_F(Applies, ANestedSequenceIsOnePendingItemOfTheOuterStep)
{
    const uint32_t outer = world.NewEvent();
    Queue(kCommandBeginSequence, outer);
    Add(1, 1);
    const uint32_t inner = world.NewEvent();
    Queue(kCommandBeginSequence, inner);
    Add(2, 3);
    Queue(kCommandEndSequence);
    Queue(kCommandNextStep);
    Add(3, 1);
    Queue(kCommandEndSequence);
    world.Tick();
    ASSERT_NE(world.FindEvent(outer), nullptr);
    // Apply 1 and the whole inner sequence count as one item each. The inner Apply is counted by
    // the inner step, which reports to the outer one through its parent.
    EXPECT_EQ(world.FindEvent(outer)->pending, 2);
    EXPECT_EQ(world.FindEvent(inner)->parent, outer);
    Queue(kCommandPlaySequence, outer);
    RunFrames();
    // Apply 1 and the inner Apply start together. The inner one needs three calls, and Apply 3 in
    // the next outer step waits for the last of them.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2, 2, 2, 3}));
    EXPECT_EQ(world.GetApplyCount(), 0);
}

TEST_F(Applies, TheOuterStepWaitsForEveryStepOfANestedSequence)
{
    const uint32_t outer = world.NewEvent();
    Queue(kCommandBeginSequence, outer);
    Add(1, 1);
    const uint32_t inner = world.NewEvent();
    Queue(kCommandBeginSequence, inner);
    Add(2, 1);
    Queue(kCommandNextStep);
    Add(3, 2);
    Queue(kCommandNextStep);
    Add(4, 1);
    Queue(kCommandEndSequence);
    Queue(kCommandNextStep);
    Add(5, 1);
    Queue(kCommandEndSequence);
    Queue(kCommandPlaySequence, outer);
    RunFrames();
    // The inner steps give 2, then 3 twice, then 4. Apply 5 would come too early if the outer step
    // counted the inner sequence as finished after its first step.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2, 3, 3, 4, 5}));
    EXPECT_EQ(world.GetApplyCount(), 0) << "every step is erased";
}

TEST_F(Applies, AnEmptyLastStepEndsWithTheStepBeforeIt)
{
    // Plain and nested: the step made by the last NextSequenceStep holds
    // nothing, and what follows the sequence must not wait for it.
    for (bool nested : {false, true}) {
        // Both rounds run in one test, so SetUp does not clear the records between them.
        calls.clear();
        const uint32_t outer = world.NewEvent();
        Queue(kCommandBeginSequence, outer);
        if (nested) {
            Add(1, 1);
            Queue(kCommandBeginSequence, world.NewEvent());
        }
        Add(2, 2);
        Queue(kCommandNextStep);
        Queue(kCommandEndSequence);
        if (nested) {
            Queue(kCommandNextStep);
            Add(3, 1);
            Queue(kCommandEndSequence);
        }
        Queue(kCommandPlaySequence, outer);
        RunFrames();
        // In the nested round Apply 3 comes right after the second call of 2, which shows that the
        // empty step held nothing up.
        EXPECT_EQ(Tags(), nested ? (std::vector<int32_t>{1, 2, 2, 3}) : (std::vector<int32_t>{2, 2}));
        EXPECT_EQ(world.GetApplyCount(), 0) << "nested " << nested;
        EXPECT_EQ(world.GetCurrentEvent(), 0u);
    }
}

TEST_F(Applies, StoppingWithModeZeroStillSendsTheMessageAndModeOneDropsIt)
{
    // The casts give the list a single element type, and the plain 2 stands for a mode without a
    // name here, which drops the message like mode one.
    for (int mode : {int(kCancelKeepMessage), int(kCancelFreeMessage), 2}) {
        log.clear();
        // With 100 calls to go, the Apply cannot end by itself in the two frames before the stop,
        // so a logged message can only come from the cancel.
        Add(1, 100, 500, 0, 30, 2, 0, nullptr, MessageData::Text("completion data"));
        RunFrames(2);
        Apply stop = MakeCommand(kCommandCancelEntity);
        stop.successor = uint32_t(target->GetId());
        stop.cancelLevel = 3;
        stop.waiting = mode;
        world.QueueCommand(stop);
        RunFrames();
        if (mode == kCancelKeepMessage) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].code, 500u);
            EXPECT_EQ(log[0].text, "completion data");
        } else {
            EXPECT_TRUE(log.empty()) << mode;
        }
    }
}

TEST_F(Applies, CancelLevelsAboveTheStopLevelLeaveTheApplyAlone)
{
    // An Apply is cancelled when its level is not above the stop level. Level 6 outlasts stops at
    // 3 and 5 and makes all three calls, while the one at level 2 has had a single call when the
    // first stop takes it.
    const uint32_t high = Add(1, 3, 0, 0, 30, 6);
    const uint32_t chain = world.NewEventId();
    Add(2, 3, 0, chain, 30, 2);
    RunFrames(1);
    world.CancelEntityApplies(target->GetId(), 3, kCancelKeepMessage);
    world.CancelApply(high, 5, kCancelKeepMessage);
    EXPECT_NE(world.FindActiveApply(high), nullptr);
    world.CancelChainApplies(chain, 5, kCancelKeepMessage);
    RunFrames();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 2, 1, 1}));
}

// A cancelled Apply ends at the next tick without reaching its entity: from
// the cancel on, the entity has it no more (a layout may place it at once).
TEST_F(Applies, AnEntityWhoseAppliesWereCancelledHasNoneFromTheCancelOn)
{
    Add(1, 100);
    Add(2, 100, 0, 0, 30, 6);
    RunFrames(1);
    world.CancelEntityApplies(target->GetId(), 3, kCancelFreeMessage);
    EXPECT_TRUE(world.HasApplyOnEntity(target->GetId()));  // the one above the stop level
    // A stop level equal to the Apply's own is enough. There is no tick between the cancel and the
    // check, although the Apply is still in the list until the next one.
    world.CancelEntityApplies(target->GetId(), 6, kCancelFreeMessage);
    EXPECT_FALSE(world.HasApplyOnEntity(target->GetId()));
}

TEST_F(Applies, DeletingTheTargetCancelsItsAppliesWhichStillSendTheirMessages)
{
    Add(1, 100, 501);
    RunFrames(1);
    EXPECT_TRUE(world.HasApplyOnEntity(target->GetId()));
    world.DeleteEntity(target->GetId());
    RunFrames();
    // Deleting the entity ends the action after its one call, but whoever waits for the completion
    // code still receives it.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{501}));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Applies, AnApplyWhoseTargetWentUncancelledNeverReachesIt)
{
    // Level 8 is above what deleting an entity cancels; and a second Apply
    // was not even merged when the entity went.
    Add(1, 100, 502, 0, 30, 8);
    RunFrames(1);
    Add(2, 100, 503);
    world.DeleteEntity(target->GetId());
    RunFrames();
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1}));
    // Both Applies end without calling their action, since the entity can no longer be found, and
    // the receiver hears of each.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{502, 503}));
}

TEST_F(Applies, FlagOneDeletesTheTargetAtTheEndUnlessItIsGoneAlready)
{
    Entity* doomed = Placed(80, 80, 10, 10);
    Entity* child = Placed(80, 80, 10, 10);
    doomed->AddChild(child, kFollowDelete);
    // The ids are read now because the entities are destroyed during the run and the pointers may
    // not be used after that.
    const int32_t doomedId = doomed->GetId(), childId = child->GetId();
    Add(1, 1, 0, 0, 30, 2, kApplyDeletesTarget, doomed);
    // Level 8 keeps this Apply from being cancelled when the parent's deletion takes the child. It
    // therefore reaches its own end with the delete flag set and must cope with a target that no
    // longer exists.
    Add(2, 2, 0, 0, 30, 8, kApplyDeletesTarget, child);
    // The parent's end takes the child before its Apply is reached.
    RunFrames();
    EXPECT_EQ(world.FindEntity(doomedId), nullptr);
    EXPECT_EQ(world.FindEntity(childId), nullptr);
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1}));
}

TEST_F(Applies, CompletionHandlersMayAddCancelAndDeleteWhileTheListIsWalked)
{
    Entity* other = Placed(80, 80, 10, 10);
    Add(1, 1, 600);
    const uint32_t victim = Add(2, 5, 0, 0, 30, 2, 0, other);
    Add(3, 2);
    // The handler runs in the middle of the walk over the active list, so removing the Apply that
    // comes next must not break the walk. Messages with another code are ignored, which keeps the
    // handler from deleting the entity twice.
    receiver->onMessage = [&](ControlMessage& m) {
        if (m.code != 600)
            return;
        world.CancelApply(victim, 3, kCancelFreeMessage);
        Add(4, 1);
        world.DeleteEntity(other->GetId());
    };
    RunFrames();
    // The handler ran when 1 ended, before 2 was reached in the same frame.
    EXPECT_EQ(Tags(), (std::vector<int32_t>{1, 3, 3, 4}));
    EXPECT_FALSE(world.HasWork());
}

TEST_F(Applies, TickReportsWhetherAnythingIsActive)
{
    EXPECT_FALSE(world.HasWork());
    EXPECT_FALSE(world.Tick());
    Add(1);
    EXPECT_TRUE(world.HasWork());
    // A new Apply first waits in a list of its own, and the tick moves it to the active one. No
    // time has passed here, so the tick reports work although nothing was due.
    EXPECT_EQ(world.GetNewApplyCount(), 1);
    EXPECT_TRUE(world.Tick());
    EXPECT_EQ(world.GetApplyCount(), 1);
}

}  // namespace
