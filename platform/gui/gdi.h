// GDI objects (bitmaps, fonts, brushes, pens, regions, icons, cursors) as
// free functions on handles and as the MFC wrapper classes.
//
// Bitmaps are 32 bits per pixel, bytes B, G, R and a fourth byte in memory,
// rows top-down in memory for CreateDIBSection with a negative height and
// bottom-up (as Windows stores them) for a positive one. Fonts follow LOGFONT;
// the Chinese faces ("宋体" and the like) map to the installed CJK font.
#pragma once
#include <string>

#include "platform/gui/gdi_types.h"
#include "platform/gui/geometry.h"

class QFont;

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
// Fills a BITMAP, LOGFONT, LOGBRUSH or LOGPEN; returns the bytes written
// (the size of the record when out is null), 0 for an unknown handle.
int GetObject(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);

HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HPEN CreatePen(int style, int width, COLORREF colour);
HFONT CreateFontIndirect(const LOGFONT* font);

// bits, when given, holds height rows of width pixels top-down at 32 bits per
// pixel (other depths are refused: null).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Only 32-bit BI_RGB sections; *bits points at the pixel memory.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Copies rows of a bitmap out as 32-bit pixels (bottom-up when the header's
// height is positive). With bits null only fills the header. Returns lines.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Bitmap size; (0, 0) for a null or unknown handle.
SIZE GetBitmapSize(HBITMAP bitmap);
// The bitmap's bytes as they lie in memory (32 bits a pixel, rows top-down):
// at most count bytes copied out or in; returns the bytes copied.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
// fillMode ALTERNATE or WINDING.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, RECT* box);
BOOL EqualRgn(HRGN a, HRGN b);

// Icons: a colour bitmap and a mask (mask pixel white = transparent).
HICON CreateIconIndirect(const ICONINFO* info);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
// Made from a picture with alpha (fully transparent pixels become the mask).
HICON CreateIconFromImageBytes(const void* data, size_t size);

// Cursors: the standard ids (IDC_ARROW, IDC_HAND, ...) with a null instance,
// or cursor resources. SetCursor returns the previous cursor.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
// A cursor made from frames of top-down 32-bit pixels (bytes B, G, R, A,
// rows directly after one another). With more than one frame it is animated:
// while set, each frame shows for its time in milliseconds, in turn. Null
// for no frames or an empty one. Destroy it with DestroyCursor.
struct CURSORFRAME {
    const BYTE* pixels;
    int width;
    int height;
    POINT hotspot;
    DWORD time;
};
HCURSOR CreateCursorFromFrames(const CURSORFRAME* frames, int count);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR cursor);

// The screen's work area (SPI_GETWORKAREA) and the like.
BOOL SystemParametersInfo(UINT action, UINT param, void* out, UINT winIni);

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
int GetSystemMetrics(int index);

namespace platform {

// The frame a cursor shows elapsed milliseconds after it was set: 0 for a
// static cursor, -1 for no cursor.
int CursorFrameAt(HCURSOR cursor, DWORD elapsed);

// The system colour and metric tables, which tests may change.
void SetSysColorForTest(int index, COLORREF colour);
void SetSystemMetricForTest(int index, int value);
void SetScreenDpiForTest(int dpi);
void SetWorkAreaForTest(const RECT& area);
// The depth device contexts report (BITSPIXEL, RC_PALETTE); drawing stays
// 32-bit whatever is set.
void SetScreenDepthForTest(int bitsPerPixel, bool palette);
void ResetSystemTables();
int ScreenDpi();
int ScreenBitsPerPixel();
bool ScreenHasPalette();

// The font family that every Chinese (and unknown) face maps to.
const char* CjkFontFamily();

// The Qt font CreateFontIndirect makes of a LOGFONT (with the face mapping
// above), for code that draws glyphs with Qt itself.
QFont QtFontFor(const LOGFONT& font);

}  // namespace platform

// MFC wrappers. A wrapper owns the handle it created and deletes it when it is
// destroyed; Attach/Detach move handles in and out.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* out) const { return ::GetObject(m_hObject, size, out); }
    BOOL CreateStockObject(int index);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    operator HPEN() const { return reinterpret_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateSysColorBrush(int index);
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* font);
    // Size in tenths of a point, at the screen's pixels per inch.
    BOOL CreatePointFont(int pointSizeTenths, const char* face, class CDC* dc = nullptr);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* face);
    int GetLogFont(LOGFONT* out) const { return ::GetObject(m_hObject, sizeof(LOGFONT), out); }
    operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL LoadBitmap(UINT resourceId);
    BOOL LoadBitmap(const char* resourceName);
    int GetBitmap(BITMAP* out) const { return ::GetObject(m_hObject, sizeof(BITMAP), out); }
    CSize GetBitmapDimension() const { return CSize(::GetBitmapSize(*this)); }
    operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    BOOL SetRectRgn(int left, int top, int right, int bottom);
    int OffsetRgn(int dx, int dy);
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    int GetRgnBox(RECT* box) const;
    operator HRGN() const { return reinterpret_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region);
};
