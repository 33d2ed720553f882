// Stamps and seals: the operation stamps, the hu bursts, seals in the
// settlement box and the drawn-hand mark.
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

// Seals are painted opaque and then faded a little, so the felt shows
// through them.
const QColor& SealInk()
{
    return ink::kCinnabar;
}
constexpr int kSealOpacity = 235;

double FitSize(double width, double height, int characters)
{
    // Each character gets an equal share of the width, capped by the height. In a box of 130 by
    // 66, one character gets 66, two get 65 and three about 43. The lower bound of 1 keeps an
    // empty text from dividing by zero.
    return std::min(height, width / std::max(1, characters));
}

}  // namespace

Picture PaintRoundStamp(const QString& file, const QString& text)
{
    const int size = 100;
    QImage canvas = NewCanvas(size, size);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    p.setPen(QPen(SealInk(), 5.0));
    p.setBrush(ink::kPaper);
    // The 5-pixel pen reaches 2.5 beyond the radius, to 48.5 of the 50 available, so the ring is
    // not cut at the canvas edge.
    p.drawEllipse(centre, 46, 46);
    p.setPen(QPen(SealInk(), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 39, 39);
    // A single character is held to 58 by the height; two share a width of 70 and get 35 each.
    DrawText(p, text, FitSize(text.size() > 1 ? 70 : 64, 58, text.size()), centre,
             Caption{SealInk(), Qt::transparent, 0, 1.4});
    // The painter has to let go of the image before Fade and Finish work on it. Fading comes last
    // so that paper, rings and text are faded together.
    p.end();
    Fade(canvas, kSealOpacity);
    return Picture{file, QStringLiteral("round stamp %1").arg(text), {Finish(canvas)}, {}};
}

Picture PaintBurst(const QString& file, const QString& text, const QColor& glow)
{
    // Two to one: the scene shrinks it to a seat board's height and half of it.
    const int w = 160, h = 80;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(w / 2.0, h / 2.0);
    // Centred on the origin because the painter is moved to the middle before the gradient is
    // used. The halved vertical scale turns its radius of 80 into 80 by 40, just the half-size of
    // the canvas.
    QRadialGradient light(QPointF(0, 0), w / 2.0);
    QColor inner = glow, outer = glow;
    inner.setAlpha(230);
    outer.setAlpha(0);
    light.setColorAt(0.0, inner);
    light.setColorAt(0.55, Blend(inner, outer, 0.5));
    light.setColorAt(1.0, outer);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.save();
    p.translate(centre);
    p.scale(1.0, 0.5);
    // Rays around the word.
    for (int r = 0; r < 16; ++r) {
        QPainterPath ray;
        ray.moveTo(0, 0);
        // Sixteen rays stand 22.5 degrees apart, each 9 degrees wide. Long and short ones
        // alternate, and the long reach of 78 becomes 39 straight up or down, still inside the
        // half-height of 40.
        const double a = r * M_PI / 8, half = M_PI / 40;
        const double reach = r % 2 ? 62 : 78;
        ray.lineTo(reach * std::cos(a - half), reach * std::sin(a - half));
        ray.lineTo(reach * std::cos(a + half), reach * std::sin(a + half));
        ray.closeSubpath();
        p.drawPath(ray);
    }
    // Drawn over the rays with the same translucent gradient, so the glow is denser behind the
    // word.
    p.drawEllipse(QPointF(0, 0), 60, 60);
    // The word is drawn after the restore; otherwise it would be shifted again and squashed to
    // half its height.
    p.restore();
    DrawText(p, text, FitSize(w - 30, h - 14, text.size()), centre,
             Caption{ink::kCinnabar, ink::kGold.lighter(130), 2.5, 1.6});
    p.end();
    return Picture{file, QStringLiteral("burst %1").arg(text), {Finish(canvas)}, {}};
}

Picture PaintSeal(const QString& file, int width, int height, const QString& text, double pixelSize)
{
    QImage canvas = NewCanvas(width, height);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 3 leaves room for half of the 4-pixel pen and one clear pixel at the edge.
    const QRectF box(3, 3, width - 6, height - 6);
    p.setPen(QPen(SealInk(), 4.0));
    p.setBrush(ink::kPaper);
    p.drawRoundedRect(box, 6, 6);
    p.setPen(QPen(SealInk(), 1.2));
    p.drawRoundedRect(box.adjusted(5, 5, -5, -5), 3, 3);
    // The size is used as given, not fitted to the box as in the stamps above, so the caller has
    // to choose one that suits the text.
    DrawText(p, text, pixelSize, box.center(), Caption{SealInk(), Qt::transparent, 0, 1.4});
    p.end();
    Fade(canvas, kSealOpacity);
    return Picture{file, QStringLiteral("seal %1").arg(text), {Finish(canvas)}, {}};
}

Picture PaintBonusTag(const QString& file, const QString& text)
{
    // 30 x 59: the two characters stacked, "+1" below them.
    const int w = 30, h = 59;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink::kGold, 1.0));
    p.setBrush(ink::kCinnabar);
    // Half-pixel edges let the 1-pixel outline cover whole pixels, from the first to the last
    // column and row.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    const Caption cream{ink::kCream, Qt::transparent, 0, 0.6};
    // Only the first two characters of the text are used, one per slot; the rest would be dropped.
    DrawText(p, text.left(1), 16, QPointF(w / 2.0, 11), cream);
    DrawText(p, text.mid(1, 1), 16, QPointF(w / 2.0, 29), cream);
    DrawText(p, QStringLiteral("+1"), 15, QPointF(w / 2.0, 48), Caption{ink::kGold.lighter(130), Qt::transparent, 0, 0.6});
    p.end();
    return Picture{file, QStringLiteral("bonus tag %1 +1").arg(text), {Finish(canvas)}, {}};
}

Picture PaintDrawnHand(const QString& file)
{
    // Two characters at 118 take about 236 of the 320 pixels. The seal's own description is then
    // replaced.
    Picture picture = PaintSeal(file, 320, 180, QStringLiteral("荒庄"), 118);
    picture.shows = QStringLiteral("drawn-hand mark 荒庄");
    return picture;
}

}  // namespace artgen
