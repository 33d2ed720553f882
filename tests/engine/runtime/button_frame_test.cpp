// Button frames: the frame bitmap and the slots its middle cells define,
// buttons placed in slots and following the plane, slot indexes checked at
// both ends, slots of deleted buttons emptied, the fade with the pointer
// that enables the buttons only once the frame is fully shown, and the reset
// of pressed picture buttons.
#include <gtest/gtest.h>

#include <functional>

#include "engine/runtime/button_frame.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "engine/runtime/text_entity.h"
#include "tests/engine/runtime/control_fixture.h"

namespace {

using namespace control_test;

// Holds the three pictures that make up a frame bitmap and hands messages straight to a control's
// handler, so the tests see the handler's own answer and no pointer routing is involved. Each
// picture is 10 wide, which keeps the sums simple: a frame with n slots has n middle cells and two
// ends, so its plane is (n + 2) * 10 wide.
class ButtonFrames : public ControlTest {
protected:
    void SetUp() override
    {
        // The base class has to be set up first, because the lines below already use core and
        // AddPlainPicture.
        ControlTest::SetUp();
        const uint32_t left = AddPlainPicture("frame_left", 10, 12, Opaque(200, 0, 0));
        const uint32_t right = AddPlainPicture("frame_right", 10, 12, Opaque(0, 0, 200));
        const uint32_t middle = AddPlainPicture("frame_middle", 10, 12, Opaque(0, 200, 0));
        // The order is left end, right end, middle cell, which is also the order in which the
        // frame lists its pieces.
        pieces[0] = core.GetImageRef(left, 0);
        pieces[1] = core.GetImageRef(right, 0);
        pieces[2] = core.GetImageRef(middle, 0);
        // The array is a fixture member, not a local of SetUp, so it still exists when a test
        // passes the description on.
        description = MemArray{pieces, 3, 3, 0};
    }
    TextButton* Button(int32_t width = 8, int32_t height = 8)
    {
        TextButton* button = Make<TextButton>();
        // The first two arguments are the receiver of the click and its code. They are fillers
        // here, since these tests look at placement and enabling and not at clicks.
        button->Create(0, 1, MessageData{}, 0, 0, width, height, 1);
        return button;
    }
    static MessageData PointerAt(int32_t x, int32_t y)
    {
        MouseState state{};
        state.x = x, state.y = y;
        return MessageData::CopyOf(state);
    }
    int Send(Control* control, uint32_t code, MessageData data = {})
    {
        ControlMessage message{code, std::move(data), 0};
        // The result is the handler's own. A fading frame answers 1 to pointer messages even when
        // it does nothing with them, so tests must check the frame's state as well.
        return control->GetRecord()->Deliver(&message);
    }

    ImageRef pieces[3];
    MemArray description;
};

TEST_F(ButtonFrames, TheMiddleCellsOfTheFrameBitmapAreTheSlots)
{
    BUTTONFRAME* frame = core.CreateButtonFrame(4, &description);
    Entity* plane = frame->GetPlane();
    ASSERT_NE(plane, nullptr);
    // Four middle cells and two ends, each 10 wide, give 6 * 10 = 60.
    EXPECT_EQ(plane->GetWidth(), 60);
    EXPECT_EQ(plane->GetHeight(), 12);
    EXPECT_EQ(plane->IsVisible(), 0);
    ASSERT_EQ(frame->GetPieceCount(), 6);
    // Positions are centres measured from the middle of the plane. The plane runs from -30 to 30,
    // so the left end is centred at -25 and the first middle cell at -15.
    const int32_t pieceX[6] = {-25, 25, -15, -5, 5, 15};  // left end, right end, middle cells
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Entity* piece = frame->GetPiece(i);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetX(), pieceX[i]);
        EXPECT_EQ(piece->GetParent(), plane);
        EXPECT_EQ(piece->GetLayer(), plane->GetLayer() + 1);
    }
    // Slot i has the centre of piece i + 2, because the two ends come first in the piece list.
    const int32_t slotX[4] = {-15, -5, 5, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame->GetSlot(i)->xOffset, slotX[i]) << i;
        EXPECT_EQ(frame->GetSlot(i)->yOffset, 0) << i;
    }
}

TEST_F(ButtonFrames, ButtonsGoToTheirSlotsAndFollowThePlane)
{
    BUTTONFRAME* frame = core.CreateButtonFrame(4, &description);
    TextButton* first = Button();
    TextButton* last = Button(20, 20);
    frame->SetSlot(3, 15, 0, 10, 6, 0);  // the slot imposes its size
    // OnButton returns the button the slot held before, so null here means that the slot was
    // empty, not that the call failed.
    EXPECT_EQ(frame->OnButton(0, first->GetRecord()), nullptr);
    EXPECT_EQ(frame->OnButton(3, last->GetRecord()), nullptr);
    EXPECT_EQ(first->GetCanvas()->GetParent(), frame->GetPlane());
    EXPECT_EQ(first->GetCanvas()->GetLayer(), frame->GetPlane()->GetLayer() + 2);
    // The button was created 20 x 20, and placing it in slot 3 shrinks it to the slot's 10 x 6.
    EXPECT_EQ(last->GetCanvas()->GetWidth(), 10);
    EXPECT_EQ(last->GetCanvas()->GetHeight(), 6);

    frame->MoveTo(100, 50);
    // Slot 0 has offset -15 and slot 3 has 15, so with the plane at 100 the buttons land at 100 -
    // 15 = 85 and 100 + 15 = 115.
    EXPECT_EQ(first->GetCanvas()->GetX(), 85);
    EXPECT_EQ(last->GetCanvas()->GetX(), 115);
    EXPECT_EQ(last->GetCanvas()->GetY(), 50);

    // The same button again changes nothing, not even a place it was moved to.
    first->MoveTo(0, 0);
    EXPECT_EQ(frame->OnButton(0, first->GetRecord()), first->GetRecord());
    EXPECT_EQ(first->GetCanvas()->GetX(), 0);
    // PlaceButtons returns how many buttons it placed and, unlike a repeated OnButton, does move a
    // strayed button back to its slot.
    EXPECT_EQ(frame->PlaceButtons(), 2);
    EXPECT_EQ(first->GetCanvas()->GetX(), 85);

    // Taken out, the button stays where it is while the plane moves on.
    EXPECT_EQ(frame->OffButton(0), first->GetRecord());
    EXPECT_EQ(first->GetCanvas()->GetParent(), nullptr);
    frame->MoveTo(0, 0);
    EXPECT_EQ(first->GetCanvas()->GetX(), 85);
    EXPECT_EQ(frame->OffButton(0), nullptr);
    EXPECT_EQ(frame->PlaceButtons(), 1);
}

TEST_F(ButtonFrames, SlotIndexesAreCheckedAtBothEnds)
{
    // Without a description the frame still has its three slots, so the valid indexes are 0 to 2.
    BUTTONFRAME* frame = core.CreateButtonFrame(3, nullptr);
    TextButton* button = Button();
    const struct {
        const char* what;
        std::function<bool(int)> call;  // true when the call was refused
        const char* line;
    } calls[] = {
        {"SetSlot", [&](int i) { return frame->SetSlot(i, 1, 2, 0, 0, 0) == nullptr; }, "按键修改错误，数组越界"},
        {"OnButton", [&](int i) { return frame->OnButton(i, button->GetRecord()) == nullptr; },
         "BUTTONFRAME::OnButton()错误,一个越界的请求"},
        {"OffButton", [&](int i) { return frame->OffButton(i) == nullptr; },
         "BUTTONFRAME::OffButton()错误,一个越界的请求"},
        {"GetButton", [&](int i) { return frame->GetButton(i) == nullptr; },
         "BUTTONFRAME::GetButton错误,一个越界的请求"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.what);
        // These are the nearest index below the range, the nearest above it and one far below. A
        // check of the upper bound alone would let both negative values through.
        for (int i : {-1, 3, -1000000}) {
            // Clearing before each call ensures that the line found was logged by this call and
            // not by an earlier one.
            ClearLog();
            EXPECT_TRUE(call.call(i)) << i;
            EXPECT_NE(LogText().find(call.line), std::string::npos) << i;
        }
    }
    ClearLog();
    // Index 2 is the last valid one, so a bound that is one too strict would fail here.
    EXPECT_NE(frame->SetSlot(2, 7, 8, 0, 0, 5), nullptr);
    EXPECT_EQ(frame->GetSlot(2)->extra, 5);
    // Null is also what a refused index returns. The GetButton check and the empty log below tell
    // the two apart.
    EXPECT_EQ(frame->OnButton(2, button->GetRecord()), nullptr);
    EXPECT_EQ(frame->GetButton(2), button->GetRecord());
    EXPECT_EQ(LogText(), "");
    ClearLog();
}

TEST_F(ButtonFrames, ASlotWhoseButtonWentIsEmptiedWhenLookedUp)
{
    BUTTONFRAME* frame = core.CreateButtonFrame(2, nullptr);
    TextButton* button = Button();
    frame->OnButton(1, button->GetRecord());
    // The id is read now because the button must not be touched once it is destroyed.
    const int32_t id = button->GetControlId();
    button->DestroyThroughWorld();
    // Destroying the button does not reach into the frame, so the slot keeps the stale id.
    // GetButton then finds no control for it, returns null and resets the id to 0.
    EXPECT_EQ(frame->GetSlot(1)->controlId, id);
    EXPECT_EQ(frame->GetButton(1), nullptr);
    EXPECT_EQ(frame->GetSlot(1)->controlId, 0);
    EXPECT_EQ(frame->PlaceButtons(), 0);
}

TEST_F(ButtonFrames, AFadingFrameEnablesItsButtonsOnlyOnceFullyShown)
{
    auto* frame = Make<BUTTONFRAME>();
    // The frame is made by hand here because the two flags are passed to InitPlane.
    frame->InitPlane(2, &description, kFrameFadesWithPointer | kFrameEnablesAfterFade);
    // Two slots give a plane 40 wide and 12 high, centred at (100, 100). It covers x 80 to 120 and
    // y 94 to 106, so (100, 100) is inside while (10, 10) and (300, 10) are outside.
    frame->MoveTo(100, 100);
    frame->Show();
    frame->SetAlpha(0.0);
    TextButton* buttons[2] = {Button(), Button()};
    for (int i = 0; i < 2; ++i) {
        frame->OnButton(i, buttons[i]->GetRecord());
        buttons[i]->SetEnabled(0);  // as a leave left them
    }
    // The sum of both flags is 0 when neither button is enabled and 2 when both are, so a
    // half-done switch would show up as 1.
    const auto enabled = [&] { return buttons[0]->GetRecord()->enabled + buttons[1]->GetRecord()->enabled; };

    EXPECT_EQ(Send(frame, kSlotEnter, PointerAt(10, 10)), 1);  // outside the plane: nothing
    EXPECT_EQ(frame->IsShown(), 0);
    EXPECT_EQ(Send(frame, kSlotEnter, PointerAt(100, 100)), 1);
    EXPECT_EQ(frame->IsShown(), 1);
    // This stops partway through the fade, where the buttons must still be disabled although the
    // frame already counts as shown.
    RunFrames(150);
    EXPECT_GT(frame->GetPlane()->GetAlpha(), 0.0);
    EXPECT_LT(frame->GetPlane()->GetAlpha(), 1.0);
    EXPECT_EQ(enabled(), 0);
    RunFrames(300);
    EXPECT_DOUBLE_EQ(frame->GetPlane()->GetAlpha(), 1.0);
    EXPECT_EQ(enabled(), 2);

    // Leaving disables at once and fades out.
    EXPECT_EQ(Send(frame, kSlotLeave, PointerAt(100, 100)), 1);  // still inside: nothing
    EXPECT_EQ(enabled(), 2);
    EXPECT_EQ(Send(frame, kSlotLeave, PointerAt(300, 10)), 1);
    // IsShown follows the pointer, not the alpha: it is 0 as soon as the pointer leaves, while the
    // fade-out is still to run.
    EXPECT_EQ(frame->IsShown(), 0);
    EXPECT_EQ(enabled(), 0);
    EXPECT_EQ(TextEntity::Canvas(*buttons[0]->GetCanvas())->surface.tint, COLORREF(0xff00ff));
    RunFrames(450);
    EXPECT_DOUBLE_EQ(frame->GetPlane()->GetAlpha(), 0.0);
    EXPECT_EQ(enabled(), 0);
}

TEST_F(ButtonFrames, AFrameWithoutFadingLeavesThePointerAlone)
{
    BUTTONFRAME* frame = core.CreateButtonFrame(1, nullptr);
    // The result 0 tells this case from a fading frame, which answers 1 even to a pointer it
    // ignores.
    EXPECT_EQ(Send(frame, kSlotEnter, PointerAt(0, 0)), 0);
    EXPECT_EQ(Send(frame, kSlotLeave, PointerAt(0, 0)), 0);
    EXPECT_EQ(frame->IsShown(), 0);
    EXPECT_EQ(Send(frame, kMsgRelayout, PointerAt(0, 0)), 1);
    EXPECT_EQ(Send(frame, 99), 0);
}

TEST_F(ButtonFrames, TheResetMessageLiftsPressedPictureButtons)
{
    AddPlainPicture("frame_state", 20, 20, Opaque(1, 1, 1), 4);
    BUTTONFRAME* frame = core.CreateButtonFrame(2, nullptr);
    auto* picture = Make<ImageStateButton>();
    picture->Create("frame_state", 1, MessageData{}, 0);
    TextButton* text = Button();
    frame->OnButton(0, picture->GetRecord());
    frame->OnButton(1, text->GetRecord());
    // The picture button is put into three states that need resetting: pressed, disabled and
    // tinted. The text button is only disabled, to show that it is passed over.
    ControlMessage press{kSlotLeftDown, MessageData{}, 0};
    picture->GetRecord()->Deliver(&press);
    picture->SetEnabled(0);
    ImageEntity::SetTint(*picture->GetPicture(), RGB(9, 9, 9));
    text->SetEnabled(0);
    // The message carries the frame's control id, not a button's. It is only queued here and takes
    // effect in PumpMessages.
    World().PostMessage(67, MessageData::Word(frame->GetControlId()));
    core.PumpMessages();
    EXPECT_EQ(ImageEntity::GetTint(*picture->GetPicture()), COLORREF(0));
    EXPECT_EQ(picture->GetRecord()->enabled, 1);
    EXPECT_EQ(ImageEntity::GetFrame(*picture->GetPicture()), kStateFrameNormal);  // told the pointer left
    EXPECT_EQ(text->GetRecord()->enabled, 0);  // text buttons are not picture buttons
}

}  // namespace
