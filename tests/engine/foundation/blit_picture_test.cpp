// BlitPicture: cutting and resizing the source rectangle, frames, and the
// choice of operation by picture kind, draw flags, angle and opacity.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/blend_ops.h"
#include "engine/foundation/blit_geometry.h"
#include "engine/foundation/blit_picture.h"
#include "engine/foundation/blit_scale.h"

namespace {

// Draws a small generated picture through BlitPicture on one canvas, makes the expected canvas by
// calling the low-level operation directly or by leaving it untouched, and compares the two pixel
// by pixel. Make builds the picture, State the draw state and Canvas the target. Expected
// positions are worked out by hand, so a wrong box, a wrong cut or a wrong choice of operation
// shows up as differing pixels. Picture owns the bytes and palette that its image points into, so
// it has to outlive the calls that use the image.
struct Picture {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> palette;
    ImageData image;
};

// w x (h x frames) pixels; pixel (col, row) gets a value from both.
Picture Make(int w, int h, int frames, DWORD flags)
{
    Picture p;
    p.image.width = WORD(w);
    p.image.height = WORD(h);
    p.image.frameCount = WORD(frames);
    p.image.flags = flags;
    const int rows = h * frames;
    const bool paletted = flags & (kImageGlobalPalette | kImageOwnPalette);
    // An indexed pixel is one byte, or two when an alpha byte follows the index; other pictures
    // use four bytes. A 9 x 7 picture therefore takes 63, 126 or 252 bytes.
    const int size = paletted ? ((flags & kImageAlpha) ? 2 : 1) : 4;
    p.bytes.resize(size_t(w) * rows * size);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < w; ++col) {
            uint8_t* at = p.bytes.data() + (size_t(row) * w + col) * size;
            if (size == 4) {
                // The different factors make neighbours differ in both directions, so an offset of
                // one pixel is noticed. With at most 20 columns and 30 rows the largest products
                // are 171 and 203, which still fit a byte.
                at[0] = uint8_t(col * 9), at[1] = uint8_t(row * 7), at[2] = uint8_t(col + row), at[3] = 255;
                // Every fourth diagonal, for example (0, 0) and (3, 1), is partly transparent, so
                // the operations meet full and partial alpha in one picture.
                if ((col + row) % 4 == 0)
                    at[3] = 120;
            } else {
                // Indices run from 0 to 4 and so stay inside the five palette colours set below.
                at[0] = uint8_t((col + row) % 5);
                if (size == 2)
                    at[1] = uint8_t(100 + col);
            }
        }
    if (paletted) {
        // Fifteen bytes make five colours of three bytes each, which has to agree with
        // colourCount.
        p.palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
        p.image.colourCount = 5;
        // The key is an index that really occurs, for example at (2, 0), so the handling of key
        // pixels is part of each indexed comparison.
        p.image.colourKey = 2;
    }
    // Taken only after the vector has its final size, since a later resize could move the storage.
    // Returning p keeps the pointer good because a moved vector keeps its storage; a copied
    // Picture would still point into the one it was copied from.
    p.image.pixels = p.bytes.data();
    p.image.bufferSize = DWORD(p.bytes.size());
    p.image.palette = paletted ? p.palette.data() : nullptr;
    return p;
}

// Owns the pixels that buffer points to, so growing px or copying a Canvas would leave buffer on
// the wrong storage. A default Canvas is also the picture of "nothing drawn" that other canvases
// are compared with.
struct Canvas {
    std::vector<uint32_t> px;
    CanvasBuffer buffer;
    explicit Canvas(int w = 64, int h = 48)
    {
        px.assign(size_t(w) * h, 0);
        // Every second pixel is filled and the others stay 0, so an operation that draws only on
        // drawn pixels gives another result than one that draws everywhere.
        for (size_t i = 0; i < px.size(); i += 2)
            px[i] = 0xFF405060;
        buffer = CanvasBuffer{px.data(), w, h, 4, 0xff00ff};
    }
    // The cast is needed because px is const inside a const method while the operations write
    // through BlitDest. The clip covers the whole canvas until a test narrows it.
    BlitDest Dest() const { return BlitDest{const_cast<uint32_t*>(px.data()), buffer.width, buffer.height, RECT{0, 0, buffer.width, buffer.height}}; }
};

// Position and screen position are set alike, so the clip shift of centre minus screen position is
// zero and a clip rectangle applies as written. x and y are the centre of the box, not its corner.
EntityGeometry State(int x, int y, int w, int h, double angle = 0.0, uint32_t flags = 0)
{
    EntityGeometry ds;
    ds.screenX = x, ds.x = x;
    ds.screenY = y, ds.y = y;
    ds.width = w, ds.height = h;
    ds.angle = angle;
    ds.flags = flags;
    return ds;
}

// Which operation BlitPicture picks, seen by drawing the same call with the
// expected operation directly.
TEST(BlitPicture, ChoosesTheOperation)
{
    enum Expect { Copy, Plain, Alpha, AlphaOnDrawn, Rotated, RotatedAlpha, Smooth, Invert, Index, IndexAlpha,
                  IndexAlphaOnDrawn, RotatedIndex, RotatedIndexAlpha, SmoothIndex, SmoothIndexAlpha, InvertIndex,
                  Nothing };
    // pictureFlags decide the pixel format in Make, drawFlags and angle go into the draw state,
    // and opacity goes straight to BlitPicture.
    struct Case {
        DWORD pictureFlags;
        uint32_t drawFlags;
        double angle;
        double opacity;
        Expect expect;
    } cases[] = {
        {0, 0, 0.0, 1.0, Copy},
        {0, 0, 0.5, 1.0, Copy},  // less than a degree: unturned for pictures without alpha
        {0, 0, 0.0, 0.6, Plain},
        {kImageTransparent, 0, 0.0, 1.0, Plain},
        {kImageAlpha, 0, 0.0, 1.0, Alpha},
        {kImageAlpha, kDrawOnlyOnDrawn, 0.0, 0.7, AlphaOnDrawn},
        {kImageAlpha, 0, 0.5, 1.0, RotatedAlpha},  // with alpha any angle turns
        {kImageAlpha, kDrawSmooth, 30.0, 1.0, Smooth},
        {0, 0, 30.0, 1.0, Rotated},
        {0, kDrawSmooth, -30.0, 0.5, Smooth},
        {kImageTransparent, kDrawInvert, 0.0, 1.0, Invert},
        {0, kDrawInvert, 0.0, 1.0, Copy},  // inversion only for pictures with transparency
        {kImageOwnPalette, 0, 0.0, 1.0, Index},
        {kImageOwnPalette, 0, 45.0, 0.5, RotatedIndex},
        {kImageOwnPalette, kDrawSmooth, 45.0, 1.0, SmoothIndex},
        {kImageOwnPalette | kImageAlpha, 0, 0.0, 1.0, IndexAlpha},
        {kImageGlobalPalette | kImageAlpha, kDrawOnlyOnDrawn, 0.0, 1.0, IndexAlphaOnDrawn},
        {kImageOwnPalette | kImageAlpha, 0, 90.0, 1.0, RotatedIndexAlpha},
        {kImageOwnPalette | kImageAlpha, kDrawSmooth, 90.0, 1.0, SmoothIndexAlpha},
        {kImageOwnPalette | kImageAlpha | kImageTransparent, kDrawInvert, 20.0, 1.0, InvertIndex},
        {kImageOwnPalette | kImageTransparent, kDrawInvert, 20.0, 1.0, InvertIndex},
    };
    for (const Case& c : cases) {
        // Odd sizes are used so that the rounding of the half width and half height matters for
        // the position.
        Picture p = Make(9, 7, 1, c.pictureFlags);
        Canvas actual, expected;
        EntityGeometry ds = State(30, 20, 9, 7, c.angle, c.drawFlags);
        BlitPicture(actual.buffer, ds, p.image, 0, 0, 9, 7, c.opacity, 0xff00ff);
        // The halves of 9 and 7 round up to 5 and 4, and sqrt(41) + 0.5 cut to a whole number
        // gives 6, so the turned square starts at (24, 14). Unturned, the box starts at (25, 16).
        const int r = c.angle != 0.0 ? BoxRadius(9, 7) : 0;
        const int qx = 30 - r, qy = 20 - r;
        // A turned draw state's box is its square, also when it is drawn unturned.
        const int bx = c.angle != 0.0 ? qx : 30 - 5, by = c.angle != 0.0 ? qy : 20 - 4;
        const BlitDest d = expected.Dest();
        // Repeats the rule of Make; it is needed only for the inverting operation on indexed
        // pictures, which takes the pixel size as an argument.
        const int pixelSize = (c.pictureFlags & (kImageOwnPalette | kImageGlobalPalette))
                                  ? ((c.pictureFlags & kImageAlpha) ? 2 : 1)
                                  : 4;
        const BlitSource s{p.bytes.data(), 9, 7, 0, 0, 9, 7};
        // For a picture without a palette this holds no usable colours, which does no harm because
        // just the indexed operations below receive it.
        const IndexPalette pal{p.palette.data(), 5};
        const int key = int(p.image.colourKey);
        // Operations that take the angle are given the corner of the turned square (qx, qy), the
        // others the box corner (bx, by). Mixing the two would shift the expected picture.
        switch (c.expect) {
        case Copy: BlitCopy32(d, bx, by, s); break;
        case Plain: BlitPlain32(d, bx, by, s, c.opacity, 0xff00ff); break;
        case Alpha: BlitAlpha32(d, bx, by, s, c.opacity, 0xff00ff); break;
        case AlphaOnDrawn: BlitAlpha32OnDrawn(d, bx, by, s, c.opacity, 0xff00ff); break;
        case Rotated: BlitRotated32(d, qx, qy, s, c.angle, c.opacity, 0xff00ff); break;
        case RotatedAlpha: BlitRotatedAlpha32(d, qx, qy, s, c.angle, c.opacity, 0xff00ff); break;
        case Smooth: BlitSmooth32(d, qx, qy, s, c.angle, c.opacity); break;
        case Invert: BlitInvert32(d, qx, qy, s, c.angle, c.opacity); break;
        case Index: BlitIndex(d, bx, by, s, key, pal, c.opacity, 0xff00ff); break;
        case IndexAlpha: BlitIndexAlpha(d, bx, by, s, key, pal, c.opacity, 0xff00ff); break;
        case IndexAlphaOnDrawn: BlitIndexAlphaOnDrawn(d, bx, by, s, key, pal, c.opacity, 0xff00ff); break;
        case RotatedIndex: BlitRotatedIndex(d, qx, qy, s, key, pal, c.angle, c.opacity, 0xff00ff); break;
        case RotatedIndexAlpha: BlitRotatedIndexAlpha(d, qx, qy, s, key, pal, c.angle, c.opacity, 0xff00ff); break;
        case SmoothIndex: BlitSmoothIndex(d, qx, qy, s, pal, c.angle, c.opacity); break;
        case SmoothIndexAlpha: BlitSmoothIndexAlpha(d, qx, qy, s, pal, c.angle, c.opacity); break;
        case InvertIndex: BlitInvertIndexAlpha(d, qx, qy, s, key, c.angle, c.opacity, pixelSize); break;
        case Nothing: break;
        }
        EXPECT_EQ(actual.px, expected.px) << "flags " << c.pictureFlags << " draw " << c.drawFlags << " angle "
                                          << c.angle << " opacity " << c.opacity;
        // Without this check a case would also pass when BlitPicture and the expected operation
        // both left the canvas alone.
        EXPECT_NE(actual.px, Canvas().px) << "nothing drawn for flags " << c.pictureFlags;
    }
}

TEST(BlitPicture, FramesStackVertically)
{
    // Three frames of 20 x 10 are stored as one picture of 20 x 30, and a frame is chosen by the
    // source row alone: the third starts at row 2 * 10 = 20. The direct call therefore gets the
    // full height of 30.
    Picture p = Make(20, 10, 3, 0);
    Canvas actual, expected;
    EntityGeometry ds = State(20, 10, 20, 10);
    BlitPicture(actual.buffer, ds, p.image, 0, 20, 20, 10, 1.0, 0xff00ff);  // the third frame
    BlitCopy32(expected.Dest(), 10, 5, BlitSource{p.bytes.data(), 20, 30, 0, 20, 20, 10});
    EXPECT_EQ(actual.px, expected.px);
}

TEST(BlitPicture, CutSourceRectangle)
{
    // (15, 0, 10, 10) of a 20 x 10 picture is cut to 5 x 10; drawn at 10 x 10 without resizing.
    Picture plain = Make(20, 10, 1, 0);
    Canvas actual, expected;
    EntityGeometry ds = State(20, 20, 10, 10);
    BlitPicture(actual.buffer, ds, plain.image, 15, 0, 10, 10, 1.0, 0xff00ff);
    // Only the source width shrinks. The position still comes from the requested 10 x 10 box, 20 -
    // 5 = 15 in both directions, so the five remaining columns fill its left half.
    BlitCopy32(expected.Dest(), 15, 15, BlitSource{plain.bytes.data(), 20, 10, 15, 0, 5, 10});
    EXPECT_EQ(actual.px, expected.px);

    Picture alpha = Make(20, 10, 1, kImageAlpha);
    Canvas untouched;
    // The same overhanging request on a picture with alpha is expected to leave the canvas as it
    // was, unlike the plain picture above.
    BlitPicture(untouched.buffer, ds, alpha.image, 15, 0, 10, 10, 1.0, 0xff00ff);
    EXPECT_EQ(untouched.px, Canvas().px);
}

TEST(BlitPicture, ResizesByNearestNeighbour)
{
    Picture p = Make(20, 10, 1, 0);
    // Doubling gives a step of (20 << 10) / 40 = 512 in 1/1024 source pixels, so each source pixel
    // serves two columns and two rows.
    auto doubled = ScaleRect32(reinterpret_cast<const uint32_t*>(p.bytes.data()), 20, 10, 0, 0, 20, 10, 40, 20);
    ASSERT_TRUE(doubled);
    const auto* src = reinterpret_cast<const uint32_t*>(p.bytes.data());
    EXPECT_EQ(doubled[39], src[19]);            // min((39 * 512) >> 10, 19)
    // Row 19 maps to (19 * 512) >> 10 = 9 and column 1 to 0, the first pixel of the last source
    // row.
    EXPECT_EQ(doubled[40 * 19 + 1], src[20 * 9]);
    EXPECT_FALSE(ScaleRect32(src, 20, 10, 0, 0, 20, 10, 0, 5));
    EXPECT_FALSE(ScaleRect32(src, 20, 10, 5, 0, 20, 10, 4, 4));  // beyond the picture
    // The result would need 2^40 pixels; such a size is refused with an empty pointer instead of
    // being allocated.
    EXPECT_FALSE(ScaleRect32(src, 20, 10, 0, 0, 20, 10, 1 << 20, 1 << 20));

    Canvas actual, expected;
    // The draw size of 40 x 20 differs from the 20 x 10 source, which is what calls for resizing.
    // The box starts at 32 - 20 = 12 and 24 - 10 = 14.
    EntityGeometry ds = State(32, 24, 40, 20);
    BlitPicture(actual.buffer, ds, p.image, 0, 0, 20, 10, 1.0, 0xff00ff);
    BlitCopy32(expected.Dest(), 12, 14, BlitSource{reinterpret_cast<const uint8_t*>(doubled.get()), 40, 20, 0, 0, 40, 20});
    EXPECT_EQ(actual.px, expected.px);

    // The four-byte pixels serve here as raw data for 20 x 10 two-byte pixels: 400 of the 800
    // bytes are read, and just bytes are compared, so the colours do not matter.
    auto indexed = ScaleRectIndexed(p.bytes.data(), 20, 10, 2, 1, 4, 4, 8, 2, kImageAlpha);
    ASSERT_TRUE(indexed);
    // The step is again 512, so column 7 gives 3. With the rectangle's origin at (2, 1) that is
    // source pixel (5, 1), and the factor 2 skips the alpha bytes.
    EXPECT_EQ(indexed[2 * 7], p.bytes[2 * (20 * 1 + 2 + 3)]);  // column 7 takes source column 3
}

TEST(BlitPicture, DrawsNothingForBadRequests)
{
    Picture p = Make(8, 8, 1, kImageAlpha);
    struct Case {
        int sx, sy, sw, sh, w, h;
    } cases[] = {
        {9, 0, 4, 4, 4, 4},    // origin beyond the picture
        {-2, 0, 4, 4, 4, 4},   // negative origin
        {0, 0, 0, 4, 0, 4},    // empty
        {0, 0, 4, 4, -4, 4},   // negative draw size
        {0, 0, 4, 4, 4, 0},
        {0, 0, -5, 4, 4, 4},
    };
    for (const Case& c : cases) {
        // A new canvas for each case keeps a stray drawing from being blamed on the cases after
        // it.
        Canvas canvas;
        EntityGeometry ds = State(20, 20, c.w, c.h);
        BlitPicture(canvas.buffer, ds, p.image, c.sx, c.sy, c.sw, c.sh, 1.0, 0xff00ff);
        EXPECT_EQ(canvas.px, Canvas().px) << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh;
    }
    // A canvas of another pixel size, a picture without pixels, a buffer
    // shorter than the picture's size, a paletted picture without its palette.
    Canvas canvas;
    // The copy still points at canvas.px, so anything drawn through it would be seen by the
    // comparison at the end.
    CanvasBuffer sixteen = canvas.buffer;
    sixteen.pixelSize = 2;
    EntityGeometry ds = State(20, 20, 8, 8);
    BlitPicture(sixteen, ds, p.image, 0, 0, 8, 8, 1.0, 0xff00ff);
    ImageData empty = p.image;
    empty.pixels = nullptr;
    BlitPicture(canvas.buffer, ds, empty, 0, 0, 8, 8, 1.0, 0xff00ff);
    ImageData short_ = p.image;
    // This is one row of 32 bytes, while 8 x 8 pixels of four bytes need 256.
    short_.bufferSize = 8 * 4;
    BlitPicture(canvas.buffer, ds, short_, 0, 0, 8, 8, 1.0, 0xff00ff);
    Picture paletted = Make(8, 8, 1, kImageOwnPalette);
    paletted.image.palette = nullptr;
    BlitPicture(canvas.buffer, ds, paletted.image, 0, 0, 8, 8, 1.0, 0xff00ff);
    // One check covers the four calls above, since they were all aimed at the same pixels.
    EXPECT_EQ(canvas.px, Canvas().px);
}

TEST(BlitPicture, ClipRectangle)
{
    Picture p = Make(10, 10, 1, 0);
    Canvas actual, expected;
    EntityGeometry ds = State(20, 20, 10, 10, 0.0, kDrawClipRect);
    // The box covers columns 15 to 24, so this clip removes 15 to 17 and keeps the rest. The
    // kDrawClipRect flag in the draw state is what goes with the clip.
    ds.clip = RECT{18, 0, 64, 48};
    BlitPicture(actual.buffer, ds, p.image, 0, 0, 10, 10, 1.0, 0xff00ff);
    BlitDest d = expected.Dest();
    d.clip = RECT{18, 0, 64, 48};
    BlitCopy32(d, 15, 15, BlitSource{p.bytes.data(), 10, 10, 0, 0, 10, 10});
    EXPECT_EQ(actual.px, expected.px);
    // A box wholly right of the clip draws nothing.
    Canvas none;
    ds.clip = RECT{0, 0, 10, 48};
    BlitPicture(none.buffer, ds, p.image, 0, 0, 10, 10, 1.0, 0xff00ff);
    EXPECT_EQ(none.px, Canvas().px);
}

}  // namespace
