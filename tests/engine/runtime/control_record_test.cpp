// Control records: event slots, enabling, binding to entities, parents,
// deletion, activation on the top layer, and growing managed arrays.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/resource_manager.h"
#include "engine/runtime/mem_array.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using ControlRecords = WorldTest;

// Checks that the link between a control record, its entity and its object stays consistent from
// both ends. A case creates a record, alone or with a recorder, binds it to a placed entity, and
// then reads the record's entity fields and the entity's bound control id. What recorders receive
// is kept in one log in order of arrival, so the notification cases compare that sequence. The
// cases at the end need no world and call the array growing function directly.
TEST_F(ControlRecords, SlotsHoldCodesThatOnlyAnEnabledRecordHandsOut)
{
    ControlRecord* record = world.CreateControl();
    EXPECT_EQ(record->GetEventSlot(kSlotClick), nullptr);
    EXPECT_FALSE(record->HasEventSlots());
    // Index 30 lies past the slots. The call returns 0 and must not allocate the slot array as a
    // side effect.
    EXPECT_EQ(record->SetEventSlot(30, 5, 0, {}), 0u);
    EXPECT_EQ(record->eventSlots, nullptr) << "a refused index made the slots";
    // SetEventSlot returns the code it replaces: 0 on the first write, then 210028 when 210029
    // takes its place.
    EXPECT_EQ(record->SetEventSlot(kSlotClick, 210028, 3, {}), 0u);
    EXPECT_EQ(record->SetEventSlot(kSlotClick, 210029, 3, {}), 210028u);
    // SetEventSlotAt takes a base code and adds the slot number, so base 100 in slot 5 is stored
    // as 105.
    EXPECT_EQ(record->SetEventSlotAt(5, 100, 3, {}), 0u);
    ASSERT_NE(record->GetEventSlot(5), nullptr);
    EXPECT_EQ(record->GetEventSlot(5)->code, 105u);
    // An index out of range and a slot without a code give the same null, so callers need one test
    // for both.
    for (int i : {-1, 0, 29, 30})
        EXPECT_EQ(record->GetEventSlot(i), nullptr) << i;
    EXPECT_TRUE(record->IsClickable());
    // Written straight to the field, so no message goes out. No slot is cleared either:
    // GetEventSlot withholds the click slot because enabled is 0.
    record->enabled = 0;
    EXPECT_FALSE(record->IsClickable());
    EXPECT_EQ(record->GetEventSlot(kSlotClick), nullptr);
}

TEST_F(ControlRecords, EnablingAndDisablingTellTheObject)
{
    Recorder* r = AddRecorder();
    r->GetRecord()->SetEventSlot(kSlotClick, kSlotClick, r->GetControlId(), {});
    EXPECT_EQ(r->GetRecord()->SetEnabled(0), 1);
    EXPECT_FALSE(r->GetRecord()->IsClickable());
    r->GetRecord()->SetEnabled(1);
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{kMsgDisabled, kMsgEnabled}));
    EXPECT_EQ(world.CreateControl()->Send(5, {}), 0) << "a record without object";
}

TEST_F(ControlRecords, WritingSlotsSwitchesTheBoundEntitysMouseInput)
{
    Entity* e = Placed(50, 50, 20, 20);
    ControlRecord* record = world.CreateControlOnEntity(e->GetId(), kRecordBindFlags);
    ASSERT_NE(record, nullptr);
    // Binding alone does not switch mouse input on. The entity lies at this point, but its record
    // holds no code yet, so the hit test passes it over.
    EXPECT_EQ(world.GetScreen()->HitTest(50, 50), 0u);
    record->SetEventSlot(kSlotEnter, kSlotEnter, 0, {});
    EXPECT_EQ(e->TakesMouse(), 1);
    EXPECT_EQ(world.GetScreen()->HitTest(50, 50), uint32_t(e->GetId()));
    record->SetEventSlot(0, 7, 0, {});
    EXPECT_EQ(e->TakesMouse(), 1) << "slot 0 with codes left";
    // A code of 0 empties a slot. After these two writes no slot holds a code, which switches the
    // entity's mouse input off again.
    record->SetEventSlot(kSlotEnter, 0, 0, {});
    record->SetEventSlot(0, 0, 0, {});
    EXPECT_EQ(e->TakesMouse(), 0);
    EXPECT_EQ(world.GetScreen()->HitTest(50, 50), 0u);
}

TEST_F(ControlRecords, ASecondBindingStealsTheEntityAndLeavesTheFirstRecordAlive)
{
    Entity* e = Placed(50, 50, 20, 20);
    ControlRecord* first = world.CreateControlOnEntity(e->GetId(), kRecordBindFlags);
    ControlRecord* second = world.CreateControl();
    // An entity has one bound control at a time. The new binding clears the first record's side of
    // the link but does not delete that record, so the count stays at 2.
    EXPECT_EQ(world.BindControl(second, e, kRecordBindFlags), 1);
    EXPECT_EQ(first->entityId, 0);
    EXPECT_EQ(first->entity, nullptr);
    EXPECT_EQ(e->GetBoundControl(), second->controlId);
    EXPECT_EQ(world.GetControlCount(), 2);
    // Binding the same pair again must not be treated as stealing, or dropping the old link would
    // leave the entity without its control.
    EXPECT_EQ(world.BindControl(second, e, kRecordBindFlags), 1) << "binding again to the same entity";
    EXPECT_EQ(e->GetBoundControl(), second->controlId);
    EXPECT_EQ(world.BindControl(nullptr, e, 0), 0);
    EXPECT_EQ(world.BindControl(second, nullptr, 0), 0);
    EXPECT_EQ(world.CreateControlOnEntity(999, 0), nullptr);
}

TEST_F(ControlRecords, ARecordBoundElsewhereNoLongerGoesWithItsOldEntity)
{
    Entity* old = Placed(50, 50, 20, 20);
    Entity* other = Placed(80, 80, 20, 20);
    Recorder* r = AddRecorder(old);
    world.BindControl(r->GetRecord(), other, kRecordBindFlags);
    // The old entity's side must be cleared too. If it still named this control, deleting the
    // entity could take the record and its object along.
    EXPECT_EQ(old->GetBoundControl(), 0);
    world.DeleteEntity(old->GetId());
    ASSERT_NE(world.FindControl(r->GetControlId()), nullptr);
    EXPECT_EQ(r->GetEntityId(), other->GetId());
}

TEST_F(ControlRecords, UnbindingNeedsABoundRecord)
{
    Entity* e = Placed(50, 50, 20, 20);
    ControlRecord* record = world.CreateControlOnEntity(e->GetId(), kRecordBindFlags);
    record->SetEventSlot(kSlotClick, 8, 0, {});
    EXPECT_EQ(world.UnbindControl(nullptr), 0);
    EXPECT_EQ(world.UnbindControl(world.CreateControl()), 0);
    EXPECT_EQ(world.UnbindControl(record), 1);
    EXPECT_EQ(e->GetBoundControl(), 0);
    // Mouse input ends with the binding, although no call has cleared the click code written
    // above.
    EXPECT_EQ(e->TakesMouse(), 0);
    EXPECT_EQ(record->flags, 0u);
    EXPECT_EQ(record->entity, nullptr);
}

TEST_F(ControlRecords, DeletingAControlBoundWith144TakesItsEntityAndGoesOnce)
{
    // Static because a member function of a local struct cannot use the test's automatic
    // variables; set to 0 again so that a repeated run starts fresh.
    static int deletions = 0;
    deletions = 0;
    struct Counted : EngineObject {
        ~Counted() override { ++deletions; }
    };
    Entity* e = Placed(50, 50, 20, 20);
    Counted* control = world.RegisterObject(std::make_unique<Counted>());
    world.BindControl(control->GetRecord(), e, kRecordBindFlags);
    // Read before the deletion, since e dangles once the control has taken its entity with it.
    const int32_t entityId = e->GetId();
    EXPECT_EQ(world.DeleteControl(control->GetControlId()), 1);
    EXPECT_EQ(world.FindEntity(entityId), nullptr);
    EXPECT_EQ(world.GetControlCount(), 0);
    EXPECT_EQ(world.GetObjectCount(), 0);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(world.DeleteControl(1), 0);
}

TEST_F(ControlRecords, AChildControlReachesItsParent)
{
    Recorder* parent = AddRecorder();
    Recorder* child = AddRecorder();
    EXPECT_EQ(child->SendToParent(300, {}), 0) << "no parent yet";
    // Success is reported as 999999 rather than 1. An unknown parent, an unknown child and a null
    // record each give 0, and the link made here survives those failed calls.
    EXPECT_EQ(world.AddChildControlById(parent->GetControlId(), child->GetControlId()), 999999);
    EXPECT_EQ(world.AddChildControlById(999, child->GetControlId()), 0);
    EXPECT_EQ(world.AddChildControlById(parent->GetControlId(), 999), 0);
    EXPECT_EQ(world.AddChildControl(nullptr, child->GetRecord()), 0);
    EXPECT_EQ(child->SendToParent(300, MessageData::Text("up")), 1);
    // Nothing drains a queue before this check, so SendToParent delivers within the call. The size
    // of 1 also shows that the send without a parent left no trace.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, parent->GetControlId());
    EXPECT_EQ(log[0].text, "up");
}

TEST_F(ControlRecords, ActivationTellsTheOldAndTheNewActiveControl)
{
    Recorder* a = AddRecorder(Placed(50, 50, 20, 20, 4));
    Recorder* b = AddRecorder(Placed(60, 60, 20, 20, 4, 5));
    Recorder* low = AddRecorder(Placed(60, 60, 20, 20, 2));
    world.ActivateControl(low->GetControlId());
    EXPECT_TRUE(log.empty()) << "only controls on the top layer activate";
    world.ActivateControl(a->GetControlId());
    world.ActivateControl(b->GetControlId());
    EXPECT_EQ(world.GetActiveControl(), b->GetControlId());
    // One call, two messages: b is told that it is deactivated, then activation falls back to a,
    // the other control on layer 4.
    world.DeactivateControl(b->GetControlId());
    EXPECT_EQ(world.GetActiveControl(), a->GetControlId());
    struct Seen {
        int32_t receiver;
        uint32_t code;
    };
    // Entry one comes from activating a. Activating b adds the next two, the old control being
    // told before the new one, and deactivating b adds the last two.
    const std::vector<Seen> expected = {{a->GetControlId(), kMsgActivated},
                                        {a->GetControlId(), kMsgDeactivated},
                                        {b->GetControlId(), kMsgActivated},
                                        {b->GetControlId(), kMsgDeactivated},
                                        {a->GetControlId(), kMsgActivated}};
    // An assertion that ends the test, because the loop indexes expected by the size of the log.
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].receiver, expected[i].receiver) << i;
        EXPECT_EQ(log[i].code, expected[i].code) << i;
    }
}

TEST_F(ControlRecords, ResetLeavesTheSlotsAndFreesOwnedData)
{
    Entity* e = Placed(50, 50, 20, 20);
    ControlRecord* record = world.CreateControlOnEntity(e->GetId(), kRecordBindFlags | kRecordOwnsData);
    record->SetEventSlot(kSlotClick, 8, 0, {});
    record->data = MessageData::Text("record data");
    record->parent = 4;
    record->Reset();
    EXPECT_EQ(record->controlId, 0);
    EXPECT_EQ(record->parent, 0);
    EXPECT_EQ(record->flags, 0u);
    EXPECT_TRUE(record->data.IsEmpty());
    EXPECT_EQ(e->GetBoundControl(), 0);
    EXPECT_EQ(e->TakesMouse(), 0);
    // A disabled record would return null here, so this shows both that the click code survived
    // and that the record counts as enabled after Reset.
    EXPECT_NE(record->GetEventSlot(kSlotClick), nullptr);
}

TEST(GrowMemArray, GrowsByTheExtraOrDoublesAndStartsEmptyArraysAtTheMinimum)
{
    // Four elements plus 10 extra give 14. With no extra the count doubles, 4 to 8 and 1 to 2.
    // Doubling 0 would stay 0, so an empty array takes the minimum, but a given extra of 3 yields
    // exactly 3.
    struct Case {
        int count, extra, capacity;
    } cases[] = {{4, 0, 8}, {4, 10, 14}, {0, 0, kMinMemArrayCapacity}, {0, 3, 3}, {1, 0, 2}};
    for (const Case& c : cases) {
        int* old = nullptr;
        if (c.count) {
            old = static_cast<int*>(ResourceManager::Instance().NewMemRes(int(c.count * sizeof(int)), nullptr));
            for (int i = 0; i < c.count; ++i)
                old[i] = i + 1;
        }
        int count = c.count;
        // count goes in as the number of elements and comes back as the new capacity.
        int* grown = static_cast<int*>(GrowMemArray(old, sizeof(int), &count, c.extra));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(count, c.capacity) << c.count << " + " << c.extra;
        // The old elements were numbered from 1, so a lost one cannot be mistaken for the zeros
        // that must fill the added part.
        for (int i = 0; i < c.capacity; ++i)
            EXPECT_EQ(grown[i], i < c.count ? i + 1 : 0) << i;
        ResourceManager::Instance().FreeMemRes(grown);
    }
}

TEST(GrowMemArray, SizesThatDoNotFitChangeNothing)
{
    // Doubling gives 2^30 elements, which still fits an int, but at 8 bytes each that is 2^33
    // bytes, more than 32 bits can hold. The refusal must leave count as it was.
    int count = 1 << 29;
    EXPECT_EQ(GrowMemArray(nullptr, 8, &count, 0), nullptr);
    EXPECT_EQ(count, 1 << 29);
    // Refused for being negative, even though -1 plus the 10 extra would give a plausible 9.
    count = -1;
    EXPECT_EQ(GrowMemArray(nullptr, 4, &count, 10), nullptr);
    EXPECT_EQ(GrowMemArray(nullptr, 4, nullptr, 10), nullptr);
}

}  // namespace
