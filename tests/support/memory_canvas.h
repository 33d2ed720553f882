// A memory DC over a 32-bit bitmap, filled with one colour, whose pixels a
// test reads back after drawing.
#pragma once

#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"

struct MemoryCanvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    MemoryCanvas(int width, int height, COLORREF fill)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(width, height, 1, 32, nullptr);
        previous = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~MemoryCanvas() { dc.SelectObject(previous); }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
};
