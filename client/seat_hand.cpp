// The own hand in columns: sorting by kind, columns rebuilt from where the
// player dropped cards, the layout of every card of a seat, dragging, and
// the automatic discard.
#include <algorithm>
#include <vector>

#include "client/card_entity.h"
#include "client/card_faces.h"
#include "client/seat_entity.h"
#include "engine/foundation/random_chance.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

namespace {

constexpr double kLayoutSpeed = 30.0;
constexpr COLORREF kRaisedTint = 0xff0000;
constexpr int32_t kDragLayer = 3000;
constexpr int32_t kOpenLayer = 10000;
constexpr int kLockSize = 3;

// Cards of one kind: one bucket per kind, at most four each.
struct Bucket {
    int count = 0;
    CardEntity* cards[kColumnRows] = {};
};

}  // namespace

// The first card's kind is the measure, so cards without an id never form a lock. Two equal cards
// stay below kLockSize and remain free to drag.
bool SeatEntity::IsLockedGroup(CardEntity* const* cards, int n)
{
    if (n < kLockSize)
        return false;
    const int kind = CardKindOf(cards[0]->GetCardId());
    if (!kind)
        return false;
    for (int i = 1; i < n; ++i)
        if (CardKindOf(cards[i]->GetCardId()) != kind)
            return false;
    return true;
}

// Call it after m_columnCount has changed, because the width follows it: 5 columns give half = 32
// * 6 / 2 = 96, so the area runs from 106 left of the anchor to 106 right of it. OnDragMoved
// clamps to this area, and OnDrop finds columns from its left edge, which lies 42 before the first
// column's slot.
void SeatEntity::SetHandArea()
{
    const POINT a = GetAnchor();
    const int32_t half = (32 * (m_columnCount + 1)) / 2;
    m_handArea = RECT{a.x - half - 10, a.y - 100, a.x + half + 10, a.y};
}

// Rows of a column must be placed in rising order, since the last call sets the count. The caller
// keeps column below kHandColumns; a row of 4 or more is kept on the card but not in the table.
void SeatEntity::PlaceColumn(int column, CardEntity* card, int row)
{
    card->SetPosition(column);
    card->SetRow(row);
    HandColumn& c = m_columns[std::size_t(column)];
    if (row < kColumnRows)
        c.cards[std::size_t(row)] = card;
    c.count = std::min(row + 1, kColumnRows);
}

// Gives the hand cards new columns and rows but moves no sprite, so a layout has to follow. Until
// the sprites stand on their new slots, RebuildColumns would read the old order of the own hand
// back from the screen.
void SeatEntity::SortHand()
{
    CountHand();
    if (m_side != kSideBottom) {
        RebuildColumns();
        return;
    }
    Bucket buckets[kKindVectorSize];
    std::vector<CardEntity*> overflow;  // past four of a kind: only a bad deal gives them
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() != kCardStateHand)
            return;
        int kind = CardKindOf(card.GetCardId());
        if (!kind)
            kind = 1;  // a card without an id still needs a place
        Bucket& b = buckets[kind];
        if (b.count < kColumnRows)
            b.cards[b.count++] = &card;
        else
            overflow.push_back(&card);
    });
    if (!overflow.empty())
        LogOverflow("同类手牌");
    m_columns = {};
    m_columnCount = 0;
    // An empty group takes no column, so column numbers stay consecutive. Cards in a locked column
    // lose their input, which keeps the group from being pulled apart.
    const auto column = [&](const std::vector<CardEntity*>& cards, bool locked) {
        if (cards.empty())
            return;
        if (m_columnCount >= kHandColumns) {
            LogOverflow("手牌列");
            return;
        }
        const int c = m_columnCount++;
        m_columns[std::size_t(c)].locked = locked;
        for (std::size_t r = 0; r < cards.size() && r < kColumnRows; ++r) {
            PlaceColumn(c, cards[r], int(r));
            cards[r]->SetInputEnabled(!locked);
        }
    };
    const auto of = [](const Bucket& b) { return std::vector<CardEntity*>(b.cards, b.cards + b.count); };
    const bool byKind = !m_setup.sortMode || *m_setup.sortMode;
    for (int value = 1; value <= 10; ++value) {
        const Bucket& small = buckets[value];
        const Bucket& big = buckets[value + 10];
        const bool smallLocked = small.count >= kLockSize, bigLocked = big.count >= kLockSize;
        // Sorted by kind, small and big cards of one value share a column unless either has three
        // or more. Two big and two small fives fill one column, the big ones in rows 0 and 1;
        // three small and one big make a locked column and a free one. A shared column thus never
        // needs more than four rows.
        if (smallLocked || bigLocked || !byKind) {
            column(of(small), smallLocked);
            if (byKind)
                column(of(big), bigLocked);
            continue;
        }
        std::vector<CardEntity*> both = of(big);
        const std::vector<CardEntity*> smalls = of(small);
        both.insert(both.end(), smalls.begin(), smalls.end());
        column(both, false);
    }
    if (!byKind)
        for (int kind = 11; kind <= kKindCount; ++kind)
            column(of(buckets[kind]), buckets[kind].count >= kLockSize);
    column(overflow, false);
    SetHandArea();
}

// For the own hand the screen is the source: cards with exactly the same sprite x form a column,
// which is why OnDrop first moves the dropped card onto a slot. Other sides get one column number
// per card in list order and leave the column table empty.
void SeatEntity::RebuildColumns()
{
    CountHand();
    std::vector<CardEntity*> hand;
    ForEachCard([&](CardEntity& card) {
        if (card.GetState() == kCardStateHand)
            hand.push_back(&card);
    });
    m_columns = {};
    if (m_side != kSideBottom) {
        for (std::size_t i = 0; i < hand.size(); ++i) {
            hand[i]->SetPosition(int32_t(i));
            hand[i]->SetRow(0);
        }
        m_columnCount = int32_t(hand.size());
        SetHandArea();
        return;
    }
    const auto x = [](CardEntity* c) { return c->Sprite() ? c->Sprite()->GetX() : 0; };
    const auto y = [](CardEntity* c) { return c->Sprite() ? c->Sprite()->GetY() : 0; };
    std::stable_sort(hand.begin(), hand.end(), [&](CardEntity* a, CardEntity* b) { return x(a) < x(b); });
    // Columns by x; within one, row 0 is the lowest card on screen.
    std::vector<std::vector<CardEntity*>> columns;
    for (std::size_t i = 0; i < hand.size(); ++i) {
        if (i == 0 || x(hand[i]) != x(hand[i - 1]))
            columns.emplace_back();
        columns.back().push_back(hand[i]);
    }
    bool overflow = false;
    if (columns.size() > std::size_t(kHandColumns)) {
        // The last columns join the last one that fits; their cards get rows
        // past the table, which only lays them out higher.
        for (std::size_t c = kHandColumns; c < columns.size(); ++c)
            columns[kHandColumns - 1].insert(columns[kHandColumns - 1].end(), columns[c].begin(), columns[c].end());
        columns.resize(kHandColumns);
        overflow = true;
    }
    m_columnCount = int32_t(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::vector<CardEntity*>& cards = columns[c];
        std::stable_sort(cards.begin(), cards.end(), [&](CardEntity* a, CardEntity* b) { return y(a) > y(b); });
        overflow = overflow || cards.size() > std::size_t(kColumnRows);
        // A column of more than four cards is never locked, even when they are all of one kind.
        const bool locked = cards.size() <= std::size_t(kColumnRows) && IsLockedGroup(cards.data(), int(cards.size()));
        m_columns[c].locked = locked;
        for (std::size_t r = 0; r < cards.size(); ++r) {
            PlaceColumn(int(c), cards[r], int(r));
            cards[r]->SetInputEnabled(!locked);
        }
    }
    if (overflow)
        LogOverflow("手牌列");
    SetHandArea();
}

// Puts one card where its state, position and row ask for. A card being dragged or still in a move
// is left alone, so it reaches its slot only through a later layout.
void SeatEntity::LayoutCard(CardEntity& card, bool timed)
{
    Entity* sprite = card.Sprite();
    Entity* board = Board();
    if (!sprite || !board || card.IsDragging() || m_world->HasApplyOnEntity(sprite->GetId()))
        return;
    const int32_t boardLayer = board->GetLayer();
    const POINT slot = SlotOf(card);
    const auto restTint = [&] {
        ImageEntity::SetTint(*sprite, card.GetTint());
        sprite->SetAlpha(1.0);
    };
    switch (card.GetState()) {
    case kCardStateHand:
        sprite->SetAngle(m_angle);
        if (timed && card.IsRaised()) {
            ImageEntity::SetTint(*sprite, kRaisedTint);
            sprite->SetAlpha(0.8);
        } else {
            restTint();
        }
        // Each column has four layers of its own, the lower row in front: rows 0 to 3 of column 2
        // get 112 down to 109 above the board, those of column 1 get 108 down to 105.
        sprite->SetLayer(boardLayer + 4 * card.GetPosition() - card.GetRow() + 104);
        card.AnimateTo(slot.x, slot.y, timed ? kMoveTimedRedraw : kMoveAtOnce, kLayoutSpeed, 0);
        break;
    case kCardStateDiscard:
        if (m_side == kSideBottom) {
            sprite->SetAngle(m_angle);
            // At most 100 above the board, so the own discards stay under the hand, whose rows 0
            // to 3 start at 101.
            sprite->SetLayer(boardLayer + 100 - card.GetPosition());
        } else {
            sprite->SetAngle(m_angle + 90.0);
            sprite->SetLayer(boardLayer + card.GetPosition() + 100);
        }
        ImageEntity::SetTint(*sprite, card.GetTint());
        card.AnimateTo(slot.x, slot.y, timed ? kMoveTimedRedraw : kMoveAtOnce, kLayoutSpeed, 0);
        break;
    case kCardStateOpen:
        sprite->SetAngle(m_angle + 90.0);
        sprite->SetAlpha(1.0);
        sprite->SetLayer(kOpenLayer);
        m_core.MoveEntityTo(sprite, slot.x, slot.y);
        if (timed) {
            card.SetFaceUp(1);
            card.UpdateFace();
        }
        break;
    case kCardStateMeld:
        sprite->SetAngle(m_angle);
        ImageEntity::SetTint(*sprite, card.GetTint());
        sprite->SetLayer(boardLayer + card.GetPosition() - card.GetRow() + 50);
        card.AnimateTo(slot.x, slot.y, timed ? kMoveTimed : kMoveAtOnce, kLayoutSpeed, 0);
        break;
    default: break;
    }
    sprite->Redraw();
}

void SeatEntity::LayoutHand()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    ForEachCard([&](CardEntity& card) { LayoutCard(card, true); });
    m_layingOut = false;
}

// Covers the same cards as LayoutHand, whatever their state, but puts them on their slots at once,
// without the raised tint and without turning an open card face up.
void SeatEntity::LayoutHandColumns()
{
    if (m_layingOut)
        return;
    m_layingOut = true;
    ForEachCard([&](CardEntity& card) { LayoutCard(card, false); });
    m_layingOut = false;
}

bool SeatEntity::AnyCardMoving()
{
    bool moving = false;
    ForEachCard([&](CardEntity& card) {
        if (card.Sprite() && m_world->HasApplyOnEntity(card.Sprite()->GetId()))
            moving = true;
    });
    return moving;
}

void SeatEntity::OnDragMoved(const MessageData& data)
{
    const MouseState* state = data.As<MouseState>();
    CardEntity* card = state ? CardOfControl(*m_world, state->hoveredControl) : nullptr;
    if (!card || !HasChild(card->GetControlId()) || card->GetSide() != kSideBottom)
        return;
    // A new drag waits until the seat's cards are at rest, because RebuildColumns would take a
    // card caught between two slots for a column of its own. The card already being dragged
    // passes.
    if (m_dragCard != card->GetControlId() && AnyCardMoving())
        return;
    m_dragCard = card->GetControlId();
    card->SetDragging(1);
    m_drag = *state;
    m_drag.x = std::clamp<int32_t>(state->x, m_handArea.left, std::max(m_handArea.left, m_handArea.right));
    m_drag.y = std::clamp<int32_t>(state->y, m_handArea.top, std::max(m_handArea.top, m_handArea.bottom));
    if (Entity* sprite = card->Sprite()) {
        m_core.MoveEntityTo(sprite, m_drag.x, m_drag.y);
        sprite->SetLayer(kDragLayer);
        sprite->Redraw();
    }
}

void SeatEntity::OnDrop()
{
    CardEntity* card = CardOfControl(*m_world, m_dragCard);
    m_dragCard = 0;
    if (!card || !HasChild(card->GetControlId()) || card->GetState() != kCardStateHand) {
        LayoutHand();
        return;
    }
    card->SetDragging(0);
    Entity* sprite = card->Sprite();
    if (!sprite)
        return;
    const RECT area = m_handArea;
    const int32_t x = m_drag.x;
    // The first column's slot is at left + 42 and the last at right - 42, so this is more than
    // half a column step outside them. The sprite goes to left + 10 or right - 10, a full step of
    // 32 beyond the outer column, where its x makes it a column of its own.
    if (x < area.left + 26 || x > area.right - 26) {
        // A new column at that edge.
        m_core.MoveEntityTo(sprite, x < area.left + 26 ? area.left + 10 : area.right - 10, area.bottom);
        RebuildColumns();
        LayoutHand();
        return;
    }
    int target = -1;
    if (x < area.left + 42) {
        target = 0;
    } else if (x > area.right - 42) {
        target = m_columnCount - 1;
    } else {
        // Within 7 of a slot the card joins that column; elsewhere it stays where it was dropped
        // and its x starts a new column. At left + 110, f is 2 and g is 4, so it joins column 2;
        // at left + 116, g is 10 and it lands between columns 2 and 3.
        const int32_t f = (x - area.left - 42) / 32, g = (x - area.left - 42) % 32;
        target = g <= 7 ? f : g >= 25 ? f + 1 : -1;
    }
    if (target >= m_columnCount)
        target = m_columnCount - 1;
    if (target >= 0) {
        const HandColumn& column = m_columns[std::size_t(target)];
        const bool own = target == card->GetPosition();
        // A fifth card is refused, but a card dropped on its own column is already in the count
        // and may return to its row.
        if ((column.count > 3 && !own) || column.locked) {
            LayoutHand();  // back to its old slot
            return;
        }
        // On top of that column.
        const POINT slot = HandSlot(Frame(), target, own ? card->GetRow() : column.count);
        m_core.MoveEntityTo(sprite, slot.x, slot.y);
    }
    RebuildColumns();
    LayoutHand();
}

// Walks the hand in list order and draws once for each candidate; the first draw that succeeds
// posts that card as a discard. If none does, the last candidate goes out as kEventAutoDiscard,
// and without candidates nothing is posted. Both messages carry the control id, not the card id.
void SeatEntity::AutoDiscard()
{
    CardEntity* last = nullptr;
    int candidates = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
        CardEntity* card = CardAt(i);
        if (!card || card->GetState() != kCardStateHand || !IsCardId(card->GetCardId()))
            continue;
        // A candidate's column must be at least the number of candidates before it. With cards in
        // columns 0, 0 and 1, the first is taken, the second is passed over since 0 < 1, and the
        // third is taken.
        if (CountKind(card->GetCardId()) >= kLockSize || card->GetPosition() < candidates)
            continue;
        ++candidates;
        last = card;
        if (RandomChance(100, 40)) {
            m_world->PostMessage(kEventDiscard, MessageData::Word(card->GetControlId()));
            return;
        }
    }
    if (last)
        m_world->PostMessage(kEventAutoDiscard, MessageData::Word(last->GetControlId()));
}
