// The renderer's font and glyph canvas: one glyph at a time is drawn white on
// black into the canvas, and its red byte is the coverage copied into the target.
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_system.h"
#include "engine/foundation/text_renderer.h"
#include "platform/core/qt_text.h"
#include "platform/gui/gdi.h"

namespace {

constexpr BYTE kProofQuality = 2;
constexpr BYTE kVariablePitch = 2;
constexpr char32_t kIdeographZhong = 0x4E2D;

// The character a GBK byte or byte pair stands for; conversions are kept,
// since a text draws the same few hundred characters again and again.
char32_t CharacterOf(const char* bytes, int count)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (count == 1 && lead < 0x80)
        return lead;
    const std::uint16_t key =
        count == 2 ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[1])) : lead;
    static std::mutex lock;
    static std::unordered_map<std::uint16_t, char32_t> known;
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(key);
    if (found != known.end())
        return found->second;
    const QList<uint> codes = platform::ToQString(std::string_view(bytes, std::size_t(count))).toUcs4();
    const char32_t code = codes.size() == 1 ? codes[0] : U'?';
    known.emplace(key, code);
    return code;
}

// The same face with Latin letters of half the character width, when the
// installed Chinese font has such a variant.
QString HalfWidthFamilyOf(const QString& family)
{
    static const QString chinese = QString::fromUtf8(platform::CjkFontFamily());
    static const QString mono = QFontDatabase::families().contains(chinese + QStringLiteral(" Mono"), Qt::CaseInsensitive)
                                    ? chinese + QStringLiteral(" Mono")
                                    : QString();
    return family == chinese ? mono : QString();
}

quint32 GlyphIndex(const QRawFont& font, char32_t code)
{
    QChar units[2];
    int length = 0;
    if (QChar::requiresSurrogates(code)) {
        units[0] = QChar(QChar::highSurrogate(code));
        units[1] = QChar(QChar::lowSurrogate(code));
        length = 2;
    } else {
        units[0] = QChar(char16_t(code));
        length = 1;
    }
    quint32 index = 0;
    int count = 1;
    if (!font.glyphIndexesForChars(units, length, &index, &count) || count != 1)
        return 0;
    return index;
}

}  // namespace

TextRenderer::TextRenderer() = default;

TextRenderer::~TextRenderer() { Free(); }

void TextRenderer::Init()
{
    Free();
    m_canvasPixels.assign(std::size_t(kCanvasSide) * kCanvasSide, 0);
    m_data = m_canvasPixels.data();
    m_hBitmap = std::make_unique<QImage>(reinterpret_cast<uchar*>(m_data), kCanvasSide, kCanvasSide,
                                         kCanvasSide * 4, QImage::Format_RGB32);
    m_painter = std::make_unique<QPainter>();
    if (m_hBitmap->isNull() || !m_painter->begin(m_hBitmap.get())) {
        WriteGameLog("%s", "字体创建错误，m_hBitmap==NULL||m_data==NULL");
        ShowSystemError("字体创建");
        m_painter.reset();
        m_hBitmap.reset();
        m_canvasPixels.clear();
        m_data = nullptr;
    } else {
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        m_painter->setPen(Qt::white);
    }
    m_style.color = 0xff7d327d;
    m_style.pitch = 0;
    m_style.rowSpace = 0;
    m_hasFont = false;
    m_lineStartStyle = TextStyle{};
}

void TextRenderer::Free()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_hBitmap.reset();
    m_canvasPixels.clear();
    m_canvasPixels.shrink_to_fit();
    m_data = nullptr;
    m_hasFont = false;
    m_wideGlyphs = QRawFont();
    m_narrowGlyphs = QRawFont();
}

void TextRenderer::SetFont(int height, int weight, const char* face, int italic, int underline)
{
    face = face ? face : "";
    if (m_hasFont && height == m_style.height && weight == m_style.weight && italic == m_style.italic &&
        underline == m_style.underline && std::strcmp(face, m_style.face) == 0)
        return;
    m_style.height = std::min(height, kCanvasSide);
    m_style.doubleByteAdvance = m_style.height;
    m_style.weight = weight;
    m_style.italic = italic;
    m_style.underline = underline;
    if (face != m_style.face) {
        std::strncpy(m_style.face, face, sizeof m_style.face - 1);
        m_style.face[sizeof m_style.face - 1] = '\0';
    }
    MakeFont();
    UpdateAdvances();
}

void TextRenderer::SetColor(COLORREF color)
{
    m_style.color = color;
    m_drawColor = color;
}

void TextRenderer::SetStyle(const TextStyle& style)
{
    SetFont(style.height, style.weight, style.face, style.italic, style.underline);
    SetColor(style.color);
    m_style = style;
}

void TextRenderer::MakeFont()
{
    LOGFONT lf{};
    lf.lfHeight = -std::max(1, m_style.height);
    lf.lfWeight = m_style.weight;
    lf.lfItalic = m_style.italic ? 1 : 0;
    lf.lfUnderline = m_style.underline ? 1 : 0;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfQuality = kProofQuality;
    lf.lfPitchAndFamily = kVariablePitch;
    std::memcpy(lf.lfFaceName, m_style.face, sizeof lf.lfFaceName);

    QFont font = platform::QtFontFor(lf);
    // Coverage is read from one colour byte: no sub-pixel colour fringes.
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
    const QString halfWidth = HalfWidthFamilyOf(font.family());
    if (!halfWidth.isEmpty())
        font.setFamily(halfWidth);
    m_font = font;
    m_wideGlyphs = QRawFont::fromFont(m_font);

    // A single-byte character gets half the character height; condense the
    // Latin letters of a Chinese face to that cell instead of cutting them.
    m_narrowFont = m_font;
    const int half = (std::max(1, m_style.height) + 1) / 2;
    const quint32 letter = GlyphIndex(m_wideGlyphs, U'M');
    if (!halfWidth.isEmpty() && letter) {
        const qreal advance = m_wideGlyphs.advancesForGlyphIndexes(QList<quint32>{letter}).value(0).x();
        if (advance > half)
            m_narrowFont.setStretch(std::clamp(int(std::lround(100.0 * half / advance)), 1, 100));
    }
    m_narrowGlyphs = QRawFont::fromFont(m_narrowFont);

    // The glyph cell is the character height: share it out between ascent and
    // descent as the font does, but keep the top of a Chinese character in it.
    const int height = std::max(1, m_style.height);
    const qreal ascent = m_wideGlyphs.ascent();
    const qreal descent = m_wideGlyphs.descent();
    m_baseline = ascent + descent > 0 ? int(std::lround(height * ascent / (ascent + descent))) : height;
    if (const quint32 ideograph = GlyphIndex(m_wideGlyphs, kIdeographZhong))
        m_baseline = std::max(m_baseline, int(std::ceil(-m_wideGlyphs.boundingRect(ideograph).top())));
    m_baseline = std::min(m_baseline, height);
    m_underlineThickness = std::max(1, int(std::lround(m_wideGlyphs.lineThickness())));
    m_underlineTop = std::min(height - m_underlineThickness,
                              m_baseline + std::max(1, int(std::lround(m_wideGlyphs.underlinePosition()))));

    // What a glyph may touch: its cell, the descent below it and an italic
    // slant or a bold stroke to the right.
    m_glyphBoxWidth = std::min(kCanvasSide, height + height / 2 + 4);
    m_glyphBoxHeight = std::min(kCanvasSide, std::max(height, m_baseline + int(std::ceil(descent))) + 2);
    if (m_painter) {
        m_painter->setClipRect(0, 0, m_glyphBoxWidth, m_glyphBoxHeight);
        m_painter->setFont(m_font);
    }
    m_hasFont = true;
}

void TextRenderer::PaintGlyph(const char* character, int bytes)
{
    const char32_t code = CharacterOf(character, bytes);
    const QRawFont& glyphs = bytes == 2 ? m_wideGlyphs : m_narrowGlyphs;
    if (const quint32 index = GlyphIndex(glyphs, code)) {
        QGlyphRun run;
        run.setRawFont(glyphs);
        run.setGlyphIndexes(QList<quint32>{index});
        run.setPositions(QList<QPointF>{QPointF(0, m_baseline)});
        m_painter->drawGlyphRun(QPointF(0, 0), run);
    } else {
        // Not in the face: Qt's font fallback finds another that has it.
        QFont font = bytes == 2 ? m_font : m_narrowFont;
        font.setUnderline(false);
        m_painter->setFont(font);
        m_painter->drawText(QPointF(0, m_baseline), QString::fromUcs4(&code, 1));
    }
    // The underline runs under the character's whole cell, as one line
    // under the text.
    if (m_style.underline) {
        const int advance = bytes == 2 ? m_style.doubleByteAdvance : m_singleByteAdvance;
        m_painter->fillRect(0, m_underlineTop, advance, m_underlineThickness, Qt::white);
    }
}

void TextRenderer::CopyCoverage(int pen, int top, int columns)
{
    const int rows = std::min({m_style.height, m_targetHeight - top, kCanvasSide});
    const int firstColumn = std::max(0, -pen);  // a pen left of the target (negative margins)
    columns = std::min(columns, kCanvasSide);
    const std::size_t stride = std::size_t(m_targetWidth) * 4;
    const BYTE blue = GetBValue(m_drawColor);
    const BYTE green = GetGValue(m_drawColor);
    const BYTE red = GetRValue(m_drawColor);
    for (int i = 0; i < rows; ++i) {
        const std::uint32_t* glyph = m_data + std::size_t(i) * kCanvasSide;
        std::uint8_t* line = m_target + std::size_t(top + i) * stride;
        for (int j = firstColumn; j < columns; ++j) {
            const unsigned g = (glyph[j] >> 16) & 0xFF;
            if (g == 0)
                continue;
            std::uint8_t* p = line + std::size_t(pen + j) * 4;
            if (p[3] == 0) {
                p[0] = blue;
                p[1] = green;
                p[2] = red;
                p[3] = std::uint8_t(g);
                continue;
            }
            p[0] = std::uint8_t((blue * g + p[0] * (255 - g)) >> 8);
            p[1] = std::uint8_t((green * g + p[1] * (255 - g)) >> 8);
            p[2] = std::uint8_t((red * g + p[2] * (255 - g)) >> 8);
            p[3] = std::uint8_t(std::max<unsigned>(g, p[3]));
        }
    }
}

void TextRenderer::ClearCanvas()
{
    for (int i = 0; i < m_glyphBoxHeight; ++i)
        std::memset(m_data + std::size_t(i) * kCanvasSide, 0, std::size_t(m_glyphBoxWidth) * 4);
}
