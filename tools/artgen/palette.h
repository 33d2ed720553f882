// The table's one palette: every picture takes its colours from here, and the
// 256 entries of "pal.quad" are these colours and their shades.
#pragma once
#include <QColor>
#include <array>
#include <cstdint>

namespace artgen {

namespace ink {
// Felt of the table.
inline const QColor kFeltDark{0x10, 0x3a, 0x26};
inline const QColor kFelt{0x1d, 0x5c, 0x3b};
inline const QColor kFeltLight{0x2f, 0x7d, 0x52};
// Card paper and its edge.
inline const QColor kPaper{0xf6, 0xee, 0xda};
inline const QColor kPaperShade{0xe4, 0xd6, 0xb6};
inline const QColor kPaperEdge{0x9c, 0x86, 0x5e};
// Writing: black ink and cinnabar red.
inline const QColor kInk{0x1f, 0x1a, 0x16};
inline const QColor kCinnabar{0xc3, 0x22, 0x2a};
inline const QColor kCinnabarDark{0x84, 0x12, 0x18};
// Lacquer and wood of frames and buttons.
inline const QColor kLacquer{0x8e, 0x1c, 0x22};
inline const QColor kWood{0x5e, 0x36, 0x1d};
inline const QColor kWoodDark{0x33, 0x1c, 0x0e};
// Gold trim and the cream of captions.
inline const QColor kGold{0xe3, 0xb4, 0x4c};
inline const QColor kGoldDark{0x9d, 0x6f, 0x1e};
inline const QColor kCream{0xff, 0xf3, 0xd2};
// Jade for losses and calm marks, amber for warnings.
inline const QColor kJade{0x3c, 0xb4, 0x86};
inline const QColor kAmber{0xf0, 0x8c, 0x1e};
inline const QColor kSlate{0x4a, 0x56, 0x5e};
// A deep teal on which both yellow and black writing read.
inline const QColor kTeal{0x3f, 0x7f, 0x73};
// The one pure red the auto-play banner's flash looks for (its text pixels).
inline const QColor kFlashRed{0xff, 0x00, 0x00};
}  // namespace ink

// The 256 colours of "pal.quad": the named colours above, each in eight
// shades from dark to light, then a grey ramp.
std::array<QColor, 256> PaletteColours();

}  // namespace artgen
