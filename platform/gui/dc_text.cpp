// Text output and measuring with GDI's DrawText layout rules.
#include <QFontMetrics>
#include <QTextLayout>
#include <cstring>

#include "platform/core/qt_text.h"
#include "platform/gui/dc_impl.h"

using platform::gdi::ToQColor;

namespace {

// A negative count means the text ends at its NUL; otherwise exactly count bytes are taken and no
// terminator is needed. Null text gives an empty view. The view borrows the caller's memory.
std::string_view Bytes(const char* text, int count)
{
    if (!text)
        return {};
    return count < 0 ? std::string_view(text) : std::string_view(text, size_t(count));
}

// Removes the '&' prefixes ("&&" stands for one '&').
QString StripPrefixes(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (s[k] == u'&') {
            // Looking one ahead tells a doubled '&' from a prefix: "&File" gives "File", "A&&B"
            // gives "A&B", and a single '&' at the end is dropped.
            if (k + 1 < s.size() && s[k + 1] == u'&') {
                out += u'&';
                ++k;
            }
            continue;
        }
        out += s[k];
    }
    return out;
}

// Text that fits comes back unchanged. Otherwise the middle or the end is replaced by dots.
QString Elide(const QFontMetrics& m, const QString& text, int width, bool middle)
{
    if (m.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    if (middle) {
        QString e = m.elidedText(text, Qt::ElideMiddle, width);
        // Qt inserts the single ellipsis character; three dots may differ in width, which is why
        // DrawText measures the result again.
        return e.replace(QChar(0x2026), dots);
    }
    QString t = text;
    // Drops one character at a time until text and dots fit. With 6-pixel letters, 9-pixel dots
    // and a width of 30, three letters stay (27). If even the dots are too wide, they are returned
    // alone.
    while (!t.isEmpty() && m.horizontalAdvance(t + dots) > width)
        t.chop(1);
    return t + dots;
}

struct Line {
    QString text;
    int width;
};

// Splits the text into paragraphs and, with DT_WORDBREAK, each paragraph into wrapped lines. The
// result holds at least one line, so even empty text has the height of one.
std::vector<Line> LayOut(const QString& all, const QFont& font, UINT format, int width)
{
    QFontMetrics m(font);
    std::vector<Line> lines;
    QStringList paragraphs;
    if (format & DT_SINGLELINE) {
        QString t = all;
        t.remove(u'\r');
        t.remove(u'\n');
        paragraphs << t;
    } else {
        QString t = all;
        // The pair is replaced before the lone '\r'; the other order would turn "a\r\nb" into
        // three paragraphs instead of two.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(u'\r', u'\n');
        paragraphs = t.split(u'\n');
    }
    for (const QString& para : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back({para, m.horizontalAdvance(para)});
            continue;
        }
        // Kept as a line of its own, so blank lines take up height.
        if (para.isEmpty()) {
            lines.push_back({QString(), 0});
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        // DT_EDITCONTROL also breaks inside a word that is wider than the line; without it such a
        // word runs past the edge.
        option.setWrapMode((format & DT_EDITCONTROL) ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                                     : QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A caller's rectangle may be empty or inverted, so the width is held at one pixel or
            // more.
            line.setLineWidth(std::max(1, width));
            QString piece = para.mid(line.textStart(), line.textLength());
            // Blanks at a break belong to no line, as in GDI.
            while (piece.endsWith(u' '))
                piece.chop(1);
            // Measured after the blanks are gone, so centred and right-aligned lines do not shift
            // by them.
            lines.push_back({piece, m.horizontalAdvance(piece)});
        }
        layout.endLayout();
    }
    if (lines.empty())
        lines.push_back({QString(), 0});
    return lines;
}

}  // namespace

// Measures one line as it stands: '&' prefixes and line breaks get no special treatment. Empty
// text still reports the font height.
CSize CDC::GetTextExtent(const char* text, int count) const
{
    Impl* i = impl();
    if (!i)
        return CSize();
    QFontMetrics m(i->CurrentFont());
    QString s = platform::ToQString(Bytes(text, count));
    return CSize(m.horizontalAdvance(s), m.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* out) const
{
    Impl* i = impl();
    if (!i || !out)
        return FALSE;
    QFont f = i->CurrentFont();
    QFontMetrics m(f);
    *out = TEXTMETRIC{};
    out->tmHeight = m.height();
    out->tmAscent = m.ascent();
    out->tmDescent = m.descent();
    // The part of the cell above the nominal size: height 19 at pixel size 16 gives 3. CurrentFont
    // has to size its font in pixels, since pixelSize() is -1 for one sized in points.
    out->tmInternalLeading = std::max(0, m.height() - f.pixelSize());
    out->tmExternalLeading = std::max(0, m.leading());
    out->tmAveCharWidth = m.averageCharWidth();
    out->tmMaxCharWidth = m.maxWidth();
    out->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int*)
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!target)
        return FALSE;
    QFont font = i->CurrentFont();
    QFontMetrics m(font);
    QString s = platform::ToQString(Bytes(text, text ? int(count) : 0));
    int w = m.horizontalAdvance(s);
    int h = m.height();
    int left = x, top = y;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the full value is
    // compared and tested first. A plain bit test would take right-aligned text for centred.
    if ((i->s.align & TA_CENTER) == TA_CENTER)
        left -= w / 2;
    else if (i->s.align & TA_RIGHT)
        left -= w;
    if ((i->s.align & TA_BASELINE) == TA_BASELINE)
        top -= m.ascent();
    else if (i->s.align & TA_BOTTOM)
        top -= h;
    QRect changed(left, top, w, h);
    {
        QPainter p(target);
        i->Setup(p, *target);
        if (rect && (options & ETO_CLIPPED))
            p.setClipRect(platform::gdi::ToQRect(*rect), Qt::IntersectClip);
        // Independent of the text: a call with an empty string and ETO_OPAQUE fills the rectangle
        // with the background colour.
        if (rect && (options & ETO_OPAQUE)) {
            p.fillRect(platform::gdi::ToQRect(*rect), ToQColor(i->s.bk));
            changed |= platform::gdi::ToQRect(*rect);
        }
        if (!s.isEmpty()) {
            if (i->s.bkMode == OPAQUE)
                p.fillRect(QRect(left, top, w, h), ToQColor(i->s.bk));
            p.setFont(font);
            p.setPen(ToQColor(i->s.text));
            // drawText expects the baseline, while top is the upper edge of the cell.
            p.drawText(QPoint(left, top + m.ascent()), s);
        }
    }
    i->End(changed.translated(i->s.origin));
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    std::string_view b = Bytes(text, count);
    // The length is settled here, so a negative count never reaches the unsigned parameter of
    // ExtTextOut.
    return ExtTextOut(x, y, 0, nullptr, b.data(), UINT(b.size()), nullptr);
}

// Prepares the string, lays it out, then either reports the size (DT_CALCRECT) or draws. Measuring
// returns before a target is requested, so it works on a DC with nothing to draw on.
int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    Impl* i = impl();
    if (!i || !rect)
        return 0;
    QFont font = i->CurrentFont();
    QFontMetrics m(font);
    QString s = platform::ToQString(Bytes(text, count));
    if (!(format & DT_NOPREFIX))
        s = StripPrefixes(s);
    // A tab becomes eight blanks wherever it stands; columns are not lined up to tab stops.
    if (format & DT_EXPANDTABS)
        s.replace(u'\t', QString(8, u' '));
    const int width = rect->right - rect->left;
    std::vector<Line> lines = LayOut(s, font, format, width);
    const int lineHeight = m.height() + ((format & DT_EXTERNALLEADING) ? std::max(0, m.leading()) : 0);
    const int total = lineHeight * int(lines.size());
    const bool ellipsis = (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
    // Measuring skips the shortening, so DT_CALCRECT reports the width of the full text. Only
    // DT_PATH_ELLIPSIS cuts in the middle; the other two cut at the end.
    if (ellipsis && !(format & DT_CALCRECT))
        for (Line& line : lines)
            if (line.width > width) {
                line.text = Elide(m, line.text, width, (format & DT_PATH_ELLIPSIS) != 0);
                line.width = m.horizontalAdvance(line.text);
            }
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        // Only the right and bottom edges move; left and top stay as the caller set them.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    // Vertical alignment applies to single lines only. A 30-pixel rectangle with 16-pixel lines
    // and DT_VCENTER starts the text 7 pixels down.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    QImage* target = i->Begin();
    if (!target)
        return total;
    QRect changed;
    {
        QPainter p(target);
        i->Setup(p, *target);
        if (!(format & DT_NOCLIP))
            p.setClipRect(platform::gdi::ToQRect(*rect), Qt::IntersectClip);
        p.setFont(font);
        p.setPen(ToQColor(i->s.text));
        int y = top;
        for (const Line& line : lines) {
            int x = rect->left;
            if (format & DT_CENTER)
                x = rect->left + (width - line.width) / 2;
            else if (format & DT_RIGHT)
                x = rect->right - line.width;
            // The cell has the font's height, so with DT_EXTERNALLEADING the gap between lines
            // keeps its old background.
            QRect cell(x, y, line.width, m.height());
            if (!line.text.isEmpty()) {
                if (i->s.bkMode == OPAQUE)
                    p.fillRect(cell, ToQColor(i->s.bk));
                p.drawText(QPoint(x, y + m.ascent()), line.text);
            }
            changed |= cell;
            y += lineHeight;
        }
    }
    // Painting was clipped to the rectangle, so the reported area is cut the same way.
    if (!(format & DT_NOCLIP))
        changed &= platform::gdi::ToQRect(*rect);
    i->End(changed.translated(i->s.origin));
    // A vertically aligned single line returns the distance from the rectangle's top to the text's
    // bottom: 7 + 16 = 23 in the case above.
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + lineHeight : total;
}
