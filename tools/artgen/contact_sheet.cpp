/*
 * Arranges pictures on pages and draws them in two passes. The first pass measures each picture
 * with its caption and assigns it a box, wrapping into rows and pages; the second creates an image
 * per page and draws the captions and frames into those boxes. Both passes rely on the same
 * caption text, zoom and frames per row, so that what is drawn fits what was measured.
 */
#include "tools/artgen/contact_sheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "tools/artgen/brush.h"
#include "tools/artgen/palette.h"

namespace artgen {

namespace {

// Serves as page margin and as the space between frames; pictures and rows stand two gaps apart.
constexpr int kGap = 8;
constexpr int kCaptionHeight = 18;

// The squares are 8 pixels wide and counted from the box's own corner, so each box starts with the
// same grey. The clip trims squares that reach past a box whose size is no multiple of 8.
void PaintChecker(QPainter& p, const QRect& box)
{
    p.save();
    p.setClipRect(box);
    for (int y = box.top(); y < box.bottom(); y += 8)
        for (int x = box.left(); x < box.right(); x += 8)
            p.fillRect(x, y, 8, 8, ((x - box.left()) / 8 + (y - box.top()) / 8) % 2 ? QColor(0xc8, 0xc8, 0xc8)
                                                                                    : QColor(0x98, 0x98, 0x98));
    p.restore();
}

// Used for measuring as well as for drawing. A four-frame picture of 60 x 26 reads as its file
// name followed by "60x26 x4"; a single frame gets no count.
QString Describe(const Picture& picture)
{
    QString text = QStringLiteral("%1  %2x%3").arg(picture.file).arg(picture.width()).arg(picture.height());
    if (picture.frames.size() > 1)
        text += QStringLiteral(" x%1").arg(picture.frames.size());
    return text;
}

// Frames side by side; a frame row wider than the sheet wraps.
QSize FramesSize(const Picture& picture, int zoom, int maxWidth, int* perRow)
{
    const int w = picture.width() * zoom, h = picture.height() * zoom;
    const int n = static_cast<int>(picture.frames.size());
    *perRow = std::max(1, std::min(n, (maxWidth + kGap) / (w + kGap)));
    // Rounds up, so a partly filled last row counts. Four frames of 60 x 26 in 184 pixels: (184 +
    // 8) / 68 gives 2 per row, hence 2 rows and a block of 128 x 112. Each row is two frames high,
    // for felt and checker.
    const int rows = (n + *perRow - 1) / *perRow;
    return QSize(*perRow * (w + kGap) - kGap, rows * (2 * h + kGap) - kGap);
}

}  // namespace

std::vector<QImage> ContactSheets(const std::vector<Picture>& pictures, int width, int pageHeight, int zoom)
{
    const QFont captionFont = Face(13);
    const QFontMetrics metrics(captionFont);
    // Points into the caller's vector, which is enough because the boxes do not outlive the call.
    struct Placed { const Picture* picture; QRect box; int perRow; };
    struct Page { std::vector<Placed> items; int height = 0; };
    // Starting with one page means that `pages.back()` is valid at once, and that an empty list
    // still yields one sheet.
    std::vector<Page> pages(1);
    int x = kGap, y = kGap, rowHeight = 0;
    for (const Picture& picture : pictures) {
        int perRow = 1;
        const QSize frames = FramesSize(picture, zoom, width - 2 * kGap, &perRow);
        // A long caption can be wider than its frames, and then it decides the width of the box.
        const int w = std::max(frames.width(), metrics.horizontalAdvance(Describe(picture)));
        const int h = kCaptionHeight + frames.height();
        // A picture at the start of a row stays there even when it is too wide; without the first
        // test it would wrap for nothing.
        if (x > kGap && x + w > width - kGap) {
            x = kGap;
            y += rowHeight + 2 * kGap;
            rowHeight = 0;
        }
        // Likewise, a picture taller than a page stays on a page that has just begun, so no blank
        // page is put before it.
        if (y > kGap && y + h > pageHeight) {
            pages.back().height = y;
            pages.emplace_back();
            x = kGap;
            y = kGap;
            rowHeight = 0;
        }
        pages.back().items.push_back({&picture, QRect(x, y, w, h), perRow});
        x += w + 2 * kGap;
        rowHeight = std::max(rowHeight, h);
        pages.back().height = y + rowHeight + kGap;
    }
    std::vector<QImage> sheets;
    for (const Page& page : pages) {
        // The lower bound of 1 avoids an image without height, which would be null, when a page
        // holds nothing.
        QImage sheet(width, std::max(page.height, 1), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x40, 0x40, 0x44));
        QPainter p(&sheet);
        p.setFont(captionFont);
        for (const Placed& item : page.items) {
            const Picture& picture = *item.picture;
            p.setPen(ink::kCream);
            p.drawText(QRect(item.box.left(), item.box.top(), item.box.width(), kCaptionHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, Describe(picture));
            const int w = picture.width() * zoom, h = picture.height() * zoom;
            for (int i = 0; i < picture.frames.size(); ++i) {
                // Column and row come from the remainder and the quotient: with 2 per row, frame 3
                // goes to column 1 of row 1.
                const int fx = item.box.left() + (i % item.perRow) * (w + kGap);
                const int fy = item.box.top() + kCaptionHeight + (i / item.perRow) * (2 * h + kGap);
                const QRect felt(fx, fy, w, h), checker(fx, fy + h, w, h);
                p.fillRect(felt, ink::kFelt);
                PaintChecker(p, checker);
                // Fast transformation repeats pixels instead of smoothing them, so a zoomed sheet
                // shows the real pixels and alpha edges.
                const QImage frame = picture.frames[i].scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                p.drawImage(felt.topLeft(), frame);
                p.drawImage(checker.topLeft(), frame);
            }
        }
        p.end();
        sheets.push_back(sheet.convertToFormat(QImage::Format_RGB32));
    }
    return sheets;
}

}  // namespace artgen
