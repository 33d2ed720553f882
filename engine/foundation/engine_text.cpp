/*
 * Helpers without shared state that lower-case GBK text and take markup arguments apart.
 */
#include "engine/foundation/engine_text.h"

void LowerAscii(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c & 0x80) {
            if (!p[1])
                break;  // a lone lead byte at the end
            // The second byte of a GBK character can have the value of an ASCII capital, and
            // changing it would turn it into another character.
            ++p;
        } else if (c >= 'A' && c <= 'Z') {
            *p = static_cast<char>(c + 32);
        }
    }
}

int SplitByComma(const char* text, std::vector<std::string>& list)
{
    if (!text)
        return static_cast<int>(list.size());
    std::string piece;
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            list.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(*p);
        }
    }
    // "a,,b," appends "a", an empty piece and "b".
    if (!piece.empty())
        list.push_back(piece);
    return static_cast<int>(list.size());
}

std::string QuotedText(const std::string& argument)
{
    std::size_t first = argument.find('"');
    std::size_t last = argument.rfind('"');
    // With a single quote both searches find the same position.
    if (first == std::string::npos || first == last)
        return argument;
    return argument.substr(first + 1, last - first - 1);
}
