// Cursors made from pixel frames, static or animated.
#include <cstring>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_internal.h"

namespace platform::gdi {

// Builds cursors from raw pixel frames and picks the frame to show at a given time.
// CreateCursorFromFrames checks and copies the frames and registers the icon; CursorFrameAt looks
// it up and AnimationFrameAt finds the frame. Time wraps round the sum of the frame times: with
// times 100 and 50, an elapsed 270 leaves 120, which is frame 1.
int AnimationFrameAt(const Icon& icon, DWORD elapsed)
{
    if (icon.frames.size() < 2)
        return 0;
    DWORD total = 0;
    for (const auto& f : icon.frames)
        total += f.time;
    if (total == 0)
        return 0;
    DWORD at = elapsed % total;
    for (std::size_t i = 0; i < icon.frames.size(); ++i) {
        if (at < icon.frames[i].time)
            return static_cast<int>(i);
        at -= icon.frames[i].time;
    }
    return 0;
}

}  // namespace platform::gdi

HCURSOR CreateCursorFromFrames(const CURSORFRAME* frames, int count)
{
    if (!frames || count <= 0)
        return nullptr;
    platform::gdi::Icon icon;
    icon.cursor = true;
    for (int i = 0; i < count; ++i) {
        const CURSORFRAME& f = frames[i];
        if (!f.pixels || f.width <= 0 || f.height <= 0)
            return nullptr;
        QImage image(f.width, f.height, QImage::Format_ARGB32);
        // The source rows follow each other without gaps, while scanLine gives the place of each
        // row in the image.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(image.scanLine(y), f.pixels + std::size_t(y) * f.width * 4, std::size_t(f.width) * 4);
        icon.frames.push_back({image, QPoint(f.hotspot.x, f.hotspot.y), f.time});
    }
    // The first frame is also the cursor's still picture (drawn as an icon).
    icon.colour = icon.frames.front().image;
    icon.mask = QImage(icon.colour.size(), QImage::Format_RGB32);
    // White in the mask marks the fully transparent pixels, black all others.
    for (int y = 0; y < icon.colour.height(); ++y)
        for (int x = 0; x < icon.colour.width(); ++x)
            icon.mask.setPixel(x, y, qAlpha(icon.colour.pixel(x, y)) == 0 ? 0xffffffffu : 0xff000000u);
    icon.hotspot = icon.frames.front().hotspot;
    // A single frame is a still cursor, for which AnimationFrameAt returns 0.
    if (count == 1)
        icon.frames.clear();
    return platform::gdi::AddIcon(std::move(icon));
}

namespace platform {

int CursorFrameAt(HCURSOR cursor, DWORD elapsed)
{
    gdi::Icon* icon = gdi::FindIcon(cursor);
    return icon ? gdi::AnimationFrameAt(*icon, elapsed) : -1;
}

}  // namespace platform
