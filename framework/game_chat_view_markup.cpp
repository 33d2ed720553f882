#include "framework/game_chat_view_markup.h"

#include "framework/gbk_text.h"

namespace {

// "<>" and "<z=" with one to three digits and '>': the tags a face message
// is made of. Returns the tag's length at text[at], 0 for anything else.
std::size_t FaceTagAt(std::string_view text, std::size_t at)
{
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<>"))
        return 2;
    if (!rest.starts_with("<z="))
        return 0;
    std::size_t end = 3;
    while (end < rest.size() && end < 6 && rest[end] >= '0' && rest[end] <= '9')
        ++end;
    return end > 3 && end < rest.size() && rest[end] == '>' ? end + 1 : 0;
}

std::string_view Cut(std::string_view text, std::size_t most)
{
    return text.substr(0, GbkPrefixLength(text.data(), text.size(), most));
}

// Control bytes never occur inside a GBK character: each one is a blank.
// A '<' alone in its piece is shown as it is, so each one is followed by the
// format the text was in.
std::string Literal(std::string_view text, std::string_view format, bool keepFaces)
{
    const std::string_view resume = format.empty() ? std::string_view("<>") : format;
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '<') {
            if (const std::size_t face = keepFaces ? FaceTagAt(text, at) : 0) {
                out.append(text.substr(at, face));
                at += face;
                continue;
            }
            out += '<';
            out.append(resume);
        } else {
            out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
        }
        ++at;
    }
    return out;
}

}  // namespace

std::string ChatName(std::string_view name, std::string_view format)
{
    return Literal(Cut(name, kChatNameMost), format, false);
}

std::string ChatSpeech(std::string_view text, std::string_view format)
{
    std::string_view kept = Cut(text, kChatTextMost);
    while (!kept.empty() && (kept.back() == '\r' || kept.back() == '\n'))
        kept.remove_suffix(1);
    return Literal(kept, format, true);
}
