// The felt of the table and the seal printed on it.
#include <QPainter>
#include <QRadialGradient>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

Picture PaintFelt(const QString& file)
{
    // The scene stretches it over the whole view; 1024 x 768 is its home size.
    const int w = 1024, h = 768;
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // Lit from above the middle of the table, darker toward the rims.
    QRadialGradient light(QPointF(w / 2.0, h * 0.42), w * 0.62);
    light.setColorAt(0.0, ink::kFeltLight);
    light.setColorAt(0.55, ink::kFelt);
    light.setColorAt(1.0, ink::kFeltDark);
    p.fillRect(canvas.rect(), light);
    // A faint weave.
    QColor thread = ink::kFeltDark;
    thread.setAlpha(22);
    p.setPen(QPen(thread, 1.0));
    for (int d = -h; d < w; d += 4)
        p.drawLine(QPointF(d, 0), QPointF(d + h, h));
    // A thin stitched rim.
    QColor stitch = ink::kGold;
    stitch.setAlpha(60);
    p.setPen(QPen(stitch, 1.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(12.5, 12.5, w - 25, h - 25), 18, 18);
    p.end();
    AddGrain(canvas, 5, 20240611);
    return Picture{file, QStringLiteral("table: green felt, lit in the middle"), {Finish(canvas)}, {}};
}

Picture PaintTableSeal(const QString& file)
{
    // Printed on the felt in faded gold, so that the cloth shows through.
    const int w = 146, h = 133;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor print = ink::kGold;
    const QRectF box(3, 3, w - 6, h - 6);
    p.setPen(QPen(print, 4.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(QPen(print, 1.2));
    p.drawRoundedRect(box.adjusted(6, 6, -6, -6), 4, 4);
    DrawText(p, QStringLiteral("大字"), 44, QPointF(w / 2.0, 44), Caption{print, Qt::transparent, 0, 1.2});
    DrawText(p, QStringLiteral("牌"), 44, QPointF(w / 2.0, 92), Caption{print, Qt::transparent, 0, 1.2});
    p.end();
    Fade(canvas, 120);
    return Picture{file, QStringLiteral("seal 大字牌 printed on the felt"), {Finish(canvas)}, {}};
}

}  // namespace artgen
