// A named palette of up to 256 RGB entries, read from ".quad" files:
// 32 bytes of zero-terminated name, a 16-bit little-endian count n, then n
// entries of red, green, blue.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/win_types.h"

constexpr int kQuadNameSize = 32;
constexpr int kQuadMaxColours = 256;
constexpr std::size_t kQuadHeaderSize = 34;

struct QuadPalette {
    char name[kQuadNameSize] = {};
    // Always 256 entries, so that any byte index of a picture stays inside.
    BYTE colours[kQuadMaxColours * 3] = {};
    DWORD count = 0;

    // Copies the name (cut to 31 characters) and min(count, 256) entries.
    void Set(const BYTE* triplets, int count, const char* name);

    // The nearest entry by the sum of the absolute cubed component
    // differences; an exact match returns at once, ties keep the lower index;
    // 0 when no entry comes below the distance 1000000.
    int NearestIndex(int red, int green, int blue) const;
    // NearestIndex of a COLORREF (red in the low byte).
    int FindNearest(COLORREF colour) const;

    // Fills the record from a ".quad" file (an extension other than ".quad",
    // lower-cased, fills nothing). False when nothing was filled; a file
    // that cannot be read, or is broken, is logged.
    bool LoadFile(const char* path);
    // Fills the record from a file's bytes. A count above 256 is cut to 256;
    // a name without its zero, or fewer entries than the count, make the
    // file broken: nothing is filled, false, and error (when given) says why.
    bool LoadMemory(const BYTE* bytes, std::size_t size, std::string* error = nullptr);

    const BYTE* Colours() const { return colours; }
};
