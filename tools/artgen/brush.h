// Painting helpers that every picture shares, so that the table has one type
// face, one kind of plate and one kind of caption.
#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>

namespace artgen {

// The one type face: AR PL UKai, a brush-written Kai face. Empty when the
// platform lacks it (the generator then refuses to run).
QString FaceFamily();
QFont Face(double pixelSize);

// A transparent canvas to paint on, and its finished form (straight alpha).
QImage NewCanvas(int width, int height);
QImage Finish(const QImage& canvas);

// Glyph outlines of a text, its ink box centred on a point.
QPainterPath TextPath(const QString& text, double pixelSize, QPointF centre);

// Text as the captions draw it: an optional dark outline of the given width
// under a fill thickened by `weight` pixels (the face's strokes are thin).
struct Caption {
    QColor fill;
    QColor outline = Qt::transparent;
    double outlineWidth = 0;
    double weight = 0.6;
};
void DrawText(QPainter& p, const QPainterPath& glyphs, const Caption& style);
void DrawText(QPainter& p, const QString& text, double pixelSize, QPointF centre,
              const Caption& style);

// A raised plate with rounded corners: a top-lit body, a dark rim and a thin
// trim line just inside it.
void DrawPlate(QPainter& p, const QRectF& box, double radius, const QColor& body,
               const QColor& trim);

// Fine grain over the opaque pixels of an image, the same for every run.
void AddGrain(QImage& image, int strength, uint32_t seed);

// Scales the opacity of every pixel by alpha / 255 (see-through prints).
void Fade(QImage& image, int alpha);

// Colour between two others.
QColor Blend(const QColor& a, const QColor& b, double t);

}  // namespace artgen
