// The digit counter: leading zeros, alignment on the anchor, strips chosen
// by the value, steps, the rolling count with its completion message, the
// sign and unit pictures, and numbers painted into a canvas.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/image_frames.h"
#include "engine/runtime/text_entity.h"
#include "tests/engine/runtime/control_fixture.h"

namespace {

using namespace control_test;

// Digit d of a strip is painted in the colour (d * 20, tone, 0).
uint32_t DigitPixel(int x, uint8_t tone) { return Opaque(uint8_t(x / 10 * 20), tone, 0); }

// Three strips hold the digits 0 to 9 side by side, ten pixels wide and twenty high, and differ in
// their green tone alone. A digit can therefore be told from a cell's sourceX or from a pixel's
// red byte, and a strip from its imageId.
class Counters : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        for (int s = 0; s < 3; ++s) {
            // The tones come out as 50, 100 and 150 for strips 0, 1 and 2.
            const uint8_t tone = uint8_t(50 + 50 * s);
            const uint32_t id = AddPicture("digits" + std::to_string(s), 100, 20, 1,
                                           [tone](int, int x, int) { return DigitPixel(x, tone); });
            strips[s] = core.GetImageRef(id, 0);
        }
        signId = AddPlainPicture("minus", 14, 6, Opaque(9, 9, 9));
        unitId = AddPlainPicture("unit", 16, 18, Opaque(8, 8, 8));
    }
    // A counter on the first strip whose anchor is shown at (100, 50).
    DigitCounter* Counter(int32_t cells, uint32_t flags, int32_t width = 0, int32_t gap = 0)
    {
        auto* counter = Make<DigitCounter>();
        counter->MoveTo(100, 50);
        counter->Show();
        // A width of 0 passes a height of 0 too, so a test gives either both cell sizes or
        // neither.
        counter->Init(&strips[0], cells, width, width ? 20 : 0, gap, flags, nullptr);
        return counter;
    }
    // The digits the counter shows, most significant first ("-" for a hidden cell).
    static std::string Shown(const DigitCounter& counter)
    {
        std::string text;
        // Cell 0 holds the lowest digit, so the loop runs downwards to get reading order. For 305
        // in four cells without leading zeros it meets a hidden cell, then sourceX 30, 0 and 50,
        // and returns "-305".
        for (int i = counter.GetDigitCount() - 1; i >= 0; --i) {
            Entity* cell = counter.GetCell(i);
            const ImagePayload* picture = ImageEntity::Payload(*cell);
            text += cell->IsVisible() && picture ? char('0' + picture->sourceX / 10) : '-';
        }
        return text;
    }

    ImageRef strips[3];
    uint32_t signId = 0, unitId = 0;
};

TEST_F(Counters, LeadingZerosAreSuppressedAsTheFlagsSay)
{
    // The hide-all flag matters for the value 0 alone: 7 in a single cell still shows under the
    // same flags. The zeros inside 305 and 1000 are no leading zeros and stay.
    const struct {
        int32_t value, cells;
        uint32_t flags;
        const char* shown;
    } cases[] = {
        {0, 4, 0, "0000"},
        {0, 4, kDigitsNoLeadingZeros, "---0"},
        {0, 4, kDigitsNoLeadingZeros | kDigitsMayHideAll, "----"},
        {305, 4, 0, "0305"},
        {305, 4, kDigitsNoLeadingZeros, "-305"},
        {305, 2, 0, "05"},  // what does not fit is not shown
        {7, 1, kDigitsNoLeadingZeros | kDigitsMayHideAll, "7"},
        {1000, 4, kDigitsNoLeadingZeros, "1000"},
        {-1, 10, 0, "4294967295"},  // the default formatter takes the value as unsigned
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.value << " in " << test.cells << " flags " << test.flags);
        DigitCounter* counter = Counter(test.cells, test.flags);
        counter->SetValue(test.value);
        EXPECT_EQ(Shown(*counter), test.shown);
        counter->DestroyThroughWorld();
    }
}

TEST_F(Counters, DigitsAreLaidOutOnTheAnchor)
{
    // With W = 20 a centred number puts cell 0 at 100 + (digits - 1) * 10 and steps 20 to the left
    // for each higher digit, so 305 gives 120, 100, 80. Left aligned, 42 has its 4 at 110 and its
    // 2 at 130, both right of the anchor; right aligned, the 2 sits on the anchor itself and the 4
    // at 80.
    const struct {
        int32_t value;
        uint32_t flags;
        std::vector<int32_t> x;  // cell 0 first
    } cases[] = {
        {7, 0, {100}},
        {42, 0, {110, 90}},
        {305, 0, {120, 100, 80}},
        {4321, 0, {130, 110, 90, 70}},
        {42, kDigitsLeftAligned, {130, 110}},
        {42, kDigitsRightAligned, {100, 80}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        DigitCounter* counter = Counter(4, kDigitsNoLeadingZeros | test.flags, 18, 2);  // W = 20
        counter->SetValue(test.value);
        // Only the cells that carry a shown digit are compared; where the suppressed ones lie is
        // left open.
        for (std::size_t i = 0; i < test.x.size(); ++i) {
            EXPECT_EQ(counter->GetCell(int(i))->GetX(), test.x[i]) << i;
            EXPECT_EQ(counter->GetCell(int(i))->GetY(), 50) << i;
        }
        counter->DestroyThroughWorld();
    }
}

TEST_F(Counters, TheStripFollowsTheThresholds)
{
    // The strip given to Init serves the values below the lowest threshold. The other two are
    // added out of order, 10 before 5, to show that the choice goes by threshold and not by the
    // order of the calls.
    DigitCounter* counter = Counter(2, kDigitsNoLeadingZeros);
    counter->AddStyle(10, strips[2]);
    counter->AddStyle(5, strips[1]);  // inserted: takes effect at the next refresh
    for (int32_t value = 0; value <= 12; ++value) {
        counter->SetValue(value);
        // A threshold belongs to its own strip: 4 still uses strip 0, 5 is the first value on
        // strip 1 and 10 the first on strip 2.
        const int want = value < 5 ? 0 : value < 10 ? 1 : 2;
        EXPECT_EQ(counter->CurrentStyle().imageId, strips[want].imageId) << value;
        EXPECT_EQ(ImageEntity::Payload(*counter->GetCell(0))->imageId, strips[want].imageId) << value;
    }
    counter->AddStyle(5, strips[2]);  // the same threshold takes the new strip
    counter->SetValue(6);
    EXPECT_EQ(counter->CurrentStyle().imageId, strips[2].imageId);
    // Three entries: the strip from Init, 5 and 10. Adding 5 a second time replaced its strip and
    // did not lengthen the list.
    ASSERT_EQ(counter->Styles().size(), 3u);

    auto* early = Make<DigitCounter>();
    early->AddStyle(3, strips[1]);  // before its initialisation: nothing
    EXPECT_TRUE(early->Styles().empty());
    // Once the ready mark is cleared the counter refuses styles as it did before Init, so
    // threshold 20 is not added.
    counter->ClearReady();
    counter->AddStyle(20, strips[0]);
    EXPECT_EQ(counter->Styles().size(), 3u);
}

TEST_F(Counters, ACountDownStopsAtZero)
{
    // No step is set before the first loop, so it also pins the default of -1: 2 goes to 1, then
    // 0, and further steps stay at 0 without wrapping below it.
    DigitCounter* counter = Counter(2, kDigitsNoLeadingZeros);
    counter->SetValue(2);
    for (int32_t want : {1, 0, 0, 0}) {
        counter->Step();
        EXPECT_EQ(counter->GetValue(), want);
    }
    // Zero stops the way down only. A positive step leaves it again, and Step refreshes the cells
    // itself, so the 3 shows without a SetValue.
    counter->SetStep(3);
    counter->Step();
    EXPECT_EQ(counter->GetValue(), 3);
    EXPECT_EQ(Shown(*counter), "-3");
}

TEST_F(Counters, RollingCountsBySteps)
{
    // The last step is cut to the target: after 98 comes 100 and not 105, after 8 comes 5 and not
    // 2. A step of 0 counts by one, and a roll from 9 to 9 changes nothing but still has to post
    // its message.
    const struct {
        int32_t from, to, step;
        std::vector<int32_t> values;
    } cases[] = {
        {0, 100, 7, {7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 100}},
        {20, 5, -6, {14, 8, 5}},
        {3, 6, 0, {4, 5, 6}},
        {9, 9, 4, {9}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.from << " to " << test.to);
        Listener* listener = Make<Listener>();
        DigitCounter* counter = Counter(3, kDigitsNoLeadingZeros);
        counter->SetValue(test.from);
        // The roll is addressed to the listener by control id, and 900 is the code it posts on
        // completion. A return of 0 would mean that no roll was made.
        EXPECT_NE(counter->RollTo(test.to, test.step, 0, 900, MessageData{}, listener->GetControlId()), 0u);
        std::vector<int32_t> seen;
        // The loop ends with the completion message. The bound of 40 passes is well above the
        // longest row, 15 values, so a message that does not come fails the check on codes instead
        // of hanging the test.
        for (int frame = 0; frame < 40 && listener->codes.empty(); ++frame) {
            RunFrames(30);
            // Repeated values are folded into one, so a frame without a step does no harm. The
            // starting value is not expected in the list: 20 to 5 must already stand at 14 after
            // the first pass.
            if (seen.empty() || seen.back() != counter->GetValue())
                seen.push_back(counter->GetValue());
        }
        EXPECT_EQ(seen, test.values);
        EXPECT_EQ(listener->codes, std::vector<uint32_t>{900});
        counter->DestroyThroughWorld();
    }
}

TEST_F(Counters, ANewRollStopsTheRunningOneWithoutItsMessage)
{
    Listener* listener = Make<Listener>();
    DigitCounter* counter = Counter(3, kDigitsNoLeadingZeros);
    counter->RollTo(50, 1, 0, 901, MessageData{}, listener->GetControlId());
    RunFrames(90);
    // The value is read and not assumed, so the test does not depend on how many steps fit into
    // 90. The second target is only two further on, and a first roll still running would carry the
    // count past it towards 50.
    const int32_t reached = counter->GetValue();
    EXPECT_GT(reached, 0);
    counter->RollTo(reached + 2, 1, 0, 902, MessageData{}, listener->GetControlId());
    RunFrames(300);
    EXPECT_EQ(counter->GetValue(), reached + 2);
    EXPECT_EQ(listener->codes, std::vector<uint32_t>{902});
}

TEST_F(Counters, SignAndUnitStandBeforeAndAfterTheNumber)
{
    DigitCounter* counter = Counter(3, kDigitsNoLeadingZeros, 18, 2);
    // Symbols are registered under a number first and shown by that number later, which is why 12,
    // without a picture, creates no sign entity.
    counter->SetSymbolImage(11, core.GetImageRef(signId, 0));
    counter->SetSymbolImage(16, core.GetImageRef(unitId, 0));
    counter->ShowSign(12);  // no picture for it: nothing
    EXPECT_EQ(counter->GetSign(), nullptr);
    counter->SetValue(42);
    counter->ShowSign(11);
    counter->ShowUnit(16);
    Entity* sign = counter->GetSign();
    Entity* unit = counter->GetUnit();
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(counter->GetFlags() & kDigitsWithSign);
    EXPECT_EQ(sign->GetWidth(), 14);
    EXPECT_TRUE(sign->IsVisible());
    // Cells at 110 and 90; the unit half its width and half a digit past
    // cell 0 and the gap, the sign left of the last digit.
    EXPECT_EQ(unit->GetX(), 110 + (16 + 18) / 2 + 2);
    // The next free cell to the left would be at 70. From there 70 + 18 - 2 - 14 gives 72 for the
    // sign, while the unit stands at 110 + 17 + 2 = 129.
    EXPECT_EQ(sign->GetX(), 70 + 18 - 2 - 14);
    // The first gap is the sign's, the second the unit's. Both pictures move at once, without a
    // new value: the sign to 69, the unit to 127.
    counter->SetSymbolGaps(5, 0);
    EXPECT_EQ(unit->GetX(), 110 + (16 + 18) / 2);
    EXPECT_EQ(sign->GetX(), 70 + 18 - 5 - 14);
    // Sizes of 0 leave the sign at its picture's width of 14, while the unit takes the given 20 by
    // 30.
    counter->SetSymbolSizes(0, 0, 20, 30);
    EXPECT_EQ(sign->GetWidth(), 14);
    EXPECT_EQ(unit->GetWidth(), 20);
    EXPECT_EQ(unit->GetHeight(), 30);
    // Hiding keeps the entity, so the pointer taken above can still be asked whether it is
    // visible.
    counter->HideSign();
    EXPECT_FALSE(sign->IsVisible());

    // The pictures go, turn and hide with the anchor.
    counter->Hide();
    EXPECT_FALSE(unit->IsVisible());
    EXPECT_FALSE(counter->GetCell(0)->IsVisible());
    counter->Show();
    EXPECT_TRUE(counter->GetCell(0)->IsVisible());
    EXPECT_FALSE(counter->GetCell(2)->IsVisible());  // a suppressed zero stays hidden
    // The id is kept because the cell's pointer must not be used after the counter is destroyed.
    // The failed lookup shows that the cells go with their counter.
    const int32_t cellId = counter->GetCell(0)->GetId();
    counter->DestroyThroughWorld();
    EXPECT_EQ(core.FindEntity(cellId), nullptr);
}

TEST_F(Counters, AHiddenAnchorShowsTheNewDigitsWhenItIsShown)
{
    DigitCounter* counter = Counter(3, kDigitsNoLeadingZeros);
    counter->Hide();
    // A new value must not make cells visible while the anchor is hidden; the digits are worked
    // out all the same, and Show brings up the full 120.
    counter->SetValue(120);
    EXPECT_FALSE(counter->GetCell(0)->IsVisible());
    counter->Show();
    EXPECT_EQ(Shown(*counter), "120");
}

TEST_F(Counters, NumbersArePaintedIntoACanvas)
{
    DigitCounter* counter = Counter(4, kDigitsNoLeadingZeros);
    Entity* canvas = core.CreateTextEntity(1, 50, 50, 60, 20, RGB(255, 255, 255), "");
    const auto digitAt = [&](int x) {
        // Row 10 is the middle of the canvas, which is 60 pixels wide. Red holds twenty times the
        // digit, and adding 10 before the division rounds to the nearest one: 70 to 89 all read as
        // 4.
        const uint32_t pixel = TextEntity::GetPixels(*canvas)[10 * 60 + x];
        return int(((pixel >> 16 & 0xff) + 10) / 20);  // within the blend's rounding
    };
    // Without the centring flag the position is the top left corner, so the 4 covers x 0 to 9 and
    // the 2 covers 10 to 19. The samples are taken in mid digit.
    counter->PaintOnto(canvas, 0, 0, 42, strips[1], 0);
    EXPECT_EQ(digitAt(5), 4);
    EXPECT_EQ(digitAt(15), 2);
    EXPECT_EQ(counter->GetValue(), 42);
    // Three digits take 30 pixels, from 15 to 45, which puts their middles near 20, 30 and 40.
    counter->PaintOnto(canvas, 30, 10, 305, strips[1], kPaintCentred);  // centred: 305 around x 30
    EXPECT_EQ(digitAt(20), 3);
    EXPECT_EQ(digitAt(30), 0);
    EXPECT_EQ(digitAt(40), 5);
    // Without a canvas the call leaves the value alone as well: it stays 305 and does not become
    // 1.
    counter->PaintOnto(nullptr, 0, 0, 1, strips[1], 0);
    EXPECT_EQ(counter->GetValue(), 305);
}

}  // namespace
