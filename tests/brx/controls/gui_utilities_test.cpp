// The library's GUI helpers: text size, bitmap tiling anchored at the device
// origin, DPI scaling read once, and wave resources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "brx/gui_utilities.h"
#include "platform/gui/resources.h"
#include "platform/gui/sound.h"

namespace {

std::vector<unsigned char> Wave(int milliseconds)
{
    const int rate = 8000, samples = rate * milliseconds / 1000;
    std::vector<unsigned char> w(44 + size_t(samples), 128);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            w[at + size_t(k)] = static_cast<unsigned char>(v >> (8 * k));
    };
    auto put16 = [&](size_t at, std::uint16_t v) {
        w[at] = static_cast<unsigned char>(v), w[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, std::uint32_t(36 + samples));
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate);
    put16(32, 1);
    put16(34, 8);
    std::memcpy(&w[36], "data", 4);
    put32(40, std::uint32_t(samples));
    return w;
}

TEST(GuiUtilities, ScaleByDpiReadsTheScreenOnce)
{
    platform::SetScreenDpiForTest(144);
    EXPECT_EQ(ScaleByDpiX(100), 150);
    EXPECT_EQ(ScaleByDpiY(-7), -10);  // truncated toward zero
    platform::SetScreenDpiForTest(96);
    EXPECT_EQ(ScaleByDpiX(100), 150);  // the factor was kept
}

TEST(GuiUtilities, TileBitmapAnchorsThePatternAtTheDeviceOrigin)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.CreateBitmap(20, 20, 1, 32, nullptr);
    dc.SelectObject(&canvas);
    dc.FillSolidRect(0, 0, 20, 20, RGB(9, 9, 9));

    // A 3x2 pattern whose pixel (x, y) has red x*50 and green y*50.
    CDC pdc;
    pdc.CreateCompatibleDC(nullptr);
    CBitmap pattern;
    pattern.CreateBitmap(3, 2, 1, 32, nullptr);
    CGdiObject* old = pdc.SelectObject(&pattern);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pdc.SetPixel(x, y, RGB(x * 50, y * 50, 0));
    pdc.SelectObject(old);

    CRect area(4, 5, 11, 9);
    TileBitmap(&dc, &area, pattern, RGB(1, 1, 1));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            COLORREF expected = area.PtInRect(CPoint(x, y)) ? RGB((x % 3) * 50, (y % 2) * 50, 0) : RGB(9, 9, 9);
            ASSERT_EQ(dc.GetPixel(x, y), expected) << x << "," << y;
        }

    TileBitmap(&dc, &area, nullptr, RGB(1, 2, 3));  // no bitmap: a fill
    EXPECT_EQ(dc.GetPixel(4, 5), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(11, 9), RGB(9, 9, 9));
}

TEST(GuiUtilities, GetTextSizeMeasuresInTheFontAndKeepsTheDcsFont)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont big, small;
    big.CreatePointFont(180, "宋体");
    small.CreatePointFont(90, "宋体");
    dc.SelectObject(&small);
    SIZE s = GetTextSize(&dc, &big, "游戏");
    SIZE t = GetTextSize(&dc, &small, "游戏");
    EXPECT_GT(s.cx, t.cx);
    EXPECT_GT(s.cy, t.cy);
    EXPECT_EQ(dc.GetCurrentFont()->m_hObject, small.m_hObject);
}

TEST(GuiUtilities, WaveResourcesPlayWithoutInterruptingTheOneThatPlays)
{
    platform::RegisterResource("SOUND", 501, Wave(400));
    platform::RegisterResource("SOUND", 502, Wave(50));
    int before = platform::WavesStarted();
    PlayWaveResource(501);
    if (platform::WavesStarted() == before)
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    PlayWaveResource(502);  // SND_NOSTOP: the first keeps playing
    EXPECT_EQ(platform::WavesStarted(), before + 1);
    PlayWaveResource(999);  // no such resource: nothing
    EXPECT_EQ(platform::WavesStarted(), before + 1);
    // With the caller's flags (no SND_NOSTOP) the new one replaces it, and a
    // synchronous call returns when it has ended.
    EXPECT_TRUE(PlayWaveResourceEx(502, SND_SYNC));
    EXPECT_EQ(platform::WavesStarted(), before + 2);
    EXPECT_FALSE(platform::IsWavePlaying());
    EXPECT_FALSE(PlayWaveResourceEx(999, SND_ASYNC));
}

}  // namespace

namespace {

TEST(GuiUtilities, AWaveClaimingMoreThanItsResourceReadsOnlyTheResource)
{
    std::vector<unsigned char> wave = Wave(50);
    // The header claims a megabyte; the block is a few hundred bytes.
    wave[4] = 0, wave[5] = 0, wave[6] = 0x10, wave[7] = 0;
    wave[40] = 0, wave[41] = 0, wave[42] = 0x10, wave[43] = 0;
    platform::RegisterResource("SOUND", 503, wave);
    // Whether it plays is the decoder's business; reading past the block is
    // what the address-sanitizer build of this test catches.
    PlayWaveResourceEx(503, SND_ASYNC);
    platform::StopWave();
}

}  // namespace
