/*
 * Computes button positions as linear functions of b, the strip's thickness less 3, without
 * keeping any state. The tables give each scroll button's interval, and Find evaluates the
 * matching row from a base that depends on the end the area lies at and on the close button. Hit
 * intervals leave no gaps inside the area, while painted ones leave a margin at its edges. The
 * close button is worked out directly, outside the tables.
 */
#include "client/custom_tab_buttons.h"

#include <cstddef>

#include "client/custom_tab_types.h"

namespace {

// A column interval as base + (fromB * b + fromC, toB * b + toC), b = H - 3.
struct Span {
    // With H = 20, b is 17: the row {1, 2, 2, 2} at base 0 gives columns 19 to 36.
    int hit;
    int fromB, fromC, toB, toC;
};

// The scroll buttons; painted columns count from the area's own start (after
// the close button when it leads), hit columns from that start too when the
// area leads the strip, and back from its end (before a trailing close
// button) when it trails.
constexpr Span kPaintedTwo[] = {{kTabHitPrevious, 0, 1, 1, 1}, {kTabHitNext, 1, 2, 2, 2}};
constexpr Span kPaintedFour[] = {{kTabHitFirst, 0, 1, 1, 1},
                                 {kTabHitPrevious, 1, 1, 2, 1},
                                 {kTabHitNext, 2, 2, 3, 2},
                                 {kTabHitLast, 3, 2, 4, 2}};
// The two intervals meet and fill the area: with b = 17 they are 0 to 18 and 18 to 37, and the
// area's length is 2 * 17 + 3 = 37.
constexpr Span kHitTwoLeading[] = {{kTabHitPrevious, 0, 0, 1, 1}, {kTabHitNext, 1, 1, 2, 3}};
constexpr Span kHitFourLeading[] = {{kTabHitFirst, 0, 0, 1, 1},
                                    {kTabHitPrevious, 1, 1, 2, 1},
                                    {kTabHitNext, 2, 1, 3, 2},
                                    {kTabHitLast, 3, 2, 4, 3}};
// Offsets are negative because the base is the end: with b = 17 the first interval starts 37
// columns before it, exactly at the area's start.
constexpr Span kHitTwoTrailing[] = {{kTabHitPrevious, -2, -3, -1, -1}, {kTabHitNext, -1, -1, 0, 0}};
constexpr Span kHitFourTrailing[] = {{kTabHitFirst, -4, -3, -3, -2},
                                     {kTabHitPrevious, -3, -2, -2, -1},
                                     {kTabHitNext, -2, -1, -1, -1},
                                     {kTabHitLast, -1, -1, 0, 0}};

// A code with no row, such as kTabHitFirst when two buttons are shown, gives an empty interval
// that contains no point.
template <std::size_t N>
TabColumns Find(const Span (&spans)[N], int hit, int base, int b)
{
    for (const Span& s : spans)
        if (s.hit == hit)
            return TabColumns{base + s.fromB * b + s.fromC, base + s.toB * b + s.toC};
    return TabColumns{};
}

int ButtonWidth(const TabButtonArea& area) { return area.thickness - 3; }
// One b and not the full H, because neighbouring buttons share the 3 extra columns of the area.
int CloseRoom(const TabButtonArea& area) { return area.close ? ButtonWidth(area) : 0; }

}  // namespace

int TabButtonAreaLength(const TabButtonArea& area)
{
    const int buttons = (area.close ? 1 : 0) + area.scrollButtons;
    return buttons ? buttons * ButtonWidth(area) + 3 : 0;
}

int TabButtonAreaStart(const TabButtonArea& area)
{
    return area.atEnd ? area.length - TabButtonAreaLength(area) : 0;
}

TabColumns TabButtonHitColumns(const TabButtonArea& area, int hit)
{
    const int b = ButtonWidth(area), H = area.thickness, L = area.length;
    if (hit == kTabHitClose) {
        if (!area.close)
            return TabColumns{};
        // The close button's hit columns overlap the next button's by one: with H = 20 at the
        // start they are 0 to 18, and the scroll buttons begin at 17. A caller must therefore test
        // the close button first.
        return area.atEnd ? TabColumns{L - b - 1, L} : TabColumns{0, H - 2};
    }
    if (area.atEnd) {
        const int end = L - CloseRoom(area);
        return area.scrollButtons == 4   ? Find(kHitFourTrailing, hit, end, b)
               : area.scrollButtons == 2 ? Find(kHitTwoTrailing, hit, end, b)
                                         : TabColumns{};
    }
    const int start = CloseRoom(area);
    return area.scrollButtons == 4   ? Find(kHitFourLeading, hit, start, b)
           : area.scrollButtons == 2 ? Find(kHitTwoLeading, hit, start, b)
                                     : TabColumns{};
}

TabColumns TabButtonPaintedColumns(const TabButtonArea& area, int hit)
{
    const int b = ButtonWidth(area), H = area.thickness, L = area.length;
    if (hit == kTabHitClose) {
        if (!area.close)
            return TabColumns{};
        return area.atEnd ? TabColumns{L - b - 1, L - 1} : TabColumns{1, H - 2};
    }
    // Painted columns count forward at either end, so a trailing area needs its start here, where
    // the hit columns use its end.
    const int start = area.atEnd ? TabButtonAreaStart(area) : CloseRoom(area);
    return area.scrollButtons == 4   ? Find(kPaintedFour, hit, start, b)
           : area.scrollButtons == 2 ? Find(kPaintedTwo, hit, start, b)
                                     : TabColumns{};
}
