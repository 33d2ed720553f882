// One of the table's 80 cards: an engine control bound to its sprite, an
// image entity that shows the card's face or back. The card knows its server
// id, the seat that holds it and that seat's screen side, and its state; a
// face-up card of the own hand takes the mouse (touch, drag, play by click).
// The seat that holds the card is its parent control and hears of its moves.
#pragma once
#include <cstdint>

#include "engine/runtime/engine_object.h"
#include "engine/runtime/image_ref.h"
#include "platform/base/win_types.h"

class Entity;
class ZuzoZizoSystem;

// Where a card is.
enum CardState : int32_t {
    kCardStateTaken = 0,    // taken out of the wall, not yet placed
    kCardStateWall = 1,
    kCardStateHand = 2,
    kCardStateMeld = 3,
    kCardStateDiscard = 4,
    kCardStateOpen = 5,     // the card lying open for claims
    kCardStateFanXin = 7,   // a face-down wall card offered at the turn-up step
    kCardStateTurned = 8,   // the card turned up at that step
};

// Screen sides of a seat.
enum : int32_t {
    kSideLeft = 0,
    kSideTop = 1,
    kSideRight = 2,
    kSideBottom = 3,  // the own seat
};

// How AnimateTo moves the sprite.
enum : int {
    kMoveAtOnce = 0,
    kMoveTimed = 1,
    kMoveTimedRedraw = 2,
    kMoveThenFaceUp = 5,
    kMoveThenFaceDown = 6,
};

// Engine events a card raises and the codes it sends to its seat.
constexpr uint32_t kEventDiscard = 210028;
constexpr uint32_t kEventViewDiscards = 210020;
constexpr uint32_t kSeatRelayout = 14;
constexpr uint32_t kSeatDragMoved = 31;
constexpr uint32_t kSeatDropped = 7;
constexpr uint32_t kSeatMeldEnter = 33;
constexpr uint32_t kSeatMeldLeave = 34;
// Completion codes of the card's own moves.
constexpr uint32_t kCardTurnFaceUp = 31;
constexpr uint32_t kCardTurnFaceDown = 32;
constexpr uint32_t kCardRedraw = 33;

constexpr COLORREF kNoTint = 0xff00ff;

class CardEntity : public EngineObject {
public:
    CardEntity(ZuzoZizoSystem& core, int32_t index);

    // Makes the sprite on screen layer 4, binds it and takes an event id.
    void RegisterHandlers() override;
    int OnMessage(ControlMessage* message) override;

    // The event slots for the current state, then the face or the back.
    void UpdateFace();
    void SetPictures(uint32_t facePicture, uint32_t backPicture);
    ImageRef GetFaceCell(int card) const;
    ImageRef GetKindCell(int kind) const;
    void SetTint(COLORREF tint);
    void Show();
    void Hide();
    void AnimateTo(int32_t x, int32_t y, int mode, double speed, uint32_t sequence);

    // A face-up card of the own hand with input on: one the player may play.
    bool IsPlayable() const;
    // Input on, face up, an id.
    bool TakesInput() const;

    Entity* Sprite() const;
    ZuzoZizoSystem& Core() const { return m_core; }

    int32_t GetCardId() const { return m_cardId; }
    // Ids outside 0..79 are refused: the card keeps -1.
    void SetCardId(int32_t card);
    int32_t GetOwner() const { return m_owner; }
    void SetOwner(int32_t seat) { m_owner = seat; }
    int32_t GetSide() const { return m_side; }
    void SetSide(int32_t side) { m_side = side; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    int32_t IsFaceUp() const { return m_faceUp; }
    void SetFaceUp(int32_t on) { m_faceUp = on; }
    int32_t IsRaised() const { return m_raised; }
    void SetRaised(int32_t on) { m_raised = on; }
    int32_t IsInputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(int32_t on) { m_inputEnabled = on; }
    int32_t IsDragging() const { return m_dragging; }
    void SetDragging(int32_t on) { m_dragging = on; }
    int32_t IsMeldHover() const { return m_meldHover; }
    void SetMeldHover(int32_t on) { m_meldHover = on; }
    // Hand: column; meld: meld index; discard row: place in the row.
    int32_t GetPosition() const { return m_position; }
    void SetPosition(int32_t position) { m_position = position; }
    // Hand: row in the column; meld: place in the meld.
    int32_t GetRow() const { return m_row; }
    void SetRow(int32_t row) { m_row = row; }
    int32_t GetIndex() const { return m_index; }
    COLORREF GetTint() const { return m_tint; }
    uint32_t GetEventId() const { return m_eventId; }
    // Face up, raised, input, dragging and meld hover all cleared.
    void ClearFlags();

private:
    void SendToSeat(uint32_t code);
    void OnEnter();
    void OnLeave();
    int OnLeftUp();
    int OnRightUp();
    void OnRightDrag(const ControlMessage& message);
    bool SpriteIsMoving() const;
    int32_t ViewHeight() const;

    ZuzoZizoSystem& m_core;
    int32_t m_cardId = -1;
    int32_t m_owner = -1;
    int32_t m_side = -1;
    int32_t m_state = kCardStateWall;
    int32_t m_faceUp = 0;
    int32_t m_raised = 0;
    int32_t m_inputEnabled = 0;
    int32_t m_dragging = 0;
    int32_t m_meldHover = 0;
    int32_t m_position = -1;
    int32_t m_row = -1;
    int32_t m_index = 0;
    uint32_t m_facePicture = 0;
    uint32_t m_backPicture = 0;
    COLORREF m_tint = kNoTint;
    uint32_t m_eventId = 0;
};

// The card bound to a control id in that world, or null.
CardEntity* CardOfControl(EntityManager& world, int32_t controlId);
