/*
 * Paints the cursors as small vector drawings, each frame on a fresh transparent 32 x 32 canvas. A
 * function per cursor supplies the drawing steps to Frame, which sets up the canvas and returns
 * the finished image; animated cursors do so in a loop with the frame number as input. The arrow
 * and the small card are shared, so the pointing cursors look alike. Each hotspot is a fixed point
 * that has to agree with what is drawn, since nothing derives one from the other.
 */
#include "tools/artgen/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

#include "tools/artgen/brush.h"
#include "tools/artgen/palette.h"

namespace artgen {

namespace {

// Width and height of every frame. The coordinates below are written for this size and do not
// scale with it.
constexpr int kSize = 32;

// The arrow of every pointing cursor, its tip at (1, 1).
void PaintArrow(QPainter& p)
{
    // Leaves its own pen and brush set on the painter, so whoever draws something afterwards must
    // set both again. The points follow the painter's transform, which is how Click moves the
    // arrow.
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 21);
    arrow.lineTo(6, 16.5);
    arrow.lineTo(9.5, 24);
    arrow.lineTo(13, 22.5);
    arrow.lineTo(9.5, 15.5);
    arrow.lineTo(16, 15);
    arrow.closeSubpath();
    p.setPen(QPen(ink::kWoodDark, 1.3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(ink::kCream);
    p.drawPath(arrow);
    p.setPen(QPen(ink::kGold, 1.0));
    p.drawLine(QPointF(3, 5), QPointF(3, 16));
}

// A small card seen from its face (cinnabar 二) or its back, `width` wide.
void PaintMiniCard(QPainter& p, QPointF centre, double width, bool face, double angle)
{
    // Drawing around the origin lets the card turn about its own centre; the restore keeps the
    // shift and turn from reaching what the caller draws next.
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF card(-width / 2, -11, width, 22);
    p.setPen(QPen(ink::kWoodDark, 1.0));
    p.setBrush(face ? ink::kPaper : ink::kLacquer);
    p.drawRoundedRect(card, 1.5, 1.5);
    // The trim takes 2 pixels from each side, so a card of 1.5 would give it a negative width.
    // Such a thin card is drawn as a bare edge.
    if (width >= 6) {
        if (face)
            DrawText(p, QStringLiteral("二"), 9, QPointF(0, -5), Caption{ink::kCinnabar, Qt::transparent, 0, 0.5});
        else {
            p.setPen(QPen(ink::kGold, 0.8));
            p.setBrush(Qt::NoBrush);
            p.drawRect(card.adjusted(2, 2, -2, -2));
        }
    }
    p.restore();
}

// Runs `paint` before it returns and does not keep it, so a lambda may capture the caller's locals
// by reference, as TurnCard does.
QImage Frame(const std::function<void(QPainter&)>& paint)
{
    QImage canvas = NewCanvas(kSize, kSize);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return Finish(canvas);
}

// The hotspot equals the tip that PaintArrow draws at (1, 1).
Cursor Standard()
{
    return Cursor{{Frame(PaintArrow)}, QPoint(1, 1), 10};
}

// Moving a card in the hand: a card held between four small arrows.
Cursor MoveCard()
{
    return Cursor{{Frame([](QPainter& p) {
                      PaintMiniCard(p, QPointF(16, 16), 12, true, -10);
                      p.setPen(Qt::NoPen);
                      p.setBrush(ink::kGold);
                      // One arrowhead, pointing up, is turned about the centre in quarter turns.
                      // Its tip lies 15.5 from the centre, half a pixel inside the canvas edge.
                      // Without the save and restore the turns would add up.
                      for (int k = 0; k < 4; ++k) {
                          p.save();
                          p.translate(16, 16);
                          p.rotate(90 * k);
                          QPainterPath tip;
                          tip.moveTo(0, -15.5);
                          tip.lineTo(4, -11.5);
                          tip.lineTo(-4, -11.5);
                          tip.closeSubpath();
                          p.setPen(QPen(ink::kWoodDark, 0.8));
                          p.drawPath(tip);
                          p.restore();
                      }
                  })},
                  QPoint(16, 16), 10};
}

// Playing a card: the arrow with a card that bobs beside it.
Cursor PlayCard()
{
    Cursor cursor{{}, QPoint(1, 1), 12};
    // The sine gives offsets of 0, 2, 0 and -2, so the card's centre stands at y = 18, 20, 18 and
    // 16 and the last frame leads smoothly back to the first.
    for (int f = 0; f < 4; ++f)
        cursor.frames.push_back(Frame([f](QPainter& p) {
            // The card goes first so that the arrow stays whole where the two overlap.
            PaintMiniCard(p, QPointF(23, 18 + 2 * std::sin(f * M_PI / 2)), 10, true, 12);
            PaintArrow(p);
        }));
    return cursor;
}

// Turning the card at the end of a hand: a card beside the arrow turns over.
Cursor TurnCard()
{
    Cursor cursor{{}, QPoint(1, 1), 8};
    // Card width per frame: the back narrows from 10 to 1.5, then the face widens again and rests
    // for one extra frame. The side changes at frame 3, right after the thinnest card, which hides
    // the switch. The list needs one width for each pass of the loop.
    const double widths[] = {10, 6, 1.5, 6, 10, 10};
    for (int f = 0; f < 6; ++f)
        cursor.frames.push_back(Frame([&, f](QPainter& p) {
            PaintMiniCard(p, QPointF(23, 19), widths[f], f >= 3, 0);
            PaintArrow(p);
        }));
    return cursor;
}

// Looking at a discard row: a magnifying glass, the hotspot in its lens.
Cursor LookAtCards()
{
    return Cursor{{Frame([](QPainter& p) {
                      // Each part is drawn twice, a wide dark line under a narrower gold one,
                      // which leaves a dark border on both sides. The handle comes first so that
                      // the lens rim covers its upper end.
                      p.setPen(QPen(ink::kWoodDark, 4.5, Qt::SolidLine, Qt::RoundCap));
                      p.drawLine(QPointF(19, 19), QPointF(29, 29));
                      p.setPen(QPen(ink::kGold, 2.5, Qt::SolidLine, Qt::RoundCap));
                      p.drawLine(QPointF(19.5, 19.5), QPointF(28, 28));
                      QColor glass = ink::kCream;
                      // Partly transparent, so the cards under the lens remain visible.
                      glass.setAlpha(110);
                      p.setPen(QPen(ink::kWoodDark, 3.2));
                      p.setBrush(glass);
                      p.drawEllipse(QPointF(12, 12), 9, 9);
                      p.setPen(QPen(ink::kGold, 1.4));
                      p.setBrush(Qt::NoBrush);
                      p.drawEllipse(QPointF(12, 12), 9, 9);
                  })},
                  QPoint(12, 12), 10};
}

// Something to click: the arrow, moved in from the corner, with rings that
// widen around its tip.
Cursor Click()
{
    Cursor cursor{{}, QPoint(7, 7), 10};
    for (int f = 0; f < 3; ++f)
        cursor.frames.push_back(Frame([f](QPainter& p) {
            QColor ring = ink::kGold;
            // The ring fades as it grows: opacity 230, 170, 110 with radii 2.5, 4.5, 6.5.
            ring.setAlpha(230 - 60 * f);
            p.setPen(QPen(ring, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(7, 7), 2.5 + 2 * f, 2.5 + 2 * f);
            // Moves the arrow's tip from (1, 1) to (7, 7), the centre of the rings and the
            // hotspot. It has to follow the ring, which is placed in canvas coordinates.
            p.translate(6, 6);
            PaintArrow(p);
        }));
    return cursor;
}

}  // namespace

// Paints all cursors again on each call and pairs each with its file name and description.
std::vector<NamedCursor> PaintCursors()
{
    return {
        {QStringLiteral("标准.ani"), QStringLiteral("standard arrow"), Standard()},
        {QStringLiteral("抓牌.ani"), QStringLiteral("moving a hand card"), MoveCard()},
        {QStringLiteral("出牌.ani"), QStringLiteral("own turn to play: arrow with a bobbing card"), PlayCard()},
        {QStringLiteral("翻信.ani"), QStringLiteral("turning the card: a card turns over"), TurnCard()},
        {QStringLiteral("看牌.ani"), QStringLiteral("looking at a discard row: magnifier"), LookAtCards()},
        {QStringLiteral("点击.ani"), QStringLiteral("clickable: arrow with widening rings"), Click()},
    };
}

}  // namespace artgen
