/*
 * Builds a message popup from a text entity, its control, its buttons and its fades.
 * ShowEnginePopup creates the entity and fills a PopupRecord, the layout step reached through the
 * core's ShowMessageBox sizes and draws the box, and the fades start after it. Between these steps
 * the box is known by its entity id, which is looked up again each time.
 */
#include "engine/runtime/engine_popups.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/text_renderer.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/gbk_text.h"

namespace {

constexpr int32_t kCentre = -1000;
constexpr COLORREF kNoColour = 0xff00ff;
constexpr COLORREF kBoxColour = RGB(105, 192, 63);
constexpr COLORREF kWhite = 0xffffff;
constexpr COLORREF kBlack = 0;
// Buttons move, change layer, alpha and visibility, turn, redraw and go with the box.
constexpr uint32_t kButtonFollows = 0x1802F;
// Drag slot 10 + 35: system message 45 moves the box with the pointer.
constexpr int kDragSlot = kSlotLeftDrag;
constexpr uint32_t kDragOffset = 35;
// System message 94 deletes the entity its data names.
constexpr uint32_t kMsgDeleteEntity = 94;

void AddButton(ZuzoZizoSystem& core, Entity& box, const PopupRecord& record, const char* caption, uint32_t code,
               int32_t x, int32_t y, int32_t fontHeight)
{
    auto* button = core.World().RegisterObject(std::make_unique<PopupCloseButton>());
    button->Create(record.target, code, MessageData{}, x, y, 3 * fontHeight, 2 * fontHeight, 0);
    button->SetBackgroundColour(kWhite, 0);
    button->SetBorderColour(kBlack, 0);
    button->SetCaption(caption, 0, 0, 1, 0);
    Entity* canvas = button->GetCanvas();
    if (!canvas)
        return;
    // One layer above the box, which could otherwise cover the button.
    canvas->SetLayer(box.GetLayer() + 1);
    canvas->Redraw();
    // The button's close takes its parent along, so the canvas also has to be attached to the box
    // as its child.
    button->SetDeleteParent(1);
    core.AddChildEntity(&box, canvas, kButtonFollows);
}

}  // namespace

// The formula meets both limits: 1000 ms gives -0.1 and 10000 ms gives -0.01, with 5000 ms at
// -0.02 between them. The first test also keeps a duration of 0 away from the division.
double PopupFadeOutStep(uint32_t duration)
{
    if (duration < 1000)
        return -0.1;
    if (duration > 10000)
        return -0.01;
    return -100.0 / duration;
}

void LayOutPopupBox(ZuzoZizoSystem& core, PopupRecord* record)
{
    Entity* box = record ? core.FindEntity(record->entityId) : nullptr;
    if (!box)
        return;
    // A random layer from 10000 to 19999, so popups open together stack in no fixed order.
    box->SetLayer(std::rand() % 10000 + 10000);
    TextEntity::SetRenderer(*box, core.GetTextRenderer(), 1);
    const int32_t f = core.GetTextRenderer()->Style().height;
    TextEntity::FitToText(*box, record->text);
    const TextCanvas* canvas = TextEntity::Canvas(*box);
    if (!canvas)
        return;
    // Makes room below the text for the button row: two text heights, which is also the height of
    // a button.
    if (record->flags & (kPopupButtons | kPopupTwoButtons))
        TextEntity::ResizeCanvas(*box, canvas->surface.width, canvas->surface.height + 2 * f);
    box->SetSize(canvas->surface.width, canvas->surface.height + f);
    TextEntity::SetBackground(*box, kBoxColour);
    TextEntity::SetFontStyle(*box, kWhite);
    TextEntity::DrawText(*box, 0, 0, record->text);
    TextEntity::DrawBorder(*box, kBlack);
    box->Redraw();

    ControlRecord* control = core.CreateControlForEntity(box->GetId(), kControlBindFlags);
    if (!control)
        return;
    control->SetEventSlotAt(kDragSlot, kDragOffset, 0, MessageData{});
    const uint32_t flags = record->flags;
    // A box that stays until closed and has no button to close it closes on
    // a click.
    if (flags && !(flags & kPopupButtons))
        control->SetEventSlot(kSlotClick, kMsgDeleteEntity, 0, MessageData::Word(box->GetId()));

    const int32_t y = box->GetBottom() - f, left = box->GetLeft(), width = box->GetWidth();
    // With left 100 and width 300 the two buttons get x 200 and 300, at one and two thirds of the
    // box. A single button gets the box's own x.
    if ((flags & kPopupButtons) && (flags & kPopupTwoButtons)) {
        AddButton(core, *box, *record, "确定", record->firstCode, left + width / 3, y, f);
        AddButton(core, *box, *record, "取消", record->secondCode, left + 2 * width / 3, y, f);
    } else if (flags & kPopupButtons) {
        AddButton(core, *box, *record, "确定", record->firstCode, box->GetX(), y, f);
    }
}

void ShowEnginePopup(ZuzoZizoSystem& core, const char* text, uint32_t flags, uint32_t duration, int32_t x,
                     int32_t y, int32_t width, int32_t height, uint32_t firstCode, uint32_t secondCode,
                     int32_t target)
{
    PopupRecord record;
    record.flags = flags;
    // A null text becomes an empty one, and the copy is bounded by the size of the record's field.
    CopyGbkText(record.text, sizeof record.text, text ? text : "");
    record.firstCode = firstCode;
    record.secondCode = secondCode;
    record.target = target;
    record.duration = duration;
    record.width = width;
    record.height = height;
    if (x == kCentre)
        x = core.GetViewWidth() / 2;
    if (y == kCentre)
        y = core.GetViewHeight() / 2;
    Entity* box = core.CreateTextEntity(4, x, y, width, height, kNoColour, "");
    record.entityId = box->GetId();
    core.ShowMessageBox(&record);
    // The layout runs through a replaceable entry that may have deleted the box, so the earlier
    // pointer is not used again.
    box = core.FindEntity(record.entityId);
    if (!box)
        return;
    box->SetAlpha(0.1);
    core.ShowEntity(box, 1);
    const double step = PopupFadeOutStep(duration);
    if (flags) {
        // In, then held at full until a button (or a click) closes the box.
        core.ApplyFade(box, 0.1, 1.0, 0, 0, 0, MessageData{}, 0, 0);
        const uint32_t out = core.ApplyFade(box, step, 0.0, 0, 0, 0, MessageData{}, 0, 0);
        core.HoldApply(out, 0);
        return;
    }
    // With flags 0 both fades carry the same new event id, which ties them into one chain; the
    // flagged case above passes 0 instead.
    const uint32_t chain = core.NewEventId();
    core.ApplyFade(box, 0.1, 1.0, chain, 0, 0, MessageData{}, 0, 0);
    core.ApplyFade(box, step, 0.0, chain, 0, 0, MessageData{}, 1, 0);
}
