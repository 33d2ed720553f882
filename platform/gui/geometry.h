// CPoint, CSize and CRect: the Windows POINT, SIZE and RECT with the usual
// helpers. A rectangle's right and bottom edges are exclusive.
#pragma once
#include <algorithm>

#include "platform/base/win_types.h"

// Adds no data to POINT, so it can be passed wherever a POINT or a pointer to one is expected.
// CSize and CRect extend their structs in the same way.
class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(const POINT& p) : POINT(p) {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    CSize(const SIZE& s) : SIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives the all-zero rectangle.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, while edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // Reversed edges count as empty too. Empty is wider than null: {5, 5, 5, 9} has no width, so
    // it is empty, but it is not null.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // With edges 0 and 10, positions 0 and 9 are inside and 10 is not, so rectangles that touch
    // never both claim a point.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    // Moves both opposite edges, so the width grows by twice dx. Nothing is clamped: deflating a
    // width of 4 by 3 leaves -2, with the edges reversed.
    void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    // Call this on a rectangle dragged up or to the left; until then IsRectEmpty and PtInRect
    // treat it as holding nothing.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Empty (all zero) when the two do not overlap, as Windows does.
    bool IntersectRect(const RECT& a, const RECT& b)
    {
        // Built in a local first, so a or b may be this very rectangle. {0, 0, 10, 10} and {10, 0,
        // 20, 10} give left 10 and right 10, which is empty: touching is not overlapping.
        CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }
    // Gives the smallest rectangle around both. An empty operand is ignored, so it cannot stretch
    // the result toward its position. If both are empty, b is copied and the result is false.
    bool UnionRect(const RECT& a, const RECT& b)
    {
        CRect ra(a), rb(b);
        if (ra.IsRectEmpty()) {
            *this = rb;
        } else if (rb.IsRectEmpty()) {
            *this = ra;
        } else {
            SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
        }
        return !IsRectEmpty();
    }
    bool operator==(const RECT& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const RECT& o) const { return !(*this == o); }
    // Lets a CRect be passed directly to functions that take a RECT pointer; the callee then works
    // on this object itself.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }
};

inline BOOL PtInRect(const RECT* r, POINT p) { return r && CRect(*r).PtInRect(p); }
// A null pointer counts as empty, matching PtInRect above, which finds no point in it.
inline BOOL IsRectEmpty(const RECT* r) { return !r || CRect(*r).IsRectEmpty(); }
inline BOOL OffsetRect(RECT* r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx, r->right += dx, r->top += dy, r->bottom += dy;
    return TRUE;
}
inline BOOL InflateRect(RECT* r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx, r->right += dx, r->top -= dy, r->bottom += dy;
    return TRUE;
}
inline BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    // The local result lets out be the same rectangle as a or b. All three pointers must be valid
    // here.
    CRect r;
    BOOL ok = r.IntersectRect(*a, *b);
    *out = r;
    return ok;
}
inline BOOL CopyRect(RECT* out, const RECT* in)
{
    if (!out || !in)
        return FALSE;
    *out = *in;
    return TRUE;
}
