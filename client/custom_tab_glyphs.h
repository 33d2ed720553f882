// The six 8 x 7 glyphs of the tab strip's buttons, side by side in one strip
// of bits (glyph i in columns 8i .. 8i + 7); 0 bits are drawn, 1 bits leave
// what lies beneath.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gui/dc.h"

enum class TabGlyph { First = 0, Previous = 1, Next = 2, Last = 3, Close = 4, Solid = 5 };

class TabGlyphStrip {
public:
    static constexpr int kWidth = 8, kHeight = 7, kCount = 6;

    TabGlyphStrip();
    // Whether the glyph's pixel (x, y) is drawn (its bit is 0).
    bool Drawn(TabGlyph glyph, int x, int y) const;
    // Draws the glyph with its top-left corner at (x, y).
    void Draw(CDC* dc, TabGlyph glyph, int x, int y, COLORREF colour) const;

private:
    std::array<std::array<uint8_t, kCount>, kHeight> m_rows{};  // one byte per glyph and row, MSB first
};
