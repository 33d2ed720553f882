// Fireworks: the short burst over a seat and the large one of the hidden effect.
#include <QPainter>
#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <random>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

// One burst: sparks flying out along rays, each with a short trail; t runs
// from 0 (lit) to 1 (burnt out).
void PaintBurstAt(QPainter& p, QPointF centre, double reach, double t, const QColor& hot, const QColor& cool,
                  int rays, uint32_t seed)
{
    // The same seed gives a ray the same jitter on each call, so from frame to frame a spark keeps
    // its share of the reach and moves outward smoothly instead of jumping.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0.85, 1.0);
    // At t 0.5 the sparks have already covered 1 - 0.5^2.2, about 0.78 of their way.
    const double spread = 1.0 - std::pow(1.0 - t, 2.2);   // fast at first, then slow
    // Full strength up to t 0.6, then a straight fall to nothing at t 1; t 0.8 gives 0.5.
    const double fade = t < 0.6 ? 1.0 : std::max(0.0, 1.0 - (t - 0.6) / 0.4);
    // A reach of 44 or less keeps the base sizes; a reach of 150 makes trails and heads about 3.4
    // times as thick.
    const double scale = std::max(1.0, reach / 44.0);   // sparks grow with the burst
    for (int r = 0; r < rays; ++r) {
        // Shifting the rays by 0, 0.1 and 0.2 radians in turn keeps them from standing at even
        // distances.
        const double angle = 2 * M_PI * r / rays + 0.1 * (r % 3);
        const double far = reach * spread * jitter(random);
        // y grows downward in the picture, so the added term pulls every ray down a little more as
        // t rises.
        const QPointF dir(std::cos(angle), std::sin(angle) + 0.15 * t);   // sparks sag
        const QPointF head = centre + dir * far, tail = centre + dir * (far * 0.6);
        QColor colour = Blend(hot, cool, t);
        colour.setAlpha(static_cast<int>(255 * fade));
        QColor faint = colour;
        faint.setAlpha(0);
        QLinearGradient trail(tail, head);
        trail.setColorAt(0, faint);
        trail.setColorAt(1, colour);
        p.setPen(QPen(QBrush(trail), 1.3 * scale * (1.0 - 0.4 * t), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(tail, head);
        // The pen stays off after the loop too, so the flash below is drawn without an outline.
        p.setPen(Qt::NoPen);
        p.setBrush(Blend(colour, ink::kCream, 0.5));
        const double size = (1.8 - 0.8 * t) * scale;
        p.drawEllipse(head, size, size);
    }
    // The flash lives only in the first quarter, its alpha falling from 220 to 0; t 0.125 gives
    // 110.
    if (t < 0.25) {
        QRadialGradient flash(centre, reach * 0.35);
        QColor core = ink::kCream;
        core.setAlpha(static_cast<int>(220 * (1.0 - t / 0.25)));
        flash.setColorAt(0, core);
        flash.setColorAt(1, Qt::transparent);
        p.setBrush(flash);
        p.drawEllipse(centre, reach * 0.35, reach * 0.35);
    }
}

}  // namespace

Picture PaintFirework(const QString& file)
{
    Picture picture{file, QStringLiteral("firework over a seat (12 frames, 70 ms each)"), {}, {}};
    const int frames = 12;
    for (int f = 0; f < frames; ++f) {
        QImage canvas = NewCanvas(100, 100);
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        // Dividing by frames - 1 makes the last frame land exactly on t 1, where the fade reaches
        // zero.
        const double t = static_cast<double>(f) / (frames - 1);
        PaintBurstAt(p, QPointF(50, 48), 44, t, ink::kGold.lighter(130), ink::kCinnabar, 20, 7);
        // The smaller inner burst is lit three frames later but runs on a shorter clock of 8
        // steps, so frame 3 is its t 0 and frame 11 its t 1, ending together with the outer one.
        if (f >= 3)
            PaintBurstAt(p, QPointF(50, 48), 26, (f - 3.0) / (frames - 4), ink::kCream, ink::kAmber, 12, 11);
        p.end();
        picture.frames.push_back(Finish(canvas));
        picture.frameTimes.push_back(70);
    }
    return picture;
}

Picture PaintGrandFirework(const QString& file)
{
    const int size = 360;
    QImage canvas = NewCanvas(size, size);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // A still picture: each burst is frozen between t 0.45 and 0.55, after the flash has gone and
    // before the fade begins.
    PaintBurstAt(p, QPointF(180, 170), 150, 0.45, ink::kGold.lighter(130), ink::kCinnabar, 36, 3);
    PaintBurstAt(p, QPointF(95, 110), 70, 0.5, ink::kCream, ink::kJade, 24, 5);
    PaintBurstAt(p, QPointF(270, 105), 75, 0.5, ink::kCream, ink::kAmber, 24, 9);
    PaintBurstAt(p, QPointF(120, 265), 60, 0.55, ink::kGold, ink::kCinnabar, 20, 13);
    PaintBurstAt(p, QPointF(255, 260), 65, 0.55, ink::kCream, ink::kJade, 20, 17);
    p.end();
    return Picture{file, QStringLiteral("fireworks of the hidden effect"), {Finish(canvas)}, {}};
}

}  // namespace artgen
