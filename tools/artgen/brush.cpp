/*
 * Supplies the drawing steps that pictures are put together from: a clear canvas, centred
 * lettering, shaded plates, noise, fading and colour mixing. A painter draws on the premultiplied
 * image from NewCanvas, and Finish turns the result into straight-alpha pixels. AddGrain and Fade
 * change an image in place and read its format to choose their arithmetic; both expect 32-bit
 * pixels.
 */
#include "tools/artgen/brush.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLinearGradient>
#include <algorithm>
#include <random>

#include "tools/artgen/palette.h"

namespace artgen {

QString FaceFamily()
{
    // Looked up on the first call and kept, so a font registered later goes unnoticed. Without the
    // wanted face the name is empty and Qt picks a font itself.
    static const QString family = [] {
        const QString wanted = QStringLiteral("AR PL UKai CN");
        return QFontDatabase::families().contains(wanted) ? wanted : QString();
    }();
    return family;
}

QFont Face(double pixelSize)
{
    QFont font(FaceFamily());
    // Qt wants a positive whole pixel size: 13.5 becomes 14, and 0.3 is raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage NewCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory.
    image.fill(Qt::transparent);
    return image;
}

QImage Finish(const QImage& canvas)
{
    // Pixels of opacity 1 or 2 carry no colour worth the name once the
    // premultiplied form is undone: they become clear.
    QImage out = canvas.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // scanLine detaches shared pixels, so the caller's canvas stays as it was.
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(row[x]) <= 2)
                row[x] = 0;
    }
    return out;
}

QPainterPath TextPath(const QString& text, double pixelSize, QPointF centre)
{
    QPainterPath path;
    path.addText(0, 0, Face(pixelSize), text);
    const QRectF box = path.boundingRect();
    // Centres the drawn shape, not the baseline or advance width, so a low or narrow glyph still
    // sits on the point.
    path.translate(centre - box.center());
    return path;
}

void DrawText(QPainter& p, const QPainterPath& glyphs, const Caption& style)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (style.outlineWidth > 0 && style.outline.alpha() > 0) {
        // Half of a stroke falls inside the glyph, hence the doubling. With outlineWidth 1 and
        // weight 0.5 the pen is 2.5 wide and reaches 1.25 out; the fill's stroke then covers 0.25,
        // leaving 1 visible.
        QPen rim(style.outline, style.outlineWidth * 2 + style.weight, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        p.strokePath(glyphs, rim);
    }
    if (style.weight > 0)
        p.strokePath(glyphs, QPen(style.fill, style.weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(glyphs, style.fill);
    p.restore();
}

void DrawText(QPainter& p, const QString& text, double pixelSize, QPointF centre,
              const Caption& style)
{
    DrawText(p, TextPath(text, pixelSize, centre), style);
}

void DrawPlate(QPainter& p, const QRectF& box, double radius, const QColor& body,
               const QColor& trim)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient light(box.topLeft(), box.bottomLeft());
    light.setColorAt(0.0, body.lighter(135));
    light.setColorAt(0.45, body);
    light.setColorAt(1.0, body.darker(150));
    p.setPen(QPen(ink::kWoodDark, 1.0));
    p.setBrush(light);
    // The half-pixel inset puts the one-pixel pen on pixel centres, keeping straight edges sharp.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (trim.alpha() > 0) {
        p.setPen(QPen(trim, 1.0));
        p.setBrush(Qt::NoBrush);
        const double r = std::max(0.0, radius - 2);
        p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), r, r);
    }
    p.restore();
}

void AddGrain(QImage& image, int strength, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> spread(-strength, strength);
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Drawn before the transparency test, so clear pixels use up a number too and the
            // pattern doesn't depend on the picture's shape. strength must not be negative.
            const int d = spread(random);
            const int a = qAlpha(row[x]);
            if (a == 0)
                continue;
            // A premultiplied channel may not exceed its alpha: with a 128 and d 10 the shift is
            // 5, and 126 stops at 128.
            const int top = premultiplied ? a : 255;
            auto shift = [&](int v) { return std::clamp(v + d * a / 255, 0, top); };
            row[x] = qRgba(shift(qRed(row[x])), shift(qGreen(row[x])), shift(qBlue(row[x])), a);
        }
    }
}

void Fade(QImage& image, int alpha)
{
    // Premultiplied pixels scale as a whole, straight ones in their alpha only.
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            // Expects alpha in 0..255, as nothing is clamped; 255 changes nothing, and 200 at 128
            // gives 100.
            auto scale = [alpha](int v) { return v * alpha / 255; };
            row[x] = premultiplied ? qRgba(scale(qRed(c)), scale(qGreen(c)), scale(qBlue(c)), scale(qAlpha(c)))
                                   : qRgba(qRed(c), qGreen(c), qBlue(c), scale(qAlpha(c)));
        }
    }
}

QColor Blend(const QColor& a, const QColor& b, double t)
{
    // Adding 0.5 rounds to nearest: from 10 to 20 at t 0.25 gives 13. t belongs in 0..1.
    auto channel = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

}  // namespace artgen
