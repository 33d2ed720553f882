// A small table scene built through the engine API alone (a background,
// cards, a frame animation, text and particles), run for a few frames on a
// view larger than its logical screen, and written out as a screenshot.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "engine/foundation/game_screen.h"
#include "engine/runtime/effect_entities.h"
#include "engine/runtime/frame_sequence.h"
#include "engine/runtime/text_entity.h"
#include "tests/engine/runtime/core_fixture.h"

namespace {

using namespace core_test;

uint32_t Argb(int a, int r, int g, int b)
{
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class ApiScene : public CoreTest {};

TEST_F(ApiScene, ATableBuiltThroughTheApiLooksRight)
{
    constexpr int32_t kW = 400, kH = 300, kViewW = 600, kViewH = 450;
    Attach(kViewW, kViewH, kW, kH);

    // A felt background: green, darker towards the edges.
    const uint32_t felt = AddPicture("scene_felt", 64, 48, 1, [](int, int x, int y) {
        const double d = std::hypot(x - 32.0, y - 24.0) / 40.0;
        const int g = int(150 - 60 * d);
        return Opaque(20, uint8_t(g), uint8_t(g / 3));
    });
    const ImageRef background = core.GetImageRef(felt, 0);
    ASSERT_EQ(core.SetBackgroundImage(&background), kEngineDone);

    // Cards: ivory with a red frame and a red mark in the middle.
    const uint32_t card = AddPicture("scene_card", 40, 60, 1, [](int, int x, int y) {
        if (x < 2 || y < 2 || x > 37 || y > 57)
            return Opaque(170, 20, 20);
        if (x > 14 && x < 25 && y > 22 && y < 37)
            return Opaque(200, 0, 0);
        return Opaque(250, 244, 225);
    });
    const int32_t xs[] = {70, 115, 160, 205};
    for (int i = 0; i < 4; ++i) {
        Entity* e = core.CreateImageEntity(2, xs[i], 220, card, 0, 0, 0, 0, 0, "card", 0xff00ff);
        e->SetLayer(10 + i);
        e->SetAngle(i * 6.0 - 9.0);
        core.ShowEntity(e, 1);
    }
    // One card flies toward the middle.
    Entity* flying = core.CreateImageEntity(2, 330, 70, card, 0, 0, 0, 0, 0, "flying", RGB(120, 160, 255));
    flying->SetLayer(50);
    core.ShowEntity(flying, 1);
    core.ApplyMoveTo(flying, 0, 300, 150, 4.0, 0, 0, {}, 0);
    core.ApplyRotate(flying, 5.0, 0.0, 30.0, 0, 0, 0, {}, 0);

    // A frame animation: a ring whose colour turns from yellow to red.
    const uint32_t ring = AddPicture("scene_ring", 48, 48, 4, [](int f, int x, int y) {
        const double r = std::hypot(x - 23.5, y - 23.5);
        if (r > 22 || r < 14 - f * 2)
            return 0u;
        return Argb(255, 255, 220 - f * 60, 30);
    });
    Entity* animation = core.CreateAnimationEntity(3, 330, 220, ring, 0, 0, 0, "ring");
    ASSERT_NE(animation, nullptr);
    FrameSetEntity::SetPlayFlags(*animation, kPlayEndless);
    FrameSetEntity::Play(*animation);  // made paused
    core.ShowEntity(animation, 1);

    // Text on a transparent canvas.
    Entity* text = core.CreateTextEntity(4, 200, 40, 360, 40, 0xff00ff, "title");
    TextEntity::SetFont(*text, 24, 700, "宋体");
    TextEntity::SetFontStyle(*text, RGB(255, 255, 255));
    TextEntity::DrawText(*text, 8, 6, "大字牌 <color=65535>胡!<color=16777215> 80张");
    core.ShowEntity(text, 1);

    // Sparks around the ring.
    const uint32_t spark = AddPicture("scene_spark", 7, 7, 1, [](int, int x, int y) {
        const double r = std::hypot(x - 3.0, y - 3.0);
        return r > 3.5 ? 0u : Argb(int(255 * (1.0 - r / 4.0)), 255, 250, 120);
    });
    Entity* sparks = World().CreateEntity(kEntityParticles, "sparks", 100, 100, 200, 200, 0.0, 60, 1, 1.0);
    ParticleEntity::SetPicture(World(), *sparks, spark, 0, 0, 7, 7);
    ASSERT_NE(sparks->Place(core.GetScreen(), 3), 0);
    std::srand(7);
    ParticleEntity::Emit(*sparks, 60);

    for (int frame = 0; frame < 12; ++frame) {
        RunFrames(30);
        ParticleEntity::Step(*sparks);
    }
    ASSERT_EQ(core.GetOutput(), core.GetDeviceBuffer());

    MemoryCanvas view(kViewW, kViewH, RGB(0, 0, 0));
    core.Present(&view.dc);
    QImage shot(kViewW, kViewH, QImage::Format_RGB32);
    for (int y = 0; y < kViewH; ++y)
        for (int x = 0; x < kViewW; ++x) {
            const COLORREF c = view.At(x, y);
            shot.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    ASSERT_TRUE(shot.save("api_scene.png"));

    // What a player sees: felt around, ivory cards, the moved card near its
    // target, white title text, and the ring in the animation's colours.
    const auto at = [&](int32_t lx, int32_t ly) { return view.At(lx * kViewW / kW, ly * kViewH / kH); };
    EXPECT_GT(GetGValue(at(380, 290)), GetRValue(at(380, 290)));
    EXPECT_GT(GetRValue(at(115, 200)), 230);
    EXPECT_GT(GetBValue(at(115, 200)), 200);
    EXPECT_GT(GetRValue(at(115, 220)), 180);
    EXPECT_LT(GetGValue(at(115, 220)), 40);
    EXPECT_NE(flying->GetX(), 330);
    int white = 0;
    for (int32_t x = 30; x < 370; ++x)
        for (int32_t y = 28; y < 52; ++y)
            white += GetRValue(at(x, y)) > 240 && GetGValue(at(x, y)) > 240 && GetBValue(at(x, y)) > 240;
    EXPECT_GT(white, 50);
    const COLORREF ringColour = at(330, 220 - 18);
    EXPECT_GT(GetRValue(ringColour), 200);
    EXPECT_LT(GetBValue(ringColour), 80);
}

}  // namespace
