/*
 * Implements drawing state, selection, clipping, shapes and lines for device contexts, over either
 * a window's surface or the bitmap selected into a memory DC. An HDC is the address of an Impl,
 * and a lock-guarded set of live Impls decides whether a handle is still valid before it is
 * dereferenced. CDC methods look up the Impl, take the target image from Begin, draw through the
 * effective clip and viewport origin, and hand the touched area to End in device coordinates. The
 * free functions at the end mostly go through the DC's single cached wrapper, so both calling
 * styles share one state.
 */
#include "platform/gui/dc.h"

#include <QFontMetrics>
#include <mutex>
#include <unordered_set>

#include "platform/core/qt_text.h"
#include "platform/gui/dc_impl.h"
#include "platform/gui/window_surface.h"
#include "platform/gui/wnd.h"

using platform::gdi::FindBitmap;
using platform::gdi::ToQColor;

namespace {

// Guards the set of live DCs, not the state inside them; it is held just for an insert, an erase
// or a lookup.
std::mutex g_dcLock;
std::unordered_set<CDC::Impl*>& LiveDcs()
{
    // Allocated once and never freed, so a DC destroyed during static destruction can still remove
    // itself from a valid set.
    static auto* live = new std::unordered_set<CDC::Impl*>;
    return *live;
}

}  // namespace

CDC::Impl::Impl()
{
    // Stock objects give each kind a selection from the start, so the first SelectObject has a
    // previous handle to return.
    s.font = reinterpret_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    s.brush = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    s.pen = reinterpret_cast<HPEN>(GetStockObject(BLACK_PEN));
    std::lock_guard<std::mutex> guard(g_dcLock);
    LiveDcs().insert(this);
}

CDC::Impl::~Impl()
{
    {
        // Unregister before anything is torn down, so that lookups of this handle fail from here
        // on. The inner scope drops the lock before the remaining cleanup.
        std::lock_guard<std::mutex> guard(g_dcLock);
        LiveDcs().erase(this);
    }
    // Clears the wrapper's handle, so that when the wrapper is destroyed with this object its
    // DeleteDC finds nothing to do.
    if (wrapper)
        wrapper->Detach();
    // Only the bitmap made by CreateCompatibleDC belongs to the DC. Objects selected by callers
    // are held as plain handles and are left for the callers to delete.
    if (defaultBitmap)
        DeleteObject(defaultBitmap);
}

// Turns a handle into its Impl by looking the address up in the live set. The pointer is compared
// and not dereferenced, so a handle whose DC was deleted yields null.
CDC::Impl* CDC::Impl::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_dcLock);
    auto* impl = reinterpret_cast<Impl*>(dc);
    return LiveDcs().count(impl) ? impl : nullptr;
}

// Returns the image to draw on, or null when there is none. For a memory DC the image is first
// refreshed from the bitmap's DIB side; a caller that changes pixels must follow with End, while
// one that only reads them need not.
QImage* CDC::Impl::Begin()
{
    if (memory) {
        auto* b = FindBitmap(bitmap);
        if (!b)
            return nullptr;
        b->PullFromDib();
        return &b->image;
    }
    return platform::gui::WindowSurface(window);
}

// Publishes finished drawing. The area is in device coordinates and matters only for windows; a
// memory DC pushes its bitmap back without regard to it. Painters on the image are closed before
// this is called, which is why the drawing methods put them in an inner scope.
void CDC::Impl::End(const QRect& area)
{
    if (memory) {
        if (auto* b = FindBitmap(bitmap))
            b->PushToDib();
    } else if (window) {
        platform::gui::SurfaceDrawn(window, area);
    }
}

// Intersects the target's bounds with the base clip and the caller's clip, all in device
// coordinates. Starting from the target's rectangle means that a point inside the result is also a
// valid pixel index, which PlotPixel and SetPixel rely on.
QRegion CDC::Impl::EffectiveClip(const QImage& target) const
{
    QRegion r(target.rect());
    // The base clip lives outside the saved state, so neither SelectClipRgn(nullptr) nor RestoreDC
    // can widen drawing beyond it.
    if (hasBaseClip)
        r &= baseClip;
    if (s.hasClip)
        r &= s.clip;
    return r;
}

QFont CDC::Impl::CurrentFont() const
{
    // Falls back to the system font when the selected handle no longer resolves to a font.
    auto* f = platform::gdi::FindFont(s.font);
    if (!f)
        f = platform::gdi::FindFont(GetStockObject(SYSTEM_FONT));
    return f->font;
}

void CDC::Impl::Setup(QPainter& p, const QImage& target) const
{
    // The clip must be set before the translation: QPainter reads a clip region in its current
    // coordinates, and this one is in device coordinates. After the translate it would be shifted
    // by the origin a second time.
    p.setClipRegion(EffectiveClip(target));
    p.translate(s.origin);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

CDC::CDC() = default;

CDC::~CDC() { DeleteDC(); }

CDC::Impl* CDC::impl() const { return Impl::FromHandle(m_hDC); }

// Creates the wrapper on first use and returns the same one afterwards. The DC owns it, so callers
// must not delete it or keep it past the DC's life; its m_ownsHandle stays false, so it never
// deletes the DC.
CDC* CDC::FromHandle(HDC dc)
{
    Impl* impl = Impl::FromHandle(dc);
    if (!impl)
        return nullptr;
    if (!impl->wrapper) {
        impl->wrapper = std::make_unique<CDC>();
        impl->wrapper->m_hDC = impl->wrapper->m_hAttribDC = dc;
    }
    return impl->wrapper.get();
}

BOOL CDC::Attach(HDC dc)
{
    if (!Impl::FromHandle(dc))
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    // An attached handle is borrowed: DeleteDC and the destructor let go of it without destroying
    // the DC.
    m_ownsHandle = false;
    return TRUE;
}

// Gives up the handle without destroying the DC. If this object owned it, the caller now has to
// delete it.
HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_ownsHandle = false;
    return dc;
}

// Replaces whatever DC this object held with a new memory DC that it owns. The argument is
// ignored, since memory DCs here do not vary with a reference DC.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    DeleteDC();
    auto* impl = new Impl;
    impl->memory = true;
    // A 1x1 bitmap keeps the selection valid until the caller selects a real one. It is remembered
    // separately so that the destructor can free it whatever is selected by then.
    impl->defaultBitmap = ::CreateBitmap(1, 1, 1, 32, nullptr);
    impl->bitmap = impl->defaultBitmap;
    m_hDC = m_hAttribDC = impl->Handle();
    m_ownsHandle = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // The Impl and the ownership flag are read first because Detach clears both the handle and the
    // flag. A borrowed DC is merely released, and that also returns TRUE.
    Impl* i = impl();
    bool owned = m_ownsHandle;
    Detach();
    if (owned && i)
        delete i;
    return TRUE;
}

// Selection.
HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    Impl* i = impl();
    auto* o = platform::gdi::Find(object);
    if (!i || !o)
        return nullptr;
    HGDIOBJ previous = nullptr;
    // The object's own type picks the slot to replace. No ownership is taken, so the object has to
    // outlive its selection, and callers normally select the returned previous one back.
    switch (o->type) {
    case OBJ_FONT:
        previous = reinterpret_cast<HGDIOBJ>(i->s.font);
        i->s.font = reinterpret_cast<HFONT>(object);
        break;
    case OBJ_BRUSH:
        previous = reinterpret_cast<HGDIOBJ>(i->s.brush);
        i->s.brush = reinterpret_cast<HBRUSH>(object);
        break;
    case OBJ_PEN:
        previous = reinterpret_cast<HGDIOBJ>(i->s.pen);
        i->s.pen = reinterpret_cast<HPEN>(object);
        break;
    case OBJ_BITMAP:
        // Only memory DCs accept a bitmap; a window DC's target is fixed to the window's surface.
        if (!i->memory)
            return nullptr;
        previous = reinterpret_cast<HGDIOBJ>(i->bitmap);
        i->bitmap = reinterpret_cast<HBITMAP>(object);
        break;
    case OBJ_REGION:
        // A region is copied into the clip instead of being kept as a selection, so there is no
        // previous region. The value returned is a region code cast to a handle and must not be
        // used as an object.
        SelectClipRgn(CRgn::FromHandle(reinterpret_cast<HRGN>(object)));
        return reinterpret_cast<HGDIOBJ>(SIMPLEREGION);
    default:
        return nullptr;
    }
    return previous;
}

CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    if (!object)
        return nullptr;
    HGDIOBJ previous = SelectObject(object->m_hObject);
    // The kind of the previous object decides which wrapper class to return; anything other than
    // these four kinds gives null.
    switch (GetObjectType(previous)) {
    case OBJ_FONT: return CFont::FromHandle(reinterpret_cast<HFONT>(previous));
    case OBJ_BRUSH: return CBrush::FromHandle(reinterpret_cast<HBRUSH>(previous));
    case OBJ_PEN: return CPen::FromHandle(reinterpret_cast<HPEN>(previous));
    case OBJ_BITMAP: return CBitmap::FromHandle(reinterpret_cast<HBITMAP>(previous));
    default: return nullptr;
    }
}

// The typed overloads can cast the result directly, because an object of a given kind replaces one
// of the same kind. A null argument selects nothing and returns null.
CPen* CDC::SelectObject(CPen* pen)
{
    return pen ? CPen::FromHandle(reinterpret_cast<HPEN>(SelectObject(pen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* brush)
{
    return brush ? CBrush::FromHandle(reinterpret_cast<HBRUSH>(SelectObject(brush->m_hObject))) : nullptr;
}
CFont* CDC::SelectObject(CFont* font)
{
    return font ? CFont::FromHandle(reinterpret_cast<HFONT>(SelectObject(font->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? CBitmap::FromHandle(reinterpret_cast<HBITMAP>(SelectObject(bitmap->m_hObject))) : nullptr;
}
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ stock = GetStockObject(index);
    HGDIOBJ previous = SelectObject(stock);
    switch (GetObjectType(previous)) {
    case OBJ_FONT: return CFont::FromHandle(reinterpret_cast<HFONT>(previous));
    case OBJ_BRUSH: return CBrush::FromHandle(reinterpret_cast<HBRUSH>(previous));
    case OBJ_PEN: return CPen::FromHandle(reinterpret_cast<HPEN>(previous));
    default: return nullptr;
    }
}

CFont* CDC::GetCurrentFont() const { return impl() ? CFont::FromHandle(impl()->s.font) : nullptr; }
CBitmap* CDC::GetCurrentBitmap() const { return impl() ? CBitmap::FromHandle(impl()->bitmap) : nullptr; }
CBrush* CDC::GetCurrentBrush() const { return impl() ? CBrush::FromHandle(impl()->s.brush) : nullptr; }
CPen* CDC::GetCurrentPen() const { return impl() ? CPen::FromHandle(impl()->s.pen) : nullptr; }

// Generates a setter that stores the value as given, without range checks, and returns the
// previous one. With no live DC it returns zero, which for a colour cannot be told apart from
// black.
#define DC_STATE_SETTER(name, field, type)                                                         \
    type CDC::name(type value)                                                                     \
    {                                                                                              \
        Impl* i = impl();                                                                          \
        if (!i)                                                                                    \
            return type{};                                                                         \
        type previous = i->s.field;                                                                \
        i->s.field = value;                                                                        \
        return previous;                                                                           \
    }
DC_STATE_SETTER(SetTextColor, text, COLORREF)
DC_STATE_SETTER(SetBkColor, bk, COLORREF)
DC_STATE_SETTER(SetBkMode, bkMode, int)
DC_STATE_SETTER(SetROP2, rop2, int)
DC_STATE_SETTER(SetStretchBltMode, stretchMode, int)
DC_STATE_SETTER(SetTextAlign, align, UINT)
#undef DC_STATE_SETTER

COLORREF CDC::GetTextColor() const { return impl() ? impl()->s.text : 0; }
COLORREF CDC::GetBkColor() const { return impl() ? impl()->s.bk : 0; }
int CDC::GetBkMode() const { return impl() ? impl()->s.bkMode : 0; }

// Sets the device position of logical (0, 0). The clip is stored in device coordinates, so moving
// the origin leaves an existing clip where it is.
CPoint CDC::SetViewportOrg(int x, int y)
{
    Impl* i = impl();
    if (!i)
        return CPoint();
    CPoint previous(i->s.origin.x(), i->s.origin.y());
    i->s.origin = QPoint(x, y);
    return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint p = GetViewportOrg();
    return SetViewportOrg(p.x + dx, p.y + dy);
}

CPoint CDC::GetViewportOrg() const
{
    Impl* i = impl();
    return i ? CPoint(i->s.origin.x(), i->s.origin.y()) : CPoint();
}

// Pushes a copy of the state and returns the new depth, so the first save returns 1; 0 means
// failure.
int CDC::SaveDC()
{
    Impl* i = impl();
    if (!i)
        return 0;
    i->saved.push_back(i->s);
    return int(i->saved.size());
}

BOOL CDC::RestoreDC(int saved)
{
    Impl* i = impl();
    if (!i || i->saved.empty())
        return FALSE;
    // Positive levels count from 1 and negative ones back from the newest. With three saves, 1
    // gives index 0 and -1 gives index 2. A negative level that reaches too far, such as -5, wraps
    // to a huge unsigned value and is refused by the range check.
    size_t index = saved < 0 ? i->saved.size() + size_t(saved) : size_t(saved - 1);
    if (saved == 0 || index >= i->saved.size())
        return FALSE;
    i->s = i->saved[index];
    // Drops the restored level together with all saved after it, so the same level cannot be
    // restored twice.
    i->saved.resize(index);
    return TRUE;
}

namespace {
// Classifies by rectangle count: none is NULLREGION, one is SIMPLEREGION and more is
// COMPLEXREGION.
int RegionKind(const QRegion& r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }
}  // namespace

int CDC::SelectClipRgn(CRgn* region)
{
    Impl* i = impl();
    if (!i)
        return RGN_ERROR;
    // The region is taken as device coordinates, with no origin added. Null, or a handle that is
    // not a region, removes the caller's clip.
    auto* r = region ? platform::gdi::FindRegion(region->m_hObject) : nullptr;
    if (!r) {
        i->s.hasClip = false;
        i->s.clip = QRegion();
        return SIMPLEREGION;
    }
    i->s.hasClip = true;
    // Stores a copy, so the caller may change or delete the region afterwards.
    i->s.clip = r->region;
    return RegionKind(r->region);
}

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    Impl* i = impl();
    if (!i)
        return RGN_ERROR;
    // Converts logical to device coordinates: with origin (10, 0), a span of 0 to 20 becomes 10 to
    // 30. Reversed edges are clamped to zero size, which makes the area, and then the clip, empty.
    QRegion area(QRect(l, t, std::max(0, r - l), std::max(0, b - t)).translated(i->s.origin));
    // With no clip yet, start from the whole target so that there is something to intersect. Begin
    // is used here only to learn the size.
    if (!i->s.hasClip) {
        QImage* target = i->Begin();
        i->s.clip = target ? QRegion(target->rect()) : area;
        i->s.hasClip = true;
    }
    i->s.clip &= area;
    return RegionKind(i->s.clip);
}

int CDC::ExcludeClipRect(int l, int t, int r, int b)
{
    Impl* i = impl();
    if (!i)
        return RGN_ERROR;
    // Subtraction needs an explicit region, so the absent clip is first made into the full target.
    // Without a target it becomes empty, which leaves nothing visible.
    if (!i->s.hasClip) {
        QImage* target = i->Begin();
        i->s.clip = target ? QRegion(target->rect()) : QRegion();
        i->s.hasClip = true;
    }
    // Cutting a hole out of the middle leaves several rectangles, so the result is then
    // COMPLEXREGION.
    i->s.clip -= QRegion(QRect(l, t, std::max(0, r - l), std::max(0, b - t)).translated(i->s.origin));
    return RegionKind(i->s.clip);
}

int CDC::GetClipBox(RECT* box) const
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!box || !target)
        return RGN_ERROR;
    // The clip is computed in device coordinates, so the box is shifted back by the origin to give
    // the caller logical ones.
    QRegion clip = i->EffectiveClip(*target);
    *box = platform::gdi::FromQRect(clip.boundingRect().translated(-i->s.origin));
    return RegionKind(clip);
}

BOOL CDC::PtVisible(int x, int y) const
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    return target && i->EffectiveClip(*target).contains(QPoint(x, y) + i->s.origin);
}

int CDC::GetDeviceCaps(int index) const
{
    // Answers describe the screen, whatever this DC draws on. NUMCOLORS is -1, the GDI convention
    // for devices with more than 8 bits per pixel; unknown indexes return 0.
    switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return platform::ScreenBitsPerPixel();
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | (platform::ScreenHasPalette() ? RC_PALETTE : 0);
    case LOGPIXELSX:
    case LOGPIXELSY: return platform::ScreenDpi();
    default: return 0;
    }
}

// Filling.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    Impl* i = impl();
    if (!i)
        return;
    i->s.bk = colour;  // as ExtTextOut(ETO_OPAQUE) leaves it
    QImage* target = i->Begin();
    if (!target || cx == 0 || cy == 0)
        return;
    // Negative extents are allowed and run back from the given point: x = 10 with cx = -1 covers
    // column 9. Draw3dRect depends on this.
    QRect r = QRect(x, y, cx, cy).normalized();
    {
        QPainter p(target);
        i->Setup(p, *target);
        // Source mode writes the colour over the old pixels instead of blending with them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, ToQColor(colour));
    }
    i->End(r.translated(i->s.origin));
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (rect)
        FillSolidRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, colour);
}

void CDC::FillRect(const RECT* rect, HBRUSH brush)
{
    Impl* i = impl();
    auto* b = platform::gdi::FindBrush(brush);
    // A null brush, like an unknown one, draws nothing.
    if (!i || !rect || !b || b->logBrush.lbStyle == BS_NULL)
        return;
    QImage* target = i->Begin();
    QRect r = platform::gdi::ToQRect(*rect);
    if (!target || r.isEmpty())
        return;
    {
        QPainter p(target);
        i->Setup(p, *target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (b->logBrush.lbStyle == BS_PATTERN) {
            if (auto* pattern = FindBitmap(b->pattern)) {
                // The pattern is anchored at the device origin.
                QBrush qb(pattern->image);
                // Cancels the translation made by Setup: with origin (5, 3) the pattern is moved
                // by (-5, -3). Without it the tiles would move with the origin, and neighbouring
                // areas painted under different origins would not line up.
                qb.setTransform(QTransform::fromTranslate(-i->s.origin.x(), -i->s.origin.y()));
                p.fillRect(r, qb);
            }
        } else {
            p.fillRect(r, ToQColor(b->logBrush.lbColor));
        }
    }
    i->End(r.translated(i->s.origin));
}

void CDC::FillRect(const RECT* rect, CBrush* brush)
{
    if (brush)
        FillRect(rect, reinterpret_cast<HBRUSH>(brush->m_hObject));
}

void CDC::FrameRect(const RECT* rect, CBrush* brush)
{
    if (!rect || !brush)
        return;
    CRect r(*rect);
    if (r.IsRectEmpty())
        return;
    // Four strips one unit thick, all inside the rectangle because right and bottom are exclusive.
    // They overlap at the corners, which does no harm with an opaque fill.
    CRect sides[] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (auto& s : sides)
        FillRect(&s, brush);
}

void CDC::InvertRect(const RECT* rect)
{
    if (rect)
        PatBlt(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

// For a 10 by 10 box at (0, 0), the top and left lines cover 0 to 8, while the right and bottom
// lines fill column 9 and row 9 completely. The top-right and bottom-left corners therefore take
// the bottomRight colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
                   bottomRight);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags)
{
    if (!rect || !impl())
        return FALSE;
    // Each FillSolidRect call changes the background colour, so it is saved here and put back at
    // the end.
    COLORREF saveBk = GetBkColor();
    CRect r(*rect);
    // Draws one ring and then shrinks the area by the sides that were drawn, so the inner ring
    // lands just inside the outer one. Right and bottom come last and win the shared corners.
    auto side = [&](CRect& area, COLORREF tl, COLORREF br) {
        if (flags & BF_LEFT)
            FillSolidRect(area.left, area.top, 1, area.Height(), tl);
        if (flags & BF_TOP)
            FillSolidRect(area.left, area.top, area.Width(), 1, tl);
        if (flags & BF_RIGHT)
            FillSolidRect(area.right - 1, area.top, 1, area.Height(), br);
        if (flags & BF_BOTTOM)
            FillSolidRect(area.left, area.bottom - 1, area.Width(), 1, br);
        area.DeflateRect((flags & BF_LEFT) ? 1 : 0, (flags & BF_TOP) ? 1 : 0, (flags & BF_RIGHT) ? 1 : 0,
                         (flags & BF_BOTTOM) ? 1 : 0);
    };
    const bool flat = (flags & (BF_FLAT | BF_MONO)) != 0;
    if (edge & BDR_OUTER) {
        if (flat)
            side(r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW),
                 GetSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW));
        else if (edge & BDR_RAISEDOUTER)
            side(r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        else
            side(r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    }
    if (edge & BDR_INNER) {
        if (flat)
            side(r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE),
                 GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
        else if (edge & BDR_RAISEDINNER)
            side(r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
        else
            side(r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    // By now r is what the rings left over. With both rings on all four sides, a 0 to 20 span has
    // become 2 to 18; BF_ADJUST hands that same interior back to the caller.
    if (flags & BF_MIDDLE)
        FillSolidRect(&r, GetSysColor(flat && (flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    SetBkColor(saveBk);
    return TRUE;
}

BOOL CDC::DrawFrameControl(RECT* rect, UINT type, UINT state)
{
    // Only push buttons are supported; any other request returns FALSE with nothing drawn.
    if (!rect || !impl() || type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH))
        return FALSE;
    FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    if (state & DFCS_PUSHED)
        Draw3dRect(rect, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DSHADOW));
    else
        DrawEdge(rect, EDGE_RAISED, BF_RECT);
    return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b)
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!target)
        return FALSE;
    auto* pen = platform::gdi::FindPen(i->s.pen);
    auto* brush = platform::gdi::FindBrush(i->s.brush);
    QRect area(l, t, r - l, b - t);
    {
        QPainter p(target);
        i->Setup(p, *target);
        // Only a solid brush fills; with any other the interior keeps its pixels. The frame is
        // painted afterwards and covers the edge of the fill.
        if (brush && brush->logBrush.lbStyle == BS_SOLID)
            p.fillRect(area, ToQColor(brush->logBrush.lbColor));
        if (pen && pen->logPen.lopnStyle != PS_NULL) {
            int w = std::max<LONG>(1, pen->logPen.lopnWidth.x);
            QColor c = ToQColor(pen->logPen.lopnColor);
            // The frame is built from filled strips so that a thick pen grows inwards and stays
            // within the box. For a 0 to 10 span and width 2, the right strip covers columns 8 and
            // 9.
            p.fillRect(QRect(l, t, r - l, w), c);
            p.fillRect(QRect(l, b - w, r - l, w), c);
            p.fillRect(QRect(l, t, w, b - t), c);
            p.fillRect(QRect(r - w, t, w, b - t), c);
        }
    }
    i->End(area.translated(i->s.origin));
    return TRUE;
}

namespace {

// Shared body for the QPainter shapes: maps the selected pen and brush to painter settings, runs
// the callback, then reports the bounds. The callback and the bounds both use logical coordinates.
// Pen widths below 1 are drawn as 1.
template <typename Shape>
BOOL PaintShape(CDC::Impl* i, const QRect& bounds, Shape shape)
{
    QImage* target = i ? i->Begin() : nullptr;
    if (!target)
        return FALSE;
    auto* pen = platform::gdi::FindPen(i->s.pen);
    auto* brush = platform::gdi::FindBrush(i->s.brush);
    {
        QPainter p(target);
        i->Setup(p, *target);
        if (pen && pen->logPen.lopnStyle != PS_NULL)
            p.setPen(QPen(ToQColor(pen->logPen.lopnColor), std::max<LONG>(1, pen->logPen.lopnWidth.x)));
        else
            p.setPen(Qt::NoPen);
        if (brush && brush->logBrush.lbStyle == BS_SOLID)
            p.setBrush(ToQColor(brush->logBrush.lbColor));
        else
            p.setBrush(Qt::NoBrush);
        shape(p);
    }
    i->End(bounds.translated(i->s.origin));
    return TRUE;
}

}  // namespace

BOOL CDC::Ellipse(int l, int t, int r, int b)
{
    // QPainter's one-pixel outline reaches one pixel beyond the rectangle's width and height, so
    // both are reduced by one. For 0 to 10 the shape is 9 wide and touches pixels 0 to 9; the
    // reported bounds add that pixel back.
    QRect area(l, t, r - l - 1, b - t - 1);
    return PaintShape(impl(), area.adjusted(0, 0, 1, 1), [&](QPainter& p) { p.drawEllipse(area); });
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h)
{
    QRect area(l, t, r - l - 1, b - t - 1);
    // w and h are the full size of the corner ellipse, while QPainter wants radii, so 8 by 6
    // becomes 4 by 3.
    return PaintShape(impl(), area.adjusted(0, 0, 1, 1),
                      [&](QPainter& p) { p.drawRoundedRect(area, w / 2.0, h / 2.0); });
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int k = 0; k < count; ++k)
        poly << QPoint(points[k].x, points[k].y);
    // drawPolygon joins the last point to the first, so callers need not repeat it.
    return PaintShape(impl(), poly.boundingRect(), [&](QPainter& p) { p.drawPolygon(poly); });
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    auto* r = region ? platform::gdi::FindRegion(region->m_hObject) : nullptr;
    if (!r || !brush)
        return FALSE;
    // A region is a set of separate rectangles, so each is filled on its own and no pixel is
    // painted twice. The region is in logical coordinates here, since FillRect adds the origin.
    for (const QRect& rect : r->region) {
        RECT rc = platform::gdi::FromQRect(rect);
        FillRect(&rc, brush);
    }
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    Impl* i = impl();
    return i ? FillRgn(region, CBrush::FromHandle(i->s.brush)) : FALSE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int w, int h)
{
    auto* r = region ? platform::gdi::FindRegion(region->m_hObject) : nullptr;
    if (!r || !brush)
        return FALSE;
    // Keeps the points that still lie in the region when moved by w sideways or h up or down;
    // subtracting them leaves the border. With w = 1, a span of columns 0 to 9 has 1 to 8 as its
    // inside, so columns 0 and 9 are framed.
    QRegion inner = r->region.translated(w, 0) & r->region.translated(-w, 0) & r->region.translated(0, h) &
                    r->region.translated(0, -h);
    CRgn frame;
    // The empty rectangle exists only to create a region object whose contents can be replaced on
    // the next line.
    frame.CreateRectRgn(0, 0, 0, 0);
    platform::gdi::FindRegion(frame.m_hObject)->region = r->region - inner;
    return FillRgn(&frame, brush);
}

// Lines and pixels.
namespace {

// Combines pen and destination colours bit by bit, forcing alpha to opaque since inverting or
// XORing it would make pixels transparent. R2_NOT turns 0xFF00FF00 into 0xFFFF00FF, and applying
// it again restores the original. Modes not listed copy the pen.
QRgb ApplyRop2(int rop2, QRgb pen, QRgb dst)
{
    switch (rop2) {
    case R2_BLACK: return 0xFF000000;
    case R2_WHITE: return 0xFFFFFFFF;
    case R2_NOT: return (~dst & 0xFFFFFF) | 0xFF000000;
    case R2_XORPEN: return ((pen ^ dst) & 0xFFFFFF) | 0xFF000000;
    default: return pen | 0xFF000000;
    }
}

void PlotPixel(QImage& target, const QRegion& clip, int x, int y, int rop2, QRgb pen)
{
    // This is also the bounds check for the raw scan line access below, so callers must pass a
    // clip already limited to the target, as EffectiveClip returns.
    if (!clip.contains(QPoint(x, y)))
        return;
    auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
    line[x] = ApplyRop2(rop2, pen, line[x]);
}

}  // namespace

CPoint CDC::MoveTo(int x, int y)
{
    Impl* i = impl();
    if (!i)
        return CPoint();
    CPoint previous(i->s.position.x(), i->s.position.y());
    i->s.position = QPoint(x, y);
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!target)
        return FALSE;
    auto* pen = platform::gdi::FindPen(i->s.pen);
    QPoint from = i->s.position;
    // The position advances even when a null pen draws nothing, so a following LineTo continues
    // from the right point.
    i->s.position = QPoint(x, y);
    if (!pen || pen->logPen.lopnStyle == PS_NULL)
        return TRUE;
    const QRgb colour = ToQColor(pen->logPen.lopnColor).rgb();
    const QRegion clip = i->EffectiveClip(*target);
    const QPoint o = i->s.origin;
    // Bresenham from the start up to, not including, the end point.
    int x0 = from.x(), y0 = from.y();
    int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    // err tracks the distance from the ideal line. From (0, 0) to (3, 1), dx is 3, dy is -1 and
    // err starts at 2; the loop plots (0, 0), (1, 0) and (2, 1), then stops on reaching (3, 1).
    int err = dx + dy;
    const int width = std::max<LONG>(1, pen->logPen.lopnWidth.x);
    int step = 0;
    while (x0 != x || y0 != y) {
        bool dotted = pen->logPen.lopnStyle == PS_DOT && (step & 1);
        // Dashes repeat every 12 steps, 8 drawn and 4 skipped; dots skip every odd step. The count
        // restarts with each LineTo call.
        bool dashed = pen->logPen.lopnStyle == PS_DASH && (step % 12) >= 8;
        if (!dotted && !dashed)
            for (int wy = 0; wy < width; ++wy)
                for (int wx = 0; wx < width; ++wx)
                    PlotPixel(*target, clip, x0 + o.x() + wx - width / 2, y0 + o.y() + wy - width / 2, i->s.rop2,
                              colour);
        ++step;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    // Widened by the pen width on every side so that the stamps at both ends fall inside the
    // reported area.
    i->End(QRect(from, QPoint(x, y)).normalized().adjusted(-width, -width, width, width).translated(o));
    return TRUE;
}

void CDC::DrawFocusRect(const RECT* rect)
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!target || !rect)
        return;
    const QRegion clip = i->EffectiveClip(*target);
    const QPoint o = i->s.origin;
    CRect r(*rect);
    // Inverts every second pixel, so drawing the same rectangle again erases it.
    for (int x = r.left; x < r.right; x += 2) {
        PlotPixel(*target, clip, x + o.x(), r.top + o.y(), R2_NOT, 0);
        PlotPixel(*target, clip, x + o.x(), r.bottom - 1 + o.y(), R2_NOT, 0);
    }
    // Starts two rows down to continue the alternation from the top corner, and stops before the
    // bottom row, whose pixels are already done and would be inverted back.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        PlotPixel(*target, clip, r.left + o.x(), y + o.y(), R2_NOT, 0);
        PlotPixel(*target, clip, r.right - 1 + o.x(), y + o.y(), R2_NOT, 0);
    }
    i->End(platform::gdi::ToQRect(*rect).translated(o));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!target)
        return COLORREF(-1);
    QPoint p = QPoint(x, y) + i->s.origin;
    // A clipped point returns -1 and leaves the image untouched.
    if (!i->EffectiveClip(*target).contains(p))
        return COLORREF(-1);
    reinterpret_cast<QRgb*>(target->scanLine(p.y()))[p.x()] = ToQColor(colour).rgb();
    i->End(QRect(p, QSize(1, 1)));
    return colour;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    Impl* i = impl();
    QImage* target = i ? i->Begin() : nullptr;
    if (!target)
        return COLORREF(-1);
    QPoint p = QPoint(x, y) + i->s.origin;
    // Reading is limited by the image bounds alone, so a pixel outside the clip can still be read.
    if (!target->rect().contains(p))
        return COLORREF(-1);
    return platform::gdi::FromQRgb(reinterpret_cast<const QRgb*>(target->constScanLine(p.y()))[p.x()]);
}

// Free-function forms.
HDC CreateCompatibleDC(HDC)
{
    auto* dc = new CDC;
    dc->CreateCompatibleDC(nullptr);
    // Detach takes the new DC out of the temporary object; otherwise deleting that object would
    // destroy the DC. The caller then owns the handle and frees it with DeleteDC.
    HDC h = dc->Detach();
    delete dc;
    return h;
}

BOOL DeleteDC(HDC dc)
{
    CDC::Impl* impl = CDC::Impl::FromHandle(dc);
    if (!impl)
        return FALSE;
    // Deletes the DC whoever holds it; the destructor also takes the cached wrapper with it.
    delete impl;
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->SelectObject(object) : nullptr;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    CDC* w = CDC::FromHandle(dc);
    // A null or dead source handle reaches the member function as a null CDC pointer.
    return w ? w->BitBlt(x, y, width, height, CDC::FromHandle(source), sx, sy, rop) : FALSE;
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                DWORD rop)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->StretchBlt(x, y, width, height, CDC::FromHandle(source), sx, sy, sw, sh, rop) : FALSE;
}

int GetDeviceCaps(HDC dc, int index)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->GetDeviceCaps(index) : 0;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size)
{
    CDC* w = CDC::FromHandle(dc);
    if (!w || !size)
        return FALSE;
    *size = w->GetTextExtent(text, count);
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->TextOut(x, y, text, count) : FALSE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    CDC* w = CDC::FromHandle(dc);
    if (!w)
        return 0;
    w->FillRect(rect, brush);
    return 1;
}

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->DrawText(text, count, rect, format) : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->SetTextColor(colour) : 0;
}

int SetBkMode(HDC dc, int mode)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->SetBkMode(mode) : 0;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT flags)
{
    CDC* w = CDC::FromHandle(dc);
    return w ? w->DrawIconEx(x, y, icon, width, height, flags) : FALSE;
}

BOOL DrawState(HDC dc, HBRUSH brush, void*, LPARAM data, WPARAM, int x, int y, int cx, int cy, UINT flags)
{
    CDC* w = CDC::FromHandle(dc);
    if (!w)
        return FALSE;
    // The image type sits in the low four bits, so state flags such as DSS_DISABLED must be masked
    // off before comparing. Every type other than DST_BITMAP is treated as an icon.
    if ((flags & 0xF) == DST_BITMAP)
        return w->DrawState(CPoint(x, y), CSize(cx, cy), reinterpret_cast<HBITMAP>(data), flags, brush);
    return w->DrawState(CPoint(x, y), CSize(cx, cy), reinterpret_cast<HICON>(data), flags, brush);
}
