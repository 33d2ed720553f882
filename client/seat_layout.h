// Where a seat puts its cards and marks, from its name board and the view:
// plain integer arithmetic for the three sides a table of three uses
// (bottom, left, right). Any other side puts everything at the anchor.
#pragma once
#include <cstdint>

#include "platform/base/win_types.h"

struct SeatFrame {
    int32_t side = -1;
    POINT anchor{0, 0};  // where the hand starts, beside the name board
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t handCount = 0;    // cards in hand at the last count
    int32_t columnCount = 0;  // columns of the own hand
};

// The anchor beside a name board centred on (x, y) of that height.
POINT SeatAnchor(int32_t side, int32_t boardX, int32_t boardY, int32_t boardHeight);

POINT HandSlot(const SeatFrame& f, int32_t column, int32_t row);
POINT MeldSlot(const SeatFrame& f, int32_t meld, int32_t place);
POINT DiscardSlot(const SeatFrame& f, int32_t place);
POINT OpenSlot(const SeatFrame& f);
// Where a card turned up from the wall for this seat is shown.
POINT DrawSlot(const SeatFrame& f);
// The turn clock's place, also where the hu display of the seat goes.
POINT TurnPoint(const SeatFrame& f);
// Where meld stamps and meld animations of the seat play.
POINT MeldTargetPoint(const SeatFrame& f);
// Where the n-th dealt card lands before the hand is laid out.
POINT DealSlot(const SeatFrame& f, int32_t n);
// The seat's marks (banker, auto-play, offline) go from here.
POINT MarkerBase(const SeatFrame& f);
// Where the seat's hu display and score end.
POINT HuBase(const SeatFrame& f);
