// Layout of marked-up text: the measuring and drawing passes of every line.
#include "engine/foundation/text_renderer.h"

#include <algorithm>

namespace {

constexpr int kMeasureWidth = 9999999;
constexpr int kMeasureHeight = 999999;

bool IsLeadByte(unsigned char c) { return c >= 0x81; }

}  // namespace

void TextRenderer::UpdateAdvances()
{
    m_style.doubleByteAdvance = m_style.height;
    m_singleByteAdvance = (m_style.height + 1) / 2;
}

void TextRenderer::RenderText(std::uint8_t* pixels, int width, int height, int x, int y, std::string_view text)
{
    m_usedWidth = 0;
    m_usedHeight = 0;
    // The canvas is the largest glyph; a larger height (a whole style set
    // from outside is not cut like a font) would read past it.
    if (m_style.height >= kCanvasSide)
        return;
    m_target = pixels;
    m_targetWidth = width;
    m_targetHeight = height;
    m_text = text.substr(0, text.find('\0'));
    m_textPos = 0;
    m_penX = x;
    m_lineTop = y;
    m_outerStyle = m_style;
    UpdateAdvances();
    m_drawColor = m_style.color;
    if (height < y + m_style.height) {
        EndLayout();
        return;
    }
    if (m_style.leftMargin > 0 && m_penX < m_style.leftMargin)
        m_penX = m_style.leftMargin;
    m_lineStartX = m_penX;
    m_lineHeight = 1;
    m_lineBottom = m_lineTop + 1;
    m_lineStartPos = 0;
    m_emptyLinePos = std::string_view::npos;
    m_drawPass = false;
    m_lineStartStyle = m_style;

    while (m_textPos < m_text.size()) {
        if (!LayoutStep())
            break;
        // The last line has been measured: draw it.
        if (m_textPos >= m_text.size() && !m_drawPass && !m_measuring)
            NewLine();
    }
    m_usedHeight = m_lineBottom;
    EndLayout();
}

void TextRenderer::MeasureText(int x, int y, std::string_view text, int& width, int& height)
{
    m_measuring = true;
    RenderText(nullptr, kMeasureWidth, kMeasureHeight, x, y, text);
    m_measuring = false;
    width = m_usedWidth;
    height = m_usedHeight;
}

void TextRenderer::EndLayout()
{
    SetStyle(m_outerStyle);
    m_target = nullptr;
    m_text = {};
}

// One character or tag; false when the layout ends here.
bool TextRenderer::LayoutStep()
{
    const char* at = m_text.data() + m_textPos;
    const auto c = static_cast<unsigned char>(*at);
    const int limit = m_targetWidth - m_style.rightMargin;
    if (IsLeadByte(c)) {
        // A lead byte without its second half ends the text.
        if (m_textPos + 1 >= m_text.size()) {
            m_textPos = m_text.size();
            return true;
        }
        if (limit < m_penX + m_style.doubleByteAdvance + 2 * m_style.pitch)
            return CharacterDoesNotFit(m_style.doubleByteAdvance);
        if (m_penX != m_lineStartX)
            m_penX += 2 * m_style.pitch;
        DrawGlyph(m_penX, m_lineBottom - m_style.height, at, 2);
        m_textPos += 2;
    } else {
        if (c == '<' && TakeTag())
            return true;
        if (m_penX + m_singleByteAdvance + m_style.pitch > limit)
            return CharacterDoesNotFit(m_singleByteAdvance);
        if (m_penX != m_lineStartX)
            m_penX += m_style.pitch;
        DrawGlyph(m_penX, m_lineBottom - m_style.height, at, 1);
        m_textPos += 1;
    }
    m_usedWidth = std::max(m_usedWidth, m_penX + m_style.rightMargin);
    return true;
}

// A '<' starts a tag when a '>' follows within 256 bytes, with a tag text
// between them that ApplyTag accepts.
bool TextRenderer::TakeTag()
{
    const std::size_t first = m_textPos + 1;
    const std::size_t end = std::min(m_text.size(), first + 256);
    std::size_t close = first;
    while (close < end && m_text[close] != '>')
        ++close;
    if (close >= end || close == first)
        return false;
    if (!ApplyTag(m_text.data() + first, static_cast<int>(close - first)))
        return false;
    m_textPos = close + 1;
    if (m_penX >= m_targetWidth - m_style.rightMargin)
        NewLine();
    return true;
}

// The character at the text position does not fit the line; false ends the layout.
bool TextRenderer::CharacterDoesNotFit(int advance)
{
    // A line is drawn before anything decides its end: in its measuring pass,
    // rewind and draw it; the drawing pass comes back here.
    if (!m_drawPass && !m_measuring) {
        NewLine();
        return true;
    }
    if (!m_style.wrap)
        return false;
    // A new line starts the pen at the left margin: when it stands there
    // already, no line takes the character.
    if (m_penX <= m_style.leftMargin)
        return false;
    if (m_drawPass && m_targetHeight < m_lineTop + m_style.height + m_lineHeight + m_style.rowSpace)
        return false;
    // A line that drew nothing after one that drew nothing from the same
    // place: every further line would start the same way (a left-margin tag
    // can move a line's start past its first character), so none takes it.
    const bool emptyLine = m_drawPass && m_textPos == m_lineStartPos;
    if (emptyLine && m_emptyLinePos == m_textPos)
        return false;
    m_emptyLinePos = emptyLine ? m_textPos : std::string_view::npos;
    NewLine();
    return m_targetWidth >= m_penX + advance;
}

bool TextRenderer::NewLine()
{
    if (!m_measuring && !m_drawPass) {
        m_drawPass = true;
        RewindLine();
        return true;
    }
    m_lineTop += m_lineHeight + m_style.rowSpace;
    m_penX = m_style.leftMargin;
    m_lineStartX = m_penX;
    m_lineHeight = m_measuring ? 1 : m_style.height;
    m_lineBottom = m_lineTop + m_lineHeight;
    m_lineStartPos = m_textPos;
    m_lineStartStyle = m_style;
    m_drawPass = false;
    return false;
}

void TextRenderer::RewindLine()
{
    m_textPos = m_lineStartPos;
    m_penX = m_lineStartX;
    SetStyle(m_lineStartStyle);
}

void TextRenderer::DrawGlyph(int pen, int top, const char* character, int bytes)
{
    int advance = bytes == 2 ? m_style.doubleByteAdvance : m_singleByteAdvance;
    if (pen + advance >= m_targetWidth) {
        advance = m_targetWidth - pen;
        if (advance <= 0)
            return;
    }
    if (m_lineHeight < m_style.height) {
        m_lineHeight = m_style.height;
        m_lineBottom = m_lineTop + m_lineHeight;
    }
    if (m_drawPass) {
        if (pen < m_style.leftMargin || top < 0) {
            advance += m_style.pitch * bytes;
        } else if (m_target && m_hasFont && m_data) {
            PaintGlyph(character, bytes);
            CopyCoverage(pen, top, advance);
            ClearCanvas();
        }
    }
    m_penX = pen + advance;
}
