// Animated cursors (".ani"): a RIFF "ACON" file whose frames are 32-bit
// cursor images (".cur" entries with a hotspot).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>

namespace artgen {

struct Cursor {
    QList<QImage> frames;   // 32 x 32, ARGB32
    QPoint hotspot;
    int jiffies = 10;       // time per frame in 1/60 s
};

// One cursor image as a ".cur" file: icon directory, 32-bit bitmap and mask.
QByteArray EncodeCur(const QImage& frame, QPoint hotspot);
QByteArray EncodeAni(const Cursor& cursor);

}  // namespace artgen
