/*
 * Keeps the objects behind GDI handles and implements the functions that create, query, change and
 * delete them, using Qt images, fonts and regions. A handle is the object's address; Register or
 * AddIcon enters it in a live table, and the Find functions check that table before the address is
 * used. Icons and cursors have a table apart from the other objects. Bitmap code works on a
 * top-down QImage, so functions that touch pixels call PullFromDib before reading and PushToDib
 * after writing to keep a bottom-up section's own memory in step.
 */
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/core/qt_text.h"
#include "platform/gui/gdi_internal.h"

namespace platform::gdi {
namespace {

// Guards the two live tables, not the objects themselves. The Find functions release it before
// returning, so a caller must keep other threads from deleting the object while it uses the
// pointer.
std::recursive_mutex& Lock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}
// The tables outlive static destruction: objects may be deleted at exit.
std::unordered_set<Object*>& Live()
{
    static auto* live = new std::unordered_set<Object*>;
    return *live;
}
std::unordered_set<Icon*>& LiveIcons()
{
    static auto* live = new std::unordered_set<Icon*>;
    return *live;
}

// The type tag is compared before the cast, so a handle of another kind gives null instead of a
// wrongly typed pointer.
template <typename T>
T* FindTyped(HGDIOBJ handle, DWORD type)
{
    Object* o = Find(handle);
    return o && o->type == type ? static_cast<T*>(o) : nullptr;
}

// Faces that stand for the Chinese system fonts (compared as GBK bytes).
bool IsChineseOrUnknownFace(const std::string& face)
{
    if (face.empty())
        return true;
    // One byte outside ASCII is enough to count as a Chinese face; the name is not decoded.
    for (unsigned char c : face)
        if (c >= 0x80)
            return true;
    static const char* const latinMapped[] = {"SimSun", "NSimSun", "SimHei", "Microsoft YaHei", "KaiTi",
                                              "FangSong", "System", "MS Sans Serif", "MS Shell Dlg",
                                              "MS Shell Dlg 2", "Fixedsys", "Terminal"};
    for (const char* name : latinMapped)
        if (strcasecmp(face.c_str(), name) == 0)
            return true;
    // Reached by plain ASCII names not in the list above: they keep their own face only if Qt has
    // that family installed.
    return !QFontDatabase::families().contains(ToQString(face), Qt::CaseInsensitive);
}

}  // namespace

// Brings in what the program wrote through the section's pointer. Rows are reversed: with 3 rows,
// image row 0 comes from memory row 2. Does nothing for bitmaps without dibBits, whose image is
// the only pixel store.
void Bitmap::PullFromDib()
{
    if (!bottomUp || !dibBits)
        return;
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), dibBits + stride * (h - 1 - y), size_t(stride));
}

// The reverse copy, needed after a change to image so that the program sees it through its
// pointer. It overwrites the whole section, so pull first or bytes written there since the last
// pull are lost.
void Bitmap::PushToDib()
{
    if (!bottomUp || !dibBits)
        return;
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0; y < h; ++y)
        std::memcpy(dibBits + stride * (h - 1 - y), image.constScanLine(y), size_t(stride));
}

// The address is only compared with the table, not dereferenced, so a deleted or made-up handle
// can be passed and gives null.
Object* Find(HGDIOBJ handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    auto* o = reinterpret_cast<Object*>(handle);
    return Live().count(o) ? o : nullptr;
}

Bitmap* FindBitmap(HGDIOBJ h) { return FindTyped<Bitmap>(h, OBJ_BITMAP); }
Font* FindFont(HGDIOBJ h) { return FindTyped<Font>(h, OBJ_FONT); }
Brush* FindBrush(HGDIOBJ h) { return FindTyped<Brush>(h, OBJ_BRUSH); }
Pen* FindPen(HGDIOBJ h) { return FindTyped<Pen>(h, OBJ_PEN); }
Region* FindRegion(HGDIOBJ h) { return FindTyped<Region>(h, OBJ_REGION); }

Icon* FindIcon(HICON handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    auto* i = reinterpret_cast<Icon*>(handle);
    return LiveIcons().count(i) ? i : nullptr;
}

// Moves the icon to the heap, where it stays until RemoveIcon deletes it.
HICON AddIcon(Icon icon)
{
    auto* i = new Icon(std::move(icon));
    std::lock_guard<std::recursive_mutex> guard(Lock());
    LiveIcons().insert(i);
    return reinterpret_cast<HICON>(i);
}

// Returns false for null, unknown and shared handles. The table test comes first, so i->shared is
// read only from a live icon.
bool RemoveIcon(HICON handle)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    auto* i = reinterpret_cast<Icon*>(handle);
    if (!LiveIcons().count(i) || i->shared)
        return false;
    LiveIcons().erase(i);
    delete i;
    return true;
}

// Takes over the object: from here it is freed through DeleteObject, and its address is the
// handle.
HGDIOBJ Register(Object* object)
{
    std::lock_guard<std::recursive_mutex> guard(Lock());
    Live().insert(object);
    return reinterpret_cast<HGDIOBJ>(object);
}

HBITMAP NewBitmap(QImage image)
{
    auto* b = new Bitmap;
    b->image = std::move(image);
    return reinterpret_cast<HBITMAP>(Register(b));
}

// Builds the Qt font from the face, height, weight and style flags. Width, escapement, orientation
// and character set do not affect the result.
QFont ToQFont(const LOGFONT& lf)
{
    // strnlen stops at the end of the array, so a name that fills it without a terminator is still
    // read within bounds.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    QFont font(IsChineseOrUnknownFace(face) ? QString::fromUtf8(CjkFontFamily()) : ToQString(face));
    int height = lf.lfHeight;
    // Zero asks for a default size, taken here as 12 pixels of character height.
    if (height == 0)
        height = -12;
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // A positive height is the cell height (ascent + descent).
        font.setPixelSize(height);
        // Measures the font at the requested size and scales it so that ascent plus descent comes
        // near the height. For height 16 and a measured 20, the pixel size becomes 256 / 20 = 12.
        // The floor of 1 is there because setPixelSize needs a positive value.
        QFontMetrics m(font);
        if (m.height() > 0)
            font.setPixelSize(std::max(1, height * height / m.height()));
    }
    int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    // Three steps only: 600 and up is bold, 500 to 599 medium, and anything lower, light weights
    // included, normal.
    font.setWeight(weight >= 600 ? QFont::Bold : weight >= 500 ? QFont::Medium : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Without kerning a glyph's advance does not depend on its neighbour.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Returns a new picture and leaves the icon as it is: scanLine detaches the copy from shared
// pixels.
QImage IconImage(const Icon& icon)
{
    QImage out = icon.colour.convertToFormat(QImage::Format_ARGB32);
    // A mask of another size is not applied, since the loop below indexes both images with the
    // same x and y.
    if (!icon.mask.isNull() && icon.mask.size() == out.size()) {
        for (int y = 0; y < out.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            auto* mask = reinterpret_cast<const QRgb*>(icon.mask.constScanLine(y));
            // The fourth byte is left out of the test because black mask pixels are stored as
            // 0xFF000000. Anything but black clears the pixel to fully transparent.
            for (int x = 0; x < out.width(); ++x)
                if ((mask[x] & 0xFFFFFF) != 0)
                    line[x] = 0;
        }
    }
    return out;
}

}  // namespace platform::gdi

QFont platform::QtFontFor(const LOGFONT& font) { return gdi::ToQFont(font); }

using namespace platform::gdi;

namespace {

// Makes a new object on each call; GetStockObject does the caching. The stock flag is what makes
// DeleteObject leave the object alone. An unsupported index gives null.
HGDIOBJ MakeStock(int index)
{
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH: {
        // Indexed by the stock number itself, which works because WHITE_BRUSH to NULL_BRUSH run
        // from 0 to 5 in this order.
        static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                           RGB(64, 64, 64), RGB(0, 0, 0), 0};
        auto* b = new Brush;
        b->logBrush = {index == NULL_BRUSH ? BS_NULL : BS_SOLID, colours[index], 0};
        b->stock = true;
        return Register(b);
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        auto* p = new Pen;
        p->logPen = {index == NULL_PEN ? PS_NULL : PS_SOLID, {1, 0},
                     index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0)};
        p->stock = true;
        return Register(p);
    }
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        LOGFONT lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = GB2312_CHARSET;
        std::strcpy(lf.lfFaceName, "宋体");
        HGDIOBJ h = CreateFontIndirect(&lf);
        FindFont(h)->stock = true;
        return h;
    }
    default:
        return nullptr;
    }
}

}  // namespace

// The first request for an index creates the object and later ones return the same handle. This
// mutex is held while Register takes Lock(), so code holding Lock() must not call here, or two
// threads could wait on each other.
HGDIOBJ GetStockObject(int index)
{
    static std::mutex lock;
    static auto* stock = new std::map<int, HGDIOBJ>;
    std::lock_guard<std::mutex> guard(lock);
    auto it = stock->find(index);
    if (it != stock->end())
        return it->second;
    HGDIOBJ h = MakeStock(index);
    // A null result is not stored, so an unsupported index goes through MakeStock again next time.
    if (h)
        (*stock)[index] = h;
    return h;
}

BOOL DeleteObject(HGDIOBJ handle)
{
    Object* o = Find(handle);
    if (!o)
        return FALSE;
    // Reports success but keeps the object, because the cached handle is shared by all who asked
    // for it.
    if (o->stock)
        return TRUE;
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        // Taken out of the table before it is freed, so later lookups of the handle give null and
        // do not reach freed memory.
        Live().erase(o);
    }
    delete o;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    Object* o = Find(handle);
    return o ? o->type : 0;
}

// Looks up the object, builds or picks its record by type, and hands it to give. Types without a
// record here, such as regions, return 0.
int GetObject(HGDIOBJ handle, int size, void* out)
{
    Object* o = Find(handle);
    if (!o)
        return 0;
    // With out null the answer is the full record size. Otherwise the copy is cut to size: a size
    // of 4 for a bitmap writes the first 4 bytes and returns 4, and a negative size writes nothing
    // and returns 0.
    auto give = [&](const auto& record) {
        int n = int(sizeof record);
        if (!out)
            return n;
        n = std::min(n, size);
        if (n > 0)
            std::memcpy(out, &record, size_t(n));
        return std::max(n, 0);
    };
    switch (o->type) {
    case OBJ_BITMAP: {
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm{};
        bm.bmWidth = b->image.width();
        bm.bmHeight = b->image.height();
        bm.bmWidthBytes = LONG(b->image.bytesPerLine());
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        // For a bottom-up section this is the memory the program was given, not image. Elsewhere
        // it is the image's own top-down pixels.
        bm.bmBits = b->dibBits ? static_cast<void*>(b->dibBits) : static_cast<void*>(b->image.bits());
        return give(bm);
    }
    case OBJ_FONT:
        return give(static_cast<Font*>(o)->logFont);
    case OBJ_BRUSH:
        return give(static_cast<Brush*>(o)->logBrush);
    case OBJ_PEN:
        return give(static_cast<Pen*>(o)->logPen);
    default:
        return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto* b = new Brush;
    // The mask keeps the three colour bytes and drops the high byte of the COLORREF.
    b->logBrush = {BS_SOLID, colour & 0xFFFFFF, 0};
    return reinterpret_cast<HBRUSH>(Register(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    if (!FindBitmap(bitmap))
        return nullptr;
    auto* b = new Brush;
    b->logBrush = {BS_PATTERN, 0, reinterpret_cast<UINT_PTR>(bitmap)};
    // The brush keeps the handle without owning the bitmap, so the bitmap must outlive its use as
    // a pattern; deleting the brush does not delete it.
    b->pattern = bitmap;
    return reinterpret_cast<HBRUSH>(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    // For this style lbHatch carries the bitmap handle, so the call is passed on to have the
    // handle checked.
    if (brush->lbStyle == BS_PATTERN)
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    auto* b = new Brush;
    b->logBrush = *brush;
    return reinterpret_cast<HBRUSH>(Register(b));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto* p = new Pen;
    // Widths of 0 or less become 1, so the stored pen is at least one pixel wide.
    p->logPen = {UINT(style), {std::max(width, 1), 0}, colour & 0xFFFFFF};
    return reinterpret_cast<HPEN>(Register(p));
}

// Stores two forms: the LOGFONT, which GetObject returns, and the Qt font derived from it.
HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return nullptr;
    auto* f = new Font;
    f->logFont = *font;
    // Forces a terminator in the stored copy, as the caller's array may be full.
    f->logFont.lfFaceName[sizeof f->logFont.lfFaceName - 1] = 0;
    f->font = ToQFont(f->logFont);
    return reinterpret_cast<HFONT>(Register(f));
}

// Sizes run from 1 to 32767 each way and one plane is required. Whatever depth is asked for,
// storage is 32 bits per pixel.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || planes != 1 ||
        (bitsPerPixel != 32 && bitsPerPixel != 1))
        return nullptr;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(0xFF000000);
    if (bits && bitsPerPixel == 32) {
        // Source rows follow one another without padding: at width 10, row 2 starts at byte 80.
        // Copying row by row lets the image keep its own stride.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), static_cast<const unsigned char*>(bits) + size_t(y) * width * 4,
                        size_t(width) * 4);
    }
    return NewBitmap(std::move(image));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    // Zero and negative sizes are raised to 1, so a request for 0 by 0 gives a 1 by 1 bitmap
    // rather than null.
    return CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 32, nullptr);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    // Cleared before the checks, so after a failure the caller holds null and not an old pointer.
    if (bits)
        *bits = nullptr;
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB)
        return nullptr;
    const int width = info->bmiHeader.biWidth;
    const int height = std::abs(info->bmiHeader.biHeight);
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return nullptr;
    auto* b = new Bitmap;
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull()) {
        delete b;
        return nullptr;
    }
    b->image.fill(0);  // zero bytes, as a new section holds
    // The sign of the height selects the layout: 20 gives 20 rows bottom-up, -20 gives 20 rows
    // top-down.
    b->bottomUp = info->bmiHeader.biHeight > 0;
    if (b->bottomUp) {
        // Bottom-up rows cannot be a view of the top-down image, so the section gets a second,
        // zeroed buffer of the same size. The bitmap owns it and the pointer dies with the bitmap.
        b->dibBits = new unsigned char[size_t(b->image.bytesPerLine()) * height]();
        if (bits)
            *bits = b->dibBits;
    } else if (bits) {
        *bits = b->image.bits();
    }
    return reinterpret_cast<HBITMAP>(Register(b));
}

SIZE GetBitmapSize(HBITMAP bitmap)
{
    Bitmap* b = FindBitmap(bitmap);
    return b ? SIZE{b->image.width(), b->image.height()} : SIZE{0, 0};
}

LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits)
{
    Bitmap* b = FindBitmap(bitmap);
    if (!b || !bits || count <= 0)
        return 0;
    // Fetches what was written through the section pointer, so the rows below are current and
    // top-down.
    b->PullFromDib();
    const size_t row = size_t(b->image.width()) * 4;
    const size_t total = std::min(size_t(count), row * size_t(b->image.height()));
    // Goes row by row and cuts the last one. At width 10, height 4 and count 100, a row is 40
    // bytes and the copies are 40, 40 and 20.
    for (size_t done = 0, y = 0; done < total; done += row, ++y)
        std::memcpy(static_cast<unsigned char*>(bits) + done, b->image.constScanLine(int(y)), std::min(row, total - done));
    return LONG(total);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits)
{
    Bitmap* b = FindBitmap(bitmap);
    if (!b || !bits || count == 0)
        return 0;
    // Needed even though this is a write: PushToDib copies back the whole image, and pixels beyond
    // count must keep what the program stored in the section.
    b->PullFromDib();
    const size_t row = size_t(b->image.width()) * 4;
    const size_t total = std::min(size_t(count), row * size_t(b->image.height()));
    for (size_t done = 0, y = 0; done < total; done += row, ++y)
        std::memcpy(b->image.scanLine(int(y)), static_cast<const unsigned char*>(bits) + done, std::min(row, total - done));
    b->PushToDib();
    return LONG(total);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    Bitmap* b = FindBitmap(bitmap);
    if (!b || !info)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = b->image.width();
    const int height = b->image.height();
    if (!bits) {
        // The sign of the incoming height is kept as the caller's choice of row order; zero counts
        // as bottom-up.
        bool bottomUp = h.biHeight >= 0;
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        h.biHeight = bottomUp ? height : -height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(width * 4 * height);
        return height;
    }
    // There is no depth conversion or scaling, so the header must ask for 32 bits and exactly the
    // bitmap's width.
    if (h.biBitCount != 32 || h.biWidth != width)
        return 0;
    b->PullFromDib();
    const bool bottomUp = h.biHeight > 0;
    int copied = 0;
    // Lines past the end of the picture are left out, and the return value counts those copied.
    // Output starts at the beginning of bits whatever start is. For a bottom-up copy with height
    // 10 and start 2, the first line is picture row 7.
    for (UINT i = 0; i < lines && int(start + i) < height; ++i, ++copied) {
        // Scan line i of the output is picture row (bottom-up: height-1-(start+i)).
        int row = bottomUp ? height - 1 - int(start + i) : int(start + i);
        std::memcpy(static_cast<unsigned char*>(bits) + size_t(i) * width * 4, b->image.constScanLine(row),
                    size_t(width) * 4);
    }
    return copied;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    Bitmap* b = FindBitmap(bitmap);
    if (!b || !info || !bits || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biWidth != b->image.width())
        return 0;
    // Rows outside start and lines are not written below, so they must hold the section's current
    // content before PushToDib copies everything back.
    b->PullFromDib();
    const int width = b->image.width();
    const int height = b->image.height();
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    int copied = 0;
    for (UINT i = 0; i < lines && int(start + i) < height; ++i, ++copied) {
        // Same mapping as GetDIBits: a bottom-up source with start 0 fills the last picture row
        // first.
        int row = bottomUp ? height - 1 - int(start + i) : int(start + i);
        std::memcpy(b->image.scanLine(row), static_cast<const unsigned char*>(bits) + size_t(i) * width * 4,
                    size_t(width) * 4);
    }
    b->PushToDib();
    return copied;
}

// Regions.
namespace {
HRGN NewRegion(QRegion r)
{
    auto* o = new Region;
    o->region = std::move(r);
    return reinterpret_cast<HRGN>(Register(o));
}
// Gives the GDI result code: empty, a single rectangle, or several.
int Complexity(const QRegion& r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }
}  // namespace

// The right and bottom edges are exclusive but QRect's corner points are inclusive, hence the
// minus 1: (0, 0, 10, 5) spans points (0, 0) to (9, 4), 10 wide and 5 high. normalized puts
// swapped corners in order.
HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(QRegion(QRect(QPoint(l, t), QPoint(r - 1, b - 1)).normalized())); }
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(QRegion(QRect(l, t, r - l, b - t), QRegion::Ellipse)); }

// Joins two crossing bars with an ellipse in each corner. For a 100 by 50 box with 20 by 10
// ellipses, one bar covers x 10 to 90 at full height and the other y 5 to 45 at full width; the
// ellipses fill the corners the bars leave open.
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h)
{
    QRegion region(QRect(l + w / 2, t, std::max(0, r - l - w), b - t));
    region += QRegion(QRect(l, t + h / 2, r - l, std::max(0, b - t - h)));
    region += QRegion(QRect(l, t, w, h), QRegion::Ellipse);
    region += QRegion(QRect(r - w, t, w, h), QRegion::Ellipse);
    region += QRegion(QRect(l, b - h, w, h), QRegion::Ellipse);
    region += QRegion(QRect(r - w, b - h, w, h), QRegion::Ellipse);
    return NewRegion(region);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING))
        return nullptr;
    QPolygon polygon;
    for (int k = 0; k < count; ++k)
        polygon << QPoint(points[k].x, points[k].y);
    return NewRegion(QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode)
{
    Region* d = FindRegion(destination);
    Region* ra = FindRegion(a);
    Region* rb = FindRegion(b);
    // RGN_COPY reads a alone, so b may be null for that mode.
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return RGN_ERROR;
    // The result is computed before it is assigned, so destination may also be a or b. An unknown
    // mode returns with destination unchanged.
    switch (mode) {
    case RGN_AND: d->region = ra->region & rb->region; break;
    case RGN_OR: d->region = ra->region | rb->region; break;
    case RGN_XOR: d->region = ra->region ^ rb->region; break;
    case RGN_DIFF: d->region = ra->region - rb->region; break;
    case RGN_COPY: d->region = ra->region; break;
    default: return RGN_ERROR;
    }
    return Complexity(d->region);
}

BOOL SetRectRgn(HRGN region, int l, int t, int r, int b)
{
    Region* d = FindRegion(region);
    if (!d)
        return FALSE;
    // Changes the existing region in place, so the handle stays the same. Equal edges leave it
    // empty, and the call still succeeds.
    d->region = (r > l && b > t) ? QRegion(l, t, r - l, b - t) : QRegion();
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    Region* d = FindRegion(region);
    if (!d)
        return RGN_ERROR;
    d->region.translate(dx, dy);
    return Complexity(d->region);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    Region* d = FindRegion(region);
    return d && d->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN region, RECT* box)
{
    Region* d = FindRegion(region);
    // The box is written only when both pointers are good. An empty region gives all zeros,
    // otherwise right and bottom are exclusive as in other RECTs.
    if (!d || !box)
        return RGN_ERROR;
    *box = d->region.isEmpty() ? RECT{0, 0, 0, 0} : FromQRect(d->region.boundingRect());
    return Complexity(d->region);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* ra = FindRegion(a);
    Region* rb = FindRegion(b);
    // A null or deleted handle equals nothing, not even another such handle.
    return ra && rb && ra->region == rb->region;
}

// Icons.
HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info)
        return nullptr;
    Bitmap* colour = FindBitmap(info->hbmColor);
    Bitmap* mask = FindBitmap(info->hbmMask);
    // Either bitmap is enough; the missing one is made up further down.
    if (!colour && !mask)
        return nullptr;
    Icon icon;
    if (colour) {
        colour->PullFromDib();
        icon.colour = colour->image.convertToFormat(QImage::Format_ARGB32);
        // The pixels are made opaque, so transparency rests on the mask alone until IconImage
        // joins the two.
        for (int y = 0; y < icon.colour.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(icon.colour.scanLine(y));
            for (int x = 0; x < icon.colour.width(); ++x)
                line[x] |= 0xFF000000;
        }
    }
    if (mask) {
        mask->PullFromDib();
        // A deep copy, not a shared one: if the icon shared these pixels, the next write to the
        // bitmap would move it to new memory and leave a pointer from CreateDIBSection or
        // GetObject stale.
        icon.mask = mask->image.copy();
    }
    // With a mask alone the icon is a black shape, visible where the mask is black.
    if (icon.colour.isNull()) {
        icon.colour = QImage(icon.mask.size(), QImage::Format_ARGB32);
        icon.colour.fill(0xFF000000);
    }
    // With colour alone the mask is black throughout, so nothing is transparent.
    if (icon.mask.isNull()) {
        icon.mask = QImage(icon.colour.size(), QImage::Format_RGB32);
        icon.mask.fill(0xFF000000);
    }
    icon.cursor = !info->fIcon;
    // Icons take their centre and ignore the passed hot spot: a 32 by 32 icon gets (16, 16).
    // Cursors use the passed one.
    icon.hotspot = info->fIcon ? QPoint(icon.colour.width() / 2, icon.colour.height() / 2)
                               : QPoint(int(info->xHotspot), int(info->yHotspot));
    return AddIcon(std::move(icon));
}

BOOL GetIconInfo(HICON handle, ICONINFO* info)
{
    Icon* icon = FindIcon(handle);
    if (!icon || !info || icon->colour.isNull())
        return FALSE;
    info->fIcon = icon->cursor ? FALSE : TRUE;
    info->xHotspot = DWORD(icon->cursor ? icon->hotspot.x() : icon->colour.width() / 2);
    info->yHotspot = DWORD(icon->cursor ? icon->hotspot.y() : icon->colour.height() / 2);
    QImage colour = icon->colour.convertToFormat(QImage::Format_RGB32);
    // Both handles are new bitmaps that belong to the caller, who must call DeleteObject on each.
    info->hbmColor = NewBitmap(colour);
    info->hbmMask = NewBitmap(icon->mask.convertToFormat(QImage::Format_RGB32));
    return TRUE;
}

BOOL DestroyIcon(HICON icon) { return RemoveIcon(icon) ? TRUE : FALSE; }
BOOL DestroyCursor(HCURSOR cursor) { return RemoveIcon(cursor) ? TRUE : FALSE; }

HICON CopyIcon(HICON handle)
{
    Icon* icon = FindIcon(handle);
    if (!icon)
        return nullptr;
    Icon copy = *icon;
    // The copy, frames included, belongs to the caller, so DestroyIcon must accept it even when
    // the original is shared.
    copy.shared = false;
    return AddIcon(std::move(copy));
}

HICON CreateIconFromImageBytes(const void* data, size_t size)
{
    QImage image;
    if (!data || !image.loadFromData(static_cast<const uchar*>(data), qsizetype(size)))
        return nullptr;
    Icon icon;
    icon.colour = image.convertToFormat(QImage::Format_ARGB32);
    icon.mask = QImage(icon.colour.size(), QImage::Format_RGB32);
    for (int y = 0; y < icon.colour.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(icon.colour.scanLine(y));
        auto* mask = reinterpret_cast<QRgb*>(icon.mask.scanLine(y));
        for (int x = 0; x < icon.colour.width(); ++x) {
            // Alpha is reduced to two states: 127 is transparent, 128 is opaque. It is read before
            // the pixel is overwritten below, as the alpha is lost there.
            bool transparent = qAlpha(line[x]) < 128;
            mask[x] = transparent ? 0xFFFFFFFF : 0xFF000000;
            // Transparent pixels turn black with full alpha, leaving the mask as the one record of
            // transparency, as in CreateIconIndirect.
            line[x] = transparent ? 0xFF000000 : (line[x] | 0xFF000000);
        }
    }
    icon.hotspot = QPoint(icon.colour.width() / 2, icon.colour.height() / 2);
    return AddIcon(std::move(icon));
}
