// Pictures of any size put into a fixed cell (faces into their buttons,
// portraits into their frame).
#pragma once
#include "platform/gui/gdi_types.h"

// A new bitmap of width by height, filled with `fill`, with the picture in
// its middle: a larger one scaled down to fit, keeping its proportions; a
// smaller one at its own size. The source stays the caller's. Null when the
// source is no bitmap.
HBITMAP FitBitmapToCell(HBITMAP source, int width, int height, COLORREF fill);
