// The settlement box and the chi choice panel. Their wells and labels are
// placed where the scene draws cards, numbers and buttons into them.
#include <QPainter>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

const Caption kGoldLabel{ink::kGold, ink::kWoodDark, 1.0, 0.5};
const Caption kCreamLabel{ink::kCream, ink::kWoodDark, 1.0, 0.5};

void PaintWell(QPainter& p, const QRectF& box, const QColor& body)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink::kGoldDark, 1.0));
    p.setBrush(body);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.restore();
}

void PaintVertical(QPainter& p, const QString& text, double pixelSize, QPointF centre, const Caption& style)
{
    const double step = pixelSize * 1.1;
    const double top = centre.y() - step * (text.size() - 1) / 2.0;
    for (int i = 0; i < text.size(); ++i)
        DrawText(p, text.mid(i, 1), pixelSize, QPointF(centre.x(), top + step * i), style);
}

}  // namespace

Picture PaintSettlementBox(const QString& file)
{
    const int w = 400, h = 540;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    DrawPlate(p, QRectF(0, 0, w, h), 12, ink::kWood, ink::kGold);
    DrawText(p, QStringLiteral("本局结算"), 20, QPointF(w / 2.0, 19), kGoldLabel);

    // Winning melds: seven columns of up to four faces (x = 50 + 40 m), their
    // hu-xi below at y = 237; the hu-xi total on the right at (337, 173).
    PaintWell(p, QRectF(22, 32, 288, 220), ink::kFeltDark);
    p.setPen(QPen(Blend(ink::kFeltDark, ink::kGoldDark, 0.35), 1.0));
    for (int m = 1; m < 7; ++m)
        p.drawLine(QPointF(30 + 40 * m + 0.5, 38), QPointF(30 + 40 * m + 0.5, 246));
    p.drawLine(QPointF(28, 224.5), QPointF(308, 224.5));
    PaintWell(p, QRectF(314, 120, 46, 80), ink::kFeltDark);
    DrawText(p, QStringLiteral("总胡息"), 13, QPointF(337, 140), kGoldLabel);

    // Points + 翻信 bonus = total, with the self-drawn and last-card tags
    // beside them (275..340, 263..322).
    PaintWell(p, QRectF(22, 260, 248, 66), ink::kFeltDark);
    DrawText(p, QStringLiteral("点数"), 15, QPointF(76, 276), kGoldLabel);
    DrawText(p, QStringLiteral("翻信"), 15, QPointF(165, 276), kGoldLabel);
    DrawText(p, QStringLiteral("合计"), 15, QPointF(251, 276), kGoldLabel);
    DrawText(p, QStringLiteral("+"), 18, QPointF(120, 305), kCreamLabel);
    DrawText(p, QStringLiteral("="), 18, QPointF(208, 305), kCreamLabel);

    // One line per seat at y = 375 + 23 i: name at 50, score at 188, silver at 292.
    PaintWell(p, QRectF(22, 340, 356, 104), ink::kTeal);
    DrawText(p, QStringLiteral("玩家"), 15, QPointF(70, 356), kCreamLabel);
    DrawText(p, QStringLiteral("得分"), 15, QPointF(205, 356), kCreamLabel);
    DrawText(p, QStringLiteral("银两"), 15, QPointF(309, 356), kCreamLabel);
    p.setPen(QPen(Blend(ink::kTeal, ink::kCream, 0.3), 1.0));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(30, 370.5 + 23 * i), QPointF(370, 370.5 + 23 * i));
    p.end();
    return Picture{file, QStringLiteral("settlement box: melds, hu-xi, points and one line per seat"),
                   {Finish(canvas)}, {}};
}

Picture PaintChiPanel(const QString& file)
{
    // The plane is 450 x 500; the choice buttons (32 x 186) stand at x 161 +
    // 46 i, the first row centred at y 173, the second at 371.
    const int w = 450, h = 500;
    QImage canvas = NewCanvas(w, h);
    QPainter p(&canvas);
    DrawPlate(p, QRectF(88, 34, 338, 440), 12, ink::kWood, ink::kGold);
    DrawText(p, QStringLiteral("请选择吃法"), 20, QPointF(276, 54), kGoldLabel);
    PaintWell(p, QRectF(136, 74, 282, 198), ink::kFeltDark);
    PaintWell(p, QRectF(136, 276, 282, 192), ink::kFeltDark);
    PaintVertical(p, QStringLiteral("吃法"), 20, QPointF(113, 173), kCreamLabel);
    PaintVertical(p, QStringLiteral("下火"), 20, QPointF(113, 371), kCreamLabel);
    p.end();
    return Picture{file, QStringLiteral("chi choice panel: choices above, the further groups (下火) below"),
                   {Finish(canvas)}, {}};
}

}  // namespace artgen
