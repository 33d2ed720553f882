/*
 * Keeps a row of buttons in place on a plane entity and fades that plane with the pointer.
 * InitPlane or InitCanvas comes first, since they set up the plane and the slot list. Layout turns
 * the widths of the frame pieces into slot offsets, and PlaceButtons applies those offsets to the
 * buttons. Slots are tied to buttons by control id, which GetButton resolves again on each call.
 * In the fading mode, enter and leave messages start the fades, and the end of a fade-in returns
 * through OnMessage to enable the buttons.
 */
#include "engine/runtime/button_frame.h"

#include "engine/foundation/engine_log.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr COLORREF kNoColour = 0xff00ff;
// Pieces and buttons go, move, turn, fade, show, hide and redraw with the
// plane and keep their size and layer value.
constexpr uint32_t kPieceFollows = 0x1806F;
// These index both m_description and m_pieces. In m_pieces the middle cells run on from index 2,
// so slot i belongs to piece i + 2.
constexpr int kLeftEnd = 0, kRightEnd = 1, kMiddle = 2;

}  // namespace

// A null logLine makes the check silent, as GetSlot needs; the other callers log a refused index.
bool BUTTONFRAME::ValidSlot(int i, const char* logLine) const
{
    if (i >= 0 && i < GetSlotCount())
        return true;
    if (logLine)
        WriteGameLog("%s", logLine);
    return false;
}

const ButtonSlot* BUTTONFRAME::GetSlot(int i) const { return ValidSlot(i, nullptr) ? &m_slots[std::size_t(i)] : nullptr; }

// Pieces are held by entity id and looked up on each call, so the result can be null even for an
// index in range.
Entity* BUTTONFRAME::GetPiece(int i) const
{
    if (!m_world || i < 0 || i >= GetPieceCount())
        return nullptr;
    return m_world->FindEntity(m_pieces[std::size_t(i)]);
}

// Only the frame's own lists are emptied; this method destroys no entity or button.
void BUTTONFRAME::OnRelease()
{
    m_slots.clear();
    m_pieces.clear();
}

// A negative count gives no slots. Setting m_ready opens Layout, which returns early until then.
void BUTTONFRAME::InitSlots(int32_t slotCount, uint32_t mode)
{
    m_slots.assign(std::size_t(slotCount > 0 ? slotCount : 0), ButtonSlot{});
    m_pieces.clear();
    m_mode = mode;
    m_ready = 1;
}

// Returns 1 even without a world; in that case no plane is created and only the slots and
// description are set up.
int BUTTONFRAME::InitPlane(int32_t slotCount, const MemArray* pieces, uint32_t mode)
{
    if (m_world) {
        Entity* plane = m_world->CreateEntity(kEntityPlain, "某平面", 0, 0, 0, 0, 0.0, 1, 0, 1.0);
        plane->Place(m_world->GetScreen(), 4);
        BindEntity(plane);
    }
    // The slots must be ready before BuildFrameBitmap, which sizes the plane by the slot count and
    // ends in a Layout that needs m_ready.
    InitSlots(slotCount, mode);
    // A description holds the three pieces; anything shorter is none.
    m_hasDescription = pieces && pieces->data && pieces->count >= 3;
    if (m_hasDescription) {
        const auto* refs = static_cast<const ImageRef*>(pieces->data);
        m_description = {refs[0], refs[1], refs[2]};
        BuildFrameBitmap();
    }
    return 1;
}

int BUTTONFRAME::InitCanvas(int32_t slotCount, int32_t width, int32_t height, COLORREF colour, uint32_t mode)
{
    if (m_world) {
        Entity* plane = m_world->CreateEntity(kEntityText, "某平面", 0, 0, width, height, 0.0, 1, 0, 1.0);
        TextEntity::CreateCanvas(*plane, width, height, 0, colour);
        plane->Place(m_world->GetScreen(), 4);
        BindEntity(plane);
    }
    InitSlots(slotCount, mode);
    // Stops BuildFrameBitmap from using a description left by an earlier InitPlane.
    m_hasDescription = false;
    return 1;
}

void BUTTONFRAME::BuildFrameBitmap()
{
    Entity* plane = GetPlane();
    ZuzoZizoSystem* core = Core();
    if (!m_hasDescription || !plane || !core)
        return;
    const ImageRef& left = m_description[kLeftEnd];
    const ImageRef& right = m_description[kRightEnd];
    const ImageRef& middle = m_description[kMiddle];
    const int32_t slots = GetSlotCount();
    // The height comes from the left end alone. Ends 10 and 12 wide with three slots of 40 give a
    // plane width of 10 + 12 + 120 = 142.
    plane->SetSize(left.width + right.width + middle.width * slots, left.height);
    plane->Redraw();
    m_pieces.clear();
    // The creation order of left, right, then middles fixes the indices that Layout relies on,
    // although the right end is placed last on screen.
    for (int32_t i = 0; i < slots + 2; ++i) {
        const ImageRef& ref = i == 0 ? left : i == 1 ? right : middle;
        Entity* piece = core->CreateImageEntity(4, 0, 0, ref.imageId, ref.sourceX, ref.sourceY, ref.width,
                                                ref.height, ref.word, "框体位图", kNoColour);
        // One layer above the plane leaves room for the buttons, which OnButton puts two above it.
        piece->SetLayer(plane->GetLayer() + 1);
        core->AddChildEntity(plane, piece, kPieceFollows);
        m_pieces.push_back(piece->GetId());
    }
    Layout();
}

// Sets the pieces edge to edge from the plane's left side and derives each slot's offset from its
// middle cell. With the plane 142 wide at x 200, edge starts at 200 - 71 = 129. A left end of 10
// is centred at 134 and moves edge to 139; the first middle cell of 40 is then centred at 159, so
// slot 0 gets xOffset -41. Slots 1 and 2 get -1 and 39.
void BUTTONFRAME::Layout()
{
    Entity* plane = GetPlane();
    if (!m_ready || m_pieces.empty() || !plane)
        return;
    const int32_t x = plane->GetX(), y = plane->GetY();
    int32_t edge = x - (plane->GetWidth() + 1) / 2;
    // Each piece's centre lies half its width past the edge so far.
    const auto place = [&](int i) -> int32_t {
        Entity* piece = GetPiece(i);
        if (!piece)
            return 0;
        const int32_t centre = edge + (piece->GetWidth() + 1) / 2;
        piece->MoveTo(centre, y);
        piece->Redraw();
        edge += piece->GetWidth();
        return centre;
    };
    // The order of the place calls matters because each one advances edge: left end, middle cells,
    // then right end.
    place(kLeftEnd);
    for (int i = kMiddle; i < GetPieceCount(); ++i) {
        const int32_t centre = place(i);
        if (ButtonSlot* slot = i - kMiddle < GetSlotCount() ? &m_slots[std::size_t(i - kMiddle)] : nullptr) {
            slot->xOffset = centre - x;
            slot->yOffset = 0;
        }
    }
    place(kRightEnd);
    PlaceButtons();
}

// A button without an entity is not moved but still counts and still gets the relayout message. If
// either slot dimension is non-zero, both are imposed, and SetSize is skipped when the entity
// already has that size.
int BUTTONFRAME::PlaceButtons()
{
    Entity* plane = GetPlane();
    int placed = 0;
    for (int i = 0; i < GetSlotCount(); ++i) {
        ControlRecord* button = GetButton(i);
        if (!button)
            continue;
        const ButtonSlot& slot = m_slots[std::size_t(i)];
        if (Entity* entity = button->entity; entity && plane) {
            entity->MoveTo(plane->GetX() + slot.xOffset, plane->GetY() + slot.yOffset);
            if ((slot.width || slot.height) &&
                (entity->GetWidth() != slot.width || entity->GetHeight() != slot.height))
                entity->SetSize(slot.width, slot.height);
            entity->Redraw();
        }
        ++placed;
        // The button may go in its handler: nothing of it is used afterwards.
        button->Send(kMsgRelayout, MessageData{});
    }
    return placed;
}

ButtonSlot* BUTTONFRAME::SetSlot(int i, int32_t xOffset, int32_t yOffset, int32_t width, int32_t height,
                                 int32_t extra)
{
    if (!ValidSlot(i, "按键修改错误，数组越界"))
        return nullptr;
    ButtonSlot& slot = m_slots[std::size_t(i)];
    slot.xOffset = xOffset;
    slot.yOffset = yOffset;
    slot.width = width;
    slot.height = height;
    slot.extra = extra;
    PlaceButtons();
    // The slot is indexed afresh because PlaceButtons runs button handlers, which could have
    // changed the slot list in the meantime.
    return &m_slots[std::size_t(i)];
}

// Null can mean a refused index, a null button or a slot that was empty. Putting in the button the
// slot already holds changes nothing and returns that button.
ControlRecord* BUTTONFRAME::OnButton(int i, ControlRecord* button)
{
    if (!ValidSlot(i, "BUTTONFRAME::OnButton()错误,一个越界的请求") || !button)
        return nullptr;
    ControlRecord* previous = GetButton(i);
    if (previous == button)
        return button;
    ButtonSlot& slot = m_slots[std::size_t(i)];
    slot.record = button;
    slot.controlId = button->controlId;
    Entity* plane = GetPlane();
    if (Entity* entity = button->entity; entity && plane) {
        // Two layers up puts the button above the frame pieces, which sit one above the plane.
        entity->SetLayer(plane->GetLayer() + 2);
        m_world->AddChildEntity(plane, entity, kPieceFollows);
    }
    PlaceButtons();
    return previous;
}

// Takes the button out of its slot and detaches its entity from the plane, but does not destroy
// it; the caller gets it back. The slot's offsets and size stay for the next button.
ControlRecord* BUTTONFRAME::OffButton(int i)
{
    if (!ValidSlot(i, "BUTTONFRAME::OffButton()错误,一个越界的请求"))
        return nullptr;
    ButtonSlot& slot = m_slots[std::size_t(i)];
    ControlRecord* button = slot.controlId && m_world ? m_world->FindControl(slot.controlId) : nullptr;
    if (!button)
        return nullptr;
    if (Entity* plane = GetPlane(); plane && button->entity)
        plane->RemoveChild(button->entityId);
    // The slot is emptied before PlaceButtons, so the removed button is neither moved nor messaged
    // by it.
    slot.record = nullptr;
    slot.controlId = 0;
    PlaceButtons();
    return button;
}

ControlRecord* BUTTONFRAME::GetButton(int i)
{
    if (!ValidSlot(i, "BUTTONFRAME::GetButton错误,一个越界的请求"))
        return nullptr;
    ButtonSlot& slot = m_slots[std::size_t(i)];
    // The id decides and the stored pointer is merely overwritten. Having no world counts as the
    // button having gone, so the slot is emptied then too.
    slot.record = slot.controlId && m_world ? m_world->FindControl(slot.controlId) : nullptr;
    // A button that has gone leaves its slot (its entity went with it or
    // is no longer the frame's to place).
    if (!slot.record)
        slot.controlId = 0;
    return slot.record;
}

// FadeFrame recolours buttons through ImageEntity or TextEntity, so entities of other kinds are
// treated like none at all.
Entity* BUTTONFRAME::ButtonEntity(ControlRecord* button) const
{
    Entity* entity = button ? button->entity : nullptr;
    if (!entity || (entity->GetKind() != kEntityImage && entity->GetKind() != kEntityText))
        return nullptr;
    return entity;
}

// A fade-in's end message that arrives after the pointer has left finds m_shown at 0 and is
// ignored, so the buttons stay disabled.
void BUTTONFRAME::SetButtonsEnabled(int32_t on)
{
    // Buttons are enabled only while the frame is shown, disabled only while
    // it is not.
    if (on ? !m_shown : m_shown)
        return;
    for (int i = 0; i < GetSlotCount(); ++i) {
        ControlRecord* button = GetButton(i);
        if (!ButtonEntity(button))
            continue;
        // The id is kept because SetEnabled may lead to the button's removal; the record is looked
        // up again before the second message.
        const int32_t id = button->controlId;
        button->SetEnabled(on ? 1 : 0);
        if (ControlRecord* still = m_world->FindControl(id))
            still->Send(kMsgRelayout, MessageData{});
    }
}

// A positive step leaves the buttons alone until the fade ends. A zero or negative step recolours
// and disables them at once, before the plane starts fading.
void BUTTONFRAME::FadeFrame(double step, double targetAlpha)
{
    ZuzoZizoSystem* core = Core();
    Entity* plane = GetPlane();
    if (!m_record || !core)
        return;
    // The stop goes by the plane's id, so it has to come before ApplyFade; afterwards it could
    // catch the new fade as well.
    if (plane)
        core->StopEntityApplies(plane->GetId(), 3, 1);
    // Stays 0 for a fade-out, so no end message is requested.
    uint32_t code = 0;
    MessageData done;
    int32_t target = 0;
    if (step > 0) {
        // The fade's end enables the buttons (message 14 to the frame).
        MouseState named{};
        named.hoveredControl = GetControlId();
        code = kMsgRelayout;
        done = MessageData::CopyOf(named);
        target = GetControlId();
    } else {
        for (int i = 0; i < GetSlotCount(); ++i) {
            ControlRecord* button = GetButton(i);
            Entity* entity = ButtonEntity(button);
            if (!entity)
                continue;
            if (entity->GetKind() == kEntityImage)
                ImageEntity::SetTint(*entity, kNoColour);
            else
                TextEntity::SetTextColour(*entity, kNoColour);
            entity->Redraw();
            button->SetEnabled(0);
        }
    }
    core->ApplyFade(plane, step, targetAlpha, 0, 0, code, std::move(done), 0, target);
}

void BUTTONFRAME::OnEnter(const MessageData& data)
{
    const MouseState* pointer = data.As<MouseState>();
    const Entity* plane = GetPlane();
    // Testing m_shown keeps repeated enter messages from restarting the fade.
    if (!pointer || !plane || m_shown || !EntityContainsPoint(*plane, pointer->x, pointer->y))
        return;
    m_shown = 1;
    FadeFrame(0.1, 1.0);
}

void BUTTONFRAME::OnLeave(const MessageData& data)
{
    const MouseState* pointer = data.As<MouseState>();
    const Entity* plane = GetPlane();
    if (!pointer || !plane || !m_shown || EntityContainsPoint(*plane, pointer->x, pointer->y))
        return;
    // Must be cleared before SetButtonsEnabled(0), which does nothing while the frame counts as
    // shown.
    m_shown = 0;
    SetButtonsEnabled(0);
    FadeFrame(-0.1, 0.0);
}

// Returns 1 for a handled message and 0 otherwise. Enter and leave count as unhandled without the
// fading mode, while a relayout is handled even when the mode enables nothing.
int BUTTONFRAME::OnMessage(ControlMessage* message)
{
    if (!message)
        return 0;
    switch (message->code) {
    case kSlotEnter:
        if (!(m_mode & kFrameFadesWithPointer))
            return 0;
        OnEnter(message->data);
        return 1;
    case kSlotLeave:
        if (!(m_mode & kFrameFadesWithPointer))
            return 0;
        OnLeave(message->data);
        return 1;
    case kMsgRelayout:
        if (m_mode & kFrameEnablesAfterFade)
            SetButtonsEnabled(1);
        return 1;
    default:
        return 0;
    }
}

void ResetFramePressedButtons(ZuzoZizoSystem& core, int32_t frameControlId)
{
    ControlRecord* record = core.World().FindControl(frameControlId);
    // The id may belong to another sort of control; the cast then gives null and nothing happens.
    auto* frame = record ? dynamic_cast<BUTTONFRAME*>(record->object) : nullptr;
    if (!frame)
        return;
    for (int i = 0; i < frame->GetSlotCount(); ++i) {
        ControlRecord* button = frame->GetButton(i);
        Entity* entity = button ? button->entity : nullptr;
        if (!entity || entity->GetKind() != kEntityImage)
            continue;
        ImageEntity::SetTint(*entity, 0);
        entity->Redraw();
        const int32_t id = button->controlId;
        button->SetEnabled(1);
        if (ControlRecord* still = core.World().FindControl(id))
            if (const ControlMessage* leave = still->GetEventSlot(kSlotLeave)) {
                // Copied out of the slot because delivery is immediate and a handler may remove
                // the button whose record holds the original.
                ControlMessage copy = *leave;
                core.PostControlMessage(&copy, kDeliverNow);
            }
    }
}
