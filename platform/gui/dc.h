// Device contexts: CDC over a window's surface or a selected bitmap, with
// CPaintDC, CClientDC and memory DCs (CreateCompatibleDC). Every window keeps
// its client area as a 32-bit surface; painting and client DCs draw into it
// and the window shows it. A DC reports a true-colour device of 32 bits per
// pixel and the screen's pixels per inch.
#pragma once
#include <memory>
#include <string>

#include "platform/gui/gdi.h"

class CWnd;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // A wrapper for a handle owned elsewhere (e.g. DRAWITEMSTRUCT::hDC).
    static CDC* FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();

    // A memory DC: draws into the bitmap selected into it (a 1x1 bitmap until then).
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Selection returns the previous object of the kind (as a wrapper).
    CGdiObject* SelectObject(CGdiObject* object);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    int SelectObject(CRgn* region);
    HGDIOBJ SelectObject(HGDIOBJ object);
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CBrush* GetCurrentBrush() const;
    CPen* GetCurrentPen() const;

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int SetStretchBltMode(int mode);
    UINT SetTextAlign(UINT flags);

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y) { return SetViewportOrg(-x, -y); }

    int SaveDC();
    BOOL RestoreDC(int saved);
    int SelectClipRgn(CRgn* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const RECT* r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int GetClipBox(RECT* box) const;
    BOOL PtVisible(int x, int y) const;

    int GetDeviceCaps(int index) const;

    // Text: GBK strings; count -1 means up to the terminating zero.
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const std::string& text) { return TextOut(x, y, text.c_str(), int(text.size())); }
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const std::string& text, RECT* rect, UINT format)
    {
        return DrawText(text.c_str(), int(text.size()), rect, format);
    }
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const std::string& text) const { return GetTextExtent(text.c_str(), int(text.size())); }
    CSize GetOutputTextExtent(const char* text, int count) const { return GetTextExtent(text, count); }
    BOOL GetTextMetrics(TEXTMETRIC* out) const;

    // Filling and frames.
    void FillRect(const RECT* rect, CBrush* brush);
    void FillRect(const RECT* rect, HBRUSH brush);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
    // DFC_BUTTON with DFCS_BUTTONPUSH (and DFCS_PUSHED): a push button's face
    // and frame, as the standard button draws them.
    BOOL DrawFrameControl(RECT* rect, UINT type, UINT state);
    void DrawFocusRect(const RECT* rect);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int left, int top, int right, int bottom, int w, int h);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Polygon(const POINT* points, int count);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL PaintRgn(CRgn* region);

    // Lines: the last point is not drawn, as GDI does.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    // Block transfers with the raster operations SRCCOPY, SRCPAINT, SRCAND,
    // SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGEPAINT, PATCOPY,
    // PATINVERT, DSTINVERT, BLACKNESS, WHITENESS and DSPDxax.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // Copies with one colour of the source left out.
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh,
                        COLORREF transparent);
    // Copies the source rectangle onto the parallelogram whose upper-left,
    // upper-right and lower-left corners are points[0..2] (a turned or
    // mirrored copy); each target pixel takes the source pixel under its
    // centre. No mask.
    BOOL PlgBlt(const POINT* points, CDC* source, int sx, int sy, int width, int height);

    BOOL DrawIcon(int x, int y, HICON icon);
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
    BOOL DrawIconEx(int x, int y, HICON icon, int width, int height, UINT flags);
    // DST_ICON or DST_BITMAP, with DSS_DISABLED for the embossed grey look.
    BOOL DrawState(POINT p, SIZE size, HICON icon, UINT flags, HBRUSH brush = nullptr);
    BOOL DrawState(POINT p, SIZE size, HBITMAP bitmap, UINT flags, HBRUSH brush = nullptr);

    struct Impl;

protected:
    Impl* impl() const;
    bool m_ownsHandle = false;
};

// The DC of a WM_PAINT: clipped to the update region, which it validates.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    struct PAINTSTRUCT {
        HDC hdc;
        BOOL fErase;
        RECT rcPaint;
    } m_ps{};

private:
    CWnd* m_window;
};

// Draws into a window's client area outside WM_PAINT.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;
};

// The whole window (for the windows here: the client area as well).
class CWindowDC : public CClientDC {
public:
    explicit CWindowDC(CWnd* window) : CClientDC(window) {}
};

// Free-function forms.
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop);
int GetDeviceCaps(HDC dc, int index);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
inline BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size)
{
    return GetTextExtentPoint32(dc, text, count, size);
}
BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH brush, UINT flags);
BOOL DrawState(HDC dc, HBRUSH brush, void* callback, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
               UINT flags);
