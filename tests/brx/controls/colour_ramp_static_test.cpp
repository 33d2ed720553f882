/*
 * Checks a control that paints six vertical bands, with a start colour at its peak on band 3
 * fading towards an end colour on both sides, and moves them right on a timer. SetColors computes
 * the bands, a repaint or a tick shows them, and the tests compare pixels grabbed from the window.
 * Time comes from a manual clock, so a tick happens only when a test advances the clock and pumps
 * messages.
 */
#include "brx/controls/colour_ramp_static.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>
#include <array>

#include "platform/base/clock.h"

namespace {

using Bands = std::array<COLORREF, 6>;

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlue = RGB(0, 0, 255);
// Blue to white in three steps adds 255 / 3 = 85 to red and green each time: 85, then 170, then
// white.
const COLORREF kLight = RGB(170, 170, 255);
const COLORREF kMid = RGB(85, 85, 255);

class ColourRampTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the windows exist, and undone only after they are destroyed, so the control
        // lives entirely on the manual clock.
        platform::UseManualClock(5000);
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "wait", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 60},
                                     nullptr, 0));
        ASSERT_TRUE(ramp_.Create("", WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, &parent_, 100));
        platform::PumpMessages();
    }
    void TearDown() override
    {
        parent_.DestroyWindow();
        platform::UseSystemClock();
    }

    // Client coordinates; the default y is the middle of the 20-pixel height.
    COLORREF Pixel(int x, int y = 10)
    {
        COLORREF c = 0;
        EXPECT_TRUE(platform::GrabClientPixels(&ramp_, x, y, &c));
        return c;
    }
    // The colour shown in the middle of each band of the 100-pixel control.
    Bands Shown()
    {
        Bands out{};
        // Bands are 100 / 6 = 16 pixels wide, so their middles are 8, 24, 40, 56 and 72. The last
        // runs from 80 to 99 and is read at 90.
        for (int i = 0; i < 6; ++i)
            out[size_t(i)] = Pixel(i == 5 ? 90 : 16 * i + 8);
        return out;
    }
    // Advances by the same 200 the tests pass to StartTimer, then pumps so that the due timer
    // message is delivered.
    void Tick()
    {
        platform::AdvanceManualClock(200);
        platform::PumpMessages();
    }

    CWnd parent_;
    ColorRampStatic ramp_;
};

TEST_F(ColourRampTest, RampFadesFromThePeakTowardsTheEndColour)
{
    struct Case {
        const char* name;
        COLORREF start, end;
        Bands bands;
    } cases[] = {
        {"blue on white", kBlue, kWhite, {kWhite, kLight, kMid, kBlue, kMid, kLight}},
        // The red step is -55 / 3 = -18: three steps stop short of white.
        {"red on white", RGB(200, 0, 0), kWhite,
         {RGB(254, 255, 255), RGB(236, 170, 170), RGB(218, 85, 85), RGB(200, 0, 0), RGB(218, 85, 85),
          RGB(236, 170, 170)}},
        {"start is end", RGB(40, 50, 60), RGB(40, 50, 60), {RGB(40, 50, 60), RGB(40, 50, 60), RGB(40, 50, 60),
                                                             RGB(40, 50, 60), RGB(40, 50, 60), RGB(40, 50, 60)}},
        // Channels above the end colour step down and stop on it.
        {"white on black", kWhite, RGB(0, 0, 0), {RGB(0, 0, 0), RGB(85, 85, 85), RGB(170, 170, 170), kWhite,
                                                  RGB(170, 170, 170), RGB(85, 85, 85)}},
    };
    for (const Case& c : cases) {
        ramp_.SetColors(c.start, c.end);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(ramp_.Ramp()[size_t(i)], c.bands[size_t(i)]) << c.name << " band " << i;
        // SetColors alone changes Ramp but not the screen.
        ramp_.Redraw();
        EXPECT_EQ(Shown(), c.bands) << c.name;
    }
}

TEST_F(ColourRampTest, EachTickMovesTheColoursOneBandRight)
{
    ramp_.SetColors(kBlue, kWhite);
    ramp_.StartTimer(200);
    const Bands first{kWhite, kLight, kMid, kBlue, kMid, kLight};
    Tick();
    // Each band takes the colour of its left neighbour and band 0 that of band 5, so the blue peak
    // goes from band 3 to band 4.
    EXPECT_EQ(Shown(), (Bands{kLight, kWhite, kLight, kMid, kBlue, kMid}));
    EXPECT_TRUE(parent_.GetWidget()->grab().save("colour_ramp_one_tick.png"));
    // Five more ticks make six, a full turn.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(Shown(), first);

    ramp_.StopTimer();
    Tick();
    EXPECT_EQ(Shown(), first);
}

TEST_F(ColourRampTest, NewColoursShowAtTheNextTick)
{
    ramp_.SetColors(kBlue, kWhite);
    ramp_.StartTimer(200);
    Tick();
    ramp_.SetColors(RGB(0, 255, 0), kWhite);
    EXPECT_EQ(Pixel(4 * 16 + 8), kBlue);  // not repainted yet
    Tick();
    // SetColors puts the peak back on band 3 and this tick moves it to band 4. Had the earlier
    // shift been kept, green would be on band 5.
    EXPECT_EQ(Pixel(4 * 16 + 8), RGB(0, 255, 0));

    // Or at the next paint, with the peak back on band 3.
    ramp_.StopTimer();
    ramp_.SetColors(RGB(255, 0, 0), kWhite);
    ramp_.Invalidate();
    ramp_.UpdateWindow();
    EXPECT_EQ(Pixel(3 * 16 + 8), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(8), kWhite);
}

TEST_F(ColourRampTest, BandsSplitTheWidthAndTheLastTakesTheRest)
{
    int from = 0, to = 0;
    // The span is half open: band 0 covers pixels 0 to 15, and band 5 starts at 5 * 16 = 80 and
    // takes the four left over.
    ColorRampStatic::BandSpan(100, 0, &from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 16);
    ColorRampStatic::BandSpan(100, 5, &from, &to);
    EXPECT_EQ(from, 80);
    EXPECT_EQ(to, 100);

    ramp_.SetColors(kBlue, kWhite);
    ramp_.Redraw();
    EXPECT_EQ(Pixel(79), kMid);
    EXPECT_EQ(Pixel(80), kLight);
    // The bottom right pixel, which shows that the last band reaches both edges.
    EXPECT_EQ(Pixel(99, 19), kLight);
}

TEST_F(ColourRampTest, BeforeAnyColoursOnlyTheWhiteBackgroundShows)
{
    ramp_.Invalidate();
    ramp_.UpdateWindow();
    EXPECT_EQ(Shown(), (Bands{kWhite, kWhite, kWhite, kWhite, kWhite, kWhite}));
}

}  // namespace
