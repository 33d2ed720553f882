// Digit strips and the signs that stand beside the numbers.
#include <QPainter>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

Caption DigitStyle(const QColor& fill, int cellHeight)
{
    return Caption{fill, ink::kWoodDark, cellHeight >= 28 ? 2.0 : 1.4, cellHeight >= 28 ? 1.2 : 0.8};
}

}  // namespace

Picture PaintLabel(const QString& file, int width, int height, const QString& text, double pixelSize,
                   const Caption& style)
{
    QImage canvas = NewCanvas(width, height);
    QPainter p(&canvas);
    DrawText(p, text, pixelSize, QPointF(width / 2.0, height / 2.0), style);
    p.end();
    return Picture{file, QStringLiteral("the words %1").arg(text), {Finish(canvas)}, {}};
}

Picture PaintDigitStrip(const QString& file, int cellWidth, int cellHeight, const QColor& fill,
                        const QString& shows)
{
    QImage canvas = NewCanvas(cellWidth * 10, cellHeight);
    QPainter p(&canvas);
    // Every digit sits on one baseline, placed so that the ink box of "0" is
    // centred in the cell.
    const double size = cellHeight * 0.98;
    // Path text is laid with its baseline at y 0, so the ink of "0" lies at negative y; taking its
    // centre away from half the cell height gives the y of the shared baseline.
    QPainterPath zero;
    zero.addText(0, 0, Face(size), QStringLiteral("0"));
    const double dy = cellHeight / 2.0 - zero.boundingRect().center().y();
    for (int d = 0; d < 10; ++d) {
        QPainterPath glyph;
        glyph.addText(0, 0, Face(size), QString::number(d));
        // Sideways each digit is centred by its own ink box: in cells 20 wide, the 3 has its
        // middle at x 70.
        glyph.translate(cellWidth * d + cellWidth / 2.0 - glyph.boundingRect().center().x(), dy);
        DrawText(p, glyph, DigitStyle(fill, cellHeight));
    }
    p.end();
    return Picture{file, shows, {Finish(canvas)}, {}};
}

Picture PaintSign(const QString& file, const QString& sign, const QColor& fill)
{
    Picture picture = PaintLabel(file, 16, 21, sign, 26, DigitStyle(fill, 21));
    // PaintLabel has already put its own wording into this field, so it is replaced afterwards.
    picture.shows = QStringLiteral("the sign %1 beside a score").arg(sign);
    return picture;
}

}  // namespace artgen
