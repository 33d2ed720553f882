// Block transfers with raster operations, icons and DrawState, done on the
// pixels themselves (B, G, R bytes; the fourth byte is kept for bitmaps and
// made opaque on window surfaces).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gui/dc_impl.h"

using platform::gdi::ToQColor;

namespace {

// Mask for the three colour bytes. It drops the fourth byte before colours are compared or stored,
// and by itself it is white for WHITENESS.
constexpr QRgb kRgb = 0x00FFFFFF;

// Codes not listed count as needing a source. PatBlt relies on this: its single check refuses
// SRCCOPY and unknown codes alike.
bool NeedsSource(DWORD rop)
{
    switch (rop) {
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS: return false;
    default: return true;
    }
}

// Gate for BitBlt and StretchBlt. The list has to match the cases of Rop, whose default returns
// the destination unchanged; a new code that reads no source belongs in NeedsSource as well.
bool KnownRop(DWORD rop)
{
    switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE: case NOTSRCCOPY:
    case NOTSRCERASE: case MERGEPAINT: case PATCOPY: case PATINVERT: case DSTINVERT: case BLACKNESS:
    case WHITENESS: case DSPDxax: return true;
    default: return false;
    }
}

// Works on all 32 bits, so the complementing codes also flip the fourth byte: NOTSRCCOPY of
// 0x00FF0000 gives 0xFF00FFFF. Put masks that byte off again before storing.
QRgb Rop(DWORD rop, QRgb s, QRgb d, QRgb p)
{
    switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case SRCERASE: return s & ~d;
    case NOTSRCCOPY: return ~s;
    case NOTSRCERASE: return ~(s | d);
    case MERGEPAINT: return ~s | d;
    case PATCOPY: return p;
    case PATINVERT: return p ^ d;
    case DSTINVERT: return ~d;
    case BLACKNESS: return 0;
    case WHITENESS: return kRgb;
    // The source acts as a bit mask: where it is 1 the pattern shows, where it is 0 the
    // destination stays. White source pixels are painted with the brush and black ones are left
    // alone.
    case DSPDxax: return (s & p) | (~s & d);
    default: return d;
    }
}

// Writes one pixel: window surfaces are made opaque; bitmaps keep their
// fourth byte, except that a bitmap-to-bitmap SRCCOPY copies it too.
inline void Put(QRgb* dst, QRgb value, DWORD rop, bool windowTarget, bool copyFourth, QRgb src)
{
    if (windowTarget)
        *dst = (value & kRgb) | 0xFF000000;
    else if (rop == SRCCOPY && copyFourth)
        *dst = src;
    else
        *dst = (value & kRgb) | (*dst & 0xFF000000);
}

QRgb PatternColour(CDC::Impl* i)
{
    auto* b = platform::gdi::FindBrush(i->s.brush);
    // COLORREF holds red in its low byte, QRgb holds blue there, so the outer two bytes change
    // places: 0x00332211 becomes 0x00112233. Without a brush the pattern is black.
    return b ? (b->logBrush.lbColor & 0xFF) << 16 | (b->logBrush.lbColor & 0xFF00) | (b->logBrush.lbColor >> 16 & 0xFF)
             : 0;
}

// Extents are non-negative once Normalise has run, and mirroring is carried only by the two flags.
// Both rectangles already include the origins of their DCs.
struct Mapping {
    int dx, dy, w, h;  // destination rectangle, device coordinates
    int sx, sy, sw, sh;  // source rectangle, device coordinates
    bool flipX = false, flipY = false;
};

// Common end of the blits. It clips the destination rectangle, then walks the clipped pixels and
// looks up the source pixel for each. Lines are read as 32-bit values, so both pictures must use
// four bytes a pixel. Destination pixels that map outside the source are left as they were.
BOOL Transfer(CDC::Impl* di, CDC::Impl* si, Mapping map, DWORD rop, const COLORREF* transparent)
{
    QImage* dst = di ? di->Begin() : nullptr;
    if (!dst || map.w <= 0 || map.h <= 0)
        return FALSE;
    // A colour key can only be tested against source pixels, so its presence demands a source
    // whatever the raster code says.
    const bool needsSource = NeedsSource(rop) || transparent;
    QImage* src = nullptr;
    QImage copy;
    if (needsSource) {
        src = si ? si->Begin() : nullptr;
        if (!src)
            return FALSE;
        if (src == dst) {  // overlapping copies read the old pixels
            copy = src->copy();
            src = &copy;
        }
    }
    const bool windowTarget = !di->memory;
    // Only a memory DC's fourth byte is worth passing on; for a window source the destination
    // bitmap keeps its own.
    const bool copyFourth = si && si->memory;
    const QRgb pattern = PatternColour(di);
    const QRgb key = transparent ? ToQColor(*transparent).rgb() & kRgb : 0;
    // The loops below index the destination without bounds checks, so they depend on this region
    // lying inside the picture.
    const QRegion area = di->EffectiveClip(*dst) & QRegion(map.dx, map.dy, map.w, map.h);
    // A plain unscaled copy goes row by row (the frame copies of the engine).
    if (rop == SRCCOPY && !transparent && src && !map.flipX && !map.flipY && map.sw == map.w && map.sh == map.h) {
        for (const QRect& r : area) {
            // Cuts the row to columns that exist in the source. With dx = 10, sx = -3 and a source
            // 20 wide, columns 13 to 32 remain and read source columns 0 to 19.
            const int left = std::max(r.left(), map.dx - map.sx);
            const int right = std::min(r.right(), map.dx - map.sx + src->width() - 1);
            for (int y = r.top(); y <= r.bottom() && left <= right; ++y) {
                const int syy = map.sy + (y - map.dy);
                if (syy < 0 || syy >= src->height())
                    continue;
                auto* line = reinterpret_cast<QRgb*>(dst->scanLine(y));
                const auto* sline = reinterpret_cast<const QRgb*>(src->constScanLine(syy));
                const int shift = map.sx - map.dx;
                if (!windowTarget && copyFourth) {
                    // memcpy must not get overlapping ranges; a blit within one picture reads from
                    // the detached copy made above, so the two rows are distinct.
                    std::memcpy(line + left, sline + (left + shift), size_t(right - left + 1) * 4);
                } else {
                    for (int x = left; x <= right; ++x) {
                        const QRgb s = sline[x + shift];
                        line[x] = windowTarget ? (s & kRgb) | 0xFF000000 : (s & kRgb) | (line[x] & 0xFF000000);
                    }
                }
            }
        }
        di->End(area.boundingRect());
        return TRUE;
    }
    for (const QRect& r : area) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(dst->scanLine(y));
            int ry = y - map.dy;
            if (map.flipY)
                ry = map.h - 1 - ry;
            // Samples at the middle of the destination pixel. Stretching 2 rows to 4 reads rows 0,
            // 0, 1, 1; shrinking 4 to 2 reads 1 and 3; equal sizes give ry itself. The 64-bit
            // product keeps large extents from overflowing.
            const int syy = map.sy + int((int64_t(ry) * 2 + 1) * map.sh / (int64_t(map.h) * 2));
            const QRgb* sline = nullptr;
            if (src) {
                if (syy < 0 || syy >= src->height())
                    continue;
                sline = reinterpret_cast<const QRgb*>(src->constScanLine(syy));
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                QRgb s = 0;
                if (src) {
                    int rx = x - map.dx;
                    // Mirrored: the last destination column reads the first source column.
                    if (map.flipX)
                        rx = map.w - 1 - rx;
                    const int sxx = map.sx + int((int64_t(rx) * 2 + 1) * map.sw / (int64_t(map.w) * 2));
                    if (sxx < 0 || sxx >= src->width())
                        continue;
                    s = sline[sxx];
                    // Pixels in the key colour leave the destination untouched. The fourth byte
                    // takes no part in the comparison.
                    if (transparent && (s & kRgb) == key)
                        continue;
                }
                QRgb value = transparent ? s : Rop(rop, s, line[x], pattern);
                // A keyed copy is stored as SRCCOPY, so between two bitmaps the surviving pixels
                // bring their fourth byte along.
                Put(&line[x], value, transparent ? SRCCOPY : rop, windowTarget, copyFourth, s);
            }
        }
    }
    di->End(area.boundingRect());
    return TRUE;
}

// Turns signed extents into positive ones plus mirror flags. Each negative extent toggles its
// flag, so a destination and a source that are both negative on one axis cancel out and copy
// unmirrored.
Mapping Normalise(int x, int y, int w, int h, int sx, int sy, int sw, int sh)
{
    Mapping m{x, y, w, h, sx, sy, sw, sh};
    // A negative extent runs back from its start pixel: (x, -w) covers
    // x - w + 1 .. x, which is how a mirrored copy is asked for.
    if (m.w < 0) {
        // The start moves before the sign changes, as it needs the negative value: x = 10 with w =
        // -4 gives dx = 7 and w = 4, pixels 7 to 10.
        m.dx += m.w + 1, m.w = -m.w, m.flipX = !m.flipX;
    }
    if (m.h < 0) {
        m.dy += m.h + 1, m.h = -m.h, m.flipY = !m.flipY;
    }
    if (m.sw < 0) {
        m.sx += m.sw + 1, m.sw = -m.sw, m.flipX = !m.flipX;
    }
    if (m.sh < 0) {
        m.sy += m.sh + 1, m.sh = -m.sh, m.flipY = !m.flipY;
    }
    return m;
}

}  // namespace

// Adds the origin of each DC to its own coordinates and hands the result to Transfer. The source
// may be null for codes that read none; Transfer refuses it for the rest.
BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop)
{
    if (!KnownRop(rop))
        return FALSE;
    Impl* di = impl();
    Impl* si = source ? Impl::FromHandle(source->m_hDC) : nullptr;
    if (!di)
        return FALSE;
    QPoint so = si ? si->s.origin : QPoint();
    // Width and height serve for both rectangles, so a negative value moves both and the two flips
    // cancel.
    Mapping m = Normalise(x + di->s.origin.x(), y + di->s.origin.y(), width, height, sx + so.x(), sy + so.y(),
                          width, height);
    return Transfer(di, si, m, rop, nullptr);
}

// Picks one of three ways: a smooth painter copy, a smoothly scaled temporary bitmap, or the plain
// sampling of Transfer. The smooth ways need the HALFTONE stretch mode and a real change of size.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop)
{
    if (!KnownRop(rop))
        return FALSE;
    Impl* di = impl();
    Impl* si = source ? Impl::FromHandle(source->m_hDC) : nullptr;
    if (!di)
        return FALSE;
    QPoint so = si ? si->s.origin : QPoint();
    Mapping m = Normalise(x + di->s.origin.x(), y + di->s.origin.y(), width, height, sx + so.x(), sy + so.y(), sw, sh);
    if (si && di->s.stretchMode == HALFTONE && m.sw > 0 && m.sh > 0 && (m.sw != m.w || m.sh != m.h)) {
        QImage* src = si->Begin();
        if (!src)
            return FALSE;
        // The painter can only replace pixels, so other raster codes leave dst null and go through
        // the temporary bitmap. A stretch within one picture takes that way too.
        QImage* dst = rop == SRCCOPY ? di->Begin() : nullptr;
        if (dst && dst != src && m.w > 0 && m.h > 0) {
            // A filtered copy is drawn straight onto the target, without
            // copying either picture (the engine stretches every frame).
            const QRegion area = di->EffectiveClip(*dst) & QRegion(m.dx, m.dy, m.w, m.h);
            {
                // The inner block ends the painter before End is told that drawing is over.
                QPainter painter(dst);
                painter.setClipRegion(area);
                // Replaces the target pixels instead of blending the source over them.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                // For a mirrored axis the origin moves to the far edge and the scale turns
                // negative: with dx = 10 and w = 4, local 0 lands on 14 and local 4 on 10.
                painter.translate(m.flipX ? m.dx + m.w : m.dx, m.flipY ? m.dy + m.h : m.dy);
                painter.scale(m.flipX ? -1 : 1, m.flipY ? -1 : 1);
                painter.drawImage(QRectF(0, 0, m.w, m.h), *src, QRectF(m.sx, m.sy, m.sw, m.sh));
            }
            di->End(area.boundingRect());
            return TRUE;
        }
        // Scales first and applies the raster code afterwards, so the code combines filtered
        // source pixels with the destination at one to one.
        QImage scaled = src->copy(m.sx, m.sy, m.sw, m.sh)
                            .convertToFormat(QImage::Format_RGB32)
                            .scaled(m.w, m.h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        CDC temp;
        temp.CreateCompatibleDC(nullptr);
        HBITMAP hb = platform::gdi::NewBitmap(scaled);
        HGDIOBJ old = temp.SelectObject(reinterpret_cast<HGDIOBJ>(hb));
        // The temporary bitmap already has the target size, so its rectangle starts at 0, 0
        // unscaled; mirroring is still left to Transfer.
        Mapping direct{m.dx, m.dy, m.w, m.h, 0, 0, m.w, m.h, m.flipX, m.flipY};
        BOOL ok = Transfer(di, temp.impl(), direct, rop, nullptr);
        // The bitmap is deselected before it is deleted, since GDI does not delete a bitmap that
        // is still selected into a DC.
        temp.SelectObject(old);
        DeleteObject(hb);
        return ok;
    }
    return Transfer(di, si, m, rop, nullptr);
}

// Passes no source at all, which works because the check below lets through only the codes that
// use pattern and destination.
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (NeedsSource(rop))
        return FALSE;
    Impl* di = impl();
    if (!di)
        return FALSE;
    Mapping m = Normalise(x + di->s.origin.x(), y + di->s.origin.y(), width, height, 0, 0, width, height);
    return Transfer(di, nullptr, m, rop, nullptr);
}

// The stretch mode is not consulted: Transfer picks single source pixels, so key-coloured pixels
// are compared unblended and no mixed edge colours arise.
BOOL CDC::TransparentBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                         COLORREF transparent)
{
    Impl* di = impl();
    Impl* si = source ? Impl::FromHandle(source->m_hDC) : nullptr;
    if (!di || !si)
        return FALSE;
    Mapping m = Normalise(x + di->s.origin.x(), y + di->s.origin.y(), width, height, sx + si->s.origin.x(),
                          sy + si->s.origin.y(), sw, sh);
    return Transfer(di, si, m, SRCCOPY, &transparent);
}

// The three points receive the source's upper-left, upper-right and lower-left corners. The code
// works backwards: each pixel in the bounding box is converted to source coordinates and skipped
// if it falls outside, which leaves no holes when enlarging.
BOOL CDC::PlgBlt(const POINT* points, CDC* source, int sx, int sy, int width, int height)
{
    Impl* di = impl();
    Impl* si = source ? Impl::FromHandle(source->m_hDC) : nullptr;
    if (!points || !di || !si || width <= 0 || height <= 0)
        return FALSE;
    const QPointF p0 = QPointF(points[0].x, points[0].y) + di->s.origin;
    const QPointF a = (QPointF(points[1].x, points[1].y) + di->s.origin - p0) / width;   // one source column
    const QPointF b = (QPointF(points[2].x, points[2].y) + di->s.origin - p0) / height;  // one source row
    // Zero when the three points lie on one line; the division below would then be undefined. A
    // negative value means a mirrored shape, which the formulas handle as well.
    const double det = a.x() * b.y() - a.y() * b.x();
    if (det == 0)
        return FALSE;
    QImage* dst = di->Begin();
    QImage* src = dst ? si->Begin() : nullptr;
    if (!dst || !src)
        return FALSE;
    QImage copy;
    if (src == dst) {
        copy = src->copy();
        src = &copy;
    }
    const QPointF corners[] = {p0, p0 + a * width, p0 + b * height, p0 + a * width + b * height};
    double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
    for (const QPointF& c : corners) {
        left = std::min(left, c.x()), right = std::max(right, c.x());
        top = std::min(top, c.y()), bottom = std::max(bottom, c.y());
    }
    // QRect includes its lower-right point, hence the minus one: edges at 0 and 10 give pixels 0
    // to 9.
    const QRect bounds(QPoint(int(std::floor(left)), int(std::floor(top))),
                       QPoint(int(std::ceil(right)) - 1, int(std::ceil(bottom)) - 1));
    const QRegion area = di->EffectiveClip(*dst) & QRegion(bounds);
    const QPoint so = si->s.origin + QPoint(sx, sy);
    const bool windowTarget = !di->memory;
    for (const QRect& r : area)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(dst->scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const double dx = x + 0.5 - p0.x(), dy = y + 0.5 - p0.y();
                // Solves d = u * a + v * b for the pixel centre. With a = (2, 0) and b = (0, 2),
                // det is 4; an offset of (3.5, 0.5) gives u = 1.75 and v = 0.25, so source column
                // 1, row 0.
                const double u = (dx * b.y() - dy * b.x()) / det, v = (a.x() * dy - a.y() * dx) / det;
                if (u < 0 || v < 0 || u >= width || v >= height)
                    continue;
                const int px = so.x() + int(u), py = so.y() + int(v);
                if (px < 0 || py < 0 || px >= src->width() || py >= src->height())
                    continue;
                const QRgb s = reinterpret_cast<const QRgb*>(src->constScanLine(py))[px];
                Put(&line[x], s, SRCCOPY, windowTarget, si->memory, s);
            }
        }
    di->End(area.boundingRect());
    return TRUE;
}

// Icons.
namespace {

// Takes logical coordinates; the DC's origin is added only for the device rectangles further down.
// A width or height of zero or less means the image's own.
BOOL PaintImage(CDC::Impl* i, int x, int y, const QImage& image, int w, int h)
{
    QImage* target = i ? i->Begin() : nullptr;
    if (!target || image.isNull())
        return FALSE;
    QRect area(x, y, w > 0 ? w : image.width(), h > 0 ? h : image.height());
    {
        // The block closes the painter before the pixels are touched directly.
        QPainter p(target);
        i->Setup(p, *target);
        p.drawImage(area, image);
    }
    if (i->memory) {  // keep bitmaps opaque where drawn
        QRect dev = (i->EffectiveClip(*target) & QRegion(area.translated(i->s.origin))).boundingRect();
        for (int yy = dev.top(); yy <= dev.bottom(); ++yy) {
            auto* line = reinterpret_cast<QRgb*>(target->scanLine(yy));
            for (int xx = dev.left(); xx <= dev.right(); ++xx)
                line[xx] |= 0xFF000000;
        }
    }
    i->End(area.translated(i->s.origin));
    return TRUE;
}

// The embossed grey look of a disabled image: highlight offset by one pixel,
// then shadow, wherever the image is not transparent (and not white).
QImage Disabled(const QImage& image, bool shadowLayer)
{
    // Starts fully transparent, so only the pixels set below show when the layer is painted.
    QImage out(image.size(), QImage::Format_ARGB32);
    out.fill(0);
    const QRgb colour = ToQColor(GetSysColor(shadowLayer ? COLOR_3DSHADOW : COLOR_3DHILIGHT)).rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb p = s[x];
            // At least half opaque and darker than light grey: an opaque (128, 128, 128) is lit,
            // (192, 192, 192) is not.
            bool lit = qAlpha(p) >= 128 && qGray(p) < 192;
            if (lit)
                d[x] = colour;
        }
    }
    return out;
}

}  // namespace

BOOL CDC::DrawIconEx(int x, int y, HICON icon, int width, int height, UINT flags)
{
    auto* ic = platform::gdi::FindIcon(icon);
    if (!ic)
        return FALSE;
    // The colour picture alone is used only for DI_IMAGE without DI_MASK; DI_NORMAL contains both
    // bits and gets the combined icon.
    QImage image = (flags & DI_IMAGE) && !(flags & DI_MASK) ? ic->colour : platform::gdi::IconImage(*ic);
    return PaintImage(impl(), x, y, image, width, height);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) { return DrawIconEx(x, y, icon, 0, 0, DI_NORMAL); }

BOOL CDC::DrawState(POINT p, SIZE size, HICON icon, UINT flags, HBRUSH)
{
    auto* ic = platform::gdi::FindIcon(icon);
    if (!ic)
        return FALSE;
    QImage image = platform::gdi::IconImage(*ic);
    int w = size.cx > 0 ? size.cx : image.width();
    int h = size.cy > 0 ? size.cy : image.height();
    // DrawState shows the image at its own size, clipped to the given one.
    QImage shown = image.copy(0, 0, std::min(w, image.width()), std::min(h, image.height()));
    if (flags & DSS_DISABLED) {
        // The highlight goes first, one pixel down and right, so the shadow layer covers it where
        // they overlap and leaves a light rim.
        PaintImage(impl(), p.x + 1, p.y + 1, Disabled(shown, false), 0, 0);
        return PaintImage(impl(), p.x, p.y, Disabled(shown, true), 0, 0);
    }
    return PaintImage(impl(), p.x, p.y, shown, 0, 0);
}

BOOL CDC::DrawState(POINT p, SIZE size, HBITMAP bitmap, UINT flags, HBRUSH)
{
    auto* b = platform::gdi::FindBitmap(bitmap);
    if (!b)
        return FALSE;
    b->PullFromDib();
    // Disabled reads its input as 32-bit pixels with alpha, so other formats are converted first.
    QImage image = b->image.convertToFormat(QImage::Format_ARGB32);
    // Zero or a negative size means the whole bitmap, and a larger one is cut to it, so the copy
    // adds no empty border.
    int w = size.cx > 0 ? std::min(size.cx, LONG(image.width())) : image.width();
    int h = size.cy > 0 ? std::min(size.cy, LONG(image.height())) : image.height();
    QImage shown = image.copy(0, 0, w, h);
    if (flags & DSS_DISABLED) {
        PaintImage(impl(), p.x + 1, p.y + 1, Disabled(shown, false), 0, 0);
        return PaintImage(impl(), p.x, p.y, Disabled(shown, true), 0, 0);
    }
    return PaintImage(impl(), p.x, p.y, shown, 0, 0);
}
