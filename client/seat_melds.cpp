// A seat's melds and their hu-xi, its settlement score, the hover on a
// meld, the discard viewer and the seat's message handler.
#include "client/card_entity.h"
#include "client/meld_points.h"
#include "client/seat_entity.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr COLORREF kViewTint = 255;
constexpr uint32_t kSystemCursor = 85;
constexpr int32_t kMinusCode = 11;
constexpr int32_t kPlusCode = 12;
constexpr int32_t kUnitCode = 16;
constexpr int32_t kRollPeriod = 40;

}  // namespace

// The current meld count becomes the new meld's index and the argument order its rows; a null card
// is skipped. The cards must be taken as meld cards before RebuildColumns runs, since that gathers
// whatever is still in the hand state.
void SeatEntity::AddMeld(CardEntity* a, CardEntity* b, CardEntity* c, CardEntity* d)
{
    const int32_t meld = m_meldCount;
    CardEntity* cards[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
        CardEntity* card = cards[k];
        if (!card)
            continue;
        if (ControlRecord* record = card->GetRecord())
            record->SetEventSlot(0, 0, 0, MessageData{});
        card->SetInputEnabled(0);
        TakeCard(card, kCardStateMeld, meld, k);
    }
    m_meldCount = meld + 1;
    RebuildColumns();
    LayoutHand();
}

void SeatEntity::ShowMeld(int32_t type, const int32_t cards[4])
{
    if (!cards)
        return;
    // A meld worth nothing neither sounds nor touches the counter.
    if (const int32_t points = MeldHuXi(type, cards, m_side == kSideBottom))
        ShowHuPoints(points);
}

// The sum is kept in m_huTotal even without a counter. The counter rolls to the total, not by the
// increment: 3 points on top of 6 roll it to 9. Its running effects are stopped first, so an
// earlier roll does not compete with the new one.
void SeatEntity::ShowHuPoints(int32_t points)
{
    m_world->GetSoundPlayer().PlayEffectFile("胡点.wav");
    m_huTotal += points;
    DigitCounter* counter = Counter();
    if (counter && counter->GetAnchor()) {
        m_core.StopEntityApplies(counter->GetAnchor()->GetId(), 3, kCancelFreeMessage);
        counter->RollTo(m_huTotal, 1, kRollPeriod, 0, MessageData{}, 0);
    }
    if (Entity* effect = MarkEntity(m_marks.huEffect)) {
        const Entity* anchor = counter ? counter->GetAnchor() : nullptr;
        const POINT at = anchor ? POINT{anchor->GetX(), anchor->GetY()} : HuCounterPoint();
        m_core.MoveEntityTo(effect, at.x, at.y);
        effect->SetAngle(0.0);
        FrameSetEntity::Play(*effect);
        m_core.ShowEntity(effect, 1);
    }
}

// ShowScoreChange borrows the same counter, moving it to the seat's anchor and adding a sign and a
// unit; this puts it back beside the board and takes both off.
void SeatEntity::ResetHuPoints()
{
    m_huTotal = 0;
    const POINT at = HuCounterPoint();
    if (DigitCounter* counter = Counter()) {
        const Entity* board = Board();
        counter->SetAngle(0.0);
        if (board) {
            // Beside the board as if it stood upright, then turned with it.
            counter->MoveTo(board->GetX() + (m_side == kSideRight ? -125 : 125), board->GetY());
            counter->RotateAbout(board->GetX(), board->GetY(), m_angle);
        }
        counter->SetValue(0);
        counter->HideSign();
        counter->HideUnit();
        counter->Hide();
    }
    if (Entity* effect = MarkEntity(m_marks.huEffect))
        m_core.MoveEntityTo(effect, at.x, at.y);
}

// Goes by the side, not by m_angle. The left and right seats both end up 125 below the board's
// centre, because the right one's negative dx is subtracted; the bottom seat gets 125 to the right
// and the top one 125 to the left.
POINT SeatEntity::HuCounterPoint() const
{
    const Entity* board = Board();
    if (!board)
        return POINT{0, 0};
    // Beside the board, turned with it about its centre.
    const int32_t dx = m_side == kSideRight ? -125 : 125;
    switch (m_side) {
    case kSideLeft: return POINT{board->GetX(), board->GetY() + dx};
    case kSideRight: return POINT{board->GetX(), board->GetY() - dx};
    case kSideTop: return POINT{board->GetX() - dx, board->GetY()};
    default: return POINT{board->GetX() + dx, board->GetY()};
    }
}

void SeatEntity::ShowHuCounter()
{
    if (DigitCounter* counter = Counter())
        counter->Show();
    if (Entity* label = MarkEntity(m_marks.huLabel)) {
        const POINT at = HuCounterPoint();
        // For the bottom, left and right seats this is 40 further from the board than the counter.
        m_core.MoveEntityTo(label, m_side == kSideBottom ? at.x + 40 : at.x, m_side == kSideBottom ? at.y : at.y + 40);
        m_core.ShowEntity(label, 1);
    }
}

void SeatEntity::HideHuCounter()
{
    if (DigitCounter* counter = Counter())
        counter->Hide();
    if (Entity* label = MarkEntity(m_marks.huLabel))
        m_core.ShowEntity(label, 0);
}

// Leaves m_huTotal alone. The sign is a separate image and the digits show the absolute value: -15
// gives the minus sign and 15 in the loss digits, while 0 has no sign and uses the plain digits.
void SeatEntity::ShowScoreChange(int32_t change)
{
    DigitCounter* counter = Counter();
    if (!counter)
        return;
    const POINT at = GetAnchor();
    counter->SetAngle(0.0);
    counter->MoveTo(at.x, at.y);
    const ImageRef* digits = &m_setup.plainDigits;
    if (change < 0) {
        counter->ShowSign(kMinusCode);
        digits = &m_setup.lossDigits;
    } else if (change > 0) {
        counter->ShowSign(kPlusCode);
        digits = &m_setup.winDigits;
    } else {
        counter->HideSign();
    }
    counter->ShowUnit(kUnitCode);
    counter->SetValueAndStyle(change < 0 ? -change : change, *digits);
    // Almost transparent before it is shown, so that it does not flash up at full strength ahead
    // of the fade.
    counter->SetAlpha(0.01);
    counter->Show();
    if (Entity* anchor = counter->GetAnchor())
        m_core.ApplyFade(anchor, 0.03, 1.0, 0, 0, 0, MessageData{}, 0, 0);
}

void SeatEntity::SelectColumn(int32_t meld)
{
    ForEachCard([&](CardEntity& card) {
        // The state has to be tested too: positions count separately for hand, discards and melds,
        // so the number alone would also match other cards.
        if (card.GetState() == kCardStateMeld && card.GetPosition() == meld) {
            card.SetMeldHover(1);
            card.UpdateFace();
        }
    });
}

void SeatEntity::UnselectColumn(int32_t meld)
{
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() == kCardStateMeld && card.GetPosition() == meld) {
            card.SetMeldHover(0);
            card.UpdateFace();
        }
    });
}

void SeatEntity::ViewDiscards(uint32_t code, const MessageData& data)
{
    const SeatFrame frame = Frame();
    const int32_t count = m_discardCount;
    if (code == kSeatViewRestore) {
        // A restore that names a card still in this discard row is ignored, so the view stays.
        if (CardEntity* named = CardOfControl(*m_world, data.AsWord());
            named && HasChild(named->GetControlId()) && named->GetState() == kCardStateDiscard)
            return;
        m_core.SendControlMessage(kEventViewDiscards, MessageData{}, 0, kDeliverQueued);
    } else {
        m_core.SendControlMessage(kSystemCursor, MessageData::Borrow("看废牌"), 0, kDeliverQueued);
    }
    ForEachCard([&](CardEntity& card) {
        Entity* sprite = card.Sprite();
        if (!sprite || card.GetState() != kCardStateDiscard)
            return;
        const int32_t k = card.GetPosition();
        POINT at = DiscardSlot(frame, k);
        if (code == kSeatViewRestore) {
            // Back as the layout lays the row.
            sprite->SetAngle(m_side == kSideBottom ? m_angle : m_angle + 90.0);
            ImageEntity::SetTint(*sprite, card.GetTint());
            sprite->SetAlpha(1.0);
        } else {
            ImageEntity::SetTint(*sprite, kViewTint);
            sprite->SetAlpha(0.7);
            if (code == kSeatViewSpread) {
                // The newest card keeps its slot and the older ones line up from it in steps of
                // 32. With ten cards, card 0 stands 288 above it for the bottom seat, 288 to the
                // left for the right seat and 288 to the right for the others.
                at = DiscardSlot(frame, count - 1);
                if (m_side == kSideBottom)
                    at.y += 32 * (k - count + 1);
                else if (m_side == kSideRight)
                    at.x += 32 * (k - count + 1);
                else
                    at.x += 32 * (count - k - 1);
            }
        }
        // Highlighting changes only tint and alpha; the cards stay where they are.
        if (code != kSeatViewHighlight)
            m_core.MoveEntityTo(sprite, at.x, at.y);
        sprite->Redraw();
    });
}

// Dragging and meld hover answer 0; the other codes, unknown ones and a null message answer 1.
int SeatEntity::OnMessage(ControlMessage* message)
{
    if (!message)
        return 1;
    switch (message->code) {
    case kSeatDropped: OnDrop(); return 1;
    case kSeatRelayout: LayoutHand(); return 1;
    case kSeatDragMoved: OnDragMoved(message->data); return 0;
    case kSeatMeldEnter:
    case kSeatMeldLeave:
        // The message carries a card's control id, and the card's position gives the meld. The
        // child test drops messages about cards this seat does not hold.
        if (CardEntity* card = CardOfControl(*m_world, message->data.AsWord()); card && HasChild(card->GetControlId())) {
            if (message->code == kSeatMeldEnter)
                SelectColumn(card->GetPosition());
            else
                UnselectColumn(card->GetPosition());
        }
        return 0;
    case kSeatViewHighlight:
    case kSeatViewRestore:
    case kSeatViewSpread: ViewDiscards(message->code, message->data); return 1;
    default: return 1;
    }
}
