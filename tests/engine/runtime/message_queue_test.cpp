// The message queue and delivery: order, modes, who frees the data, and
// receivers that go while or before they are reached.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/runtime/world_fixture.h"

namespace {

using Messages = WorldTest;

// PopMessage reports an empty queue with code 0, so a queued message with that code could not be
// told from the end of the queue. The three ways of posting therefore refuse it with 0 and leave
// the count alone.
TEST_F(Messages, CodeZeroNeverTravelsAndAnEmptyQueueGivesIt)
{
    EXPECT_EQ(world.PostMessage(0, MessageData::Text("lost")), 0);
    EXPECT_EQ(world.SendControlMessage(1, 0, {}, kDeliverQueued), 0);
    EXPECT_EQ(world.PostControlMessage(ControlMessage{}, kDeliverQueued), 0);
    EXPECT_EQ(world.GetMessageCount(), 0);
    EXPECT_EQ(world.PopMessage().code, 0u);
}

// Messages with a receiver go to the control and the others to the function given to
// DrainMessages, but both kinds share one queue. Code 210004 asks for immediate delivery and has
// no receiver, so it is queued. Code 210005, posted while 2 is handled, lines up behind 210004 and
// is still reached, because the drain goes on until the queue is empty.
TEST_F(Messages, TheQueueKeepsTheOrderOfTargetedAndUntargetedMessages)
{
    Recorder* r = AddRecorder();
    const int32_t id = r->GetControlId();
    world.PostMessage(210001, {});
    world.SendControlMessage(id, 2, {}, kDeliverQueued);
    world.PostControlMessage(ControlMessage{3, {}, id}, kDeliverQueued);
    world.PostControlMessage(ControlMessage{210004, {}, 0}, kDeliverNow);  // without target it waits too
    EXPECT_EQ(world.GetMessageCount(), 4);
    EXPECT_TRUE(log.empty());
    std::vector<uint32_t> order;
    r->onMessage = [&](ControlMessage& m) {
        order.push_back(m.code);
        if (m.code == 2)
            world.PostMessage(210005, {});  // drained in the same pass
    };
    world.DrainMessages([&](ControlMessage& m) { order.push_back(m.code); });
    EXPECT_EQ(order, (std::vector<uint32_t>{210001, 2, 3, 210004, 210005}));
    EXPECT_EQ(world.GetMessageCount(), 0);
}

// Mode 2 behaves like kDeliverNow: the recorder has code 8 without a drain and the queue stays
// empty. An unknown receiver gives 0, and the message is dropped instead of being kept for later.
TEST_F(Messages, DeliveryAtOnceReachesAControlThatExists)
{
    Recorder* r = AddRecorder();
    EXPECT_EQ(world.SendControlMessage(r->GetControlId(), 7, {}, kDeliverNow), 1);
    EXPECT_EQ(world.PostControlMessage(ControlMessage{8, {}, r->GetControlId()}, 2), 1);
    EXPECT_EQ(world.SendControlMessage(999, 7, MessageData::Text("dropped"), kDeliverNow), 0);
    EXPECT_EQ(world.PostControlMessage(ControlMessage{8, MessageData::Text("dropped"), 999}, kDeliverNow), 0);
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(world.GetMessageCount(), 0);
}

// The receiver is looked up when the message is drained, not when it is posted. A message whose
// control has gone is not handed to the function for untargeted messages either, since it did name
// a receiver.
TEST_F(Messages, AQueuedMessageIsDroppedWhenItsControlIsGoneByThen)
{
    Recorder* r = AddRecorder();
    const int32_t gone = r->GetControlId();
    world.SendControlMessage(gone, 9, MessageData::Text("for nobody"), kDeliverQueued);
    r->DestroyThroughWorld();
    Recorder* next = AddRecorder();  // ids are not reused: it must not get the message
    EXPECT_NE(next->GetControlId(), gone);
    int untargeted = 0;
    world.DrainMessages([&](ControlMessage&) { ++untargeted; });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(untargeted, 0);
}

// The handler's result, 0 or 1, must not decide who frees the text. Each round logs two messages,
// which makes the four entries. Codes 12 and 13 reach no recorder and add none, but their texts
// have to be freed all the same.
TEST_F(Messages, OwnedDataGoesWithTheMessageWhateverTheHandlerReturns)
{
    // Freed once in every case, also when the message is dropped (the
    // sanitizer builds check that nothing leaks or is freed twice).
    for (int result : {0, 1}) {
        Recorder* r = AddRecorder(nullptr, result);
        world.SendControlMessage(r->GetControlId(), 10, MessageData::Text("now"), kDeliverNow);
        world.SendControlMessage(r->GetControlId(), 11, MessageData::Text("queued"), kDeliverQueued);
        world.DrainMessages([](ControlMessage&) {});
    }
    world.SendControlMessage(999, 12, MessageData::Text("dropped"), kDeliverQueued);
    world.PostMessage(13, MessageData::Text("left in the queue"));
    world.DrainMessages([](ControlMessage&) {});
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].text, "queued");
}

// The handler gets the message by reference and can move the data out. The message is left empty,
// so its own clean-up has nothing to free and the text outlives the delivery, even though this
// handler returns 0.
TEST_F(Messages, AHandlerThatTakesTheDataKeepsIt)
{
    Recorder* r = AddRecorder(nullptr, 0);
    MessageData kept;
    r->onMessage = [&](ControlMessage& m) { kept = std::move(m.data); };
    world.SendControlMessage(r->GetControlId(), 14, MessageData::Text("mine"), kDeliverNow);
    ASSERT_NE(kept.AsText(), nullptr);
    EXPECT_STREQ(kept.AsText(), "mine");
}

// A borrowed pointer arrives as the very address that was passed in, with no copy made. It points
// to static storage, so freeing it would be an error. A word travels as a plain number without a
// block.
TEST_F(Messages, BorrowedDataAndWordsAreNeverFreed)
{
    static const char constant[] = "a cursor name";
    Recorder* r = AddRecorder();
    world.SendControlMessage(r->GetControlId(), 85, MessageData::Borrow(constant), kDeliverNow);
    world.SendControlMessage(r->GetControlId(), 94, MessageData::Word(42), kDeliverQueued);
    world.DrainMessages([](ControlMessage&) {});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].pointer, constant);
    EXPECT_EQ(log[1].word, 42);
    EXPECT_STREQ(constant, "a cursor name");
}

// Handlers may write into the data they receive. This one overwrites the four letters and leaves
// the terminating zero in place. If the slot's own block were sent, the second send would carry
// "used".
TEST_F(Messages, EverySendOfASlotCarriesACopyOfItsData)
{
    Recorder* r = AddRecorder();
    ControlRecord* record = world.CreateControl();
    record->SetEventSlot(kSlotClick, 210028, r->GetControlId(), MessageData::Text("slot"));
    std::vector<const void*> blocks;
    r->onMessage = [&](ControlMessage& m) {
        blocks.push_back(m.data.Pointer());
        std::memcpy(m.data.MutableBytes(), "used", 4);
    };
    for (int i = 0; i < 2; ++i)
        world.PostControlMessage(*record->GetEventSlot(kSlotClick), kDeliverNow);
    ASSERT_EQ(blocks.size(), 2u);
    // The comparison is with the slot's block and not between the two sends: the first copy may be
    // freed before the second is made, so both can have the same address.
    EXPECT_NE(blocks[0], record->GetEventSlot(kSlotClick)->data.Pointer());
    EXPECT_STREQ(record->GetEventSlot(kSlotClick)->data.AsText(), "slot");
    EXPECT_EQ(log[1].text, "slot");
}

// Deletion from inside a handler has two stages. The record and the id are gone at once, so the
// object reads as detached, while the object itself lives until its handler has returned.
// Destroying it earlier would leave the rest of the handler running on freed memory.
TEST_F(Messages, AHandlerThatDeletesItsOwnControlIsDeletedWhenItReturns)
{
    bool destroyed = false;
    bool destroyedInside = true;
    Entity* e = Placed(50, 50, 20, 20);
    Recorder* r = AddRecorder(e);
    r->m_destroyed = &destroyed;
    // Both ids are taken now because the recorder and its entity no longer exist when the lookups
    // at the end need them.
    const int32_t id = r->GetControlId(), entityId = e->GetId();
    r->onMessage = [&](ControlMessage&) {
        EXPECT_EQ(r->DestroyThroughWorld(), 1);
        destroyedInside = destroyed;
        EXPECT_EQ(r->GetRecord(), nullptr);
        EXPECT_EQ(r->GetControlId(), 0);  // still safe to ask
    };
    world.SendControlMessage(id, 20, MessageData::Text("last words"), kDeliverQueued);
    world.DrainMessages([](ControlMessage&) {});
    EXPECT_FALSE(destroyedInside);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(world.FindControl(id), nullptr);
    EXPECT_EQ(world.FindEntity(entityId), nullptr);
    EXPECT_EQ(world.GetObjectCount(), 0);
}

// The calls nest: outer handles 1 and sends 2 at once, and inner deletes outer while outer's
// handler is still on the stack. Inner's return must not destroy outer yet; that waits for the
// return of outer's own handler. Inner is the one object left.
TEST_F(Messages, AnObjectDeletedByAnotherWhileItHandlesAMessageWaitsForItsHandler)
{
    bool outerDestroyed = false;
    Recorder* outer = AddRecorder();
    Recorder* inner = AddRecorder();
    outer->m_destroyed = &outerDestroyed;
    const int32_t outerId = outer->GetControlId();
    inner->onMessage = [&](ControlMessage&) { world.DeleteControl(outerId); };
    // Starts as false, so the check at the end also fails if outer's handler did not get as far as
    // the nested send.
    bool seenAlive = false;
    outer->onMessage = [&](ControlMessage& m) {
        if (m.code != 1)
            return;
        world.SendControlMessage(inner->GetControlId(), 2, {}, kDeliverNow);
        seenAlive = !outerDestroyed;
    };
    world.SendControlMessage(outerId, 1, {}, kDeliverNow);
    EXPECT_TRUE(seenAlive);
    EXPECT_TRUE(outerDestroyed);
    EXPECT_EQ(world.GetObjectCount(), 1);
}

// Covers the ownership rules that the queue builds on. A copy gets its own block, a move empties
// its source, and assignment replaces a block already held, which must also work when an object is
// assigned to itself.
TEST(MessageData, CopiesOwnBlocksOfTheirOwnAndMovesLeaveNothingBehind)
{
    MessageData a = MessageData::Text("abc");
    MessageData b = a;
    EXPECT_NE(a.Pointer(), b.Pointer());
    EXPECT_STREQ(b.AsText(), "abc");
    MessageData c = std::move(a);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_STREQ(c.AsText(), "abc");
    c = b;
    c = c;
    EXPECT_STREQ(c.AsText(), "abc");
    struct Pair {
        int32_t x, y;
    };
    const MessageData pair = MessageData::CopyOf(Pair{3, 4});
    ASSERT_NE(pair.As<Pair>(), nullptr);
    EXPECT_EQ(pair.As<Pair>()->y, 4);
    // Typed reads check the size first. A Pair needs 8 bytes and the text "x" has 2 with its zero,
    // so the answer is null instead of a read past the block.
    EXPECT_EQ(MessageData::Text("x").As<Pair>(), nullptr) << "too short to be read as one";
    EXPECT_EQ(MessageData::Copy("ab", 2).AsText(), nullptr) << "no terminating zero";
    EXPECT_TRUE(MessageData::Borrow(nullptr).IsEmpty());
    EXPECT_EQ(MessageData::Word(7).Pointer(), nullptr);
}

}  // namespace
