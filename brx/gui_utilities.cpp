/*
 * Measures text, tiles bitmaps over a rectangle, scales lengths from 96 pixels per inch to the
 * screen's and plays wave resources. Both scaling functions run through one routine, each with its
 * own cached resolution. Both sound functions find their bytes through one lookup and hand them to
 * the platform's player.
 */
#include "brx/gui_utilities.h"

#include <cstring>

#include "platform/gui/resources.h"
#include "platform/gui/sound.h"

// A null font measures with the one already selected. A null DC gives 0 by 0, and null text counts
// as empty.
SIZE GetTextSize(CDC* dc, CFont* font, const char* text)
{
    if (!dc)
        return SIZE{0, 0};
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    SIZE size{0, 0};
    // Text metrics belong to the attribute DC, which can differ from the output DC, as in print
    // preview.
    GetTextExtentPoint32(dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC, text ? text : "",
                         text ? int(std::strlen(text)) : 0, &size);
    if (previous)
        dc->SelectObject(previous);
    return size;
}

void TileBitmap(CDC* dc, const RECT* rect, HBITMAP bitmap, COLORREF colour)
{
    if (!dc || !rect)
        return;
    SIZE size = GetBitmapSize(bitmap);
    // The loops below step by these sizes and the modulus divides by them, so neither may be 0.
    if (size.cx <= 0 || size.cy <= 0) {
        dc->FillSolidRect(rect, colour);
        return;
    }
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(bitmap));
    // The pattern is anchored at the device origin, not at the rectangle.
    CPoint origin = dc->GetViewportOrg();
    // C++ remainders take the sign of a, so negative device positions need the second step. With
    // left 5, origin -12 and width 8, -7 becomes 1, and tiling starts at 4, which is device -8, a
    // multiple of 8.
    auto floorMod = [](int a, int m) { return ((a % m) + m) % m; };
    int startX = rect->left - floorMod(rect->left + origin.x, size.cx);
    int startY = rect->top - floorMod(rect->top + origin.y, size.cy);
    // Edge tiles reach past the rectangle and are cut by the clip, which RestoreDC(-1) then takes
    // away again.
    dc->SaveDC();
    dc->IntersectClipRect(rect);
    for (int y = startY; y < rect->bottom; y += size.cy)
        for (int x = startX; x < rect->right; x += size.cx)
            dc->BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
    dc->RestoreDC(-1);
    memory.SelectObject(old);
}

namespace {
int Scale(int n, int& factorCache, int index)
{
    // 0 marks a resolution not looked up yet.
    if (factorCache == 0) {
        CDC* screen = CDC::FromHandle(GetDC(nullptr));
        factorCache = screen ? screen->GetDeviceCaps(index) : platform::ScreenDpi();
        if (screen)
            ReleaseDC(nullptr, screen->m_hDC);
        if (factorCache == 0)
            factorCache = platform::ScreenDpi();
    }
    // Multiplied in 64 bits so that a large n does not overflow. At 120 per inch, 10 gives 1200 /
    // 96 = 12, and -10 gives -12.
    return int(static_cast<long long>(n) * factorCache / 96);
}
}  // namespace

int ScaleByDpiX(int n)
{
    static int dpi = 0;
    return Scale(n, dpi, LOGPIXELSX);
}

int ScaleByDpiY(int n)
{
    static int dpi = 0;
    return Scale(n, dpi, LOGPIXELSY);
}

namespace {

struct WaveBlock {
    // Points at the resource itself, so nobody frees it; null when the resource was not found.
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The "sound" resource as a block of known size: a wave never plays past
// its resource, whatever length its RIFF header claims.
WaveBlock WaveResource(unsigned id)
{
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResource(module, MAKEINTRESOURCE(id), "sound");
    if (!found)
        return {};
    return {static_cast<const unsigned char*>(LockResource(LoadResource(module, found))),
            std::size_t(SizeofResource(module, found))};
}

}  // namespace

void PlayWaveResource(unsigned id)
{
    WaveBlock wave = WaveResource(id);
    if (wave.data)  // a missing resource plays nothing
        platform::PlayWaveBytes(wave.data, wave.size, SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_NOSTOP);
}

BOOL PlayWaveResourceEx(unsigned id, unsigned flags)
{
    WaveBlock wave = WaveResource(id);
    if (!wave.data)
        return FALSE;
    return platform::PlayWaveBytes(wave.data, wave.size, flags | SND_NODEFAULT | SND_MEMORY) ? TRUE : FALSE;
}
