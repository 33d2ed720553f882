// The world: the entity factory and ids, entity deletion with children and
// bound controls, adopted objects, frame timing and clearing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/runtime/apply_actions.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using World = WorldTest;

// Entities, controls, events and Applies count their ids separately: with eight entities made, the
// first control, event and Apply still get 1.
TEST_F(World, TheFactoryTakesOnlyEntityKindsAndIdsStartAtOne)
{
    // Kind 2 has to be refused before an id is drawn, or the first accepted entity, of kind 0,
    // would get 2.
    EXPECT_EQ(world.CreateEntity(2, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0), nullptr);
    for (uint32_t kind : {0u, 1u, 16u, 256u, 512u, 1024u, 4096u, 0x10000u}) {
        Entity* e = world.CreateEntity(kind, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0);
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->GetKind(), kind);
        if (kind == 0) {
            EXPECT_EQ(e->GetId(), 1) << "a refused kind took an id";
        }
    }
    EXPECT_EQ(world.GetEntityCount(), 8);
    EXPECT_EQ(world.CreateControl()->controlId, 1);
    EXPECT_EQ(world.NewEventId(), 1u);
    ApplyParams params;
    InitApplyParams(params, 30, 0, {}, 0);
    EXPECT_EQ(world.AddApplyFields(0, params, &ActionNone, 0, 0, 0, 2), 1u);
}

TEST_F(World, DeletingAnEntityDeletesOrDetachesItsChildrenByTheirFlag)
{
    Entity* parent = Placed(10, 10, 4, 4);
    Entity* owned = Placed(10, 10, 4, 4);
    Entity* detached = Placed(10, 10, 4, 4);
    Entity* grandchild = Placed(10, 10, 4, 4);
    // The ids are copied out first because the pointers must not be used once DeleteEntity has
    // freed their entities.
    const int32_t ownedId = owned->GetId(), grandchildId = grandchild->GetId();
    world.AddChildEntity(parent, owned, kFollowDelete);
    world.AddChildEntity(parent, detached, kFollowPosition);
    world.AddChildEntity(owned, grandchild, kFollowDelete);
    // The deletion runs down the tree: the parent takes the owned child, which takes the
    // grandchild. The child added with kFollowPosition stays in the world with its parent pointer
    // cleared.
    world.DeleteEntity(parent->GetId());
    EXPECT_EQ(world.FindEntity(ownedId), nullptr);
    EXPECT_EQ(world.FindEntity(grandchildId), nullptr);
    ASSERT_EQ(world.FindEntity(detached->GetId()), detached);
    EXPECT_EQ(detached->GetParent(), nullptr);
    EXPECT_EQ(world.GetEntityCount(), 1);
}

TEST_F(World, ABoundControlGoesWithItsEntityOnlyWhenItsRecordSaysSo)
{
    bool destroyed = false;
    // With 0x80 in the flags the control and its object go with the entity. With 0x10 they stay,
    // and the record's entity id falls back to 0.
    for (uint32_t flags : {0x80u, 0x10u}) {
        destroyed = false;
        Entity* e = Placed(10, 10, 4, 4);
        // No entity is passed here, because AddRecorder would bind it with kRecordBindFlags
        // instead of the flags under test.
        Recorder* r = AddRecorder();
        r->m_destroyed = &destroyed;
        const int32_t id = r->GetControlId();
        world.BindControl(r->GetRecord(), e, flags);
        world.DeleteEntity(e->GetId());
        if (flags & 0x80) {
            EXPECT_EQ(world.FindControl(id), nullptr);
            EXPECT_TRUE(destroyed);
        } else {
            ASSERT_NE(world.FindControl(id), nullptr);
            EXPECT_EQ(world.FindControl(id)->entityId, 0);
            EXPECT_FALSE(destroyed);
            // This recorder outlives the test body and goes with the fixture's world. Its
            // destructor would then write to a local variable that no longer exists, so the
            // pointer is cleared.
            r->m_destroyed = nullptr;
        }
    }
}

TEST_F(World, RemovingAChildFromAMissingParentOnlyLogs)
{
    Entity* child = Placed(10, 10, 4, 4);
    world.RemoveChildEntity(999, child->GetId());
    EXPECT_EQ(world.FindEntity(child->GetId()), child);
}

TEST_F(World, ReleasingAnObjectThatWasNeverAdoptedDeletesItWithoutOnRelease)
{
    // Reports through pointers to the test's own flags, since the object itself is gone by the
    // time they are checked.
    struct Watched : EngineObject {
        bool* released;
        bool* deleted;
        Watched(bool* r, bool* d) : released(r), deleted(d) {}
        ~Watched() override { *deleted = true; }
        void OnRelease() override { *released = true; }
    };
    bool released = false, deleted = false;
    // ReleaseObject takes ownership even of an object the world does not list. OnRelease is kept
    // for adopted objects, as the second half shows.
    world.ReleaseObject(new Watched(&released, &deleted));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(released);
    released = deleted = false;
    EngineObject* adopted = world.AdoptObject(new Watched(&released, &deleted));
    EXPECT_EQ(world.GetObjectCount(), 1);
    world.ReleaseObject(adopted);
    EXPECT_TRUE(released);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(world.GetObjectCount(), 0);
    released = deleted = false;
    // The world deletes what is still adopted when it goes.
    {
        // The inner scope ends this world before the checks. Its destructor must call OnRelease as
        // well as delete the object, just as an explicit release does.
        EntityManager other;
        other.AdoptObject(new Watched(&released, &deleted));
    }
    EXPECT_TRUE(released);
    EXPECT_TRUE(deleted);
    world.ReleaseObject(nullptr);
}

TEST_F(World, AnObjectWithoutRecordDestroysItselfThroughTheWorld)
{
    bool deleted = false;
    struct Core : EngineObject {
        bool* deleted;
        explicit Core(bool* d) : deleted(d) {}
        ~Core() override { *deleted = true; }
    };
    Core* core = new Core(&deleted);
    world.AdoptObject(core);
    core->SetWorld(&world);
    // The object was adopted, not registered, so it has no record to be found by and is released
    // through the world pointer set above. The pointer core must not be used after this call.
    EXPECT_EQ(core->DestroyThroughWorld(), 1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(world.GetObjectCount(), 0);
}

TEST_F(World, RegisteringGivesTheObjectARecordAndLetsItFillItsSlots)
{
    struct Slotted : EngineObject {
        // Uses the record and the control id, so RegisterObject must have set both before it calls
        // this. The filled click slot is what makes the record clickable below.
        void RegisterHandlers() override { GetRecord()->SetEventSlot(kSlotClick, kSlotClick, GetControlId(), {}); }
    };
    Slotted* object = world.RegisterObject(std::make_unique<Slotted>());
    ASSERT_NE(object->GetRecord(), nullptr);
    EXPECT_EQ(object->GetWorld(), &world);
    EXPECT_EQ(object->GetRecord()->object, object);
    EXPECT_TRUE(object->GetRecord()->IsClickable());
    EXPECT_EQ(world.GetObjectCount(), 1);
    EXPECT_EQ(world.GetControlCount(), 1);
    EXPECT_EQ(object->GetEntityId(), 0);
}

TEST_F(World, AFrameIsDueOncePerIntervalAlsoAcrossTheClockWrap)
{
    // Starts 21 ms before the 32-bit clock wraps. After 29 ms it reads 8, after one more 9, and
    // the unsigned difference 9 - 0xFFFFFFEB is 30, so the frame is due.
    platform::UseManualClock(0xFFFFFFFFu - 20);
    world.SetFrameInterval(30);
    // A true answer also marks the frame as taken, so asking again at the same moment gives false.
    // Callers should ask once per pass of their loop.
    EXPECT_TRUE(world.IsFrameDue());
    EXPECT_FALSE(world.IsFrameDue());
    platform::AdvanceManualClock(29);  // wraps to 8
    EXPECT_FALSE(world.IsFrameDue());
    platform::AdvanceManualClock(1);
    EXPECT_TRUE(world.IsFrameDue());
    EXPECT_EQ(world.Now(), 9u);
    EXPECT_FALSE(world.IsFrameDue());
    world.SetFrameInterval(0);
    // With an interval of 0 no time has to pass, so repeated calls at the same moment are all due.
    EXPECT_TRUE(world.IsFrameDue());
    EXPECT_TRUE(world.IsFrameDue());
}

TEST_F(World, BuildingTheWorldRemovesTheSettingsFileOfTheCurrentFolder)
{
    std::FILE* f = std::fopen("GameLog.ini", "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The fixture's world was built before the file was written, so a second one is needed to see
    // the constructor remove it.
    EntityManager other;
    EXPECT_FALSE(std::filesystem::exists("GameLog.ini"));
}

TEST_F(World, ClearingAnEmptyWorldDoesNothing)
{
    world.Clear();
    EXPECT_EQ(world.GetEntityCount(), 0);
    EXPECT_EQ(world.GetApplyCount(), 0);
}

TEST_F(World, ClearTakesAppliesControlsEntitiesAndQueuedMessagesAndKeepsObjectsWithoutRecord)
{
    Entity* parent = Placed(10, 10, 4, 4);
    Entity* child = Placed(10, 10, 4, 4);
    world.AddChildEntity(parent, child, kFollowPosition);
    Recorder* bound = AddRecorder(parent);
    // A recorder bound to no entity, so its control cannot go with one and Clear has to remove it
    // directly.
    AddRecorder();
    world.AdoptObject(new EngineObject);
    ApplyParams params;
    // The end message is addressed to a recorder that writes to the log, so an Apply that ended in
    // the normal way during Clear would show up there.
    InitApplyParams(params, 30, 500, MessageData::Text("done"), bound->GetControlId());
    world.AddApplyFields(parent->GetId(), params, &ActionNone, 0, kApplyDeletesTarget, 0, 2);
    world.Tick();
    world.PostMessage(600, MessageData::Text("queued"));
    const uint32_t sequence = world.NewEvent();
    world.Clear();
    EXPECT_EQ(world.GetEntityCount(), 0);
    EXPECT_EQ(world.GetControlCount(), 0);
    EXPECT_EQ(world.GetMessageCount(), 0);
    EXPECT_FALSE(world.HasWork());
    EXPECT_EQ(world.GetObjectCount(), 1);
    // Events survive Clear: the one made before it can still be found by its number.
    EXPECT_NE(world.FindEvent(sequence), nullptr);
    EXPECT_TRUE(log.empty()) << "an Apply ended by Clear sent its message";
    // The parent and the child took ids 1 and 2, so the counter goes on with 3 after Clear.
    EXPECT_EQ(world.CreateEntity(0, "", 0, 0, 1, 1, 0.0, 1, 1, 1.0)->GetId(), 3) << "ids are not reused";
}

TEST_F(World, ClearDuringATickEndsTheWalkAndFreesTheAppliesAfterIt)
{
    Entity* e = Placed(10, 10, 4, 4);
    ApplyParams params;
    InitApplyParams(params, 0, 0, {}, 0);
    // Clears the world from inside the Tick that is running this Apply. The block is written to
    // afterwards, so Clear may end the Apply but must not free it before the routine returns.
    const ApplyCallback clearsTheWorld = [](Entity*, ApplyBlock& block, EntityManager& w, uint32_t) {
        w.Clear();
        block.counter = 7;  // the Apply is still alive while its routine runs
        return 0;
    };
    world.AddApplyFields(e->GetId(), params, clearsTheWorld, 0, 0, 0, 2);
    // These three stand behind the clearing Apply. Each carries text data, so they have to be
    // released properly without being run, and the walk must not step on to them.
    for (int i = 0; i < 3; ++i) {
        InitApplyParams(params, 0, 0, MessageData::Text("data"), 0);
        world.AddApplyFields(e->GetId(), params, &ActionFade, 0, 0, 0, 2);
    }
    Step(30);
    EXPECT_TRUE(world.Tick());
    EXPECT_FALSE(world.HasWork());
    EXPECT_EQ(world.GetEntityCount(), 0);
    EXPECT_FALSE(world.Tick());
}

}  // namespace
