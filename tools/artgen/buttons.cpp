// Buttons: plates with a caption, four-state buttons, the round action
// buttons and the bar that holds them.
#include <QPainter>
#include <QRadialGradient>

#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

// Caption style of the resting look, shared by the plain plate button and by the normal and
// pressed frames of a state button, so a change here alters them together.
const Caption kPlateCaption{ink::kCream, ink::kWoodDark, 1.2, 0.7};

// Takes the smaller of a height limit and a width limit. A 120 x 48 plate with two characters gets
// min(29.76, 54) = 29.76, bound by its height; more characters or a narrower plate let the width
// decide. The 12 pixels keep the text off the rim, and the lower bound of 1 avoids a division by
// zero for an empty text.
double CaptionSize(int width, int height, int characters)
{
    return std::min(height * 0.62, (width - 12.0) / std::max(1, characters));
}

// Paints one frame of a rectangular button. `shift` moves only the caption, by the same amount
// right and down, while the plate stays put; a pressed frame uses this to look pushed in without
// changing its size.
QImage PaintPlate(int width, int height, const QString& text, const QColor& body, const QColor& trim,
                  const Caption& caption, double shift)
{
    QImage canvas = NewCanvas(width, height);
    QPainter p(&canvas);
    // The corner radius is 8 from a height of 24 upwards and a third of the height below that, so
    // a low plate keeps straight sides between its corners.
    DrawPlate(p, QRectF(0, 0, width, height), std::min(8.0, height / 3.0), body, trim);
    DrawText(p, text, CaptionSize(width, height, text.size()),
             QPointF(width / 2.0 + shift, height / 2.0 + shift), caption);
    // The painter has to let go of the canvas before Finish reads it.
    p.end();
    return Finish(canvas);
}

// A round button of the action strip, 40 x 40.
void PaintRoundButton(QPainter& p, QPointF centre, const QString& text, const QColor& body, bool pressed)
{
    // One painter draws all the buttons of the strip in turn, so pen, brush and render hint are
    // put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The highlight sits above the centre for a raised button and below it for a pressed one,
    // which reads as a hollow. The gradient's radius of 24 is larger than the disc, so the darkest
    // tone is not quite reached opposite the light.
    QRadialGradient light(centre + QPointF(-5, pressed ? 5 : -6), 24);
    light.setColorAt(0.0, body.lighter(pressed ? 105 : 150));
    light.setColorAt(1.0, body.darker(pressed ? 170 : 130));
    p.setPen(QPen(ink::kWoodDark, 1.0));
    p.setBrush(light);
    // With half of the one pixel pen the disc reaches 19.7 from its centre and so stays inside its
    // 40 pixel cell.
    p.drawEllipse(centre, 19.2, 19.2);
    p.setPen(QPen(pressed ? ink::kCream : ink::kGold, pressed ? 2.0 : 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 16.5, 16.5);
    DrawText(p, text, 23, centre + QPointF(0, pressed ? 1 : 0), Caption{ink::kCream, ink::kWoodDark, 1.2, 0.8});
    p.restore();
}

}  // namespace

// A button with a single frame, its caption unshifted; PaintStateButton is the variant that
// changes with the mouse.
Picture PaintPlateButton(const QString& file, int width, int height, const QString& text, const QColor& body)
{
    return Picture{file, QStringLiteral("button %1").arg(text),
                   {PaintPlate(width, height, text, body, ink::kGold, kPlateCaption, 0)}, {}};
}

// All four frames share one size and caption text and differ in colours and shift alone. Their
// order is the one named in the description: normal, hover, pressed, disabled.
Picture PaintStateButton(const QString& file, int width, int height, const QString& text, const QColor& body)
{
    const Caption hover{ink::kGold.lighter(120), ink::kWoodDark, 1.2, 0.7};
    const Caption disabled{QColor(0xb8, 0xb0, 0xa4), QColor(0x3a, 0x3a, 0x3a), 1.0, 0.5};
    const QColor grey(0x6a, 0x66, 0x60);
    return Picture{file,
                   QStringLiteral("button %1: normal, hover, pressed, disabled").arg(text),
                   {PaintPlate(width, height, text, body, ink::kGoldDark, kPlateCaption, 0),
                    PaintPlate(width, height, text, body.lighter(125), ink::kGold, hover, 0),
                    PaintPlate(width, height, text, body.darker(140), ink::kGoldDark, kPlateCaption, 1),
                    PaintPlate(width, height, text, grey, grey.lighter(130), disabled, 0)},
                   {}};
}

// Lays the buttons out as five 40 pixel cells within one single frame, not as five frames. The
// held-down cell comes last, so the four resting ones start at x = 0, 40, 80 and 120.
Picture PaintActionStrip(const QString& file)
{
    struct Cell { QString text; QColor body; bool pressed; };
    const Cell cells[] = {{QStringLiteral("过"), ink::kSlate, false},
                          {QStringLiteral("吃"), ink::kJade.darker(130), false},
                          {QStringLiteral("碰"), ink::kAmber.darker(115), false},
                          {QStringLiteral("胡"), ink::kCinnabar, false},
                          {QStringLiteral("吃"), ink::kJade.darker(170), true}};
    QImage canvas = NewCanvas(200, 40);
    QPainter p(&canvas);
    // Centres fall at x = 20, 60, 100, 140 and 180. The count here, the length of `cells` and the
    // canvas width of 200 have to change together.
    for (int i = 0; i < 5; ++i)
        PaintRoundButton(p, QPointF(40 * i + 20, 20), cells[i].text, cells[i].body, cells[i].pressed);
    p.end();
    return Picture{file, QStringLiteral("action buttons 过 吃 碰 胡, and 吃 held down while its panel is open"),
                   {Finish(canvas)}, {}};
}

Picture PaintSkillBar(const QString& file, BarPiece piece)
{
    const int height = 52;
    const int width = piece == BarPiece::Middle ? 48 : 18;
    QImage canvas = NewCanvas(width, height);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar is one rounded plate cut into pieces: each piece paints the
    // whole plate shifted so that only its own part falls on the canvas.
    const double full = 18 + 48 + 18;
    // Where the piece begins within the 84 pixel plate: 0 for the left end, 18 for the middle, 66
    // for the right end. The middle therefore shows x = 18 to 66, without any rounded corner.
    const double offset = piece == BarPiece::Left ? 0 : piece == BarPiece::Middle ? 18 : 18 + 48;
    p.translate(-offset, 0);
    DrawPlate(p, QRectF(0, 4, full, height - 8), 10, ink::kWood, ink::kGoldDark);
    // The socket below is placed in the piece's own coordinates, so the shift of the whole plate
    // must be undone first.
    p.resetTransform();
    // The socket with its pen reaches 22 from the centre, from y = 4 to 48, which is exactly the
    // height of the bar.
    if (piece == BarPiece::Middle) {
        QRadialGradient socket(QPointF(width / 2.0, height / 2.0), 22);
        socket.setColorAt(0.0, ink::kWoodDark);
        socket.setColorAt(0.85, ink::kWoodDark.darker(130));
        socket.setColorAt(1.0, ink::kGoldDark);
        p.setPen(QPen(ink::kGoldDark, 1.0));
        p.setBrush(socket);
        p.drawEllipse(QPointF(width / 2.0, height / 2.0), 21.5, 21.5);
    }
    p.end();
    // Indexed by the numeric value of BarPiece, so the order of these names must follow that of
    // the enumerators.
    static const char* names[] = {"left end", "right end", "middle cell"};
    return Picture{file, QStringLiteral("action bar, %1").arg(QLatin1String(names[static_cast<int>(piece)])),
                   {Finish(canvas)}, {}};
}

}  // namespace artgen
