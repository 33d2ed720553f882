// A seat's melds and their hu-xi, its settlement score, the hover on a
// meld, the discard viewer and the seat's message handler.
#include "client/card_entity.h"
#include "client/meld_points.h"
#include "client/seat_entity.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr COLORREF kViewTint = 255;
constexpr uint32_t kSystemCursor = 85;

}  // namespace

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
        TakeCard(card, kCardInMeld, meld, k);
    }
    m_meldCount = meld + 1;
    RebuildColumns();
    LayoutHand();
}

void SeatEntity::ShowMeld(int32_t type, const int32_t cards[4])
{
    if (!cards)
        return;
    if (const int32_t points = MeldHuXi(type, cards, m_side == kSideBottom))
        ShowHuPoints(points);
}

void SeatEntity::ShowHuPoints(int32_t points)
{
    m_world->GetSoundPlayer().PlayEffectFile("胡点.wav");
    m_huTotal += points;
    if (Entity* effect = MarkEntity(m_marks.huEffect)) {
        const POINT at = HuCounterPoint();
        m_core.MoveEntityTo(effect, at.x, at.y);
        effect->SetAngle(0.0);
        m_core.ShowEntity(effect, 1);
    }
}

void SeatEntity::ResetHuPoints()
{
    m_huTotal = 0;
    if (Entity* effect = MarkEntity(m_marks.huEffect)) {
        const POINT at = HuCounterPoint();
        m_core.MoveEntityTo(effect, at.x, at.y);
    }
}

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
    if (Entity* label = MarkEntity(m_marks.huLabel)) {
        const POINT at = HuCounterPoint();
        m_core.MoveEntityTo(label, m_side == kSideBottom ? at.x + 40 : at.x, m_side == kSideBottom ? at.y : at.y + 40);
        m_core.ShowEntity(label, 1);
    }
}

void SeatEntity::HideHuCounter()
{
    if (Entity* label = MarkEntity(m_marks.huLabel))
        m_core.ShowEntity(label, 0);
}

void SeatEntity::ShowScoreChange(int32_t /*change*/) {}

void SeatEntity::SelectColumn(int32_t meld)
{
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() == kCardInMeld && card.GetPosition() == meld) {
            card.SetMeldHover(1);
            card.UpdateFace();
        }
    });
}

void SeatEntity::UnselectColumn(int32_t meld)
{
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() == kCardInMeld && card.GetPosition() == meld) {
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
        if (CardEntity* named = CardOfControl(*m_world, data.AsWord());
            named && HasChild(named->GetControlId()) && named->GetState() == kCardDiscarded)
            return;
        m_core.SendControlMessage(kEventViewDiscards, MessageData{}, 0, kDeliverQueued);
    } else {
        m_core.SendControlMessage(kSystemCursor, MessageData::Borrow("看废牌"), 0, kDeliverQueued);
    }
    ForEachCard([&](CardEntity& card) {
        Entity* sprite = card.Sprite();
        if (!sprite || card.GetState() != kCardDiscarded)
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
                at = DiscardSlot(frame, count - 1);
                if (m_side == kSideBottom)
                    at.y += 32 * (k - count + 1);
                else if (m_side == kSideRight)
                    at.x += 32 * (k - count + 1);
                else
                    at.x += 32 * (count - k - 1);
            }
        }
        if (code != kSeatViewHighlight)
            m_core.MoveEntityTo(sprite, at.x, at.y);
        sprite->Redraw();
    });
}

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
