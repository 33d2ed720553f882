/*
 * Works on paths, texts, addresses and colours with free functions that keep no state between
 * calls. The text functions read and write the caller's buffers directly, so room and lifetime
 * stay the caller's duty. Colour parsing builds on the blank trimmer, and the http prefix on the
 * scheme check.
 */
#include "brx/utilities.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/paths.h"

void GetPathParts(const char* path, unsigned flags, char* out)
{
    if (!out)
        return;
    // Emptied before path is read, so every later return leaves a valid text; out must therefore
    // not be the buffer that path points to.
    out[0] = '\0';
    if (!path)
        return;
    std::size_t length = std::strlen(path);
    // The parts do not overlap, so even all four together with the zero fit into the 260 bytes of
    // out.
    if (length >= MAX_PATH)
        return;

    // Three cut points bound the four parts: "C:\dir\a.b.txt" gives driveEnd 2, dirEnd 7 and
    // extStart 10, hence "C:", "\dir\", "a.b" and ".txt".
    std::size_t driveEnd = (length >= 2 && path[1] == ':') ? 2 : 0;
    std::size_t dirEnd = driveEnd;
    for (std::size_t i = driveEnd; i < length; ++i)
        if (path[i] == '\\' || path[i] == '/')
            dirEnd = i + 1;
    std::size_t extStart = length;
    // The search stops at dirEnd, so a dot in a folder name starts no extension; without a dot
    // extStart stays at length and the extension is empty.
    for (std::size_t i = length; i > dirEnd; --i)
        if (path[i - 1] == '.') {
            extStart = i - 1;
            break;
        }

    std::size_t written = 0;
    auto put = [&](std::size_t from, std::size_t to) {
        std::memcpy(out + written, path + from, to - from);
        written += to - from;
    };
    if (flags & kPathDrive)
        put(0, driveEnd);
    if (flags & kPathDirectory)
        put(driveEnd, dirEnd);
    if (flags & kPathFileName)
        put(dirEnd, extStart);
    if (flags & kPathExtension)
        put(extStart, length);
    out[written] = '\0';
}

int PathExists(const char* path, int wantFolder)
{
    if (!path || !*path)
        return 0;
    std::string native = platform::FindFileNoCase(platform::NativePath(path));
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0)
        return 0;
    bool isFolder = S_ISDIR(info.st_mode);
    // A missing path gives 0 to either question, so 0 for wantFolder 0 does not prove that a
    // folder is there.
    return (wantFolder != 0) == isFolder ? 1 : 0;
}

void CopyText(char* destination, std::size_t destinationSize, const char* source, int length)
{
    if (!destination || !source || destinationSize == 0)
        return;
    if (length == -1) {
        std::size_t n = std::strlen(source);
        // One byte is held back for the zero: "abcdef" into 4 bytes gives "abc".
        if (n >= destinationSize)
            n = destinationSize - 1;
        std::memcpy(destination, source, n);
        destination[n] = '\0';
        return;
    }
    if (length < 0)
        return;
    std::size_t n = static_cast<std::size_t>(length);
    // A shorter source is filled up with zeros: "ab" with length 4 writes 'a', 'b' and two zeros.
    std::strncpy(destination, source, n < destinationSize ? n : destinationSize);
}

char* TrimBlanks(char* text)
{
    if (!text)
        return text;
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
    std::size_t start = 0;
    while (text[start] == ' ')
        ++start;
    // The ranges overlap, hence memmove; the extra byte brings the terminating zero along.
    if (start)
        std::memmove(text, text + start, length - start + 1);
    return text;
}

int SplitBarList(char* text, char** parts, int most, char** rest)
{
    if (rest)
        *rest = nullptr;
    if (!text || !parts)
        return 0;
    if (most <= 0) {
        if (rest)
            *rest = text;
        return 0;
    }
    int count = 0;
    char* part = text;
    while (count < most) {
        // Parts are pointers into text, not copies, so they last only as long as it does.
        parts[count++] = part;
        char* bar = std::strchr(part, '|');
        if (!bar)
            return count;  // used up: rest stays null
        *bar = '\0';
        part = bar + 1;
    }
    // Reached only after most separators were cut: "a|b|c" with most 2 leaves "c", while "a|" with
    // most 1 leaves a rest that is empty but not null.
    if (rest)
        *rest = part;
    return count;
}

std::string FormatInt(int n)
{
    return std::to_string(n);
}

namespace {

// A URI scheme: a letter, then letters, digits, '+', '-' or '.', then "://".
bool HasScheme(const std::string& url)
{
    std::size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!isAlpha(url[0]))
        return false;
    // An address with "://" only inside its query has a '/' or '?' before it, fails here and still
    // gets the prefix.
    for (std::size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

}  // namespace

void EnsureHttpPrefix(std::string& url)
{
    if (!HasScheme(url))
        url.insert(0, "http://");
}

void HexEncode(const unsigned char* data, int count, std::string* out)
{
    if (!data || !out || count <= 0)
        return;
    static const char kDigits[] = "0123456789abcdef";
    out->reserve(out->size() + 2 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        out->push_back(kDigits[data[i] >> 4]);
        out->push_back(kDigits[data[i] & 0xF]);
    }
}

char* WealthTitle(int amount, char* out)
{
    struct Row {
        int atLeast;
        const char* title;
    };
    static const Row kRows[] = {
        {26214400, "世界首富"}, {13107200, "超级大富豪"}, {6553600, "超级富豪"}, {3276800, "大富豪"},
        {1638400, "富豪"},      {819200, "董事长"},       {409600, "副董事长"}, {204800, "董事"},
        {102400, "总裁"},       {51200, "副总裁"},        {25600, "总经理"},    {12800, "副总经理"},
        {6400, "经理"},         {3200, "副经理"},         {1600, "主管"},       {800, "副主管"},
        {400, "正式工"},        {200, "合同工"},          {100, "临时工"},      {0, "待业"},
    };
    if (!out)
        return out;
    const char* title = "负债";
    // The first match wins, so the rows must stay in falling order: 250 fails at 400 and stops at
    // 200. A negative amount matches no row and keeps the title set above.
    for (const Row& row : kRows)
        if (amount >= row.atLeast) {
            title = row.title;
            break;
        }
    std::strcpy(out, title);
    return out;
}

namespace {

// The text behind the first blank, trimmed of blanks; null when it has none.
const char* AfterFirstBlank(const char* text, std::string& holder)
{
    const char* blank = std::strchr(text, ' ');
    if (!blank)
        return nullptr;
    holder.assign(blank + 1);
    TrimBlanks(holder.data());
    // TrimBlanks only moves the zero inside the buffer; this makes the string's own length agree
    // with it.
    holder.resize(std::strlen(holder.c_str()));
    return holder.c_str();
}

}  // namespace

COLORREF ParseRgbText(const char* text, COLORREF defaultColour)
{
    if (!text || !*text)
        return defaultColour;
    int red = std::atoi(text);
    // text can point into holder1 while holder2 is being filled, so each needs its own storage
    // until the last atoi.
    std::string holder1, holder2;
    const char* rest = AfterFirstBlank(text, holder1);
    // With no blank left, text stays on the number just read and is used again: "80" gives 80, 80,
    // 80 and "80 90" gives 80, 90, 90.
    if (rest)
        text = rest;
    int green = std::atoi(text);
    rest = AfterFirstBlank(text, holder2);
    if (rest)
        text = rest;
    int blue = std::atoi(text);
    return (static_cast<COLORREF>(red) & 0xFF) | (static_cast<COLORREF>(green) & 0xFF) << 8 |
           (static_cast<COLORREF>(blue) & 0xFF) << 16;
}
