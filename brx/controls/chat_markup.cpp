/*
 * Cuts chat text into pieces at each '<', parts a piece into its tag and the text behind it, and
 * turns the tag's keys into a character format. The pieces are views into the caller's text, which
 * must outlive them. Cutting at the ASCII marks is sound in GBK because no byte of a double-byte
 * character has the value of '<' or '>'.
 */
#include "brx/controls/chat_markup.h"

#include <climits>
#include <cstring>

// "宋体" as GBK bytes, so that the parser reads the same whatever charset
// it is compiled with.
const char kDefaultTagFace[] = "\xCB\xCE\xCC\xE5";

namespace {

bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A value of "f=", "l=" or "e=" runs to the next ',' of the tag, else to '>'.
std::string_view ValueToSeparator(std::string_view fromValue)
{
    size_t end = fromValue.find(',');
    if (end == std::string_view::npos)
        end = fromValue.find('>');
    return fromValue.substr(0, end);
}

// size must be at least 1, for the terminator; a longer value is cut between characters, not
// inside one.
void CopyBounded(std::string_view value, char* out, size_t size)
{
    std::string_view kept = GbkPrefix(value, size - 1);
    std::memcpy(out, kept.data(), kept.size());
    out[kept.size()] = '\0';
}

}  // namespace

// Returns the longest start of text that fits maxBytes without splitting a character. The four
// bytes CB CE CC E5 cut to 3 give 2. A lead byte followed by a digit byte counts as a four-byte
// GB18030 character.
std::string_view GbkPrefix(std::string_view text, size_t maxBytes)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t len = 1;
        if (IsGbkLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            unsigned char second = static_cast<unsigned char>(text[i + 1]);
            len = (second >= 0x30 && second <= 0x39 && i + 3 < text.size()) ? 4 : 2;
        }
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return text.substr(0, i);
}

// Skips blanks, takes one sign and reads digits up to the first other character: "12,b" gives 12,
// and no digits give 0. Values beyond the int range stop at its limits.
int LeadingInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at every digit keeps long inputs from overflowing. The cap is one above INT_MAX
        // so that INT_MIN can still be reached after negation.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

bool FindTagKey(std::string_view tag, std::string_view key, std::string_view* valueFromKey)
{
    size_t at = tag.find(key);
    if (at == std::string_view::npos || at == 0)
        return false;
    // The key must begin a field: "s=" is found in "<s=9>" but not in "<as=9>".
    char before = tag[at - 1];
    if (before != '<' && before != ',' && before != ' ')
        return false;
    *valueFromKey = tag.substr(at + key.size());
    return true;
}

// Fills the format in either case; the result only tells whether a picture number was given, and
// *picture is untouched otherwise. Effects are only added, so bits already set in dwEffects stay.
bool ParseChatTag(std::string_view tag, const ChatTagOptions& options, TagFormat* out, int* picture)
{
    std::string_view value;
    CHARFORMAT& cf = out->format;

    int height = kDefaultTagHeight;
    if (FindTagKey(tag, "s=", &value))
        height = LeadingInt(value);
    // Limited from below too: a negative height has no meaning and would
    // overflow where the control scales it to pixels.
    const int largest = options.largestSize > 0 ? options.largestSize : 0;
    // With a largest size of 400, 500 becomes 400 and -5 becomes 0.
    cf.yHeight = height < 0 ? 0 : (height < largest ? height : largest);

    cf.crTextColor = FindTagKey(tag, "c=", &value) ? static_cast<COLORREF>(LeadingInt(value)) : 0;

    if (FindTagKey(tag, "f=", &value))
        CopyBounded(ValueToSeparator(value), cf.szFaceName, sizeof cf.szFaceName);
    else
        CopyBounded(kDefaultTagFace, cf.szFaceName, sizeof cf.szFaceName);

    if (FindTagKey(tag, "l=", &value))
        CopyBounded(ValueToSeparator(value), out->linkTarget, sizeof out->linkTarget);
    else
        out->linkTarget[0] = '\0';

    std::string_view letters;
    if (FindTagKey(tag, "e=", &value))
        letters = ValueToSeparator(value);
    out->signedLink = letters.find('p') != std::string_view::npos ? 1 : 0;
    for (char letter : letters) {
        if (letter == 'u')
            cf.dwEffects |= CFE_UNDERLINE;
        else if (letter == 'b')
            cf.dwEffects |= CFE_BOLD;
        else if (letter == 'i')
            cf.dwEffects |= CFE_ITALIC;
        else if (letter == 'l' && options.linksAllowed)
            cf.dwEffects |= CFE_LINK;
    }

    // At most three characters are read, so "z=1234" gives 123.
    if (!FindTagKey(tag, "z=", &value))
        return false;
    *picture = LeadingInt(value.substr(0, 3));
    return true;
}

std::vector<std::string_view> SplitChatPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < text.size()) {
        // A piece starting with '<' is searched from its second character; otherwise the same '<'
        // would be found again and the loop would never advance. "a<b>c<d" gives "a", "<b>c" and
        // "<d".
        size_t next = text.find('<', text[start] == '<' ? start + 1 : start);
        if (next == std::string_view::npos)
            next = text.size();
        pieces.push_back(text.substr(start, next - start));
        start = next;
    }
    return pieces;
}

ChatPiece SplitChatPiece(std::string_view piece)
{
    if (!piece.empty() && piece[0] == '<') {
        size_t close = piece.find('>');
        if (close != std::string_view::npos)
            return {piece.substr(0, close + 1), piece.substr(close + 1)};
    }
    // A '<' that is never closed is no tag: the whole piece counts as text.
    return {{}, piece};
}
