// Marks that stand by a seat or on the table: ready, banker, away, offline,
// the halo of the open card, the auto-play banner and the notices.
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

const Caption kNoticeCaption{ink::kCream, ink::kWoodDark, 1.2, 0.6};

// A dark, slightly see-through plate for notices that lie on the felt.
void PaintNoticePlate(QPainter& p, QRectF box)
{
    // Saving and restoring the painter keeps the plate's pen, brush and smoothing from leaking
    // into the text that callers draw next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor body = ink::kWoodDark;
    body.setAlpha(215);
    p.setPen(QPen(ink::kGoldDark, 1.5));
    p.setBrush(body);
    // Pulled in by 1 so that the 1.5 wide outline, which reaches 0.75 outward, stays inside the
    // box. A box 56 high gets corners of radius 22.4, almost half round.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.height() / 2.5, box.height() / 2.5);
    p.restore();
}

}  // namespace

Picture PaintReadyMark(const QString& file)
{
    QImage canvas = NewCanvas(64, 32);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink::kCream, 1.5));
    p.setBrush(ink::kCinnabar);
    p.drawRoundedRect(QRectF(1.5, 1.5, 61, 29), 8, 8);
    DrawText(p, QStringLiteral("准备"), 21, QPointF(32, 16), Caption{ink::kCream, Qt::transparent, 0, 0.7});
    p.end();
    return Picture{file, QStringLiteral("ready mark 准备"), {Finish(canvas)}, {}};
}

Picture PaintBankerMark(const QString& file)
{
    QImage canvas = NewCanvas(32, 32);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient starts up and to the left of the disc's centre at (16, 16), which makes the
    // disc look domed and lit from that side.
    QRadialGradient body(QPointF(12, 11), 18);
    body.setColorAt(0, ink::kCinnabar.lighter(130));
    body.setColorAt(1, ink::kCinnabarDark);
    p.setPen(QPen(ink::kGold, 2.0));
    p.setBrush(body);
    // Radius 14.5 plus half of the 2.0 pen reaches 15.5, leaving half a pixel free at each edge of
    // the canvas.
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
    DrawText(p, QStringLiteral("庄"), 20, QPointF(16, 16), Caption{ink::kCream, Qt::transparent, 0, 0.7});
    p.end();
    return Picture{file, QStringLiteral("banker mark 庄"), {Finish(canvas)}, {}};
}

Picture PaintTeaCup(const QString& file)
{
    Picture picture{file, QStringLiteral("away mark: a tea cup whose steam rises (4 frames)"), {}, {}};
    // Saucer, cup and handle are painted alike in each frame; only the steam depends on the frame
    // number.
    for (int frame = 0; frame < 4; ++frame) {
        QImage canvas = NewCanvas(32, 32);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        // Saucer, cup and handle.
        p.setPen(QPen(ink::kWoodDark, 1.0));
        p.setBrush(ink::kPaperShade);
        p.drawEllipse(QRectF(4, 25, 24, 5));
        QPainterPath cup;
        // The rim runs from left to right, then two mirrored curves meet at the foot (16, 27) and
        // lead back to the start.
        cup.moveTo(7, 15);
        cup.lineTo(25, 15);
        cup.cubicTo(25, 23, 21, 27, 16, 27);
        cup.cubicTo(11, 27, 7, 23, 7, 15);
        p.setBrush(ink::kPaper);
        p.drawPath(cup);
        p.setPen(QPen(ink::kJade.darker(120), 1.6));
        p.drawLine(QPointF(9, 18), QPointF(23, 18));
        p.setPen(QPen(ink::kWoodDark, 1.6));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock;
        // from -90 over 180 degrees draws the right half, which is the handle.
        p.drawArc(QRectF(22, 16, 7, 7), -90 * 16, 180 * 16);
        // Two wisps of steam drifting up.
        QColor steam = ink::kCream;
        for (int w = 0; w < 2; ++w) {
            const double x = 12 + 7 * w;
            // Each frame adds a quarter turn, so a fifth frame would equal the first and the clip
            // repeats without a jump. The second wisp is half a turn ahead and sways against the
            // first.
            const double phase = (frame + 2 * w) * M_PI / 2;
            QPainterPath wisp;
            wisp.moveTo(x, 13);
            // Ten steps of 1.1 lift the wisp from y 13 at the rim to y 2, swinging at most 2
            // pixels to either side of x.
            for (int s = 1; s <= 10; ++s)
                wisp.lineTo(x + 2.0 * std::sin(phase + s * 0.7), 13 - s * 1.1);
            // The alpha moves between 70 and 230, so one wisp is faintest while the other is
            // strongest: in frame 1 the left one has 230 and the right one 70.
            steam.setAlpha(static_cast<int>(150 + 80 * std::sin(phase)));
            p.setPen(QPen(steam, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(wisp);
        }
        p.end();
        picture.frames.push_back(Finish(canvas));
        picture.frameTimes.push_back(250);
    }
    return picture;
}

Picture PaintOffline(const QString& file)
{
    Picture picture{file, QStringLiteral("offline mark: a cut cable, its spark blinking (2 frames)"), {}, {}};
    for (int frame = 0; frame < 2; ++frame) {
        QImage canvas = NewCanvas(32, 32);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ink::kCream, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 26), QPointF(12, 18));
        p.drawLine(QPointF(20, 14), QPointF(29, 6));
        p.setPen(QPen(ink::kSlate, 1.0));
        p.setBrush(ink::kGold);
        p.drawRect(QRectF(10, 15, 5, 5));
        p.drawRect(QRectF(17, 12, 5, 5));
        // The spark's colour is all that differs between the two frames; cable and plugs stay
        // still.
        const QColor spark = frame == 0 ? ink::kCinnabar : ink::kAmber;
        p.setPen(QPen(spark, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 4), QPointF(14, 12));
        p.drawLine(QPointF(14, 4), QPointF(6, 12));
        p.end();
        picture.frames.push_back(Finish(canvas));
        picture.frameTimes.push_back(500);
    }
    return picture;
}

Picture PaintHalo(const QString& file)
{
    // A gold glow around a standing card (32 x 126), open in the middle.
    const int w = 48, h = 142;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // Rings run from the outermost, alpha 24, to the innermost, alpha 164, so the glow strengthens
    // towards the card.
    for (int ring = 8; ring >= 1; --ring) {
        QColor glow = ink::kGold.lighter(110);
        glow.setAlpha(24 + (8 - ring) * 20);
        p.setPen(QPen(glow, 1.0));
        p.setBrush(Qt::NoBrush);
        // The half pixel puts a pen of width 1 exactly on one row or column of pixels. Ring 1
        // spans x 7.5 to 40.5 and so covers columns 7 and 40, just outside the card's 8 to 39.
        const QRectF box(8 - ring + 0.5, 8 - ring + 0.5, 32 + 2 * ring - 1, 126 + 2 * ring - 1);
        p.drawRoundedRect(box, 3.5 + ring, 3.5 + ring);
    }
    p.end();
    return Picture{file, QStringLiteral("halo around the open card"), {Finish(canvas)}, {}};
}

Picture PaintAutoPlayBanner(const QString& file)
{
    const int w = 280, h = 56;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    PaintNoticePlate(p, QRectF(0, 0, w, h));
    // The banner flashes by swapping one exact colour, so its letters are
    // drawn in that one colour without soft edges, over a dark rim.
    const QPainterPath glyphs = TextPath(QStringLiteral("托管中"), 38, QPointF(w / 2.0, h / 2.0));
    p.setRenderHint(QPainter::Antialiasing);
    // The rim must come first: the letters then cover its inner half, and no later smoothing mixes
    // into their pixels. The letter stroke takes half a pixel outward of the rim's two, leaving
    // 1.5 in view.
    p.strokePath(glyphs, QPen(ink::kWoodDark, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.strokePath(glyphs, QPen(ink::kFlashRed, 1.0));
    p.fillPath(glyphs, ink::kFlashRed);
    p.end();
    return Picture{file, QStringLiteral("auto-play banner 托管中 (letters in the flash colour)"), {Finish(canvas)}, {}};
}

Picture PaintTipBox(const QString& file)
{
    const int w = 160, h = 48;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink::kPaperEdge, 1.5));
    p.setBrush(ink::kPaper);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    p.setPen(QPen(ink::kPaperShade, 1.0));
    // The paper brush is still set, so this inner rectangle is filled as well, in the same colour
    // as the box.
    p.drawRoundedRect(QRectF(4, 4, w - 8, h - 8), 4, 4);
    p.end();
    return Picture{file, QStringLiteral("floating tip box (paper)"), {Finish(canvas)}, {}};
}

Picture PaintNotice(const QString& file, int width, int height, const QString& text)
{
    QImage canvas = NewCanvas(width, height);
    QPainter p(&canvas);
    PaintNoticePlate(p, QRectF(0, 0, width, height));
    // Half the height, unless the text would be too wide: each character is allowed an equal share
    // of the width less 12 at each side. At 200 x 40, four characters get min(20, 44) = 20, and
    // twelve get min(20, 14.7) = 14.7. An empty text divides by zero in floating point, and the
    // height decides.
    DrawText(p, text, std::min(height * 0.5, (width - 24.0) / text.size()), QPointF(width / 2.0, height / 2.0),
             kNoticeCaption);
    p.end();
    return Picture{file, QStringLiteral("notice %1").arg(text), {Finish(canvas)}, {}};
}

}  // namespace artgen
