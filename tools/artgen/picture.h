// One painted picture: the frames of a ".pps" package before encoding.
#pragma once
#include <QImage>
#include <QList>
#include <QString>

namespace artgen {

struct Picture {
    QString file;            // package file name in the skin folder
    QString shows;           // what it shows (the catalogue and the contact sheets)
    QList<QImage> frames;    // equal sizes, ARGB32 (straight alpha)
    QList<int> frameTimes;   // milliseconds per frame; empty: the frames are states, not a clip

    int width() const { return frames.isEmpty() ? 0 : frames.front().width(); }
    int height() const { return frames.isEmpty() ? 0 : frames.front().height(); }
};

}  // namespace artgen
