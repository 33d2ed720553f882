// Geometry shared by the blitter, the screen layers and the controls: the
// destination box and clip of a draw state, the turning square, point
// rotation and segment intersection.
//
// Angles are in degrees and converted with pi taken as 3.14159; a positive
// angle turns counter-clockwise on screen (y grows downwards). Half sizes
// are (size + 1) / 2 in integer arithmetic.
#pragma once
#include <cstdint>

#include "engine/foundation/entity_geometry.h"
#include "platform/gui/geometry.h"

constexpr double kEnginePi = 3.14159;

inline double DegreesToRadians(double degrees) { return degrees * kEnginePi / 180.0; }

// sqrt(((w + 1) / 2)^2 + ((h + 1) / 2)^2) + 0.5, or 0 when w or h is 0 or less.
double HalfDiagonal(int32_t width, int32_t height);

// The radius of a box of that size: HalfDiagonal truncated.
int32_t BoxRadius(int32_t width, int32_t height);

// Where a draw state draws: the box of its size about its screen position, or
// for a turned one the square of its radius (computed and stored when 0 or less).
RECT GetDestBox(EntityGeometry& drawState);

// The draw state's clip rectangle moved by (centre - screen position) and cut
// to (0, 0, width, height); (0, 0, 0, 0) when nothing is left.
RECT GetDrawClip(int32_t destWidth, int32_t destHeight, const EntityGeometry& drawState);

// (x, y) turned about (cx, cy): ccw 1 counter-clockwise on screen, 0 clockwise.
// Coordinates are rounded half away from zero.
POINT RotatePoint(int32_t x, int32_t y, int32_t cx, int32_t cy, double angle, int ccw);
struct PointF {
    double x;
    double y;
};
PointF RotatePointF(double x, double y, double cx, double cy, double angle, int ccw);

// 1 when P1P2 and P3P4 cross (the crossing point goes to *crossing when given),
// 2 when they touch or overlap, 0 otherwise.
int SegmentsIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      PointF* crossing);

// The box of (w + 1) x (h + 1) pixels about a centre: the area that visibility
// and redraw tests use.
inline RECT HitBox(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t left = x - (width + 1) / 2;
    const int32_t top = y - (height + 1) / 2;
    return RECT{left, top, left + width + 1, top + height + 1};
}

// Whether a box turned by angle about (x, y) meets a rectangle: an edge of
// one crosses or touches an edge of the other, or one contains the other's centre.
bool TurnedBoxMeets(int32_t x, int32_t y, int32_t width, int32_t height, double angle, const RECT& rect);
