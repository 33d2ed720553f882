// Fitting a caption into a box: character height, spacing and origin.
#include <algorithm>
#include <cstdint>

#include "engine/foundation/text_renderer.h"

namespace {

// The box arithmetic divides some differences as unsigned 32-bit values, so
// that a negative difference gives a huge quotient (which a following min()
// then discards).
std::int64_t UnsignedQuotient(std::int64_t numerator, std::int64_t denominator)
{
    const auto d = static_cast<std::uint32_t>(denominator);
    return d == 0 ? 0 : static_cast<std::int64_t>(static_cast<std::uint32_t>(numerator) / d);
}

// A spacing from a width that does not reach: none rather than the huge
// value an unsigned quotient would give.
std::int64_t SpacingQuotient(std::int64_t numerator, std::int64_t denominator)
{
    return numerator < 0 ? 0 : UnsignedQuotient(numerator, denominator);
}

int EvenBelow(std::int64_t v) { return static_cast<int>(v - (v % 2 + 2) % 2); }

bool IsLeadByte(unsigned char c) { return c >= 0x81; }

struct CharacterCounts {
    std::int64_t singleByte = 0;  // after the first character
    std::int64_t doubleByte = 0;  // after the first character
    bool anySingleByte = false;   // the first one included
};

// Characters as the renderer reads them: a lead byte and its second half,
// or one byte.
CharacterCounts CountCharacters(const std::string& text)
{
    CharacterCounts counts;
    bool first = true;
    for (std::size_t i = 0; i < text.size();) {
        const bool wide = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        if (!wide)
            counts.anySingleByte = true;
        if (!first)
            (wide ? counts.doubleByte : counts.singleByte) += 1;
        first = false;
        i += wide ? 2 : 1;
    }
    return counts;
}

std::size_t FirstCharacterLength(const std::string& text)
{
    return IsLeadByte(static_cast<unsigned char>(text[0])) && text.size() > 1 ? 2 : 1;
}

// Replaces the text's last (about) four bytes by "..": from the first
// character boundary at or after the fourth byte from the end, so that no
// double-byte character is cut.
void ShortenWithEllipsis(std::string& text)
{
    const std::size_t from = text.size() >= 4 ? text.size() - 4 : 0;
    std::size_t cut = 0;
    while (cut < from)
        cut += IsLeadByte(static_cast<unsigned char>(text[cut])) && cut + 1 < text.size() ? 2 : 1;
    text.resize(cut);
    text += "..";
}

std::uint64_t Origin(std::int64_t x, std::int64_t y)
{
    return std::uint64_t(static_cast<std::uint32_t>(x)) | std::uint64_t(static_cast<std::uint32_t>(y)) << 32;
}

}  // namespace

std::uint64_t FitTextInBox(int boxWidth, int boxHeight, std::string& text, TextStyle& style, int mx, int my,
                           int fixedHeight)
{
    const std::int64_t W = boxWidth;
    const std::int64_t H = boxHeight;
    std::int64_t hm = 0;
    std::int64_t vm = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool shortened = false;
    while (true) {
        std::int64_t L = std::int64_t(text.size());
        if (L == 0)
            return Origin(x, y);
        if (mx)
            hm = mx;
        if (my)
            vm = my;
        std::int64_t s = mx ? UnsignedQuotient(2 * (W - 2 * hm), L) : UnsignedQuotient(2 * W, L + 2);
        const std::int64_t t = my ? H - 2 * vm : std::int64_t(double(H) / 1.5);
        s = std::min(s, t);
        if (!mx)
            hm = s / 2;
        if (!my)
            vm = s / 4;
        std::int64_t height = EvenBelow(fixedHeight ? fixedHeight : s);
        const std::int64_t minimum = std::max<std::int64_t>(12, H < W ? H / 5 : W / 5);

        if (fixedHeight) {
            while (W - 2 * hm - height * L / 2 < 0) {
                if (L < 3) {
                    text.clear();
                    return Origin(x, y);
                }
                if (L <= 4)
                    text.resize(FirstCharacterLength(text));
                else
                    ShortenWithEllipsis(text);
                L = std::int64_t(text.size());
            }
        }

        const CharacterCounts counts = CountCharacters(text);
        const std::int64_t G = counts.singleByte + 2 * counts.doubleByte;
        x = std::max(hm, UnsignedQuotient(W - height * L / 2, G + 2));
        y = (H - height) / 2;
        std::int64_t pitch = 0;
        if (L > 2 || (L > 1 && counts.anySingleByte))
            pitch = SpacingQuotient((W - 2 * x) - height * L / 2, G);
        x = ((W - pitch * G) - height * L / 2) / 2;
        style.height = int(height);
        style.pitch = int(pitch);
        style.rowSpace = 0;
        style.leftMargin = int(x);

        if (!counts.anySingleByte && L % 4 == 0 && !shortened && !fixedHeight) {
            std::int64_t s2 = mx ? UnsignedQuotient(4 * (W - 2 * hm), L) : UnsignedQuotient(2 * W, L / 2 + 2);
            const std::int64_t t2 = my ? (H - 2 * vm) / 2 : H / 3;
            s2 = std::min(s2, t2);
            if (!mx)
                hm = s2 / 2;
            if (!my)
                vm = s2 / 2;
            if (height <= s2) {
                height = EvenBelow(s2);
                const std::int64_t G2 = 2 * counts.doubleByte - 2;
                x = std::max(hm, UnsignedQuotient(W - height * L / 4, G2 / 2 + 2));
                y = std::max<std::int64_t>(my, (H - 2 * height) / 3);
                pitch = L < 5 ? 0 : SpacingQuotient((W - 2 * x) - height * L / 4, G2 / 2);
                x = ((W - pitch * G2 / 2) - height * L / 4) / 2;
                style.height = int(height);
                style.pitch = int(pitch);
                style.rowSpace = int(H - 2 * y - 2 * height);
                style.leftMargin = int(x);
            }
        }

        if (!fixedHeight && height < minimum && L > 4) {
            ShortenWithEllipsis(text);
            shortened = true;
            continue;
        }
        return Origin(x, y);
    }
}
