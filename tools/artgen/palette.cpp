/*
 * Expands the twenty named colours into 160 shades and fills the other 96 of the 256 entries with
 * greys. Positions follow the order of the list: kCinnabar stands at index 7, so its own colour is
 * entry 7 * 8 + 3 = 59, and moving a name moves its entries.
 */
#include "tools/artgen/palette.h"

#include "tools/artgen/brush.h"

namespace artgen {

std::array<QColor, 256> PaletteColours()
{
    const QColor named[] = {ink::kFeltDark, ink::kFelt,         ink::kFeltLight, ink::kPaper,
                            ink::kPaperShade, ink::kPaperEdge,  ink::kInk,       ink::kCinnabar,
                            ink::kCinnabarDark, ink::kLacquer,  ink::kWood,      ink::kWoodDark,
                            ink::kGold,       ink::kGoldDark,   ink::kCream,     ink::kJade,
                            ink::kAmber,      ink::kSlate,      ink::kTeal,      ink::kFlashRed};
    // Shade 3 of each run is the colour itself.
    const double shades[] = {-0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6, 0.8};
    std::array<QColor, 256> out;
    size_t i = 0;
    for (const QColor& c : named)
        for (double s : shades)
            out[i++] = s < 0 ? Blend(c, Qt::black, -s) : Blend(c, Qt::white, s);
    // At most 32 names fit, since 32 * 8 already fills the table; one more would write past its
    // end.
    const size_t greys = out.size() - i;
    for (size_t g = 0; g < greys; ++g) {
        // Runs from 0 to exactly 255; with 96 greys, step 1 gives 255 / 95, cut to 2.
        const int v = static_cast<int>(g * 255 / (greys - 1));
        out[i++] = QColor(v, v, v);
    }
    return out;
}

}  // namespace artgen
