// The engine's text markup: what each tag does to the renderer's style.
#include "engine/foundation/engine_markup.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/foundation/engine_text.h"
#include "engine/foundation/text_renderer.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Longest face name, in bytes, that a fontname tag passes on.
constexpr int kFaceLimit = 31;
// Weight for a bold tag without a value.
constexpr int kBoldWeight = 700;

}  // namespace

// The '=' or ';' that ends the name is not consumed. For "size=20;bold" this returns 4, and
// ReadTagValue then starts at "=20;bold" and returns 3.
int ReadTagName(const char* text, std::string& name)
{
    int pos = 0;
    while (IsBlank(text[pos]) || text[pos] == ';')
        ++pos;
    const int start = pos;
    // Stopping at ';' lets a tag without a value, as in "bold;size=20", stand before others; its
    // value is then read as empty.
    while (text[pos] && text[pos] != '=' && text[pos] != '>' && text[pos] != ';')
        ++pos;
    name.assign(text + start, std::size_t(pos - start));
    return pos;
}

int ReadTagValue(const char* text, std::string& value)
{
    int pos = 0;
    while (IsBlank(text[pos]) || text[pos] == '=')
        ++pos;
    const int start = pos;
    while (text[pos] && text[pos] != ';')
        ++pos;
    value.assign(text + start, std::size_t(pos - start));
    return pos;
}

std::string ReadTagToken(const char* text, int position, char delimiter)
{
    const char* p = text + position;
    while (IsBlank(*p))
        ++p;
    const char* start = p;
    while (*p && *p != delimiter && *p != '>')
        ++p;
    return std::string(start, p);
}

int ReadTagNumber(const std::string& value)
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < value.size() && (value[pos] == '+' || value[pos] == '-'))
        negative = value[pos++] == '-';
    long long number = 0;
    // Capping at one above INT_MAX after every digit keeps long inputs from overflowing, yet still
    // lets "-2147483648" through exactly. "99999999999" ends as INT_MAX, and "12px" gives 12.
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos)
        number = std::min<long long>(number * 10 + (value[pos] - '0'), 1LL + INT_MAX);
    number = negative ? -number : number;
    return int(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

// Applies the name=value pairs from left to right and returns 1 if the tag was taken. The first
// pair that ParseMarkup refuses ends the loop, but the pairs before it stay applied and still make
// the result 1.
int TextRenderer::ApplyTag(const char* tag, int length)
{
    if (!tag || length <= 0)
        return 0;
    char text[256] = {};
    // At most 255 bytes are copied, so the zero-filled buffer stays terminated. The whole text is
    // then lower-cased, values such as font names included.
    std::memcpy(text, tag, std::size_t(std::min(length, 255)));
    LowerAscii(text);
    const int size = int(std::strlen(text));

    // A tag whose text before the first ':' is exactly "script" or "//" counts as taken but
    // changes no style.
    const std::string head = ReadTagToken(text, 0, ':');
    if (head == "script" || head == "//")
        return 1;

    bool applied = false;
    int pos = 0;
    while (true) {
        std::string name;
        std::string value;
        pos += ReadTagName(text + pos, name);
        // Reached by a last name without a value, such as "/color", and after a trailing ';'. For
        // "size=20;" the name is empty here and is refused, but the earlier pair still makes the
        // result 1.
        if (pos >= size)
            return ParseMarkup(name, value) || applied ? 1 : 0;
        pos += ReadTagValue(text + pos, value);
        if (!ParseMarkup(name, value))
            return applied ? 1 : 0;
        applied = true;
        if (pos >= size)
            return 1;
    }
}

// Opening tags change m_style and closing tags go back to m_outerStyle. Of the outer style only
// the colour is written here; the other closing tags return to whatever it already holds.
int TextRenderer::ParseMarkup(const std::string& name, const std::string& value)
{
    TextStyle& s = m_style;
    const TextStyle& outer = m_outerStyle;
    if (name == "color" || name == "c") {
        // One colour is remembered, not a stack: a second colour tag overwrites what the first one
        // saved.
        m_outerStyle.color = s.color;
        SetColor(COLORREF(ReadTagNumber(value)));
    } else if (name == "rgb") {
        std::vector<std::string> parts;
        // Exactly three pieces are needed. SplitByComma drops an empty last piece, so "1,2,"
        // counts two and is refused before the saved colour is touched.
        if (SplitByComma(value.c_str(), parts) != 3)
            return 0;
        m_outerStyle.color = s.color;
        // Components keep their low byte instead of being clamped: 300 becomes 44.
        SetColor(RGB(BYTE(ReadTagNumber(parts[0]) & 0xFF), BYTE(ReadTagNumber(parts[1]) & 0xFF),
                     BYTE(ReadTagNumber(parts[2]) & 0xFF)));
    } else if (name == "/color") {
        SetColor(outer.color);
    } else if (name == "size") {
        // The last two arguments are italic and underline, as the branches for those tags show.
        // The size, face and weight tags pass 0 for both.
        SetFont(std::min(ReadTagNumber(value), kCanvasSide), s.weight, s.face, 0, 0);
    } else if (name == "/size") {
        SetFont(outer.height, s.weight, s.face, 0, 0);
    } else if (name == "fontname") {
        const std::string face = QuotedText(value).substr(0, kFaceLimit);
        SetFont(s.height, s.weight, face.c_str(), 0, 0);
    } else if (name == "/fontname") {
        SetFont(s.height, s.weight, outer.face, 0, 0);
    } else if (name == "bold") {
        // A plain bold tag gives 700, while "bold=400" sets exactly 400.
        SetFont(s.height, value.empty() ? kBoldWeight : ReadTagNumber(value), s.face, 0, 0);
    } else if (name == "/bold") {
        SetFont(s.height, outer.weight, s.face, 0, 0);
    } else if (name == "underline" || name == "/underline") {
        SetFont(s.height, s.weight, s.face, s.italic, name == "underline" ? 1 : 0);
    } else if (name == "italic" || name == "/italic") {
        SetFont(s.height, s.weight, s.face, name == "italic" ? 1 : 0, s.underline);
    } else if (name == "rowspace") {
        s.rowSpace = ReadTagNumber(value);
    } else if (name == "/rowspace") {
        s.rowSpace = outer.rowSpace;
    } else if (name == "pitch") {
        s.pitch = ReadTagNumber(value);
    } else if (name == "/pitch") {
        s.pitch = outer.pitch;
    } else if (name == "rightmargin") {
        s.rightMargin = ReadTagNumber(value);
    } else if (name == "/rightmargin") {
        s.rightMargin = outer.rightMargin;
    } else if (name == "leftmargin") {
        s.leftMargin = ReadTagNumber(value);
        // The line and a pen that stand left of the new margin move to it,
        // as at the start of a layout; a pen left behind would draw nothing.
        m_lineStartX = std::max(m_lineStartX, s.leftMargin);
        m_penX = std::max(m_penX, s.leftMargin);
    } else if (name == "/leftmargin") {
        s.leftMargin = outer.leftMargin;
    } else if (name == "break") {
        // Puts the pen at the right limit of the line: a target width of 300 with a right margin
        // of 20 gives 280.
        m_penX = m_targetWidth - s.rightMargin;
    } else {
        // An unknown name changes nothing and ends the loop in ApplyTag.
        return 0;
    }
    return 1;
}
