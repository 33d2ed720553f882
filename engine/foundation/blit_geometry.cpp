/*
 * Turns draw states into destination rectangles and answers whether shapes meet. TurnedBoxMeets
 * builds on the rest: it turns the box's corners with RotatePointF, tries them against the
 * rectangle's edges with SegmentsIntersect, then tests the centres for the case where one shape
 * lies inside the other. The one piece of state written is the radius, which GetDestBox stores in
 * the entity it is given.
 */
#include "engine/foundation/blit_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Half away from zero: a value of 0 or less goes down by a half.
double RoundAway(double v) { return std::trunc(v > 0.0 ? v + 0.5 : v - 0.5); }

int Sign(double v)
{
    // The tested values are products of coordinate differences. The tolerance lets a point count
    // as on a line in spite of rounding, so touching shapes are found.
    if (std::fabs(v) < 1e-7)
        return 0;
    return v > 0.0 ? 1 : -1;
}

}  // namespace

double HalfDiagonal(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0.0;
    // Widened before adding 1, so the largest size does not overflow. For 5 x 4 the halves are 3
    // and 2, giving sqrt(13) + 0.5 = 4.1 and a BoxRadius of 4.
    const double hw = double((int64_t(width) + 1) / 2);
    const double hh = double((int64_t(height) + 1) / 2);
    return std::sqrt(hw * hw + hh * hh) + 0.5;
}

int32_t BoxRadius(int32_t width, int32_t height) { return int32_t(HalfDiagonal(width, height)); }

RECT GetDestBox(EntityGeometry& ds)
{
    if (ds.angle == 0.0) {
        // An odd size puts its extra pixel left of the centre: width 5 covers screenX - 3 up to,
        // but not including, screenX + 2.
        const int32_t left = ds.screenX - (ds.width + 1) / 2;
        const int32_t top = ds.screenY - (ds.height + 1) / 2;
        return RECT{left, top, left + ds.width, top + ds.height};
    }
    // A positive radius is kept as it is, so whoever changes the size must set it back to 0 to
    // have it recomputed.
    if (ds.radius <= 0)
        ds.radius = BoxRadius(ds.width, ds.height);
    const int32_t r = ds.radius;
    return RECT{ds.screenX - r, ds.screenY - r, ds.screenX + r, ds.screenY + r};
}

RECT GetDrawClip(int32_t destWidth, int32_t destHeight, const EntityGeometry& ds)
{
    CRect clip(ds.clip);
    clip.OffsetRect(ds.x - ds.screenX, ds.y - ds.screenY);
    CRect out;
    out.IntersectRect(clip, RECT{0, 0, destWidth, destHeight});
    return out;
}

PointF RotatePointF(double x, double y, double cx, double cy, double angle, int ccw)
{
    // Without a turn the point keeps its fractions; otherwise the offsets from the centre are
    // rounded.
    if (angle == 0.0)
        return PointF{x, y};
    const double t = DegreesToRadians(angle);
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double dx = x - cx;
    // Flipped so that y grows upwards for the usual rotation formulas, and flipped back on return.
    // Turning (10, 0) by 90 degrees counter-clockwise about the origin gives (0, -10), above the
    // centre.
    const double dy = cy - y;
    double u, v;
    if (ccw) {
        u = dx * c - dy * s;
        v = dy * c + dx * s;
    } else {
        u = dx * c + dy * s;
        v = dy * c - dx * s;
    }
    return PointF{cx + RoundAway(u), cy - RoundAway(v)};
}

POINT RotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double angle, int ccw)
{
    const PointF p = RotatePointF(x, y, cx, cy, angle, ccw);
    return POINT{int32_t(p.x), int32_t(p.y)};
}

int SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      PointF* crossing)
{
    // d3 and d4 tell on which side of line P1P2 the points P3 and P4 lie; d1 and d2 do the same
    // for P1 and P2 against line P3P4.
    const double d3 = (y3 - y1) * (x2 - x1) - (y2 - y1) * (x3 - x1);
    const double d4 = (x2 - x1) * (y4 - y1) - (y2 - y1) * (x4 - x1);
    const double d1 = (y1 - y3) * (x4 - x3) - (y4 - y3) * (x1 - x3);
    const double d2 = (x4 - x3) * (y2 - y3) - (y4 - y3) * (x2 - x3);
    const int s1 = Sign(d1), s2 = Sign(d2), s3 = Sign(d3), s4 = Sign(d4);
    if (s3 * s4 == -1 && s1 * s2 == -1) {
        // The signs differ here, so d4 - d3 cannot be 0. In the other outcomes *crossing stays
        // untouched.
        if (crossing)
            *crossing = PointF{(x3 * d4 - x4 * d3) / (d4 - d3), (y3 * d4 - y4 * d3) / (d4 - d3)};
        return 1;
    }
    // A point on the other segment's line lies on that segment when the
    // vectors to the segment's ends point apart (or one is zero).
    auto between = [](double px, double py, double ax, double ay, double bx, double by) {
        return Sign((ax - px) * (bx - px) + (ay - py) * (by - py)) <= 0;
    };
    if (s3 == 0 && between(x3, y3, x1, y1, x2, y2))
        return 2;
    if (s4 == 0 && between(x4, y4, x2, y2, x1, y1))
        return 2;
    if (s1 == 0 && between(x1, y1, x3, y3, x4, y4))
        return 2;
    if (s2 == 0 && between(x2, y2, x4, y4, x3, y3))
        return 2;
    return 0;
}

bool TurnedBoxMeets(int32_t x, int32_t y, int32_t width, int32_t height, double angle, const RECT& rect)
{
    const int32_t hw = (width + 1) / 2;
    const int32_t hh = (height + 1) / 2;
    // Listed in order around the box, so that neighbours, with wrap-around, form its edges.
    const int32_t corners[4][2] = {{x - hw, y - hh}, {x - hw, y + hh}, {x + hw, y + hh}, {x + hw, y - hh}};
    PointF box[4];
    for (int k = 0; k < 4; ++k)
        box[k] = RotatePointF(corners[k][0], corners[k][1], x, y, angle, 1);
    const double rc[4][2] = {{double(rect.left), double(rect.top)},
                             {double(rect.left), double(rect.bottom)},
                             {double(rect.right), double(rect.bottom)},
                             {double(rect.right), double(rect.top)}};
    for (int e = 0; e < 4; ++e) {
        const double* a = rc[e];
        const double* b = rc[(e + 1) % 4];
        for (int k = 0; k < 4; ++k) {
            const PointF& p = box[k];
            const PointF& q = box[(k + 1) % 4];
            if (SegmentsIntersect(a[0], a[1], b[0], b[1], p.x, p.y, q.x, q.y, nullptr) != 0)
                return true;
        }
    }
    if (CRect(rect).PtInRect(POINT{x, y}))
        return true;
    // Turning the rectangle's centre clockwise undoes the box's turn, so a plain upright test is
    // enough.
    const POINT centre = RotatePoint((rect.left + rect.right + 1) / 2, (rect.top + rect.bottom + 1) / 2, x, y, angle, 0);
    return CRect(HitBox(x, y, width, height)).PtInRect(centre);
}
