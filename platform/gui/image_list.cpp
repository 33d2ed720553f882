/*
 * Keeps equally sized pictures cut from bitmaps or icons, and draws them or hands them out as
 * icons. Create must succeed before anything can be added, since the Add methods require a handle.
 * Pictures from bitmaps pass through Masked, which turns a mask or key colour into alpha, so later
 * steps need only the one picture. A shared, locked map leads from handle to object, and the
 * ImageList_ functions use it to reach the same methods.
 */
#include "platform/gui/image_list.h"

#include <map>
#include <mutex>

#include "platform/gui/dc_impl.h"
#include "platform/gui/resources.h"

struct CImageList::Image {
    QImage picture;  // ARGB32: transparent where masked
};

namespace {
// Guards only the handle map, not the pictures. FromHandle releases it before returning, so the
// caller must keep the list alive while using the pointer.
std::mutex g_lock;
std::map<HIMAGELIST, CImageList*>& Lists()
{
    // Created on first use, so a list set up during static initialisation still finds a
    // constructed map.
    static std::map<HIMAGELIST, CImageList*> lists;
    return lists;
}
// Without useMask the picture keeps its own alpha. Otherwise each pixel becomes fully transparent
// or fully opaque: a mask pixel that is not black means transparent, and with no mask a pixel
// matching the key colour does.
QImage Masked(const QImage& colour, const QImage* mask, COLORREF maskColour, bool useMask)
{
    QImage out = colour.convertToFormat(QImage::Format_ARGB32);
    if (!useMask)
        return out;
    // The alpha byte is dropped here and in the comparison below, so only red, green and blue
    // decide a match.
    const QRgb key = platform::gdi::ToQColor(maskColour).rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            bool transparent = mask ? (mask->pixel(x, y) & 0xFFFFFF) != 0 : (line[x] & 0xFFFFFF) == key;
            line[x] = transparent ? 0 : (line[x] | 0xFF000000);
        }
    }
    return out;
}
}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int)
{
    // Old pictures and the old handle go first, even when the new size is then rejected.
    DeleteImageList();
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_cx = cx, m_cy = cy, m_flags = flags;
    // The handle is this object's own address, so it is unique among live lists and the object
    // must stay where it is while the handle is in use.
    m_handle = reinterpret_cast<HIMAGELIST>(this);
    std::lock_guard<std::mutex> guard(g_lock);
    Lists()[m_handle] = this;
    return TRUE;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    CBitmap strip;
    if (!strip.LoadBitmap(bitmapId))
        return FALSE;
    // The strip's height becomes the picture height; cx only sets where the strip is cut.
    SIZE s = GetBitmapSize(strip);
    if (!Create(cx, s.cy, mask == CLR_NONE ? ILC_COLOR32 : ILC_MASK, 0, grow))
        return FALSE;
    return Add(&strip, mask) >= 0;
}

// Frees the pictures in any case, but returns TRUE only if there was a handle to remove. A second
// call therefore returns FALSE.
BOOL CImageList::DeleteImageList()
{
    for (Image* i : m_images)
        delete i;
    m_images.clear();
    if (m_handle) {
        std::lock_guard<std::mutex> guard(g_lock);
        Lists().erase(m_handle);
        m_handle = nullptr;
        return TRUE;
    }
    return FALSE;
}

CImageList* CImageList::FromHandle(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Lists().find(list);
    return it != Lists().end() ? it->second : nullptr;
}

int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    auto* b = bitmap ? platform::gdi::FindBitmap(bitmap->m_hObject) : nullptr;
    auto* m = mask ? platform::gdi::FindBitmap(mask->m_hObject) : nullptr;
    if (!b || !m_handle)
        return -1;
    b->PullFromDib();
    int first = int(m_images.size());
    // Cuts whole cells only: a 50-pixel strip with 16-pixel cells gives pictures at 0, 16 and 32,
    // and the last 2 columns are dropped. A strip narrower than one cell still gives one picture,
    // because std::max raises the limit to m_cx and copy fills the area outside the bitmap.
    for (int x = 0; x + m_cx <= std::max(b->image.width(), m_cx); x += m_cx) {
        QImage part = b->image.copy(x, 0, m_cx, m_cy);
        QImage maskPart = m ? m->image.copy(x, 0, m_cx, m_cy) : QImage();
        m_images.push_back(new Image{Masked(part, m ? &maskPart : nullptr, 0, (m_flags & ILC_MASK) && m)});
        if (b->image.width() < m_cx)
            break;
    }
    return first;
}

int CImageList::Add(CBitmap* bitmap, COLORREF maskColour)
{
    auto* b = bitmap ? platform::gdi::FindBitmap(bitmap->m_hObject) : nullptr;
    if (!b || !m_handle)
        return -1;
    b->PullFromDib();
    int first = int(m_images.size());
    for (int x = 0; x + m_cx <= std::max(b->image.width(), m_cx); x += m_cx) {
        QImage part = b->image.copy(x, 0, m_cx, m_cy);
        // Without ILC_MASK, or with CLR_NONE, the key colour is ignored and the pixels keep their
        // alpha.
        m_images.push_back(new Image{Masked(part, nullptr, maskColour, (m_flags & ILC_MASK) && maskColour != CLR_NONE)});
        if (b->image.width() < m_cx)
            break;
    }
    return first;
}

int CImageList::Add(HICON icon)
{
    auto* i = platform::gdi::FindIcon(icon);
    if (!i || !m_handle)
        return -1;
    // Stretches to the cell size without keeping the proportions.
    QImage picture = platform::gdi::IconImage(*i).scaled(m_cx, m_cy);
    m_images.push_back(new Image{picture});
    return int(m_images.size()) - 1;
}

BOOL CImageList::Replace(int index, HICON icon)
{
    auto* i = platform::gdi::FindIcon(icon);
    if (!i || index < 0 || index >= int(m_images.size()))
        return FALSE;
    m_images[size_t(index)]->picture = platform::gdi::IconImage(*i).scaled(m_cx, m_cy);
    return TRUE;
}

BOOL CImageList::Remove(int index)
{
    // An index of -1 empties the list but keeps its handle, so pictures can be added again.
    if (index == -1) {
        for (Image* i : m_images)
            delete i;
        m_images.clear();
        return TRUE;
    }
    if (index < 0 || index >= int(m_images.size()))
        return FALSE;
    delete m_images[size_t(index)];
    // Later pictures move down by one, so indexes a caller has stored beyond this one must be
    // adjusted.
    m_images.erase(m_images.begin() + index);
    return TRUE;
}

BOOL CImageList::GetImageSize(int* cx, int* cy) const
{
    if (!m_handle)
        return FALSE;
    if (cx)
        *cx = m_cx;
    if (cy)
        *cy = m_cy;
    return TRUE;
}

// Builds a new icon from the picture's alpha; the caller owns it and must destroy it. Only alpha 0
// becomes transparent in the mask, so partly transparent pixels count as solid there.
HICON CImageList::ExtractIcon(int index) const
{
    if (index < 0 || index >= int(m_images.size()))
        return nullptr;
    platform::gdi::Icon icon;
    const QImage& p = m_images[size_t(index)]->picture;
    icon.colour = p;
    icon.mask = QImage(p.size(), QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            bool transparent = qAlpha(p.pixel(x, y)) == 0;
            icon.mask.setPixel(x, y, transparent ? 0xFFFFFFFF : 0xFF000000);
            // Black under a white mask pixel leaves the screen unchanged when an icon is drawn by
            // AND and then XOR. QImage copies on write, so the stored picture is not altered.
            if (transparent)
                icon.colour.setPixel(x, y, 0xFF000000);
        }
    icon.hotspot = QPoint(p.width() / 2, p.height() / 2);
    return platform::gdi::AddIcon(std::move(icon));
}

BOOL CImageList::Draw(CDC* dc, int index, POINT p, UINT style) const
{
    if (!dc || index < 0 || index >= int(m_images.size()))
        return FALSE;
    QImage picture = m_images[size_t(index)]->picture;
    // The background is filled in only if a colour is set and the caller did not ask for
    // ILD_TRANSPARENT. It is composed in a separate image, leaving the stored picture as it was.
    if (m_bk != CLR_NONE && !(style & ILD_TRANSPARENT)) {
        QImage filled(picture.size(), QImage::Format_ARGB32);
        filled.fill(platform::gdi::ToQColor(m_bk));
        QPainter painter(&filled);
        painter.drawImage(0, 0, picture);
        picture = filled;
    }
    HICON temp = nullptr;
    {
        platform::gdi::Icon icon;
        icon.colour = picture;
        temp = platform::gdi::AddIcon(std::move(icon));
    }
    BOOL ok = dc->DrawIconEx(p.x, p.y, temp, m_cx, m_cy, DI_IMAGE);
    // The temporary icon exists for this one call; the result is kept in ok so that the icon is
    // released whether or not drawing succeeded.
    DestroyIcon(temp);
    return ok;
}

COLORREF CImageList::SetBkColor(COLORREF colour)
{
    COLORREF previous = m_bk;
    m_bk = colour;
    return previous;
}

// An unknown handle gives FALSE here, and 0 or null in the two functions below.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
    CImageList* l = CImageList::FromHandle(list);
    return l ? l->Draw(CDC::FromHandle(dc), index, CPoint(x, y), style) : FALSE;
}
int ImageList_GetImageCount(HIMAGELIST list)
{
    CImageList* l = CImageList::FromHandle(list);
    return l ? l->GetImageCount() : 0;
}
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
    CImageList* l = CImageList::FromHandle(list);
    return l ? l->ExtractIcon(index) : nullptr;
}
