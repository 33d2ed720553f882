/*
 * Cuts text by walking it from the start, one or two bytes at a time, and builds the bounded
 * copies on that length.
 */
#include "framework/gbk_text.h"

#include <cstring>

namespace {

// Bytes up to 0x80, and 0xFF, count as single characters.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::size_t GbkPrefixLength(const char* text, std::size_t length, std::size_t most)
{
    if (!text)
        return 0;
    std::size_t at = 0;
    while (at < length && text[at] != '\0') {
        std::size_t width = 1;
        if (IsLeadByte(static_cast<unsigned char>(text[at]))) {
            // A lead byte without its second byte is half a character: dropped.
            if (at + 1 >= length || text[at + 1] == '\0')
                break;
            width = 2;
        }
        // A character that would pass the limit is left out whole: a one-byte letter and a
        // two-byte character with most = 2 give 1.
        if (at + width > most)
            break;
        at += width;
    }
    return at;
}

void CopyGbkText(char* destination, std::size_t size, const char* source, std::size_t sourceLength)
{
    if (!destination || size == 0)
        return;
    // One byte is kept for the zero. A null source gives length 0, so the destination becomes an
    // empty string.
    const std::size_t n = GbkPrefixLength(source, sourceLength, size - 1);
    if (n)
        std::memcpy(destination, source, n);
    destination[n] = '\0';
}

void CopyGbkText(char* destination, std::size_t size, const char* source)
{
    CopyGbkText(destination, size, source, source ? std::strlen(source) : 0);
}

std::string FieldText(const char* field, std::size_t size)
{
    if (!field)
        return {};
    // Without a zero in the field, all size bytes are taken.
    const void* end = std::memchr(field, '\0', size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}
