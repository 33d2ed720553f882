// Cursor files: static ".cur" (and ".ico") pictures and animated ".ani"
// RIFF files, read into the platform's cursors.
#pragma once
#include <QImage>
#include <QPoint>
#include <cstddef>
#include <vector>

#include "platform/gui/gdi_types.h"

struct CursorImage {
    QImage image;  // ARGB32
    QPoint hotspot;
    DWORD time = 0;  // milliseconds this step shows (animated cursors)
};

// The steps of a cursor file, in showing order; empty for a broken file.
// An ".ani" step time of 0 jiffies shows for one jiffy (1/60 s).
std::vector<CursorImage> ReadCursorFile(const unsigned char* bytes, std::size_t size);

// The cursor of a file, or null when it cannot be read.
HCURSOR LoadEngineCursor(const char* path);
