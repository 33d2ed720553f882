/*
 * Shrinks a picture that is too big by its limiting side, then draws it centred, through two
 * memory DCs, onto a newly filled bitmap that is handed to the caller.
 */
#include "framework/bitmap_fit.h"

#include <algorithm>

#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"

HBITMAP FitBitmapToCell(HBITMAP source, int width, int height, COLORREF fill)
{
    const SIZE size = GetBitmapSize(source);
    if (size.cx <= 0 || size.cy <= 0 || width <= 0 || height <= 0)
        return nullptr;
    int w = size.cx, h = size.cy;
    if (w > width || h > height) {
        // The side that overflows more decides the scale.
        if (long(w) * height >= long(h) * width) {
            // 200x100 into 50x50: 10000 >= 5000, so the height becomes 100 * 50 / 200 = 25, drawn
            // at (0, 12). The minimum of 1 keeps very thin pictures from vanishing.
            h = std::max(1, int(long(h) * width / w));
            w = width;
        } else {
            w = std::max(1, int(long(w) * height / h));
            h = height;
        }
    }
    CDC from, to;
    from.CreateCompatibleDC(nullptr);
    to.CreateCompatibleDC(nullptr);
    HBITMAP cell = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ oldFrom = from.SelectObject(source);
    HGDIOBJ oldTo = to.SelectObject(cell);
    to.FillSolidRect(0, 0, width, height, fill);
    to.SetStretchBltMode(HALFTONE);
    to.StretchBlt((width - w) / 2, (height - h) / 2, w, h, &from, 0, 0, size.cx, size.cy, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so both are released for later use.
    from.SelectObject(oldFrom);
    to.SelectObject(oldTo);
    return cell;
}
