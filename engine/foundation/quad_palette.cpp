/*
 * Fills a fixed-size colour table from raw triplets or from a file's bytes, and finds the entry
 * closest to a colour. Parsing checks the whole input before it hands anything to Set, so refused
 * bytes leave the earlier palette as it was.
 */
#include "engine/foundation/quad_palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

void QuadPalette::Set(const BYTE* triplets, int n, const char* text)
{
    std::memset(name, 0, sizeof name);
    if (text)
        std::strncpy(name, text, kQuadNameSize - 1);
    int used = std::clamp(n, 0, kQuadMaxColours);
    std::memset(colours, 0, sizeof colours);
    if (triplets && used > 0)
        std::memcpy(colours, triplets, static_cast<std::size_t>(used) * 3);
    count = static_cast<DWORD>(used);
}

int QuadPalette::NearestIndex(int red, int green, int blue) const
{
    auto cube = [](int d) { return std::abs(d * d * d); };
    // A difference of 100 in one component already gives 100 * 100 * 100 = 1000000, which is not
    // below this start, so such an entry cannot win.
    int best = 1000000;
    int result = 0;
    for (DWORD i = 0; i < count && i < kQuadMaxColours; ++i) {
        const BYTE* c = colours + i * 3;
        int d = cube(red - c[0]) + cube(blue - c[2]) + cube(green - c[1]);
        if (d == 0)
            return static_cast<int>(i);
        if (d < best) {
            best = d;
            result = static_cast<int>(i);
        }
    }
    return result;
}

int QuadPalette::FindNearest(COLORREF colour) const
{
    return NearestIndex(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

bool QuadPalette::LoadMemory(const BYTE* bytes, std::size_t size, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    if (!bytes)
        return fail("没有数据");
    if (size < kQuadHeaderSize)
        return fail("文件头不完整");
    if (!std::memchr(bytes, 0, kQuadNameSize))
        return fail("调色板名未结束");
    // The count is cut before the size check, so a stored count of 300 needs only 256 * 3 = 768
    // colour bytes.
    int n = std::min<int>(bytes[32] | (bytes[33] << 8), kQuadMaxColours);
    if (size - kQuadHeaderSize < static_cast<std::size_t>(n) * 3)
        return fail("颜色数超出文件");
    Set(bytes + kQuadHeaderSize, n, reinterpret_cast<const char*>(bytes));
    return true;
}
