// The painters of the skin's pictures, grouped by kind. Each returns one
// finished picture under the package file name it is given.
#pragma once
#include <QColor>
#include <QString>

#include "tools/artgen/brush.h"
#include "tools/artgen/picture.h"

namespace artgen {

// A text alone on a transparent picture.
Picture PaintLabel(const QString& file, int width, int height, const QString& text, double pixelSize,
                   const Caption& style);

// digits.cpp: strips of the ten digits 0..9 side by side, and single signs.
Picture PaintDigitStrip(const QString& file, int cellWidth, int cellHeight, const QColor& fill,
                        const QString& shows);
Picture PaintSign(const QString& file, const QString& sign, const QColor& fill);

// buttons.cpp
Picture PaintPlateButton(const QString& file, int width, int height, const QString& text,
                         const QColor& body);
// Four frames: normal, hover, pressed, disabled.
Picture PaintStateButton(const QString& file, int width, int height, const QString& text,
                         const QColor& body);
Picture PaintActionStrip(const QString& file);
enum class BarPiece { Left, Right, Middle };
Picture PaintSkillBar(const QString& file, BarPiece piece);

// marks.cpp
Picture PaintReadyMark(const QString& file);
Picture PaintBankerMark(const QString& file);
Picture PaintTeaCup(const QString& file);
Picture PaintOffline(const QString& file);
Picture PaintHalo(const QString& file);
Picture PaintAutoPlayBanner(const QString& file);
Picture PaintTipBox(const QString& file);
Picture PaintNotice(const QString& file, int width, int height, const QString& text);

// stamps.cpp
Picture PaintRoundStamp(const QString& file, const QString& text);
Picture PaintBurst(const QString& file, const QString& text, const QColor& glow);
Picture PaintSeal(const QString& file, int width, int height, const QString& text, double pixelSize);
Picture PaintBonusTag(const QString& file, const QString& text);
Picture PaintDrawnHand(const QString& file);

// boxes.cpp
Picture PaintSettlementBox(const QString& file);
Picture PaintChiPanel(const QString& file);

// table.cpp
Picture PaintFelt(const QString& file);
Picture PaintTableSeal(const QString& file);

// fireworks.cpp
Picture PaintFirework(const QString& file);
Picture PaintGrandFirework(const QString& file);

}  // namespace artgen
