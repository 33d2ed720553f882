// The card faces (20 kinds side by side) and the card back.
#pragma once
#include <QString>

#include "tools/artgen/picture.h"

namespace artgen {

inline constexpr int kCardWidth = 32;
inline constexpr int kCardHeight = 126;

// The character of a card kind: 1..10 the small cards 一..十, 11..20 the big
// ones 壹..拾.
QString KindCharacter(int kind);
// 二 七 十 and 贰 柒 拾 are written in red.
bool IsRedKind(int kind);

Picture PaintCardFaces(const QString& file);
Picture PaintCardBack(const QString& file);

}  // namespace artgen
