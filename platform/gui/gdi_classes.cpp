/*
 * Turns calls on the wrapper classes into calls on the handle functions and keeps the resulting
 * handle in m_hObject. Creation goes through Attach, so a null handle from a failed call comes
 * back as FALSE. Destruction goes through DeleteObject, which detaches before it frees. FromHandle
 * takes another path: it returns a cached wrapper that borrows the handle and leaves it alive when
 * the wrapper is destroyed.
 */
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/resources.h"

CGdiObject::~CGdiObject() { DeleteObject(); }

// A null handle leaves the wrapper as it was. Any other value replaces the stored one without
// deleting the old object, so call DeleteObject or Detach first on a wrapper already in use.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (!object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach clears m_hObject first, so a later call or the destructor finds null and does not
    // delete the handle twice.
    BOOL ok = ::DeleteObject(Detach());
    return ok;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    // A stock object survives DeleteObject, so the wrapper may hold it.
    return Attach(::GetStockObject(index));
}

namespace {

// Wrappers handed out by FromHandle: one per handle, never owning it.
template <typename Wrapper, typename Handle>
Wrapper* TemporaryWrapper(Handle handle)
{
    if (!handle)
        return nullptr;
    // Detaching here means the base destructor sees a null handle and the borrowed object
    // survives.
    struct NonOwning : Wrapper {
        ~NonOwning() override { this->Detach(); }
    };
    // Statics of a template: each wrapper type has its own map. Entries are not erased, so a
    // returned pointer stays valid until exit.
    static std::mutex lock;
    static std::map<void*, std::unique_ptr<NonOwning>> wrappers;
    std::lock_guard<std::mutex> guard(lock);
    auto& w = wrappers[reinterpret_cast<void*>(handle)];
    if (!w)
        w = std::make_unique<NonOwning>();
    // Set again on each call, because a caller may have detached the cached wrapper since the last
    // one.
    w->m_hObject = reinterpret_cast<HGDIOBJ>(handle);
    return w.get();
}

}  // namespace

CPen* CPen::FromHandle(HPEN pen) { return TemporaryWrapper<CPen>(pen); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return TemporaryWrapper<CBrush>(brush); }
CFont* CFont::FromHandle(HFONT font) { return TemporaryWrapper<CFont>(font); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return TemporaryWrapper<CBitmap>(bitmap); }
CRgn* CRgn::FromHandle(HRGN region) { return TemporaryWrapper<CRgn>(region); }

BOOL CPen::CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    return bitmap ? Attach(::CreatePatternBrush(*bitmap)) : FALSE;
}
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::CreateSolidBrush(GetSysColor(index))); }

BOOL CFont::CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirect(font)); }

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* face, CDC* dc)
{
    LOGFONT lf{};
    int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : platform::ScreenDpi();
    // 720 is 72 points per inch times ten, and adding 360 rounds to nearest: 90 (9 points) at 96
    // dpi gives 9000 / 720 = 12, stored as -12. The minus sign asks for character height, not cell
    // height.
    lf.lfHeight = -((pointSizeTenths * dpi + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // lf starts zeroed and the last byte is not written, so a long name is cut but still
    // terminated.
    if (face)
        std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* face)
{
    LOGFONT lf{height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
               outPrecision, clipPrecision, quality, pitchAndFamily, {}};
    if (face)
        std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::LoadBitmap(UINT resourceId) { return LoadBitmap(MAKEINTRESOURCE(resourceId)); }
BOOL CBitmap::LoadBitmap(const char* name) { return Attach(::LoadBitmap(AfxGetResourceHandle(), name)); }

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    return Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    // The result goes into this wrapper's region, which must already exist. A null b is fine for
    // RGN_COPY.
    return ::CombineRgn(*this, a ? HRGN(*a) : nullptr, b ? HRGN(*b) : nullptr, mode);
}
BOOL CRgn::SetRectRgn(int l, int t, int r, int b) { return ::SetRectRgn(*this, l, t, r, b); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(*this, dx, dy); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(*this, x, y); }
int CRgn::GetRgnBox(RECT* box) const { return ::GetRgnBox(*this, box); }
