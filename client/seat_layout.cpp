/*
 * Turns a seat's frame into screen points for its cards, marks and displays. SeatAnchor comes
 * first, from the name board; the card slots then step from that anchor or from the view's edges
 * by fixed card widths and row steps. Nothing is stored or moved here, so callers must have the
 * frame's counts up to date before they ask for hand slots.
 */
#include "client/seat_layout.h"

#include <algorithm>

#include "client/card_entity.h"

namespace {

constexpr int32_t kCard = 32;      // a card's width, the step between columns
constexpr int32_t kRowStep = 30;   // the visible part of a card under the next
constexpr int32_t kCardHeight = 126;

bool Upright(const SeatFrame& f) { return f.side == kSideBottom; }
bool Sideways(const SeatFrame& f) { return f.side == kSideLeft || f.side == kSideRight; }
// +1 on the left, -1 on the right: the direction toward the middle of the table.
int32_t Inward(const SeatFrame& f) { return f.side == kSideLeft ? 1 : -1; }

POINT At(int32_t x, int32_t y) { return POINT{x, y}; }

}  // namespace

// The reach is half the board plus half a card: a board 100 high gives (100 + 126) / 2 = 113.
POINT SeatAnchor(int32_t side, int32_t boardX, int32_t boardY, int32_t boardHeight)
{
    const int32_t reach = (boardHeight + kCardHeight) / 2;
    switch (side) {
    case kSideBottom: return At(boardX, boardY - reach);
    case kSideLeft: return At(boardX + reach, boardY);
    case kSideRight: return At(boardX - reach, boardY);
    default: return At(0, 0);
    }
}

POINT HandSlot(const SeatFrame& f, int32_t column, int32_t row)
{
    const POINT a = f.anchor;
    // Columns are centred on the anchor: of five, column 0 stands 64 left of it and column 4
    // stands 64 right.
    if (Upright(f))
        return At(a.x + kCard * column - (kCard * std::max(f.columnCount - 1, 0)) / 2, a.y - kRowStep * row);
    if (!Sideways(f))
        return a;
    // A side hand is a tight stack, about 3 pixels a card. Eleven cards give a spread of 16, so on
    // the left column 0 lies 16 below the anchor and column 10 lies 16 above; the right side
    // mirrors this.
    const int32_t spread = (kCard * std::max(f.handCount - 1, 0)) / 20;
    const int32_t step = (kCard * column) / 10;
    return f.side == kSideLeft ? At(a.x, a.y + spread - step) : At(a.x, a.y - spread + step);
}

POINT MeldSlot(const SeatFrame& f, int32_t meld, int32_t place)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(kCard * (meld + 1), a.y - kRowStep * place);
    if (!Sideways(f))
        return a;
    return At(a.x + Inward(f) * kRowStep * place, a.y + kCard * meld + 98);
}

// The bottom seat fills rows of four leftward from the view's right edge: place 5 is at viewWidth
// - 64, one row up. Side seats fill columns of eight downward: place 9 is 32 + 189 = 221 inward
// and 30 down.
POINT DiscardSlot(const SeatFrame& f, int32_t place)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(f.viewWidth - kCard * (place % 4) - kCard, a.y - kRowStep * (place / 4));
    if (!Sideways(f))
        return a;
    return At(a.x + Inward(f) * (kCard * (place / 8) + 189), a.y + kRowStep * (place % 8));
}

POINT OpenSlot(const SeatFrame& f)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(a.x, a.y - 184);
    return Sideways(f) ? At(a.x + Inward(f) * 118, a.y) : a;
}

POINT DrawSlot(const SeatFrame& f)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(a.x, a.y - 226);
    return Sideways(f) ? At(a.x + Inward(f) * 118, a.y) : a;
}

POINT TurnPoint(const SeatFrame& f)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(a.x - 103, a.y - 182);
    return Sideways(f) ? At(a.x + Inward(f) * 118, a.y - 93) : a;
}

POINT MeldTargetPoint(const SeatFrame& f)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(a.x, a.y - 242);
    return Sideways(f) ? At(a.x + Inward(f) * 118, a.y) : a;
}

// Depends on n alone, not on the frame's counts.
POINT DealSlot(const SeatFrame& f, int32_t n)
{
    const POINT a = f.anchor;
    if (Upright(f))
        return At(a.x + kCard * n - 304, a.y);
    if (f.side == kSideLeft)
        return At(a.x, a.y + 30 - (kCard * n) / 10);
    if (f.side == kSideRight)
        return At(a.x, a.y - 30 + (kCard * n) / 10);
    return a;
}

POINT MarkerBase(const SeatFrame& f)
{
    switch (f.side) {
    case kSideBottom: return At(f.viewWidth / 2 - 125, f.viewHeight - 25);
    case kSideLeft: return At(25, 25);
    case kSideRight: return At(f.viewWidth - 25, 25);
    default: return f.anchor;
    }
}

POINT HuBase(const SeatFrame& f)
{
    switch (f.side) {
    case kSideBottom: return At(f.viewWidth / 2 + 125, f.viewHeight - 25);
    case kSideLeft: return At(25, 275);
    case kSideRight: return At(f.viewWidth - 25, 275);
    default: return f.anchor;
    }
}
