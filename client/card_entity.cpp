/*
 * Runs one table card: its stored side, state, id and flags decide which mouse slots it fills and
 * which picture its sprite shows, and mouse and move messages come back through OnMessage. The
 * setters only store values; UpdateFace turns them into slots and a picture, so it has to follow
 * such a change. Apart from a small lift at the turn-up step, the card doesn't place itself but
 * reports to its parent seat and asks for a relayout. Until RegisterHandlers has bound a sprite,
 * the drawing and moving methods do nothing.
 */
#include "client/card_entity.h"

#include "client/card_faces.h"
#include "engine/foundation/screen_camera.h"
#include "engine/runtime/apply.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/mouse_state.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr int kSpriteLayer = 4;
constexpr uint32_t kSystemCursor = 85;
const char kTouchSound[] = "接触到牌.wav";
// The slots a card may fill, cleared before each state sets its own.
constexpr int kCardSlots[] = {kSlotEnter, kSlotLeave, kSlotRightDrag, kSlotRightUp, kSlotClick, kSlotLeftUp};

}  // namespace

CardEntity::CardEntity(ZuzoZizoSystem& core, int32_t index) : m_core(core), m_index(index) {}

void CardEntity::RegisterHandlers()
{
    // The sprite starts off screen at -100, -100, so nothing shows before the card gets its first
    // place. If it can't be made, the card stays unbound and takes no event id.
    Entity* sprite = m_world->CreateEntity(kEntityImage, "主牌体", -100, -100, 0, 0, 0.0, 0, 0, 1.0);
    if (!sprite)
        return;
    ImageEntity::SetImage(*m_world, *sprite, 0, 0, 0, 0, 0, m_tint);
    sprite->Place(m_world->GetScreen(), kSpriteLayer);
    m_world->BindControl(m_record, sprite, kRecordBindFlags);
    m_eventId = m_world->NewEventId();
}

Entity* CardEntity::Sprite() const { return m_record ? m_record->entity : nullptr; }

// A refused id also wipes the old one: a card holding 12 that is given 80 ends up with -1, shows
// its back and takes no input.
void CardEntity::SetCardId(int32_t card) { m_cardId = IsCardId(card) ? card : -1; }

void CardEntity::ClearFlags()
{
    m_faceUp = m_raised = m_inputEnabled = m_dragging = m_meldHover = 0;
}

void CardEntity::SetPictures(uint32_t facePicture, uint32_t backPicture)
{
    m_facePicture = facePicture;
    m_backPicture = backPicture;
}

ImageRef CardEntity::GetFaceCell(int card) const { return FaceCell(m_facePicture, m_backPicture, card); }
ImageRef CardEntity::GetKindCell(int kind) const { return KindCell(m_facePicture, m_backPicture, kind); }

void CardEntity::UpdateFace()
{
    if (!m_record)
        return;
    // Cleared in full first, so that a card leaving the hand for a meld keeps no drag or play slot
    // from before.
    for (const int slot : kCardSlots)
        m_record->SetEventSlot(slot, 0, 0, MessageData{});
    const int32_t self = GetControlId();
    if (m_side == kSideBottom && m_state == kCardStateHand) {
        // The slot number doubles as the message code and the card is its own receiver, which is
        // why OnMessage can switch on the slot constants.
        for (const int slot : {kSlotEnter, kSlotLeave, kSlotRightDrag, kSlotRightUp, kSlotLeftUp})
            m_record->SetEventSlot(slot, uint32_t(slot), self, MessageData{});
    } else if (m_side == kSideBottom && m_state == kCardStateMeld) {
        for (const int slot : {kSlotEnter, kSlotLeave})
            m_record->SetEventSlot(slot, uint32_t(slot), self, MessageData{});
    }
    // Emptied slots through slot 0 so that a card without input lets the
    // mouse through to what lies under it.
    if (!m_record->HasEventSlots())
        m_record->SetEventSlot(0, 0, 0, MessageData{});
    Entity* sprite = Sprite();
    if (!sprite)
        return;
    // Hovering shows the face of a meld card even when it lies face down. Id -1 picks the back,
    // and so does a face-up card whose id isn't known.
    const ImageRef cell = (m_faceUp || m_meldHover) ? GetFaceCell(m_cardId) : GetFaceCell(-1);
    sprite->SetSize(kCardWidth, kCardHeight);
    ImageEntity::SetPicture(*m_world, *sprite, cell.imageId, cell.sourceX, cell.sourceY, cell.width, cell.height,
                            0, m_tint);
    sprite->Redraw();
}

void CardEntity::SetTint(COLORREF tint)
{
    // Kept even without a sprite, because RegisterHandlers and UpdateFace draw with the stored
    // tint.
    m_tint = tint;
    if (Entity* sprite = Sprite()) {
        ImageEntity::SetTint(*sprite, tint);
        sprite->Redraw();
    }
}

void CardEntity::Show()
{
    if (Entity* sprite = Sprite())
        m_core.ShowEntity(sprite, 1);
}

void CardEntity::Hide()
{
    if (Entity* sprite = Sprite())
        m_core.ShowEntity(sprite, 0);
}

void CardEntity::AnimateTo(int32_t x, int32_t y, int mode, double speed, uint32_t sequence)
{
    Entity* sprite = Sprite();
    // A card already in place gets no completion message either, so the two turning modes don't
    // turn it over in that case.
    if (!sprite || (sprite->GetX() == x && sprite->GetY() == y))
        return;
    // Asked again while on its way there (a relayout for each card that
    // lands in one frame): once is enough. Every further move would land as
    // well and ask for as many relayouts again.
    if (mode != kMoveAtOnce && m_world->HasApplyHeadingTo(sprite->GetId(), x, y))
        return;
    uint32_t completion = 0;
    switch (mode) {
    case kMoveAtOnce:
        // A move at once has no completion to wait for, so the seat is told here. The check for an
        // unchanged place above stops a relayout to the same spot from asking for yet another one.
        m_core.MoveEntityTo(sprite, x, y);
        SendToSeat(kSeatRelayout);
        return;
    case kMoveTimed:
    case kMoveTimedRedraw: completion = kCardRedraw; break;
    case kMoveThenFaceUp: completion = kCardTurnFaceUp; break;
    case kMoveThenFaceDown: completion = kCardTurnFaceDown; break;
    default: return;
    }
    // The completion code comes back to this control when the move ends; OnMessage then redraws or
    // turns the card and asks for the relayout.
    m_core.ApplyMoveTo(sprite, sequence, x, y, speed, 0, completion, MessageData{}, GetControlId());
}

bool CardEntity::TakesInput() const { return m_inputEnabled && m_faceUp && m_cardId >= 0; }

bool CardEntity::IsPlayable() const { return TakesInput() && m_side == kSideBottom && m_state == kCardStateHand; }

void CardEntity::SendToSeat(uint32_t code) { SendToParent(code, MessageData{}); }

bool CardEntity::SpriteIsMoving() const
{
    const Entity* sprite = Sprite();
    return sprite && m_world->HasApplyOnEntity(sprite->GetId());
}

int32_t CardEntity::ViewHeight() const { return m_core.GetViewHeight(); }

void CardEntity::OnEnter()
{
    if (m_state == kCardStateMeld) {
        m_meldHover = 1;
        SendToParent(kSeatMeldEnter, MessageData::Word(GetControlId()));
        return;
    }
    // Lifts the offered card by 10 pixels: in a view 600 high it goes from y 200 to 190. A card
    // still moving is left alone, so the lift doesn't disturb its move.
    if (m_state == kCardStateFanXin && !SpriteIsMoving()) {
        m_world->GetSoundPlayer().PlayEffectFile(kTouchSound);
        if (Entity* sprite = Sprite())
            m_core.MoveEntityTo(sprite, sprite->GetX(), ViewHeight() / 3 - 10);
    }
    if (IsPlayable()) {
        // Only the flag changes here; the relayout leaves it to the seat to show the card raised.
        m_raised = 1;
        m_world->GetSoundPlayer().PlayEffectFile(kTouchSound);
        SendToSeat(kSeatRelayout);
    }
}

void CardEntity::OnLeave()
{
    if (m_state == kCardStateMeld) {
        m_meldHover = 0;
        SendToParent(kSeatMeldLeave, MessageData::Word(GetControlId()));
        return;
    }
    // Puts the card back on the line at a third of the view height, the one OnEnter lifted it
    // from.
    if (m_state == kCardStateFanXin && !SpriteIsMoving()) {
        if (Entity* sprite = Sprite())
            m_core.MoveEntityTo(sprite, sprite->GetX(), ViewHeight() / 3);
    }
    if (IsPlayable()) {
        m_dragging = 0;
        m_raised = 0;
        SendToSeat(kSeatRelayout);
    }
}

int CardEntity::OnLeftUp()
{
    if (!TakesInput())
        return 1;
    // Here the card takes input but isn't in the own hand, the one case that returns 0. OnRightUp
    // makes the same distinction.
    if (!IsPlayable())
        return 0;
    // The card changes nothing of its own on a play. It posts its control id, which CardOfControl
    // can turn back into the card.
    m_world->PostMessage(kEventDiscard, MessageData::Word(GetControlId()));
    return 1;
}

int CardEntity::OnRightUp()
{
    if (!TakesInput())
        return 1;
    if (!IsPlayable())
        return 0;
    // The drag flag is dropped before the seat hears of the release, so the seat doesn't find the
    // card still dragging.
    m_dragging = 0;
    m_core.SendControlMessage(kEventViewDiscards, MessageData{}, 0, kDeliverQueued);
    SendToSeat(kSeatDropped);
    return 1;
}

void CardEntity::OnRightDrag(const ControlMessage& message)
{
    if (!IsPlayable())
        return;
    m_dragging = 1;
    // The message is queued, yet borrowing the text is enough because a string literal outlives
    // the queue.
    m_core.SendControlMessage(kSystemCursor, MessageData::Borrow("移牌"), 0, kDeliverQueued);
    // The seat learns the card from the state: it names this card whatever
    // lay under the pointer when the drag began.
    MouseState state;
    if (const MouseState* sent = message.data.As<MouseState>())
        state = *sent;
    state.hoveredControl = GetControlId();
    // Sent as a copy, since the local state is gone once this method returns.
    SendToParent(kSeatDragMoved, MessageData::CopyOf(state));
}

int CardEntity::OnMessage(ControlMessage* message)
{
    if (!message)
        return 1;
    // Slot codes and move completions share this switch, so their values must stay distinct. Codes
    // 31 and 33 mean something else when sent to the seat: a drag and a meld hover.
    switch (message->code) {
    case kSlotEnter: OnEnter(); return 1;
    case kSlotLeave: OnLeave(); return 1;
    case kSlotLeftUp: return OnLeftUp();
    case kSlotRightUp: return OnRightUp();
    case kSlotRightDrag: OnRightDrag(*message); return 1;
    case kCardTurnFaceUp:
        m_faceUp = 1;
        UpdateFace();
        SendToSeat(kSeatRelayout);
        return 1;
    case kCardTurnFaceDown:
        m_faceUp = 0;
        UpdateFace();
        SendToSeat(kSeatRelayout);
        return 1;
    case kCardRedraw:
        UpdateFace();
        SendToSeat(kSeatRelayout);
        return 1;
    default: return 1;
    }
}

CardEntity* CardOfControl(EntityManager& world, int32_t controlId)
{
    // Control id 0 stands for no control, and the cast gives null for a control that isn't a card.
    ControlRecord* record = controlId ? world.FindControl(controlId) : nullptr;
    return record ? dynamic_cast<CardEntity*>(record->object) : nullptr;
}
