/*
 * Paints the picture in memory with Qt on each call and returns it as PNG bytes, keeping nothing
 * between calls. The order is back to front: paper and frame, the head band with its texts, then
 * stripes and rules.
 */
#include "client/score_board_art.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kWidth = 340;
constexpr int kHeight = 140;
// The rows' tops: the pane writes names at 45 + 32 i from the strip's
// edge, which is the picture's top.
constexpr int kFirstRow = 37;
// Rows start at 37, 69 and 101; the last ends at 133, inside the height of 140.
constexpr int kRowStep = 32;

}  // namespace

std::vector<unsigned char> ScoreBoardArt()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient paper(0, 0, 0, kHeight);
    paper.setColorAt(0, QColor(250, 240, 210));
    paper.setColorAt(1, QColor(232, 212, 168));
    p.fillRect(image.rect(), paper);
    p.setPen(QPen(QColor(150, 100, 50), 2));
    p.drawRect(1, 1, kWidth - 3, kHeight - 3);
    // The column heads' band.
    p.fillRect(3, 3, kWidth - 6, 28, QColor(170, 60, 40));
    // Qt needs a QGuiApplication to exist before fonts are used.
    QFont heads;
    heads.setPixelSize(14);
    heads.setBold(true);
    p.setFont(heads);
    p.setPen(QColor(255, 240, 200));
    p.drawText(QRect(15, 3, 130, 28), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf16(u"玩家"));
    p.drawText(QRect(140, 3, 80, 28), Qt::AlignCenter, QString::fromUtf16(u"本局"));
    p.drawText(QRect(248, 3, 80, 28), Qt::AlignCenter, QString::fromUtf16(u"总分"));
    // Row stripes and the column rules.
    for (int i = 0; i < 3; ++i) {
        const int top = kFirstRow + kRowStep * i;
        // True only for the middle row; alpha 150 lets the paper show through.
        if (i % 2 == 1)
            p.fillRect(4, top, kWidth - 8, kRowStep, QColor(255, 250, 235, 150));
        p.setPen(QPen(QColor(190, 150, 100), 1));
        p.drawLine(8, top + kRowStep, kWidth - 9, top + kRowStep);
    }
    p.setPen(QPen(QColor(190, 150, 100), 1, Qt::DotLine));
    p.drawLine(130, kFirstRow, 130, kHeight - 8);
    p.drawLine(235, kFirstRow, 235, kHeight - 8);
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}
