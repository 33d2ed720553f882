// Text buttons, popup close buttons and image-state buttons: states and
// their alpha or frame, clicks by the pointer and by the accelerator, the
// caption's cut, and the snapshots that messages 72, 73, 75 and 76 copy.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/runtime/entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/image_state_button.h"
#include "engine/runtime/text_button.h"
#include "tests/engine/runtime/control_fixture.h"

namespace {

using namespace control_test;

// Gives each test a listener that records the click codes and texts it receives. Tests act on a
// button in two ways: ClickAt goes through the pointer, while Send calls the button's handler
// directly, so it also reaches buttons that are hidden or disabled.
class Buttons : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The listener must exist before Button() is called, because its control id is passed to
        // Create as the receiver of the click.
        listener = Make<Listener>();
    }
    // A shown 60 x 30 text button at (100, 100) whose click goes to the listener.
    TextButton* Button()
    {
        TextButton* button = Make<TextButton>();
        button->Create(listener->GetControlId(), 500, MessageData::Text("clicked"), 100, 100, 60, 30, 1);
        return button;
    }
    // Delivers a message straight to the control's handler, as the world does.
    int Send(Control* control, uint32_t code, MessageData data = {})
    {
        // The message is local to this helper, so whatever a handler writes into its data is lost
        // to the caller. Tests that read a filled block build their own ControlMessage instead.
        ControlMessage message{code, std::move(data), 0};
        return control->GetRecord()->Deliver(&message);
    }
    // A key-down message for the control's handler, as the mouse controller sends it.
    static MessageData KeyDown(int32_t key)
    {
        MouseState state{};
        state.keyDown = key;
        return MessageData::CopyOf(state);
    }

    Listener* listener = nullptr;
};

TEST_F(Buttons, TextButtonStatesAndTheirAlpha)
{
    TextButton* button = Button();
    Entity* canvas = button->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // A new button has both the hover and the normal bit set. The first enter or leave message
    // settles on one of them.
    EXPECT_EQ(button->GetState(), kButtonHover | kButtonNormal);
    EXPECT_DOUBLE_EQ(canvas->GetAlpha(), 0.8);
    // The steps run in order on one button, so each row starts from the state the row before it
    // left. Disabling is kept in the pressed bit: after kMsgDisabled an enter only swaps normal
    // for hover and raises the alpha to 1.0, and the relayout brings it back to 0.3. Enabling
    // clears the bit but sets 0.8 even under the pointer, until the next relayout gives hover its
    // 1.0.
    const struct {
        uint32_t code;
        uint32_t state;
        double alpha;
    } steps[] = {
        {kSlotEnter, kButtonHover, 1.0},
        {kSlotLeftDown, kButtonHover | kButtonPressed, 0.3},
        {kSlotLeftUp, kButtonNormal, 1.0},
        {kSlotEnter, kButtonHover, 1.0},
        {kSlotLeave, kButtonNormal, 0.8},
        {kMsgDisabled, kButtonNormal | kButtonPressed, 0.3},
        {kSlotEnter, kButtonHover | kButtonPressed, 1.0},
        {kMsgRelayout, kButtonHover | kButtonPressed, 0.3},  // a redraw shows the disabled state
        {kMsgEnabled, kButtonHover, 0.8},
        {kMsgRelayout, kButtonHover, 1.0},
        {kSlotLeave, kButtonNormal, 0.8},
        {kMsgRelayout, kButtonNormal, 0.8},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "code " << step.code);
        EXPECT_EQ(Send(button, step.code), 1);
        EXPECT_EQ(button->GetState(), step.state);
        EXPECT_DOUBLE_EQ(canvas->GetAlpha(), step.alpha);
    }
}

TEST_F(Buttons, AHiddenButtonComesBackNormalOrDisabled)
{
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        TextButton* button = Button();
        // The button starts out hovered, so the hover bit has to be dropped somewhere between
        // hiding and showing for the last check to hold.
        Send(button, kSlotEnter);
        button->SetEnabled(enabled ? 1 : 0);
        button->Hide();
        button->Redraw();
        button->Show();
        EXPECT_DOUBLE_EQ(button->GetCanvas()->GetAlpha(), enabled ? 0.8 : 0.3);
        // The mask leaves out the pressed bit, which is also set while a button is disabled, so
        // one check serves both rounds.
        EXPECT_EQ(button->GetState() & (kButtonHover | kButtonNormal), kButtonNormal);
    }
}

TEST_F(Buttons, APointerClickIsDeliveredAtOnceWithItsData)
{
    TextButton* button = Button();
    ClickAt(100, 100);
    // There is no PumpMessages before this check: a click meant for another control arrives within
    // ClickAt itself.
    EXPECT_EQ(listener->codes, std::vector<uint32_t>{500});
    EXPECT_EQ(listener->texts, std::vector<std::string>{"clicked"});
    EXPECT_EQ(button->GetState(), kButtonNormal);
    EXPECT_STREQ(button->GetClickMessage().data.AsText(), "clicked");  // every click carries a copy
    // The second click shows that the first did not use up the button or its message.
    ClickAt(100, 100);
    EXPECT_EQ(listener->codes.size(), 2u);
}

TEST_F(Buttons, TheAcceleratorClicksOnlyAShownClickableButton)
{
    const struct {
        const char* what;
        int32_t accelerator, key;
        bool hidden, disabled;
        size_t clicks;
    } cases[] = {
        {"its key", 32, 32, false, false, 1},
        {"another key", 32, 13, false, false, 0},
        {"hidden", 32, 32, true, false, 0},
        {"disabled", 32, 32, false, true, 0},
        {"no accelerator", 0, 0, false, false, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The listener is shared by all cases, so its record is emptied to let each case count
        // only its own clicks.
        listener->codes.clear();
        TextButton* button = Button();
        button->SetAccelerator(test.accelerator);
        if (test.hidden)
            button->Hide();
        if (test.disabled)
            button->SetEnabled(0);
        // The key goes straight to the handler, so it is the button itself that must refuse when
        // hidden or disabled.
        Send(button, kSlotKeyDown, KeyDown(test.key));
        EXPECT_EQ(listener->codes.size(), test.clicks);
        button->DestroyThroughWorld();
    }
}

TEST_F(Buttons, CaptionsAreCutAt255BytesOnACharacterBoundary)
{
    // Each Chinese character takes two bytes here. After "x", 127 characters fit exactly: 1 + 127
    // * 2 = 255. After "xy", 126 characters reach 254, and byte 255 would be only half of the next
    // one, so the cut falls back to 254.
    const struct {
        std::string text;
        size_t kept;
    } cases[] = {
        {std::string(300, 'x'), 255},
        {"x" + [] { std::string s; for (int i = 0; i < 150; ++i) s += "中"; return s; }(), 255},
        {"xy" + [] { std::string s; for (int i = 0; i < 150; ++i) s += "中"; return s; }(), 254},
        {"短", 2},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text.size());
        TextButton* button = Make<TextButton>();  // no canvas: the caption is only kept
        button->SetCaption(test.text.c_str(), 0, 0, 0, 0);
        EXPECT_EQ(std::strlen(button->GetCaption()), test.kept);
        EXPECT_EQ(std::string(button->GetCaption()), test.text.substr(0, test.kept));
        // The caption can also arrive as a message, and that path must cut at the same place.
        Send(button, kMsgSetCaption, MessageData::Text(test.text.c_str()));
        EXPECT_EQ(std::strlen(button->GetCaption()), test.kept);
    }
}

TEST_F(Buttons, SaveAndRestoreCopyAPlainSnapshotOfTheLook)
{
    TextButton* button = Button();
    button->SetCaption("确定", 0, 0, 0, 0);
    button->SetBackgroundColour(RGB(1, 2, 3), 1);
    button->SetBorderColour(RGB(4, 5, 6), 1);
    button->SetSounds(7, 8, 9);
    Send(button, kSlotEnter);

    // The sender supplies a block of exactly the snapshot's size and the button fills it in place.
    // The message is kept in a local so the block can be read afterwards.
    ControlMessage save{kMsgSaveButton, MessageData::Copy(nullptr, sizeof(TextButtonState)), 0};
    EXPECT_EQ(button->GetRecord()->Deliver(&save), 0);  // the block stays the sender's
    const auto* saved = save.data.As<TextButtonState>();
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved->caption, "确定");
    EXPECT_EQ(saved->state, uint32_t(kButtonHover));
    EXPECT_EQ(saved->clickCode, 500u);

    // Caption, both colours and the state are all changed, so each check after the restore can
    // only pass if that value came from the snapshot.
    button->SetCaption("取消", 0, 0, 0, 0);
    button->SetBackgroundColour(RGB(9, 9, 9), 0);
    button->SetBorderColour(0xff00ff, 0);
    Send(button, kMsgDisabled);
    EXPECT_EQ(Send(button, kMsgRestoreButton, save.data), 0);
    EXPECT_STREQ(button->GetCaption(), "确定");
    EXPECT_EQ(button->GetBackgroundColour(), RGB(1, 2, 3));
    EXPECT_EQ(button->GetBorderColour(), RGB(4, 5, 6));
    // The restore also undoes the disabling, because the pressed bit is part of the saved state.
    EXPECT_EQ(button->GetState(), uint32_t(kButtonHover));
    EXPECT_NE(button->GetCanvas(), nullptr);  // the canvas is the button's own, never copied

    // A block that cannot hold the snapshot, or that is not the sender's to
    // fill, gets nothing and gives nothing.
    ControlMessage small{kMsgSaveButton, MessageData::Copy("abc", 4), 0};
    // The block holds 4 bytes, "abc" and its terminator, which is too small for a TextButtonState.
    // It must come back untouched, not partly filled.
    button->GetRecord()->Deliver(&small);
    EXPECT_STREQ(small.data.AsText(), "abc");
    Send(button, kMsgRestoreButton, MessageData::Copy("abc", 4));
    // Borrowed data is refused as a source too, so the caption below is still the restored one.
    Send(button, kMsgRestoreButton, MessageData::Borrow("x"));
    EXPECT_STREQ(button->GetCaption(), "确定");
}

TEST_F(Buttons, ExtraDataIsCopiedOnlyAsFarAsTheReceivingBlockHolds)
{
    TextButton* button = Button();
    const unsigned char extra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    button->SetExtraData(extra, sizeof extra);
    // The number of bytes copied is the smaller of the block's size and the 8 stored. A block of 4
    // gets the first four, and a block of 12 gets all eight and keeps its last four bytes.
    const struct {
        size_t block;
        std::vector<unsigned char> want;  // the block after message 75
    } cases[] = {
        {4, {1, 2, 3, 4}},
        {8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.block);
        // The filler 0xEE does not occur in the extra data, so bytes the button did not write can
        // be recognised.
        std::vector<unsigned char> bytes(test.block, 0xEE);
        ControlMessage save{kMsgSaveExtra, MessageData::Copy(bytes.data(), bytes.size()), 0};
        EXPECT_EQ(button->GetRecord()->Deliver(&save), 0);
        const auto* got = static_cast<const unsigned char*>(save.data.Pointer());
        EXPECT_EQ(std::vector<unsigned char>(got, got + test.block), test.want);
    }
    const unsigned char back[4] = {9, 9, 9, 9};
    Send(button, kMsgRestoreExtra, MessageData::Copy(back, sizeof back));
    // A shorter block replaces only the leading bytes: four nines go in, and 5 to 8 stay.
    EXPECT_EQ(button->GetExtraData(), (std::vector<unsigned char>{9, 9, 9, 9, 5, 6, 7, 8}));
    const std::vector<unsigned char> longer(20, 3);
    Send(button, kMsgRestoreExtra, MessageData::Copy(longer.data(), longer.size()));
    // From 20 bytes only the first 8 are taken. Restoring never changes the length that
    // SetExtraData set.
    EXPECT_EQ(button->GetExtraData(), std::vector<unsigned char>(8, 3));
}

// With the delete-parent flag the click removes the box and, along with it, the button's canvas.
// Without the flag only the button and its canvas go. The click message reaches the listener in
// both cases.
TEST_F(Buttons, APopupButtonClickDeletesTheBoxOrItself)
{
    for (const bool parent : {true, false}) {
        SCOPED_TRACE(parent);
        listener->codes.clear();
        Entity* box = core.CreateTextEntity(4, 100, 100, 120, 80, 0, "");
        auto* button = Make<PopupCloseButton>();
        button->Create(listener->GetControlId(), 600, MessageData{}, 100, 100, 40, 20, 1);
        // The ids are collected before the click, since afterwards the pointers may refer to
        // deleted objects. The checks below look everything up by id.
        const int32_t boxId = box->GetId(), canvasId = button->GetEntityId(), buttonId = button->GetControlId();
        core.AddChildEntity(box, button->GetCanvas(), 0x1802F);
        button->SetDeleteParent(parent ? 1 : 0);
        Send(button, kSlotClick);
        EXPECT_EQ(listener->codes, std::vector<uint32_t>{600});
        EXPECT_EQ(core.FindEntity(boxId) == nullptr, parent);
        EXPECT_EQ(core.FindEntity(canvasId), nullptr);
        EXPECT_EQ(World().FindControl(buttonId), nullptr);
        // In the round without the flag the box survives, so the test deletes it itself.
        if (Entity* left = core.FindEntity(boxId))
            World().DeleteEntity(left->GetId());
    }
}

// A button made by the factory names no receiver, and its click goes to the engine's event list
// under the code given as the first argument.
TEST_F(Buttons, TheFactoryButtonClicksForTheEngine)
{
    TextButton* button = core.CreateTextButton(210002, 50, 60, 40, 20, 1);
    ASSERT_NE(button->GetCanvas(), nullptr);
    EXPECT_EQ(button->GetCanvas()->GetX(), 50);
    EXPECT_TRUE(button->IsShown());
    EXPECT_EQ(button->GetRecord()->flags, kControlBindFlags);
    ClickAt(50, 60);
    EXPECT_TRUE(core.events.empty());  // queued for the engine's next pump
    core.PumpMessages();
    EXPECT_EQ(core.events, std::vector<uint32_t>{210002});
}

// Adds the picture that the image-state buttons are created from, with four frames: normal, hover,
// pressed and disabled.
class StateButtons : public Buttons {
protected:
    void SetUp() override
    {
        Buttons::SetUp();
        // The picture is registered under its name here because Create looks for it by that name.
        AddPlainPicture("state_button", 30, 20, Opaque(10, 20, 30), 4);
    }
};

TEST_F(StateButtons, EachStateShowsItsFrame)
{
    auto* button = Make<ImageStateButton>();
    // The argument order differs from the text button's Create: picture name, click code and data
    // come first, and the receiver comes last.
    button->Create("state_button", 700, MessageData{}, listener->GetControlId());
    Entity* picture = button->GetPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetX(), -100000);  // off screen until its owner places it
    // The width is that of a single frame, although the picture holds four.
    EXPECT_EQ(picture->GetWidth(), 30);
    Entity* caption = button->GetCaptionCanvas();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetParent(), picture);
    // The steps build on each other. Unlike a text button, which goes to normal, this one returns
    // to hover when the mouse button is released.
    const struct {
        uint32_t code;
        int32_t frame;
    } steps[] = {
        {kSlotEnter, kStateFrameHover},    {kSlotLeftDown, kStateFramePressed}, {kSlotLeftUp, kStateFrameHover},
        {kSlotLeave, kStateFrameNormal},   {kMsgDisabled, kStateFrameDisabled}, {kMsgEnabled, kStateFrameNormal},
        {kSlotClick, kStateFrameNormal},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        EXPECT_EQ(Send(button, step.code), 1);
        EXPECT_EQ(ImageEntity::GetFrame(*picture), step.frame);
    }
    // There is exactly one entry although a press and a release were sent too: only kSlotClick
    // sends the click message.
    EXPECT_EQ(listener->codes, std::vector<uint32_t>{700});
    button->SetEnabled(0);  // the world's 69
    EXPECT_EQ(ImageEntity::GetFrame(*picture), kStateFrameDisabled);
    button->SetEnabled(1);
    EXPECT_EQ(ImageEntity::GetFrame(*picture), kStateFrameNormal);
}

TEST_F(StateButtons, TheAcceleratorClicksAVisibleButtonOnly)
{
    auto* button = Make<ImageStateButton>();
    button->Create("state_button", 701, MessageData{}, listener->GetControlId());
    button->SetAccelerator('S');
    // Create leaves the button hidden, so the right key does nothing until Show is called.
    Send(button, kSlotKeyDown, KeyDown('S'));
    EXPECT_TRUE(listener->codes.empty());  // hidden
    button->Show();
    Send(button, kSlotKeyDown, KeyDown('T'));
    Send(button, kSlotKeyDown, KeyDown('S'));
    // Of the three keys sent, only the last met both conditions, a visible button and a matching
    // key.
    EXPECT_EQ(listener->codes, std::vector<uint32_t>{701});
    button->MoveTo(80, 80);
    EXPECT_EQ(button->GetCaptionCanvas()->GetX(), 80);  // the caption goes with the picture
}

}  // namespace
