/*
 * Paints the two sides of the cards with QPainter, each as a picture of one frame. A kind number
 * from 1 to 20 drives the faces: it selects the character, the red or black ink and the small or
 * big cartouche. Each face is painted on a canvas of its own and copied into a cell of one long
 * strip, which is finished once at the end. The back shares the card size and the rounded outline,
 * so both sides cover the same shape.
 */
#include "tools/artgen/cards.h"

#include <QLinearGradient>
#include <QPainter>

#include "tools/artgen/brush.h"
#include "tools/artgen/palette.h"

namespace artgen {

namespace {

// Cards in a column overlap so that only their top 30 pixels show: the
// character sits there, and once more upside down at the foot.
constexpr double kGlyphSize = 27;
// A box 27 pixels high centred here runs from y = 2.5 to 29.5 and so stays inside the visible 30
// pixels. Changing the size or the centre alone can push the character under the next card.
constexpr double kGlyphCentreY = 16;

// The gradient runs from left to right, so the shade lies along both long edges and the middle
// half stays plain.
void PaintPaper(QPainter& p, QRectF card)
{
    QLinearGradient paper(card.topLeft(), card.topRight());
    paper.setColorAt(0.0, ink::kPaperShade);
    paper.setColorAt(0.25, ink::kPaper);
    paper.setColorAt(0.75, ink::kPaper);
    paper.setColorAt(1.0, ink::kPaperShade);
    p.setPen(QPen(ink::kPaperEdge, 1.0));
    p.setBrush(paper);
    // A one pixel pen is centred on its path; the inset of half a pixel keeps the whole line on
    // the canvas and on full pixels.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
}

// The middle of the card: a slim cartouche with 小 or 大, so that the two
// shapes of a value differ at a glance beyond their characters.
void PaintCartouche(QPainter& p, QRectF card, bool big, const QColor& colour)
{
    // Spans y = 44 to 82, centred on 63, half of the card height, so it looks the same from either
    // end of the card.
    const QRectF oval(card.center().x() - 9, 44, 18, 38);
    p.setPen(QPen(colour, big ? 1.6 : 1.0));
    p.setBrush(big ? Blend(ink::kPaper, colour, 0.12) : Qt::transparent);
    p.drawRoundedRect(oval, 9, 9);
    DrawText(p, big ? QStringLiteral("大") : QStringLiteral("小"), 13, oval.center(),
             Caption{colour, Qt::transparent, 0, 0.3});
}

// Returns the working canvas without finishing it, because PaintCardFaces still draws it into the
// strip and finishes that as a whole.
QImage PaintFace(int kind)
{
    QImage canvas = NewCanvas(kCardWidth, kCardHeight);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, kCardWidth, kCardHeight);
    PaintPaper(p, card);
    const QColor colour = IsRedKind(kind) ? ink::kCinnabar : ink::kInk;
    const Caption brush{colour, Qt::transparent, 0, 0.8};
    const QString glyph = KindCharacter(kind);
    DrawText(p, glyph, kGlyphSize, QPointF(kCardWidth / 2.0, kGlyphCentreY), brush);
    PaintCartouche(p, card, kind > 10, colour);
    // The half turn about the far corner maps (x, y) to (32 - x, 126 - y). The same call as above
    // then puts the second character at (16, 110), upside down.
    p.translate(kCardWidth, kCardHeight);
    p.rotate(180);
    DrawText(p, glyph, kGlyphSize, QPointF(kCardWidth / 2.0, kGlyphCentreY), brush);
    p.end();
    return canvas;
}

}  // namespace

// Kind 14 takes index 3 of the big row, 肆. A kind outside 1 to 20 gives an empty string.
QString KindCharacter(int kind)
{
    static const QString small = QStringLiteral("一二三四五六七八九十");
    static const QString big = QStringLiteral("壹贰叁肆伍陆柒捌玖拾");
    if (kind >= 1 && kind <= 10)
        return small.mid(kind - 1, 1);
    if (kind >= 11 && kind <= 20)
        return big.mid(kind - 11, 1);
    return QString();
}

// Folds both rows onto the values 1 to 10: kind 17 becomes (16 % 10) + 1 = 7 and is red like kind
// 7. Subtracting first keeps 10 and 20 at 10 instead of 0.
bool IsRedKind(int kind)
{
    const int value = (kind - 1) % 10 + 1;
    return value == 2 || value == 7 || value == 10;
}

Picture PaintCardFaces(const QString& file)
{
    QImage strip = NewCanvas(20 * kCardWidth, kCardHeight);
    QPainter p(&strip);
    // The cell of a kind starts at (kind - 1) * 32, so kind 1 is at x = 0 and kind 20 at x = 608.
    for (int kind = 1; kind <= 20; ++kind)
        p.drawImage((kind - 1) * kCardWidth, 0, PaintFace(kind));
    p.end();
    return Picture{file, QStringLiteral("card faces 一..十, 壹..拾, one 32 x 126 cell per kind"),
                   {Finish(strip)}, {}};
}

Picture PaintCardBack(const QString& file)
{
    QImage canvas = NewCanvas(kCardWidth, kCardHeight);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(0, 0, kCardWidth, kCardHeight);
    p.setPen(QPen(ink::kWoodDark, 1.0));
    p.setBrush(ink::kLacquer);
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    // A lattice of gold diamonds inside a gold rim.
    const QRectF field = card.adjusted(4, 4, -4, -4);
    // The clip must end with the lattice, since the gold rim is drawn half a pixel outside `field`
    // and would be cut.
    p.save();
    p.setClipRect(field);
    p.setPen(QPen(Blend(ink::kLacquer, ink::kGold, 0.55), 1.0));
    // Each step draws two crossing diagonals that drop by the width of the field, hence 45
    // degrees. Starting far above and ending far below the card fills the corners too; the clip
    // removes the surplus.
    for (double d = -kCardHeight; d < kCardHeight * 2; d += 8) {
        p.drawLine(QPointF(field.left(), field.top() + d),
                   QPointF(field.right(), field.top() + d + field.width()));
        p.drawLine(QPointF(field.right(), field.top() + d),
                   QPointF(field.left(), field.top() + d + field.width()));
    }
    p.restore();
    p.setPen(QPen(ink::kGold, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(field.adjusted(-0.5, -0.5, 0.5, 0.5), 2, 2);
    // A medallion in the middle.
    const QPointF centre = card.center();
    // The filled disc covers the lattice beneath it, which leaves a plain ground for the
    // character.
    p.setPen(QPen(ink::kGold, 1.2));
    p.setBrush(ink::kLacquer);
    p.drawEllipse(centre, 9, 9);
    DrawText(p, QStringLiteral("字"), 12, centre, Caption{ink::kGold, Qt::transparent, 0, 0.3});
    p.end();
    return Picture{file, QStringLiteral("card back: lacquer red with a gold lattice"),
                   {Finish(canvas)}, {}};
}

}  // namespace artgen
