// The control base: operations go to the bound entity, the geometry changes
// that can put the entity under or away from the pointer ask the mouse
// controller to look again (through the queue), event slots and parents.
#include <gtest/gtest.h>

#include <functional>

#include "engine/runtime/entity.h"
#include "tests/engine/runtime/control_fixture.h"

namespace {

using namespace control_test;

// Drives controls through a running core and judges them by two outputs: the codes a listener
// keeps and the codes waiting in the world's queue. Hoverable builds a control and empties the
// queue, the case makes its change, and Rechecks drains the queue again, so a count covers only
// what happened since the last drain. The other cases make their own listeners and look at
// activation, unbound controls, slots, parents and focus.
class Controls : public ControlTest {
protected:
    // A shown 40 x 40 canvas at (100, 100) bound to a listener that takes
    // the pointer's enter and leave.
    Listener* Hoverable(int32_t x = 100, int32_t y = 100)
    {
        Listener* control = Make<Listener>();
        Entity* canvas = core.CreateTextEntity(1, x, y, 40, 40, RGB(9, 9, 9), "");
        control->BindEntity(canvas);
        // At this level a code of 0 stands for the slot's own number. The slots are therefore
        // filled, which is what makes the canvas take the mouse.
        control->SetEventSlot(kSlotEnter, 0, MessageData{});
        control->SetEventSlot(kSlotLeave, 0, MessageData{});
        control->Show();
        // Drops whatever the setup queued, so that a case starts from an empty queue.
        Queued();
        return control;
    }
    int Rechecks()
    {
        // Queued drains as it reads, so a second call without a change in between counts 0.
        int n = 0;
        for (uint32_t code : Queued())
            n += code == kMsgRecheckHover;
        return n;
    }
};

TEST_F(Controls, GeometryChangesLookAgainWhereThePointerIs)
{
    // A request is due when the change can alter what the pointer hits. Moving by 3 keeps the
    // pointer on the canvas, and fading, clipping or disabling asks for nothing. A hidden control
    // asks for nothing when moved, so in the case that moves and then shows it, the one request
    // comes from Show.
    const struct {
        const char* what;
        bool hovered;  // the pointer rests on the control before the change
        bool hidden;
        std::function<void(Control&)> change;
        int rechecks;
    } cases[] = {
        {"hovered, moved away", true, false, [](Control& c) { c.MoveTo(250, 200); }, 1},
        {"hovered, moved a little", true, false, [](Control& c) { c.MoveBy(3, 3); }, 0},
        {"hovered, faded", true, false, [](Control& c) { c.SetAlpha(0.2); }, 0},
        {"hovered, clipped", true, false, [](Control& c) { c.SetClipRect(RECT{0, 0, 1, 1}); }, 0},
        {"hovered, hidden", true, false, [](Control& c) { c.Hide(); }, 1},
        {"hovered, shrunk away", true, false, [](Control& c) { c.SetSize(2, 2); }, 1},
        {"elsewhere, moved under", false, false, [](Control& c) { c.MoveTo(10, 10); }, 1},
        {"elsewhere, hidden", false, false, [](Control& c) { c.Hide(); }, 0},
        {"hidden under the pointer, shown", false, true, [](Control& c) { c.MoveTo(10, 10), c.Show(); }, 1},
        {"hidden elsewhere, shown", false, true, [](Control& c) { c.Show(); }, 0},
        {"hidden under the pointer, moved", false, true, [](Control& c) { c.MoveTo(10, 10); }, 0},
        {"hovered, disabled", true, false, [](Control& c) { c.SetEnabled(0); }, 0},
        {"hovered, turned off the pointer", true, false, [](Control& c) { c.SetAngle(45.0); }, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The canvas is centred on (100, 100) and spans 80 to 120, so 115 is inside. Turned by 45
        // degrees it reaches points whose x and y offsets add up to about 28.3; the pointer's add
        // up to 30, so it falls outside.
        Listener* control = Hoverable();
        // Near the corner, so that shrinking or turning the canvas leaves the pointer outside.
        PointAt(test.hovered ? 115 : 10, test.hovered ? 115 : 10);
        // Confirms the starting position; otherwise an expected count of 0 could pass without the
        // pointer ever having been where the case says.
        ASSERT_EQ(Mouse().State().hoveredEntity == control->GetEntityId(), test.hovered);
        if (test.hidden) {
            control->Hide();
            Queued();
        }
        test.change(*control);
        EXPECT_EQ(Rechecks(), test.rechecks);
        // Removes the control and parks the pointer in a far corner, so that no hover carries over
        // into the next case.
        control->DestroyThroughWorld();
        PointAt(300, 230);
    }
}

TEST_F(Controls, ActivationTellsTheControlAndLooksAgain)
{
    Listener* control = Make<Listener>();
    control->Activate();  // unbound: nothing
    EXPECT_TRUE(Queued().empty());
    Entity* canvas = core.CreateTextEntity(4, 50, 50, 10, 10, 0, "");
    control->BindEntity(canvas);
    control->Activate();
    // The two effects travel differently: the recheck waits in the queue, while the activation
    // codes go straight to the listener and are compared at the end.
    EXPECT_EQ(Queued(), std::vector<uint32_t>{kMsgRecheckHover});
    control->Deactivate();
    EXPECT_EQ(Queued(), std::vector<uint32_t>{kMsgRecheckHover});
    EXPECT_EQ(control->codes, (std::vector<uint32_t>{kMsgActivated, kMsgDeactivated}));
}

TEST_F(Controls, AnUnboundControlIgnoresEveryEntityOperation)
{
    Listener* control = Make<Listener>();
    control->MoveTo(5, 5);
    control->SetAlpha(0.5);
    control->Show();
    control->SetClipRect(RECT{0, 0, 2, 2});
    EXPECT_EQ(control->IsVisible(), 0);
    EXPECT_EQ(control->GetEntity(), nullptr);
    EXPECT_EQ(control->BindEntity(nullptr), 0);
    // No operation above may ask for a recheck, since without an entity nothing on the screen has
    // changed.
    EXPECT_TRUE(Queued().empty());
}

TEST_F(Controls, EventSlotsTakeTheSlotNumberAsDefaultCodeAndOnlyIndexesThatExist)
{
    Listener* control = Make<Listener>();
    control->SetEventSlot(kSlotClick, 0, MessageData{});
    control->SetEventSlot(kSlotEnter, 777, MessageData::Text("data"));
    const ControlRecord* record = control->GetRecord();
    ASSERT_NE(record->GetEventSlot(kSlotClick), nullptr);
    EXPECT_EQ(record->GetEventSlot(kSlotClick)->code, uint32_t(kSlotClick));
    // The slot is addressed to the control itself, so its event comes back to the control that set
    // it.
    EXPECT_EQ(record->GetEventSlot(kSlotClick)->target, control->GetControlId());
    EXPECT_EQ(record->GetEventSlot(kSlotEnter)->code, 777u);
    EXPECT_STREQ(record->GetEventSlot(kSlotEnter)->data.AsText(), "data");
    // kEventSlots is the first index past the end. Such writes are ignored, and reading the same
    // index gives null.
    for (int slot : {-1, -30, kEventSlots, kEventSlots + 1}) {
        control->SetEventSlot(slot, 5, MessageData{});
        EXPECT_EQ(record->GetEventSlot(slot), nullptr) << slot;
    }
    EXPECT_TRUE(control->IsClickable());
    control->SetEnabled(0);
    EXPECT_FALSE(control->IsClickable());
}

TEST_F(Controls, AChildSendsToTheParentItWasGiven)
{
    Listener* parent = Make<Listener>();
    Listener* child = Make<Listener>();
    EXPECT_EQ(child->SendToParent(50, MessageData{}), 0);  // no parent yet
    child->SetParentControlId(parent->GetControlId());
    EXPECT_EQ(child->SendToParent(51, MessageData::Text("up")), 1);
    EXPECT_EQ(parent->codes, std::vector<uint32_t>{51});
    EXPECT_EQ(parent->texts, std::vector<std::string>{"up"});
    Listener* other = Make<Listener>();
    // A parent can be set by id or by record. The later call replaces the earlier one, so 52 goes
    // to the other listener.
    child->SetParentControl(other->GetRecord());
    child->SendToParent(52, MessageData{});
    EXPECT_EQ(other->codes, std::vector<uint32_t>{52});
}

TEST_F(Controls, FocusIsTheControlUntilCleared)
{
    Listener* control = Make<Listener>();
    control->SetFocus();
    EXPECT_EQ(World().GetFocusControl(), control->GetControlId());
    control->ClearFocus();
    // 0 stands for no control having the focus.
    EXPECT_EQ(World().GetFocusControl(), 0);
}

}  // namespace
