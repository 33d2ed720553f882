// Rotation, segment intersection, boxes, clips and the turned-box test.
#include <gtest/gtest.h>

#include "engine/foundation/blit_geometry.h"

namespace {

TEST(BlitGeometry, RotatePoint)
{
    struct Case {
        int x, y, cx, cy;
        double angle;
        int ccw;
        POINT expected;
    } cases[] = {
        {10, 0, 0, 0, 90, 1, {0, -10}},  // counter-clockwise on screen goes up
        {10, 0, 0, 0, 90, 0, {0, 10}},
        {7, 3, 7, 3, 45, 1, {7, 3}},     // the centre stays
        {5, 5, 0, 0, 0.0, 1, {5, 5}},    // angle 0 returns the point unchanged
        {3, 0, 0, 0, 45, 1, {2, -2}},    // 2.12 rounds to 2
        {1, 0, 0, 0, 60, 1, {1, -1}},    // 0.5000 rounds away from zero
        {-4, 0, 0, 0, 180, 1, {4, 0}},
    };
    for (const Case& c : cases) {
        const POINT p = RotatePoint(c.x, c.y, c.cx, c.cy, c.angle, c.ccw);
        EXPECT_EQ(p.x, c.expected.x) << c.x << "," << c.y << " by " << c.angle;
        EXPECT_EQ(p.y, c.expected.y) << c.x << "," << c.y << " by " << c.angle;
    }
    const PointF f = RotatePointF(10, 0, 0, 0, 90, 1);
    EXPECT_EQ(f.x, 0.0);
    EXPECT_EQ(f.y, -10.0);
}

TEST(BlitGeometry, SegmentsIntersect)
{
    PointF at{-1, -1};
    EXPECT_EQ(SegmentsIntersect(0, 0, 2, 2, 0, 2, 2, 0, &at), 1);
    EXPECT_DOUBLE_EQ(at.x, 1.0);
    EXPECT_DOUBLE_EQ(at.y, 1.0);
    EXPECT_EQ(SegmentsIntersect(0, 0, 2, 0, 1, 0, 3, 0, nullptr), 2);  // overlap
    EXPECT_EQ(SegmentsIntersect(0, 0, 1, 0, 2, 0, 3, 0, nullptr), 0);  // same line, apart
    EXPECT_EQ(SegmentsIntersect(0, 0, 2, 0, 1, 0, 1, 5, nullptr), 2);  // an end on the other
    EXPECT_EQ(SegmentsIntersect(0, 0, 2, 0, 0, 1, 2, 1, nullptr), 0);  // parallel
}

TEST(BlitGeometry, RadiusBoxAndClip)
{
    EXPECT_EQ(BoxRadius(3, 5), 4);  // halves 2 and 3: sqrt(13) + 0.5
    EXPECT_EQ(BoxRadius(0, 5), 0);
    EXPECT_EQ(BoxRadius(32, 126), 65);

    EntityGeometry ds;
    ds.screenX = 50, ds.screenY = 40, ds.width = 21, ds.height = 10;
    RECT box = GetDestBox(ds);
    EXPECT_EQ(box.left, 39);
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.top, 35);
    EXPECT_EQ(ds.radius, 0);
    ds.angle = 30;
    box = GetDestBox(ds);
    EXPECT_EQ(ds.radius, BoxRadius(21, 10));  // computed and stored
    EXPECT_EQ(box.left, 50 - ds.radius);
    ds.radius = 3;  // a stored radius is used as it is
    EXPECT_EQ(GetDestBox(ds).right, 53);

    // The clip is moved by (centre - screen position) and cut to the destination.
    ds.x = 60, ds.y = 40, ds.clip = RECT{-20, 5, 30, 500};
    const RECT clip = GetDrawClip(100, 80, ds);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 5);
    EXPECT_EQ(clip.right, 40);
    EXPECT_EQ(clip.bottom, 80);
    ds.clip = RECT{200, 0, 300, 10};
    const RECT none = GetDrawClip(100, 80, ds);
    EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
}

TEST(BlitGeometry, TurnedBoxMeetsARectangle)
{
    // A 20 x 20 box turned by 45 degrees at (50, 50) reaches about 14 pixels out.
    EXPECT_TRUE(TurnedBoxMeets(50, 50, 20, 20, 45, RECT{62, 45, 70, 55}));   // a corner crosses an edge
    EXPECT_FALSE(TurnedBoxMeets(50, 50, 20, 20, 45, RECT{60, 60, 70, 70}));  // beside a side, not met
    EXPECT_TRUE(TurnedBoxMeets(50, 50, 20, 20, 45, RECT{0, 0, 100, 100}));   // the box lies inside
    EXPECT_TRUE(TurnedBoxMeets(50, 50, 20, 20, 45, RECT{48, 48, 52, 52}));   // the rectangle lies inside
    EXPECT_FALSE(TurnedBoxMeets(50, 50, 20, 20, 45, RECT{80, 80, 90, 90}));
}

}  // namespace
