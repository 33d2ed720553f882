// Text entities: the canvas, its colours and pixels, text drawn with a
// shared or a temporary renderer, fitting and resampling, and pictures
// blitted into it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/foundation/resource_manager.h"
#include "engine/foundation/text_renderer.h"
#include "engine/runtime/image_ref.h"
#include "engine/runtime/text_entity.h"
#include "tests/engine/runtime/core_fixture.h"
#include "tests/engine/runtime/world_fixture.h"

namespace {

using core_test::AddPicture;
using core_test::Opaque;

class Text : public WorldTest {
protected:
    // Starts with a 1 by 1 entity and lets CreateCanvas set the real size. The entity comes back
    // even when the canvas is refused, so a test of a doubtful size must check TextEntity::Canvas
    // itself.
    Entity* Canvas(int32_t w, int32_t h, COLORREF background)
    {
        Entity* e = world.CreateEntity(kEntityText, "", 60, 40, 1, 1, 0.0, 1, 1, 1.0);
        TextEntity::CreateCanvas(*e, w, h, 0, background);
        return e;
    }
    // Collects the raw pixel values, alpha included, so a set of one value proves a uniformly
    // filled canvas. The entity must have a canvas, as the pointer is not checked. The cast makes
    // the pixel count a size_t product instead of an int one.
    std::set<uint32_t> Distinct(Entity& e)
    {
        const TextCanvasSurface& s = TextEntity::Canvas(e)->surface;
        return std::set<uint32_t>(s.pixels, s.pixels + std::size_t(s.width) * s.height);
    }
};

TEST_F(Text, ANewCanvasIsClearedToItsBackgroundWithTheDefaultStyle)
{
    Entity* e = Canvas(100, 20, 0xff00ff);
    const TextCanvas* canvas = TextEntity::Canvas(*e);
    ASSERT_NE(canvas, nullptr);
    // The key colour 0xff00ff as background gives pixels of plain 0, with the colour bytes cleared
    // as well as the alpha.
    EXPECT_EQ(Distinct(*e), std::set<uint32_t>{0u});
    EXPECT_EQ(canvas->style.height, 10);
    EXPECT_EQ(canvas->style.weight, 400);
    EXPECT_STREQ(canvas->style.face, "宋体");
    EXPECT_EQ(canvas->surface.tint, 0xff00ffu);
    EXPECT_EQ(canvas->surface.bufferSize, 100u * 20u * 4u);
    EXPECT_EQ(e->GetWidth(), 100);
    EXPECT_EQ(e->GetHeight(), 20);

    TextEntity::SetBackground(*e, 0x0000FF);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(TextEntity::GetPixels(*e));
    // A COLORREF keeps red in its low byte, while the canvas stores blue, green, red, alpha.
    // 0x0000FF is therefore red and reads 0, 0, 255, 255 in memory.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(Distinct(*e).size(), 1u);
}

TEST_F(Text, CanvasesOfNothingOrBeyondTheCapAreNotMade)
{
    // Covers zero and negative sides, one past the cap, and a size whose byte count, 2 * 2^30 * 4
    // = 2^33, does not fit 32 bits. A refused canvas must leave the entity's own size at 3.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}, std::pair{kMaxTextCanvasSide + 1, 2},
                        std::pair{2, 1 << 30}}) {
        Entity* e = world.CreateEntity(kEntityText, "", 0, 0, 3, 3, 0.0, 1, 1, 1.0);
        TextEntity::CreateCanvas(*e, w, h, 0, 0);
        EXPECT_EQ(TextEntity::Canvas(*e), nullptr) << w << " x " << h;
        EXPECT_EQ(e->GetWidth(), 3);
    }
    // The cap itself is still allowed. The refused resize that follows must leave the old surface
    // in place instead of freeing it first.
    Entity* e = Canvas(kMaxTextCanvasSide, 2, 0);
    ASSERT_NE(TextEntity::Canvas(*e), nullptr);
    TextEntity::ResizeCanvas(*e, 2, kMaxTextCanvasSide + 1);
    EXPECT_EQ(TextEntity::Canvas(*e)->surface.width, kMaxTextCanvasSide);
    // Operations on another kind do nothing.
    Entity* image = world.CreateEntity(kEntityImage, "", 0, 0, 3, 3, 0.0, 1, 1, 1.0);
    TextEntity::CreateCanvas(*image, 10, 10, 0, 0);
    TextEntity::DrawText(*image, 0, 0, "x");
    EXPECT_EQ(image->GetPicture(), nullptr);
}

TEST_F(Text, PixelsColoursAndTheBorder)
{
    Entity* e = Canvas(4, 3, RGB(10, 20, 30));
    const uint32_t background = Opaque(10, 20, 30);
    TextEntity::SetPixel(*e, 1, 1, RGB(255, 0, 0));
    // The columns need a check of their own: in a canvas 4 wide, (4, 0) would otherwise be index
    // 4, which is pixel (0, 1).
    TextEntity::SetPixel(*e, 4, 0, RGB(255, 0, 0));   // outside: ignored
    TextEntity::SetPixel(*e, -1, 2, RGB(255, 0, 0));
    TextEntity::SetPixel(*e, 2, 1, 0xff00ff);         // the key: transparent
    // The pointer is taken once and read after each later operation, so this test relies on those
    // operations writing into the same buffer. The index is y * 4 + x: (1, 1) is p[5] and (2, 1)
    // is p[6].
    const uint32_t* p = TextEntity::GetPixels(*e);
    EXPECT_EQ(p[5], Opaque(255, 0, 0));
    EXPECT_EQ(p[6], 0x00FF00FFu);
    EXPECT_EQ(p[0], background);
    TextEntity::ReplaceColour(*e, RGB(255, 0, 0), RGB(0, 0, 9));
    EXPECT_EQ(p[5], Opaque(0, 0, 9));
    TextEntity::DrawBorder(*e, RGB(1, 1, 1));
    // These ten indices are the outer ring of the 4 by 3 canvas. Just 5 and 6 lie inside it, and
    // p[5] must keep its colour.
    for (int i : {0, 1, 2, 3, 4, 7, 8, 9, 10, 11})
        EXPECT_EQ(p[i], Opaque(1, 1, 1)) << i;
    EXPECT_EQ(p[5], Opaque(0, 0, 9));
    TextEntity::Clear(*e);
    EXPECT_EQ(Distinct(*e), std::set<uint32_t>{background});
    TextEntity::SetTextColour(*e, RGB(7, 7, 7));
    TextEntity::SetFontStyle(*e, RGB(8, 8, 8));
    TextEntity::SetFont(*e, 15, 700, "黑体");
    const TextCanvas* canvas = TextEntity::Canvas(*e);
    // The text colour goes to the surface's tint and the font style's colour to the style. The two
    // different values show that neither call writes the other's field.
    EXPECT_EQ(canvas->surface.tint, RGB(7, 7, 7));
    EXPECT_EQ(canvas->style.color, RGB(8, 8, 8));
    EXPECT_EQ(canvas->style.height, 15);
    EXPECT_EQ(canvas->style.weight, 700);
    EXPECT_STREQ(canvas->style.face, "黑体");
}

TEST_F(Text, DrawingTextLeavesBothStylesAsTheyWere)
{
    TextRenderer& shared = ResourceManager::Instance().GetTextRenderer();
    shared.Init();
    shared.SetFont(20, 400, "宋体", 0, 0);
    TextStyle before;
    shared.GetStyle(before);
    // The null renderer makes DrawText work with a temporary one. The shared renderer's style is
    // compared in both rounds, since other users of that instance depend on it.
    for (TextRenderer* renderer : {&shared, static_cast<TextRenderer*>(nullptr)}) {
        Entity* e = Canvas(120, 40, 0xff00ff);
        TextEntity::SetRenderer(*e, renderer, 0);
        TextEntity::SetFontStyle(*e, RGB(255, 255, 255));
        const TextStyle canvasStyle = TextEntity::Canvas(*e)->style;
        // 16711935 is 0xFF00FF, the key colour, so the last character is drawn in it. The tag
        // changes the colour halfway through the text, which is why the styles have to be put back
        // afterwards.
        TextEntity::DrawText(*e, 2, 2, "字ab<color=16711935>键");
        EXPECT_EQ(std::memcmp(&TextEntity::Canvas(*e)->style, &canvasStyle, sizeof canvasStyle), 0);
        TextStyle after;
        shared.GetStyle(after);
        EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
        // White text went in; what was drawn in the key colour did not stay.
        bool white = false;
        for (uint32_t pixel : Distinct(*e)) {
            white = white || (pixel & 0xFFFFFF) == 0xFFFFFF;
            // The alpha is masked off to find pixels of the key colour, and those must have an
            // alpha of 0.
            if ((pixel & 0xFFFFFF) == 0xFF00FF) {
                EXPECT_EQ(pixel >> 24, 0u);
            }
        }
        EXPECT_TRUE(white) << (renderer ? "shared" : "temporary");
    }
    // With copy, the canvas takes the renderer's style.
    Entity* e = Canvas(50, 50, 0);
    TextEntity::SetRenderer(*e, &shared, 1);
    EXPECT_EQ(TextEntity::Canvas(*e)->style.height, 20);
}

TEST_F(Text, FittingResamplesTheCanvasButNotTheEntity)
{
    Entity* e = Canvas(500, 100, RGB(0, 0, 200));
    // Each of these characters is as wide as it is high, so the fitted width is 6 * 50 = 300.
    TextEntity::FitToText(*e, "十个字十个字");  // six characters of height 50
    const TextCanvasSurface& s = TextEntity::Canvas(*e)->surface;
    EXPECT_EQ(s.width, 300);
    EXPECT_GT(s.height, 0);
    EXPECT_LT(s.height, 100);
    EXPECT_EQ(s.bufferSize, uint32_t(s.width * s.height * 4));
    EXPECT_EQ(e->GetPicture()->width, s.width);
    EXPECT_EQ(e->GetWidth(), 500);
    // Resampling a canvas of one colour must give exactly that colour, with no darker or half
    // transparent pixels along the edges.
    EXPECT_EQ(Distinct(*e), std::set<uint32_t>{Opaque(0, 0, 200)});
    const uint32_t* pixels = s.pixels;
    TextEntity::ResizeCanvas(*e, s.width, s.height);  // the same size: nothing
    EXPECT_EQ(s.pixels, pixels);
}

TEST_F(Text, PicturesAreStretchedOrCentredIntoTheCanvas)
{
    // The left column is red, the top right pixel green and the bottom right one the key colour,
    // so each corner of the stretched result can be told by its source pixel.
    const uint32_t id = AddPicture("text_quarters", 2, 2, 1, [](int, int x, int y) {
        return x == 0 ? Opaque(255, 0, 0) : y == 0 ? Opaque(0, 255, 0) : Opaque(255, 0, 255);
    });
    // Onto transparent pixels a picture is copied as it is.
    Entity* e = Canvas(40, 20, 0xff00ff);
    const ImageRef ref{id, 0, 0, 2, 2, 0};
    // A width and height of 0 stretch the picture over the whole 40 by 20 canvas, so its four
    // pixels reach the four corners.
    TextEntity::DrawImage(world, *e, 0, 0, ref, 0, 0, 0.0, 1.0, 0xff00ff);
    const uint32_t* p = TextEntity::GetPixels(*e);
    EXPECT_EQ(p[0], Opaque(255, 0, 0));
    EXPECT_EQ(p[19 * 40], Opaque(255, 0, 0));
    EXPECT_EQ(p[39], Opaque(0, 255, 0));
    EXPECT_EQ(p[19 * 40 + 39], 0x00FF00FFu);  // the key colour went transparent

    Entity* centred = Canvas(20, 20, 0xff00ff);
    TextEntity::DrawImageCentred(world, *centred, 10, 10, ref, 4, 4, 0.0, 1.0, 0xff00ff);
    const uint32_t* q = TextEntity::GetPixels(*centred);
    // A 4 by 4 box centred on (10, 10) starts at 10 - 4 / 2 = 8, so (8, 8) is its first pixel and
    // (7, 7) is still untouched.
    EXPECT_EQ(q[8 * 20 + 8], Opaque(255, 0, 0));
    EXPECT_EQ(q[7 * 20 + 7], 0u);
    // An id of nothing, an unknown one or a box outside the canvas draw nothing.
    for (const ImageRef& other : {ImageRef{0, 0, 0, 2, 2, 0}, ImageRef{0x7777, 0, 0, 2, 2, 0}})
        TextEntity::DrawImageCentred(world, *centred, 5, 5, other, 4, 4, 0.0, 1.0, 0xff00ff);
    // This box covers columns -5 to -2, wholly left of the canvas.
    TextEntity::DrawImageCentred(world, *centred, -3, 5, ref, 4, 4, 0.0, 1.0, 0xff00ff);
    EXPECT_EQ(q[5 * 20 + 5], 0u);
    EXPECT_EQ(q[5 * 20], 0u);
}

}  // namespace
