/*
 * Packs the glyph pictures into one byte per glyph and row, and reads them back bit by bit. The
 * constructor fills the rows once, Drawn turns a bit into a yes or no, and Draw asks it for each
 * pixel, so the packing stays known to two methods only.
 */
#include "client/custom_tab_glyphs.h"

namespace {

// The glyphs as they look: "#" a drawn (0) bit, "." a transparent (1) bit.
// First, previous, next, last, close, solid.
constexpr const char* kPictures[TabGlyphStrip::kHeight] = {
    ".#....#." ".....#.." "..#....." ".#....#." "##....##" "########",
    ".#...##." "....##.." "..##...." ".##...#." ".##..##." "########",
    ".#..###." "...###.." "..###..." ".###..#." "..####.." "########",
    ".#.###.." "..###..." "...###.." "..###.#." "...##..." "########",
    ".#..###." "...###.." "..###..." ".###..#." "..####.." "########",
    ".#...##." "....##.." "..##...." ".##...#." ".##..##." "########",
    ".#....#." ".....#.." "..#....." ".#....#." "##....##" "########",
};

}  // namespace

TabGlyphStrip::TabGlyphStrip()
{
    for (int y = 0; y < kHeight; ++y)
        for (int g = 0; g < kCount; ++g) {
            uint8_t bits = 0;
            // The leftmost pixel ends up in the highest bit: ".#....#." becomes 10111101, or 0xBD.
            for (int x = 0; x < kWidth; ++x)
                bits = uint8_t(bits << 1 | (kPictures[y][g * kWidth + x] == '#' ? 0 : 1));
            m_rows[y][g] = bits;
        }
}

bool TabGlyphStrip::Drawn(TabGlyph glyph, int x, int y) const
{
    // Points outside the glyph count as not drawn, and the shift below stays within 0 to 7.
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return false;
    return !(m_rows[y][int(glyph)] >> (kWidth - 1 - x) & 1);
}

void TabGlyphStrip::Draw(CDC* dc, TabGlyph glyph, int x, int y, COLORREF colour) const
{
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            if (Drawn(glyph, column, row))
                dc->SetPixel(x + column, y + row, colour);
}
