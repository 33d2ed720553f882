// The layer's own view of GDI objects: what a handle stands for in Qt terms.
// Not for program code.
#pragma once
#include <QCursor>
#include <QFont>
#include <functional>
#include <QImage>
#include <QRegion>
#include <vector>

#include "platform/gui/gdi.h"

namespace platform::gdi {

struct Object {
    DWORD type;
    bool stock = false;
    explicit Object(DWORD t) : type(t) {}
    virtual ~Object() = default;
};

struct Bitmap : Object {
    Bitmap() : Object(OBJ_BITMAP) {}
    QImage image;             // Format_RGB32: bytes B, G, R, X
    bool bottomUp = false;    // a DIB section with positive height: memory rows reversed
    unsigned char* dibBits = nullptr;  // own pixel memory of a bottom-up section
    ~Bitmap() override { delete[] dibBits; }
    // A bottom-up section keeps its pixels in dibBits (Windows row order);
    // drawing works on image: these copy between the two.
    void PullFromDib();
    void PushToDib();
};

struct Font : Object {
    Font() : Object(OBJ_FONT) {}
    LOGFONT logFont{};
    QFont font;
};

struct Brush : Object {
    Brush() : Object(OBJ_BRUSH) {}
    LOGBRUSH logBrush{};
    HBITMAP pattern = nullptr;
};

struct Pen : Object {
    Pen() : Object(OBJ_PEN) {}
    LOGPEN logPen{};
};

struct Region : Object {
    Region() : Object(OBJ_REGION) {}
    QRegion region;
};

struct Icon {
    QImage colour;  // ARGB32, transparent where the mask is set
    QImage mask;    // Format_RGB32: white = transparent
    QPoint hotspot;
    bool cursor = false;
    int standardCursor = 0;  // a Qt::CursorShape + 1 for the standard cursors
    bool shared = false;     // standard cursors are never destroyed
    // Animated cursors: the frames with their hot spots and times; colour,
    // mask and hotspot hold the first frame.
    struct Frame {
        QImage image;  // ARGB32
        QPoint hotspot;
        DWORD time;
    };
    std::vector<Frame> frames;
};

// The frame of an animated cursor at elapsed milliseconds; 0 when static.
int AnimationFrameAt(const Icon& icon, DWORD elapsed);

// Live-handle lookups: null for deleted, unknown or other-typed handles.
Object* Find(HGDIOBJ handle);
Bitmap* FindBitmap(HGDIOBJ handle);
Font* FindFont(HGDIOBJ handle);
Brush* FindBrush(HGDIOBJ handle);
Pen* FindPen(HGDIOBJ handle);
Region* FindRegion(HGDIOBJ handle);
Icon* FindIcon(HICON handle);
HICON AddIcon(Icon icon);

HGDIOBJ Register(Object* object);
HBITMAP NewBitmap(QImage image);

QFont ToQFont(const LOGFONT& logFont);
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb p) { return RGB(BYTE(qRed(p)), BYTE(qGreen(p)), BYTE(qBlue(p))); }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The window layer shows SetCursor's cursor on the widget under the mouse.
void SetCursorSink(std::function<void(HCURSOR)> sink);
QCursor ToQCursor(HCURSOR cursor);

// The QImage with an icon's mask applied (what DrawIcon shows).
QImage IconImage(const Icon& icon);

}  // namespace platform::gdi
