// The canvas: frames and changed rectangles, camera and scene, background,
// output formats, hit tests over layers, and a composed scene written out as
// a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <vector>

#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/game_screen.h"
#include "tests/support/memory_canvas.h"

namespace {

// Pictures by id, as the resource registry hands them out.
struct Pictures {
    // A map leaves its elements in place as it grows, so references returned by Add and pointers
    // given out by the lookup remain valid after further pictures are added.
    std::map<uint32_t, ImageData> images;
    // Owns the pixel bytes that the images point to; appending to a deque does not move the
    // vectors already in it.
    std::deque<std::vector<uint8_t>> buffers;
    // Owns colour tables in the same way, for images that carry a palette.
    std::deque<std::vector<uint8_t>> palettes;

    ImageData& Add(uint32_t id, int w, int h, DWORD flags, std::vector<uint8_t> bytes)
    {
        // The bytes are moved into the store first, because the pixel pointer below must refer to
        // the stored buffer and not to the parameter, which ends with the call.
        buffers.push_back(std::move(bytes));
        ImageData& image = images[id];
        image.resId = id;
        image.width = WORD(w);
        image.height = WORD(h);
        image.frameCount = 1;
        image.flags = flags;
        image.pixels = buffers.back().data();
        image.bufferSize = DWORD(buffers.back().size());
        return image;
    }
    PictureLookup Lookup()
    {
        // Captures this object's address, so the Pictures must outlive the screen using the
        // lookup; the cases declare it first. An unknown id gives null.
        return [this](uint32_t id) -> const ImageData* {
            auto it = images.find(id);
            return it == images.end() ? nullptr : &it->second;
        };
    }
};

std::vector<uint8_t> Solid(int w, int h, uint32_t pixel)
{
    std::vector<uint8_t> bytes(size_t(w) * h * 4);
    // Copies the pixel as a 32-bit value, 0xAARRGGBB. On a little-endian machine the bytes lie as
    // blue, green, red, alpha, so 0xFF0000FF is opaque blue.
    for (size_t i = 0; i < bytes.size(); i += 4)
        std::memcpy(&bytes[i], &pixel, 4);
    return bytes;
}

// Owns the geometry, descriptors and payloads that cases pass to the screen by pointer. Deques
// keep earlier elements in place while more are appended.
struct Drawables {
    std::deque<EntityGeometry> geometry;
    std::deque<PictureDescriptor> pictures;
    std::deque<ImagePayload> images;

    EntityGeometry* Geometry(int x, int y, int w, int h, int z, double angle = 0.0, uint32_t flags = 0)
    {
        EntityGeometry g;
        // x and y are the centre of the box: a 4 x 4 box at (10, 10) covers pixels 8 to 11 both
        // ways.
        g.x = x, g.y = y, g.width = w, g.height = h, g.z = z, g.angle = angle, g.flags = flags;
        // The radius is derived from the size here, so the two cannot disagree in a case.
        g.radius = BoxRadius(w, h);
        geometry.push_back(g);
        return &geometry.back();
    }
    // The default tint 0xff00ff means no tint: pictures added with it are expected to keep their
    // own colours.
    PictureDescriptor* Image(uint32_t id, int sx, int sy, int w, int h, COLORREF tint = 0xff00ff)
    {
        // The payload is stored before the descriptor, which holds a pointer to it.
        images.push_back(ImagePayload{id, sx, sy, w, h, tint, 0, nullptr});
        pictures.push_back(PictureDescriptor{kPictureImage, id, sizeof(ImagePayload), w, h, &images.back(), tint});
        return &pictures.back();
    }
    // For the other kinds the caller owns the payload, and it has to stay alive until rendering is
    // done.
    PictureDescriptor* Payload(uint32_t kind, void* payload)
    {
        pictures.push_back(PictureDescriptor{kind, 0, 1, 0, 0, payload, 2});
        return &pictures.back();
    }
};

// RECT is a plain C structure without a comparison operator.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class Screen : public ::testing::Test {
protected:
    // Reset before and after each case, because display settings belong to the process.
    // NarrowDisplays changes the depth and leaves undoing that to this reset.
    void SetUp() override { platform::ResetSystemTables(); }
    void TearDown() override { platform::ResetSystemTables(); }
};

TEST_F(Screen, NothingPendingDrawsNothing)
{
    MemoryCanvas target(40, 30, RGB(1, 2, 3));
    GameScreen screen;
    screen.Init(&target.dc, 40, 30);
    screen.Render(0, &target.dc);  // the first frame after Init has nothing to draw either
    // Cleared by hand so that a frame wrongly reported as changed would show. Render answers -1
    // when it had nothing to draw and 0 when it drew.
    screen.changed = 0;
    EXPECT_EQ(screen.Render(10, &target.dc), -1);
    EXPECT_EQ(screen.changed, 0);
    EXPECT_EQ(target.At(5, 5), RGB(1, 2, 3));
}

TEST_F(Screen, MarkAllDirtyCoversTheWholeView)
{
    // Odd sizes matter because the camera works with half sizes: 7 / 2 is 3, and twice 3 is 6,
    // which would leave the last column out.
    struct Case {
        int w, h;
    } cases[] = {{7, 5}, {8, 6}, {801, 601}};
    for (const Case& c : cases) {
        MemoryCanvas target(c.w, c.h, 0);
        GameScreen screen;
        screen.Init(&target.dc, c.w, c.h);
        screen.MarkAllDirty();
        EXPECT_EQ(screen.changed, 1);
        ASSERT_EQ(screen.Render(0, &target.dc), 0);
        ASSERT_EQ(screen.DirtyRects().size(), 1u);
        EXPECT_TRUE(Same(screen.DirtyRects()[0], RECT{0, 0, c.w, c.h})) << c.w << "x" << c.h;
    }
}

TEST_F(Screen, CameraAfterInitAndClamping)
{
    // The target may be smaller than the view, since this case does camera arithmetic only and
    // renders nothing.
    MemoryCanvas target(10, 10, 0);
    GameScreen screen;
    ScreenCamera camera;
    screen.Init(&target.dc, 800, 600);
    screen.GetCamera(&camera);
    EXPECT_EQ(camera.centreX, 400);
    EXPECT_EQ(camera.centreY, 300);
    screen.Init(&target.dc, 801, 601);
    screen.GetCamera(&camera);
    // For odd sizes the half is rounded down and the centre up: 801 gives a half of 400 and a
    // centre of 401.
    EXPECT_EQ(camera.centreX, 401);
    EXPECT_EQ(camera.centreY, 301);
    EXPECT_EQ(camera.halfWidth, 400);
    EXPECT_EQ(camera.halfHeight, 300);
    // A larger scene scrolls; one smaller than the view sits at the half view.
    screen.SetSceneSize(2000, 1000);
    // Both coordinates lie out of range: 1900 is pulled back to 2000 - 400 = 1600, and -50 is
    // raised to the half height of 300.
    screen.SetCamera(1900, -50, 0);
    screen.GetCamera(&camera);
    EXPECT_EQ(camera.centreX, 2000 - 400);
    EXPECT_EQ(camera.centreY, 300);
    screen.ScrollCamera(-100, 10);
    screen.GetCamera(&camera);
    EXPECT_EQ(camera.centreX, 1500);
    EXPECT_EQ(camera.centreY, 310);
    // Screen x 0 is the left edge of the view: centre 1500 less half width 400 gives 1100.
    EXPECT_EQ(screen.ScreenToLayer(1, 0, 0).x, 1100);
    EXPECT_EQ(screen.ScreenToLayer(4, 0, 0).x, 0);  // fixed to the view
    // A scene of 100 cannot satisfy both limits for a half view of 400, so the centre settles at
    // the half view.
    screen.SetSceneSize(100, 100);
    screen.GetCamera(&camera);
    EXPECT_EQ(camera.centreX, 400);
    EXPECT_EQ(camera.centreY, 300);
}

TEST_F(Screen, BackgroundImageOutsideThePictureKeepsTheBackground)
{
    Pictures pictures;
    pictures.Add(5, 16, 8, 0, Solid(16, 8, 0xFF00FF00));
    MemoryCanvas target(20, 10, 0);
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.Init(&target.dc, 20, 10);
    screen.SetBackgroundColor(RGB(200, 0, 0), 0);
    // Column 17 lies beyond the 16-wide picture, and the next call names an unknown id. Both
    // return 0 and must leave the background mode and colour alone.
    EXPECT_EQ(screen.SetBackgroundImage(5, 17, 0, 4, 4, 0), 0);
    EXPECT_EQ(screen.SetBackgroundImage(99, 0, 0, 4, 4, 0), 0);
    EXPECT_EQ(screen.BackgroundMode(), 4);
    ASSERT_EQ(screen.Render(0, &target.dc), 0);
    EXPECT_EQ(target.At(19, 9), RGB(200, 0, 0));
    // Stretched over the whole view, odd sizes included.
    EXPECT_EQ(screen.SetBackgroundImage(5, 0, 0, 16, 8, 1), 999999);
    // The 16 x 8 picture has to fill a 20 x 10 view, so the far corner (19, 9) turns green only if
    // it was stretched.
    ASSERT_EQ(screen.Render(1, &target.dc), 0);
    EXPECT_EQ(target.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(target.At(19, 9), RGB(0, 255, 0));
}

TEST_F(Screen, OnlyChangedRectanglesReachTheWindow)
{
    Pictures pictures;
    pictures.Add(1, 4, 4, kImageAlpha, Solid(4, 4, 0xFF0000FF));
    Drawables d;
    MemoryCanvas target(40, 30, RGB(9, 9, 9));
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.Init(&target.dc, 40, 30);
    screen.SetBackgroundColor(RGB(0, 100, 0), 1);
    ASSERT_EQ(screen.Render(0, &target.dc), 0);
    EXPECT_EQ(target.At(39, 29), RGB(0, 100, 0));
    // Paint the target behind the canvas's back; only the card's area may be redrawn.
    target.dc.FillSolidRect(0, 0, 40, 30, RGB(9, 9, 9));
    // Covers pixels 8 to 11 both ways, so (9, 9) lies inside and (20, 20) must keep the colour
    // painted over it.
    EntityGeometry* g = d.Geometry(10, 10, 4, 4, 1);
    screen.AddDrawable(1, "", 7, 0, g, 1.0, 1, d.Image(1, 0, 0, 4, 4));
    ASSERT_EQ(screen.Render(1, &target.dc), 0);
    EXPECT_EQ(target.At(9, 9), RGB(0, 0, 254));  // full weight over a drawn pixel
    EXPECT_EQ(target.At(20, 20), RGB(9, 9, 9));
    // Moving it redraws the old and the new place.
    g->x = 30;
    // Changing the shared geometry is not enough; this call tells the screen about the move. The
    // card now covers columns 28 to 31, and column 9 must show the background again.
    screen.UpdateDrawableGeometry(1, 1, 1, 0, 1.0, g);
    ASSERT_EQ(screen.Render(2, &target.dc), 0);
    EXPECT_EQ(target.At(9, 9), RGB(0, 100, 0));
    EXPECT_EQ(target.At(29, 9), RGB(0, 0, 254));
    EXPECT_EQ(screen.Render(3, &target.dc), -1);
}

TEST_F(Screen, FullRedrawWritesTheWholeFrameIntoTheTarget)
{
    Pictures pictures;
    Drawables d;
    // Without the alpha flag the pixels are copied unblended, so white is expected to stay exactly
    // 255.
    pictures.Add(1, 4, 4, 0, Solid(4, 4, 0xFFFFFFFF));
    MemoryCanvas target(16, 16, RGB(9, 9, 9));
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.Init(&target.dc, 16, 16);
    screen.SetBackgroundColor(RGB(0, 0, 80), 0);
    screen.AddDrawable(4, "", 3, 0, d.Geometry(8, 8, 4, 4, 1), 1.0, 1, d.Image(1, 0, 0, 4, 4));
    screen.SetFullRedraw(1);
    for (int frame = 0; frame < 3; ++frame) {
        // Marks a single pixel, yet the reported rectangle must be the entire view. Three frames
        // show that this holds beyond the first one and that pending areas are emptied each time.
        screen.MarkDirty(0, 0, 1, 1);
        ASSERT_EQ(screen.Render(uint32_t(frame), &target.dc), 0);
        ASSERT_EQ(screen.DirtyRects().size(), 1u);
        EXPECT_TRUE(Same(screen.DirtyRects()[0], RECT{0, 0, 16, 16}));
        EXPECT_EQ(screen.HasPendingAreas(), 0);
    }
    EXPECT_EQ(target.At(15, 0), RGB(0, 0, 80));
    EXPECT_EQ(target.At(8, 8), RGB(255, 255, 255));
}

// 16-bit (5-6-5) and 24-bit displays: the frame goes out in the display's
// pixel form, and in mode 1 the target's picture comes back as the canvas.
TEST_F(Screen, NarrowDisplays)
{
    // Red 0x34 keeps 5 bits (6), green 0x56 keeps 6 (21) and blue 0x78 keeps 5 (15): 6 << 11 | 21
    // << 5 | 15 is 0x32AF.
    EXPECT_EQ(GameScreen::PackPixel16(0xFF345678), 0x32AF);
    // The dropped low bits return as zeros: red 0x34 comes back as 0x30 and green 0x56 as 0x54,
    // while blue 0x78 loses nothing. The alpha byte is 0.
    EXPECT_EQ(GameScreen::UnpackPixel16(0x32AF), 0x00305478u);
    const struct {
        int bits;
        std::vector<uint8_t> stored;  // the canvas pixel 0xFF345678 as the display keeps it
        uint32_t readBack;
    } cases[] = {{16, {0xAF, 0x32}, 0x00305478u}, {24, {0x78, 0x56, 0x34}, 0x00345678u}};
    for (const auto& c : cases) {
        // Set before the target and the screen exist, so both are created for this depth.
        platform::SetScreenDepthForTest(c.bits, false);
        MemoryCanvas target(4, 2, 0);
        GameScreen screen;
        screen.Init(&target.dc, 4, 2);
        const size_t bytes = c.stored.size();
        EXPECT_EQ(screen.BytesPerPixel(), int(bytes));
        // A COLORREF has blue on top, so 0x785634 is red 0x34, green 0x56, blue 0x78: the canvas
        // pixel 0xFF345678.
        screen.SetBackgroundColor(0x785634, 0);
        screen.SetFullRedraw(1);
        ASSERT_EQ(screen.Render(0, &target.dc), 0);
        // Every pixel, packed without a gap.
        std::vector<uint8_t> written(8 * bytes);
        // Reads all 8 pixels of the 4 x 2 target: 16 bytes at 16 bits, 24 bytes at 24 bits. Both
        // row lengths are even, so rows need no padding.
        GetBitmapBits(target.bitmap, LONG(written.size()), written.data());
        for (size_t i = 0; i < written.size(); i += bytes)
            EXPECT_TRUE(std::equal(c.stored.begin(), c.stored.end(), written.begin() + long(i)))
                << c.bits << " bits, byte " << i;
        screen.SetFullRedraw(0);
        screen.SetBackgroundMode(1);
        // Nothing would be pending otherwise, and the frame that fetches the target's picture
        // would not be drawn.
        screen.MarkAllDirty();
        ASSERT_EQ(screen.Render(1, &target.dc), 0);
        const auto* canvas = static_cast<const uint32_t*>(screen.Canvas().pixels);
        EXPECT_EQ(canvas[0], c.readBack) << c.bits << " bits";
        // Index 7 is the last pixel of the 4 x 2 canvas, so both ends of the conversion are
        // covered.
        EXPECT_EQ(canvas[7], c.readBack) << c.bits << " bits";
        // The canvas stays at 4 bytes per pixel whatever the display uses; conversion happens only
        // on the way in and out.
        EXPECT_EQ(screen.Canvas().pixelSize, 4);
    }
}

// Background modes other than a colour and a stretched picture lay the tiles
// out unscaled, each from its source origin in its picture.
TEST_F(Screen, TileGridCopiesTheTileUnscaled)
{
    Pictures pictures;
    std::vector<uint8_t> bytes;
    // Each pixel encodes its own position: blue 7, green y * 40, red x * 40. A shifted or scaled
    // copy therefore shows as a wrong colour.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            for (const int channel : {7, y * 40, x * 40, 255})
                bytes.push_back(uint8_t(channel));
    pictures.Add(2, 6, 5, 0, bytes);
    MemoryCanvas target(8, 6, RGB(9, 9, 9));
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.Init(&target.dc, 8, 6);
    // Asks for 4 x 3 from (1, 1), yet the check below expects 5 x 4: in the grid the tile runs
    // from its origin to the picture's edge.
    ASSERT_EQ(screen.SetBackgroundImage(2, 1, 1, 4, 3, 0), 999999);
    screen.SetBackgroundMode(3);
    ASSERT_EQ(screen.Render(0, &target.dc), 0);
    // The tile is the picture from (1, 1) on, 5 x 4, at the scene's top-left;
    // no other tile exists.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // Target pixel (0, 0) shows source pixel (1, 1), RGB(40, 40, 7). Outside the tile the
            // frame is black, not the 9, 9, 9 the target was filled with.
            const COLORREF expected = x < 5 && y < 4 ? RGB((x + 1) * 40, (y + 1) * 40, 7) : RGB(0, 0, 0);
            EXPECT_EQ(target.At(x, y), expected) << x << "," << y;
        }
}

// The frame set's routine moves it to the second cell from engine time 100 on.
int AdvanceToSecondCell(FrameSequencePlayer& player, uint32_t now)
{
    // The cells are 2 pixels wide, so source column 2 is where the second begins. The case renders
    // at time 150, which is past this limit.
    if (now >= 100)
        player.sourceX = 2;
    return 1;
}

// Each kind of picture through its own drawing routine: frame sets (advanced
// to the frame time when their play flags ask the screen to), another
// drawable's picture shown once more, text canvases with their tint, and a
// kind the screen does not draw.
TEST_F(Screen, DrawsEachPictureKind)
{
    Pictures pictures;
    std::vector<uint8_t> cells;  // two 2 x 2 cells side by side: red, then blue
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (const int channel : {x < 2 ? 0 : 255, 0, x < 2 ? 255 : 0, 255})
                cells.push_back(uint8_t(channel));
    pictures.Add(1, 4, 2, kImageAlpha, cells);
    Drawables d;
    MemoryCanvas target(40, 10, RGB(9, 9, 9));
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.SetFrameAdvance(AdvanceToSecondCell);
    screen.Init(&target.dc, 40, 10);
    screen.SetBackgroundColor(RGB(0, 0, 0), 0);

    FrameSequencePlayer played, unplayed;
    // The two players start out identical on the first cell; the play flag set afterwards on one
    // of them is the only difference.
    for (FrameSequencePlayer* player : {&played, &unplayed}) {
        player->picture = 1;
        player->width = player->height = 2;
    }
    played.playFlags = kPlayAdvancedByScreen;
    screen.AddDrawable(1, "", 1, 0, d.Geometry(3, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureFrameSet, &played));
    screen.AddDrawable(1, "", 2, 0, d.Geometry(7, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureFrameSet, &unplayed));
    // Keeps the returned handle, since the borrowing payload finds its source by it. The image is
    // cut from column 2, the blue cell.
    const int32_t source = screen.AddDrawable(1, "", 3, 0, d.Geometry(11, 5, 2, 2, 1), 1.0, 1, d.Image(1, 2, 0, 2, 2));
    // The second payload names a handle that was not given out, and nothing should be drawn for
    // it.
    BorrowedPayload borrowed{source, 1}, gone{source + 100, 1};
    screen.AddDrawable(2, "", 4, 0, d.Geometry(15, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureBorrowed, &borrowed));
    screen.AddDrawable(2, "", 5, 0, d.Geometry(19, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureBorrowed, &gone));
    uint32_t text[4] = {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF};  // half-transparent white
    TextCanvasSurface plainText{2, 2, text, 0, 0, 0, 0xff00ff, 0xff00ff};
    TextCanvasSurface tintedText = plainText;
    // Half-transparent white over red keeps red near full and lifts green and blue to about half,
    // hence (254, 127, 127). The plain copy blends with the black background instead.
    tintedText.tint = RGB(255, 0, 0);
    screen.AddDrawable(3, "", 6, 0, d.Geometry(23, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureText, &plainText));
    screen.AddDrawable(3, "", 7, 0, d.Geometry(27, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureText, &tintedText));
    uint32_t items[4] = {};
    screen.AddDrawable(3, "", 8, 0, d.Geometry(31, 5, 2, 2, 1), 1.0, 1, d.Payload(kPictureItemList, items));
    ASSERT_EQ(screen.Render(150, &target.dc), 0);

    // Each x is the left column of a 2 x 2 box, one less than its centre. The loop checks the
    // upper left and lower right pixel of each.
    const struct {
        int x;
        COLORREF colour;
        const char* what;
    } expected[] = {
        {2, RGB(0, 0, 254), "a frame set the screen advances shows the second cell"},
        {6, RGB(254, 0, 0), "a frame set the screen does not advance keeps the first"},
        {10, RGB(0, 0, 254), "the image"},
        {14, RGB(0, 0, 254), "the image once more, at the borrowing drawable's place"},
        {18, RGB(0, 0, 0), "a borrowed drawable that does not exist"},
        {22, RGB(127, 127, 127), "a text canvas over the black background"},
        {26, RGB(254, 127, 127), "a text canvas composited over its tint"},
        {30, RGB(0, 0, 0), "an item list, which the screen does not draw"},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(target.At(e.x, 4), e.colour) << e.what;
        EXPECT_EQ(target.At(e.x + 1, 5), e.colour) << e.what;
    }
}

TEST_F(Screen, HitTestAskTheTopLayerFirst)
{
    Pictures pictures;
    Drawables d;
    pictures.Add(1, 4, 4, 0, Solid(4, 4, 0xFFFFFFFF));
    MemoryCanvas target(50, 50, 0);
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.Init(&target.dc, 50, 50);
    // Layer 1 gets z 500 and layer 4 only z 1 at the same place, so an answer of 44 proves that
    // the layer counts before z.
    const int32_t low = screen.AddDrawable(1, "", 11, 0, d.Geometry(20, 20, 10, 10, 500), 1.0, 1, d.Image(1, 0, 0, 4, 4));
    const int32_t top = screen.AddDrawable(4, "", 44, 0, d.Geometry(20, 20, 10, 10, 1), 1.0, 1, d.Image(1, 0, 0, 4, 4));
    screen.SetDrawableHitTest(1, low, 1);
    screen.SetDrawableHitTest(4, top, 1);
    // A changed area with no drawable in it must not count as a hit.
    screen.MarkDirty(30, 30, 40, 40);
    EXPECT_EQ(screen.HitTest(20, 20), 44u);
    EXPECT_EQ(screen.HitTest(35, 35), 0u);
    // With the upper one switched off, the search has to go on to the lower layers instead of
    // stopping there.
    screen.SetDrawableHitTest(4, top, 0);
    EXPECT_EQ(screen.HitTest(20, 20), 11u);
    // No drawable was added to layer 5, and it answers 100000; layer 1 answers with the z of its
    // drawable.
    EXPECT_EQ(screen.GetTopZ(5, 1), 100000u);
    EXPECT_EQ(screen.GetTopZ(1, 1), 500u);
    // A returned tag of 0 could not be told from a real tag 0, so failure is reported through this
    // flag.
    int32_t notFound = 0;
    EXPECT_EQ(screen.GetDrawableTag(9, 1, &notFound), 0u);
    EXPECT_EQ(notFound, 1);
    // Activation takes the handle, but the active drawable is reported by its tag, 44.
    screen.ActivateDrawable(top);
    EXPECT_EQ(screen.GetActiveDrawable(), 44u);
}

TEST_F(Screen, RenderModes)
{
    GameScreen screen;
    EXPECT_EQ(screen.RenderParams()[1], 512);  // code 1 from construction
    screen.SetRenderMode(4096);
    EXPECT_EQ(screen.RenderParams()[0], 1);
    EXPECT_EQ(screen.RenderParams()[2], 8);
    // An unknown code must leave the parameters of the previous valid code in force.
    screen.SetRenderMode(3);  // unknown: unchanged
    EXPECT_EQ(screen.RenderParams()[0], 1);
}

// A card of 32 x 126 with a rounded, soft edge, a frame and a mark in the middle.
std::vector<uint8_t> Card(uint32_t face)
{
    const int w = 32, h = 126;
    std::vector<uint8_t> bytes(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // How far the pixel lies into the left or right border zone: 3.5 - x on one side, x -
            // 27.5 on the other, and 0 in between.
            const double dx = std::max(0.0, std::max(3.5 - x, x - (w - 4.5)));
            const double dy = std::max(0.0, std::max(3.5 - y, y - (h - 4.5)));
            // Measures the distance to a corner arc of radius 4. At (0, 0) it is 4 - 4.95, below
            // zero, so alpha is 0; halfway down the left side it is 4 - 3.5 = 0.5, so alpha is
            // 127.
            const double edge = 4.0 - std::sqrt(dx * dx + dy * dy);
            const int alpha = std::clamp(int(edge * 255), 0, 255);
            uint32_t colour = 0xF4F0E6;
            if (x == 2 || x == w - 3 || y == 2 || y == h - 3)
                colour = 0x806040;
            // Diagonal stripes, three pixels on and three off, kept to the middle so they do not
            // touch the frame.
            if (std::abs(x - w / 2) < 8 && std::abs(y - h / 2) < 30 && (x + y) % 6 < 3)
                colour = face;
            const uint32_t pixel = colour | uint32_t(alpha) << 24;
            std::memcpy(&bytes[(size_t(y) * w + x) * 4], &pixel, 4);
        }
    return bytes;
}

TEST_F(Screen, ComposedSceneScreenshot)
{
    const int W = 320, H = 240;
    Pictures pictures;
    // A green felt gradient, stretched from 64 x 48.
    std::vector<uint8_t> felt(64 * 48 * 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Green rises from 90 in the top row to 137 in the bottom row; the corner checks at
            // the end rely on these values.
            const uint32_t g = uint32_t(90 + y), r = uint32_t(20 + x / 4);
            const uint32_t pixel = 0xFF000000u | r << 16 | g << 8 | 40u;
            std::memcpy(&felt[(size_t(y) * 64 + x) * 4], &pixel, 4);
        }
    pictures.Add(1, 64, 48, 0, felt);
    // Card faces side by side in one atlas, 32 x 126 each.
    std::vector<uint8_t> atlas(size_t(96) * 126 * 4);
    const uint32_t faces[3] = {0xC02020, 0x202020, 0x2050C0};
    for (int k = 0; k < 3; ++k) {
        const std::vector<uint8_t> card = Card(faces[k]);
        // Copied row by row, because an atlas row is 96 pixels wide and a card row only 32; card k
        // starts at column k * 32.
        for (int y = 0; y < 126; ++y)
            std::memcpy(&atlas[(size_t(y) * 96 + k * 32) * 4], &card[size_t(y) * 32 * 4], 32 * 4);
    }
    pictures.Add(2, 96, 126, kImageAlpha | kImageTransparent, atlas);
    // A paletted badge with alpha: a ring of index 1 with the key index 0 inside.
    std::vector<uint8_t> badge(24 * 24 * 2);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // 11.5 is the exact middle of pixels 0 to 23, which keeps the ring symmetrical.
            const double r = std::hypot(x - 11.5, y - 11.5);
            badge[(size_t(y) * 24 + x) * 2] = r < 7 ? 0 : r < 11 ? 1 : 2;
            // The second byte of each pixel is its alpha: full up to radius 11, half in a
            // one-pixel rim for a soft edge, and nothing outside.
            badge[(size_t(y) * 24 + x) * 2 + 1] = r < 11 ? 255 : r < 12 ? 128 : 0;
        }
    ImageData& badgeImage = pictures.Add(3, 24, 24, kImageOwnPalette | kImageAlpha | kImageTransparent, badge);
    // Three triplets, for the indices 0 to 2. They are stored with the pictures so that the
    // pointer taken next stays valid while the screen draws.
    pictures.palettes.push_back({255, 210, 0, 230, 120, 0, 0, 0, 0});
    badgeImage.palette = pictures.palettes.back().data();
    badgeImage.colourCount = 3;
    badgeImage.colourKey = 0;

    Drawables d;
    MemoryCanvas target(W, H, 0);
    GameScreen screen;
    screen.SetPictureLookup(pictures.Lookup());
    screen.Init(&target.dc, W, H);
    screen.SetBackgroundImage(1, 0, 0, 64, 48, 1);
    // A fanned hand on layer 1, a card tinted, one faded, turned ones smooth and not.
    for (int i = 0; i < 7; ++i)
        screen.AddDrawable(1, "", uint32_t(10 + i), 0, d.Geometry(60 + i * 26, 170, 32, 126, i), 1.0, 1,
                           d.Image(2, (i % 3) * 32, 0, 32, 126));
    screen.AddDrawable(2, "", 30, 0, d.Geometry(60, 60, 32, 126, 1, 45.0, kDrawSmooth), 1.0, 1,
                       d.Image(2, 0, 0, 32, 126));
    screen.AddDrawable(2, "", 31, 0, d.Geometry(130, 60, 32, 126, 2, -30.0), 1.0, 1, d.Image(2, 32, 0, 32, 126));
    screen.AddDrawable(2, "", 32, 0, d.Geometry(200, 60, 32, 126, 3), 0.5, 1, d.Image(2, 64, 0, 32, 126));
    screen.AddDrawable(2, "", 33, 0, d.Geometry(260, 60, 32, 126, 4, 90.0, kDrawSmooth), 1.0, 1,
                       d.Image(2, 64, 0, 32, 126, 0x40A0FF));
    // Scaled up on layer 3, a badge on top.
    screen.AddDrawable(3, "", 40, 0, d.Geometry(290, 190, 48, 64, 1), 1.0, 1, d.Image(2, 0, 0, 32, 126));
    screen.AddDrawable(4, "", 50, 0, d.Geometry(290, 20, 24, 24, 1), 1.0, 1, d.Image(3, 0, 0, 24, 24));
    // A few points and particles.
    PointSetPayload points;
    // The records form a linked list through pointers to one another, so they need a container
    // that does not move them as it grows.
    std::deque<PointRecord> pointRecords;
    for (int i = 0; i < 40; ++i) {
        // The link is taken before the new record is appended, so it refers to the previous one,
        // and the first record gets null.
        pointRecords.push_back(PointRecord{10 + i * 5, 120 + int(10 * std::sin(i / 3.0)), 255, 255, 255, 255,
                                           pointRecords.empty() ? nullptr : &pointRecords.back()});
    }
    // The list was linked backwards, so its head is the last record appended.
    points.points = &pointRecords.back();
    screen.AddDrawable(2, "", 60, 0, d.Geometry(160, 120, 320, 240, 9), 1.0, 1,
                       d.Payload(kPicturePointSet, &points));
    std::vector<uint32_t> spark(6 * 6, 0xC0FFE080);
    ParticlePayload particles;
    std::deque<ParticleRecord> sparks;
    for (int i = 0; i < 6; ++i) {
        ParticleRecord p;
        // Each spark is fainter and more turned than the one before: opacity falls from 1.0 to 0.4
        // and the angle rises from 0 to 75.
        p.x = 20 + i * 12, p.y = 20 + (i % 2) * 8, p.opacity = 1.0 - i * 0.12, p.angle = i * 15.0;
        p.next = sparks.empty() ? nullptr : &sparks.back();
        sparks.push_back(p);
    }
    // Linked backwards like the points, so the last spark is the head.
    particles.particles = &sparks.back();
    particles.pixels = spark.data();
    particles.width = particles.height = 6;
    particles.imageFlags = kImageAlpha;
    // Matches the layer on which the drawable is added below.
    particles.layer = 3;
    screen.AddDrawable(3, "", 70, 0, d.Geometry(40, 25, 100, 40, 2), 1.0, 1,
                       d.Payload(kPictureParticles, &particles));
    ASSERT_EQ(screen.Render(0, &target.dc), 0);

    // This format takes 4 bytes per pixel and so has no gaps between rows, which lets the bitmap's
    // W * H * 4 bytes be copied in one go.
    QImage shot(W, H, QImage::Format_RGB32);
    GetBitmapBits(target.bitmap, LONG(W * H * 4), shot.bits());
    ASSERT_TRUE(shot.save("screen_scene.png"));
    // The felt reaches every corner; the fanned hand's cards are drawn in tag order.
    EXPECT_EQ(qGreen(shot.pixel(0, 0)), 90);
    // The source's bottom row has green 137; the looser limit leaves room for the way stretching
    // picks its pixels.
    EXPECT_GT(qGreen(shot.pixel(W - 1, H - 1)), 120);
    // The seventh card is centred at 216 and begins at column 200, so this is its column 20, row
    // 63. That lies within the mark's area but between stripes, as (20 + 63) % 6 is 5, so the
    // plain face colour shows, each channel one lower after blending.
    EXPECT_EQ(shot.pixel(60 - 16 + 26 * 6 + 20, 170) & 0xFFFFFF, 0xF3EFE5u);  // 0xF4F0E6 at full weight
}

}  // namespace
