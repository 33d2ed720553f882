// Where the tab strip's buttons lie along the strip: the button area at its
// start or far end, and each button's hit columns (the whole thickness) and
// painted columns. Columns are half-open intervals in strip coordinates.
#pragma once

struct TabButtonArea {
    int thickness = 0;      // H: across the strip
    int length = 0;         // L: along the strip
    bool close = false;     // the close button is shown
    int scrollButtons = 0;  // 0, 2 (previous, next) or 4 (first .. last)
    bool atEnd = false;     // the area lies at the far end
};

struct TabColumns {
    int from = 0, to = 0;
    bool Contains(int x) const { return x >= from && x < to; }
    bool Empty() const { return to <= from; }
};

// The area's length along the strip (0 when no button is shown) and start.
int TabButtonAreaLength(const TabButtonArea& area);
int TabButtonAreaStart(const TabButtonArea& area);

// By hit code (kTabHitFirst .. kTabHitClose); empty for a button not shown.
TabColumns TabButtonHitColumns(const TabButtonArea& area, int hit);
TabColumns TabButtonPaintedColumns(const TabButtonArea& area, int hit);
