// Screen layers: handles, drawing order, culling against the camera, changed
// areas and their merging, redraw choice, hit tests and activation.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/image_data.h"
#include "engine/foundation/screen_layer.h"

namespace {

// Owners' geometry and pictures, kept at fixed addresses as entities keep theirs.
struct Owners {
    std::deque<EntityGeometry> geometry;
    std::deque<PictureDescriptor> pictures;
    std::deque<ImagePayload> payloads;

    EntityGeometry* Geometry(int x, int y, int w, int h, int z = 0, double angle = 0.0)
    {
        EntityGeometry g;
        g.x = x, g.y = y, g.width = w, g.height = h, g.z = z, g.angle = angle;
        g.radius = BoxRadius(w, h);
        geometry.push_back(g);
        return &geometry.back();
    }
    PictureDescriptor* Image(uint32_t id, int sx = 0, int sy = 0, int w = 0, int h = 0)
    {
        payloads.push_back(ImagePayload{id, sx, sy, w, h, 0xff00ff, 0, nullptr});
        pictures.push_back(PictureDescriptor{kPictureImage, id, sizeof(ImagePayload), w, h, &payloads.back(), 0});
        return &pictures.back();
    }
};

ScreenCamera View(int w, int h, int cx, int cy)
{
    return ScreenCamera{w / 2, h / 2, w, h, cx, cy, w, h};
}

std::vector<uint32_t> DrawOrder(ScreenLayer& layer)
{
    layer.CollectAll();
    std::vector<uint32_t> tags;
    for (const DrawableRecord& r : layer.DrawList())
        tags.push_back(r.tag);
    return tags;
}

std::vector<RECT> Merge(ScreenLayer& layer)
{
    std::vector<RECT> rects;
    layer.MergeDirty(rects);
    return rects;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ScreenLayer, HandlesCountUpAndAreNotReused)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 100, 50, 50));
    EXPECT_EQ(layer.AddDrawable(1, o.Geometry(10, 10, 4, 4), 1.0, 1, o.Image(5)), 1);
    EXPECT_EQ(layer.AddDrawable(2, o.Geometry(10, 10, 4, 4), 1.0, 1, o.Image(5)), 2);
    layer.RemoveDrawable(2);
    EXPECT_EQ(layer.AddDrawable(3, o.Geometry(10, 10, 4, 4), 1.0, 1, o.Image(5)), 3);
    int32_t notFound = 0;
    EXPECT_EQ(layer.GetTag(2, &notFound), 0u);
    EXPECT_EQ(notFound, 1);
    EXPECT_EQ(layer.GetTag(3, &notFound), 3u);
    EXPECT_EQ(notFound, 0);
}

TEST(ScreenLayer, DrawingOrderIsZThenTag)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 100, 50, 50));
    layer.AddDrawable(7, o.Geometry(10, 10, 4, 4, 5), 1.0, 1, o.Image(1));
    layer.AddDrawable(3, o.Geometry(10, 10, 4, 4, 5), 1.0, 1, o.Image(1));
    layer.AddDrawable(9, o.Geometry(10, 10, 4, 4, -2), 1.0, 1, o.Image(1));
    layer.AddDrawable(1, o.Geometry(10, 10, 4, 4, 40), 1.0, 1, o.Image(1));
    layer.AddDrawable(4, o.Geometry(10, 10, 4, 4, 5), 0.0, 1, o.Image(1));  // opacity 0: never drawn
    layer.AddDrawable(5, o.Geometry(10, 10, 4, 4, 5), 1.0, 1, nullptr);     // no picture
    layer.AddDrawable(6, o.Geometry(10, 10, 4, 4, 5), 1.0, 0, o.Image(1));  // hidden
    EXPECT_EQ(DrawOrder(layer), (std::vector<uint32_t>{9, 3, 7, 1}));
    // z compares as an unsigned number: -2 is the highest.
    EXPECT_EQ(layer.GetTopZ(1), uint32_t(-2));
    EXPECT_EQ(ScreenLayer().GetTopZ(1), 0u);
}

TEST(ScreenLayer, CullsAgainstTheCamera)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 80, 150, 40));  // the view shows scene x 100..199
    struct Case {
        int x, y, w, h;
        double angle;
        bool inView;
    } cases[] = {
        // Screen x = x - 100; out when x + 5 < 0 or x - 5 >= 100, the same vertically.
        {150, 40, 10, 10, 0, true},
        {94, 40, 10, 10, 0, false},
        {95, 40, 10, 10, 0, true},
        {205, 40, 10, 10, 0, false},
        {204, 40, 10, 10, 0, true},
        {150, 85, 10, 10, 0, false},
        {150, 84, 10, 10, 0, true},
        {150, -6, 10, 10, 0, false},
        {150, -5, 10, 10, 0, true},
        // Turned: by the distance of the centres, against radius 7 + view radius 64.
        {70, 40, 10, 10, 45, false},
        {90, 40, 10, 10, 45, true},
    };
    for (const Case& c : cases) {
        EntityGeometry* g = o.Geometry(c.x, c.y, c.w, c.h, 0, c.angle);
        layer.AddDrawable(1, g, 1.0, 1, o.Image(1));
        EXPECT_EQ(bool(g->flags & kDrawInView), c.inView) << c.x << "," << c.y << " angle " << c.angle;
        EXPECT_EQ(bool(g->flags & kDrawInViewMark), c.inView);
        EXPECT_EQ(g->screenX, c.x - 100);
    }
    // A clip rectangle must be met as well.
    EntityGeometry* clipped = o.Geometry(150, 40, 10, 10);
    clipped->flags = kDrawClipRect;
    clipped->clip = RECT{0, 0, 40, 80};
    layer.AddDrawable(2, clipped, 1.0, 1, o.Image(1));
    EXPECT_FALSE(clipped->flags & kDrawInView);
}

TEST(ScreenLayer, CameraMoveRecordsEveryAreaInView)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 100, 50, 50));
    layer.AddDrawable(1, o.Geometry(10, 10, 4, 4), 1.0, 1, o.Image(1));
    layer.AddDrawable(2, o.Geometry(20, 10, 4, 4), 1.0, 0, o.Image(1));
    layer.AddDrawable(3, o.Geometry(500, 10, 4, 4), 1.0, 1, o.Image(1));
    ASSERT_EQ(layer.PendingAreas().size(), 1u);
    layer.MoveCamera(View(100, 100, 60, 50));
    EXPECT_EQ(layer.PendingAreas().size(), 2u);  // shown or not, but in view
    EXPECT_EQ(DrawOrder(layer), (std::vector<uint32_t>{1}));
}

TEST(ScreenLayer, HidingAndShowingRecordTheAreaOnce)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 100, 50, 50));
    const int32_t h = layer.AddDrawable(1, o.Geometry(10, 10, 4, 4), 1.0, 1, o.Image(1));
    Merge(layer);
    layer.UpdateDrawable(h, 0, 0, 1.0);
    EXPECT_EQ(layer.PendingAreas().size(), 1u);
    EXPECT_TRUE(DrawOrder(layer).empty());
    layer.UpdateDrawable(h, 0, 2, 1.0);  // keeps hidden: nothing recorded
    EXPECT_EQ(layer.PendingAreas().size(), 1u);
    layer.UpdateDrawable(h, 0, 1, 1.0);
    EXPECT_EQ(layer.PendingAreas().size(), 2u);
    EXPECT_EQ(DrawOrder(layer), (std::vector<uint32_t>{1}));
    layer.UpdateDrawable(99, 0, 1, 1.0);  // unknown handles are ignored
    layer.RemoveDrawable(99);
}

TEST(ScreenLayer, GeometryUpdateRecordsOldAndNewPlace)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 100, 50, 50));
    EntityGeometry* g = o.Geometry(10, 10, 4, 4);
    const int32_t h = layer.AddDrawable(1, g, 1.0, 1, o.Image(1));
    Merge(layer);
    g->x = 30;
    layer.UpdateDrawableGeometry(h, 0, 1, 1.0, g);
    const std::vector<RECT> rects = Merge(layer);
    // (8, 8, 12, 12) and (28, 8, 32, 12) have the same top and bottom.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(Same(rects[0], RECT{8, 8, 32, 12}));
}

TEST(ScreenLayer, MergingChangedAreas)
{
    struct Area {
        int left, top, w, h;
    };
    struct Case {
        std::vector<Area> areas;
        std::vector<RECT> expected;
    } cases[] = {
        // Left and right equal: the union, however far apart.
        {{{0, 0, 10, 10}, {0, 50, 10, 10}}, {{0, 0, 10, 60}}},
        // A later area that contains an earlier rectangle replaces it.
        {{{5, 5, 4, 4}, {0, 0, 20, 20}}, {{0, 0, 20, 20}}},
        // One inside an earlier rectangle adds nothing.
        {{{0, 0, 20, 20}, {5, 5, 4, 4}}, {{0, 0, 20, 20}}},
        // Top and bottom equal.
        {{{0, 0, 10, 10}, {30, 0, 10, 10}}, {{0, 0, 40, 10}}},
        // Otherwise appended, overlaps and all; one pass only.
        {{{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}}, {{0, 0, 15, 15}, {5, 5, 15, 15}}},
    };
    for (const Case& c : cases) {
        ScreenLayer layer;
        layer.SetView(View(100, 100, 50, 50));
        for (const Area& a : c.areas) {
            EntityGeometry g;
            g.width = a.w, g.height = a.h;
            g.screenX = a.left + (a.w + 1) / 2, g.screenY = a.top + (a.h + 1) / 2;
            layer.MarkArea(g);
        }
        const std::vector<RECT> rects = Merge(layer);
        ASSERT_EQ(rects.size(), c.expected.size());
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_TRUE(Same(rects[i], c.expected[i])) << rects[i].left << "," << rects[i].top << ","
                                                       << rects[i].right << "," << rects[i].bottom;
        EXPECT_EQ(layer.HasDirty(), 0);
    }
}

TEST(ScreenLayer, AreaOfATurnedOrClippedDrawable)
{
    ScreenLayer layer;
    layer.SetView(View(100, 100, 50, 50));
    EntityGeometry g;
    g.screenX = 40, g.screenY = 40, g.width = 3, g.height = 5, g.angle = 10;
    RECT r = layer.AreaRect(g);
    EXPECT_EQ(g.radius, 4);  // computed and stored
    EXPECT_TRUE(Same(r, RECT{36, 36, 44, 44}));
    g.flags = kDrawClipRect;
    g.clip = RECT{42, 0, 100, 100};
    EXPECT_TRUE(Same(layer.AreaRect(g), RECT{42, 36, 44, 44}));
    g.clip = RECT{90, 90, 100, 100};
    EXPECT_TRUE(Same(layer.AreaRect(g), RECT{0, 0, 0, 0}));
}

TEST(ScreenLayer, RedrawsWhatMeetsAChangedRectangle)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(200, 200, 100, 100));
    layer.AddDrawable(1, o.Geometry(20, 20, 10, 10), 1.0, 1, o.Image(1));
    layer.AddDrawable(2, o.Geometry(150, 150, 10, 10), 1.0, 1, o.Image(1));
    // 45 degrees: a corner crosses the rectangle's edge.
    layer.AddDrawable(3, o.Geometry(100, 100, 20, 20, 0, 45), 1.0, 1, o.Image(1));
    // Turned and wholly inside the rectangle: met through the centre test.
    layer.AddDrawable(4, o.Geometry(60, 160, 6, 6, 0, 45), 1.0, 1, o.Image(1));
    layer.CollectDirty({RECT{24, 24, 40, 40}, RECT{112, 95, 130, 105}, RECT{40, 140, 80, 180}});
    std::vector<uint32_t> tags;
    for (const DrawableRecord& r : layer.DrawList())
        tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<uint32_t>{1, 3, 4}));
}

// A 4 x 4 picture whose right half is transparent, in an atlas at x 4.
struct Atlas {
    std::vector<uint8_t> pixels;
    ImageData image;
    Atlas()
    {
        pixels.assign(8 * 4 * 4, 0);
        for (int row = 0; row < 4; ++row)
            for (int col = 4; col < 6; ++col)
                pixels[size_t(row * 8 + col) * 4 + 3] = 255;
        image.width = 8, image.height = 4, image.frameCount = 1, image.flags = kImageAlpha;
        image.pixels = pixels.data();
        image.bufferSize = DWORD(pixels.size());
    }
};

TEST(ScreenLayer, HitTests)
{
    ScreenLayer layer;
    Owners o;
    Atlas atlas;
    const PictureLookup lookup = [&](uint32_t id) { return id == 77 ? &atlas.image : nullptr; };
    layer.SetView(View(100, 100, 50, 50));
    const int32_t low = layer.AddDrawable(1, o.Geometry(20, 20, 10, 10, 5), 1.0, 1, o.Image(1));
    const int32_t high = layer.AddDrawable(2, o.Geometry(22, 20, 10, 10, 9), 1.0, 1, o.Image(1));
    EntityGeometry* pixelGeometry = o.Geometry(60, 60, 4, 4, 3);
    pixelGeometry->flags = kDrawPixelHit;
    const int32_t pixel = layer.AddDrawable(3, pixelGeometry, 1.0, 1, o.Image(77, 4, 0, 4, 4));
    const int32_t zero = layer.AddDrawable(4, o.Geometry(80, 80, 10, 10, 0), 1.0, 1, o.Image(1));
    for (int32_t h : {low, high, pixel, zero})
        ASSERT_EQ(layer.SetHitTest(h, 1), 1);
    EXPECT_EQ(layer.SetHitTest(99, 1), 0);
    struct Case {
        int x, y;
        uint32_t tag;
    } cases[] = {
        {17, 20, 1},  // on the higher one's left border: only the lower one
        {21, 20, 2},  // both: the higher z wins
        {15, 20, 0},  // on the left border: the box is open
        {16, 20, 1},
        {24, 24, 2},
        {26, 25, 0},  // on the bottom border
        {59, 59, 3},  // pixel-exact: the atlas cell's left half is drawn
        {60, 60, 0},  // its right half is transparent (picture x 6 would be drawn at 0,0)
        {80, 80, 0},  // z 0 is never hit while nothing is active
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer.HitTest(c.x, c.y, lookup), c.tag) << c.x << "," << c.y;
    // Equal z: the lower handle wins.
    ScreenLayer tie;
    tie.SetView(View(100, 100, 50, 50));
    tie.SetHitTest(tie.AddDrawable(8, o.Geometry(20, 20, 10, 10, 5), 1.0, 1, o.Image(1)), 1);
    tie.SetHitTest(tie.AddDrawable(9, o.Geometry(20, 20, 10, 10, 5), 1.0, 1, o.Image(1)), 1);
    EXPECT_EQ(tie.HitTest(20, 20, lookup), 8u);
    // A turned drawable is hit in its own frame.
    ScreenLayer turned;
    turned.SetView(View(100, 100, 50, 50));
    turned.SetHitTest(turned.AddDrawable(5, o.Geometry(50, 50, 40, 4, 1, 90), 1.0, 1, o.Image(1)), 1);
    EXPECT_EQ(turned.HitTest(50, 65, lookup), 5u);
    EXPECT_EQ(turned.HitTest(65, 50, lookup), 0u);
}

TEST(ScreenLayer, Activation)
{
    ScreenLayer layer;
    Owners o;
    layer.SetView(View(100, 100, 50, 50));
    const int32_t below = layer.AddDrawable(1, o.Geometry(20, 20, 10, 10, 50), 1.0, 1, o.Image(1));
    EntityGeometry* popupGeometry = o.Geometry(60, 60, 20, 20, 100);
    const int32_t popup = layer.AddDrawable(2, popupGeometry, 1.0, 1, o.Image(1));
    const int32_t button = layer.AddDrawable(3, o.Geometry(60, 60, 4, 4, 110), 1.0, 1, o.Image(1));
    for (int32_t h : {below, popup, button})
        layer.SetHitTest(h, 1);
    layer.Activate(popup);
    EXPECT_EQ(layer.GetActive(), 2u);
    EXPECT_EQ(layer.HitTest(20, 20, nullptr), 0u);  // below the popup
    EXPECT_EQ(layer.HitTest(60, 60, nullptr), 3u);
    EXPECT_EQ(layer.HitTest(55, 55, nullptr), 2u);
    // Redrawing the popup (callers pass z 0) keeps its threshold.
    layer.UpdateDrawable(popup, 0, 1, 1.0);
    layer.UpdateDrawableGeometry(popup, 0, 1, 1.0, popupGeometry);
    EXPECT_EQ(layer.ActiveThreshold(), 99u);
    EXPECT_EQ(layer.HitTest(55, 55, nullptr), 2u);
    // A second activation stacks; deactivating it returns to the first.
    layer.Activate(button);
    EXPECT_EQ(layer.HitTest(55, 55, nullptr), 0u);
    layer.Deactivate(button);
    EXPECT_EQ(layer.GetActive(), 2u);
    // Hiding the active drawable deactivates it.
    layer.UpdateDrawable(popup, 0, 0, 1.0);
    EXPECT_EQ(layer.GetActive(), 0u);
    EXPECT_EQ(layer.HitTest(20, 20, nullptr), 1u);
    layer.Activate(button);
    layer.Activate(0);
    EXPECT_EQ(layer.GetActive(), 0u);
    EXPECT_EQ(layer.HitTest(20, 20, nullptr), 1u);
    // Removing a drawable takes it off the stack.
    layer.Activate(button);
    layer.RemoveDrawable(button);
    EXPECT_EQ(layer.GetActive(), 0u);
    EXPECT_EQ(layer.ActiveThreshold(), 0u);
}

}  // namespace
