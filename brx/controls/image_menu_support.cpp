/*
 * Finds menu templates and toolbar images in the program's resources and turns pictures into icons
 * that a menu record owns. For a toolbar item, the command is looked up to get an image index, the
 * bitmap goes into a temporary image list, and one icon is extracted, so the list need not outlive
 * the call. Drawing then works from the record alone, and a picture appears only when the record
 * has an icon and an index of zero or more.
 */
#include "brx/controls/image_menu_support.h"

#include "platform/gui/image_list.h"
#include "platform/gui/resources.h"

bool FindMenuTemplate(const char* name, std::vector<BYTE>* bytes)
{
    HMODULE module = AfxFindResourceHandle(name, RT_MENU);
    HRSRC resource = FindResource(module, name, RT_MENU);
    if (!resource)
        return false;
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    DWORD size = SizeofResource(module, resource);
    if (!data)
        return false;
    // Copied so that the caller's bytes do not depend on the resource; both failure paths leave
    // the vector untouched.
    bytes->assign(data, data + size);
    return true;
}

// Walks the button ids in order and counts the nonzero ones: with ids 100, 0, 101, command 101
// gives index 1. On a miss *index is not written, so the caller's preset value survives.
bool FindToolbarImage(UINT command, int toolbarId, int* index)
{
    if (toolbarId < 0)
        return false;
    const auto* bytes = platform::FindResourceBytes(RT_TOOLBAR, MAKEINTRESOURCE(toolbarId));
    if (!bytes || bytes->size() < 8)
        return false;
    // Values are 16-bit little-endian; the count sits at offset 6 and the ids start at 8, hence
    // the size check above.
    const auto word = [bytes](size_t at) { return UINT((*bytes)[at] | (*bytes)[at + 1] << 8); };
    const size_t count = word(6);
    int image = 0;
    // Both bytes of an id must be present, so a count larger than the data ends the walk early: 12
    // bytes yield at most two ids.
    for (size_t i = 0; i < count && 8 + 2 * i + 1 < bytes->size(); ++i) {
        const UINT id = word(8 + 2 * i);
        if (id == 0)
            continue;  // a separator has no image
        if (id == command) {
            // The first button's image is index 0, a picture like any other.
            if (index)
                *index = image;
            return true;
        }
        ++image;
    }
    return false;
}

namespace {

// A 4-bit bitmap file (the toolbar bitmaps of the classic look).
bool IsSixteenColourDib(const std::vector<unsigned char>& bytes)
{
    // The bit depth is the word at offset 28, past the 14-byte file header, so 30 bytes are needed
    // to read it.
    return bytes.size() >= 30 && bytes[0] == 'B' && bytes[1] == 'M' && (bytes[28] | bytes[29] << 8) == 4;
}

// The system-colour mapping of such bitmaps: black, dark grey, light grey and
// white become the button text, shadow, face and highlight colours.
void MapSystemColours(CBitmap* bitmap)
{
    static const struct {
        COLORREF from;
        int to;
    } kMap[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                {RGB(128, 128, 128), COLOR_BTNSHADOW},
                {RGB(192, 192, 192), COLOR_BTNFACE},
                {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    BITMAP info{};
    bitmap->GetBitmap(&info);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(bitmap);
    for (int y = 0; y < info.bmHeight; ++y)
        for (int x = 0; x < info.bmWidth; ++x) {
            const COLORREF c = dc.GetPixel(x, y) & 0xFFFFFF;
            for (const auto& m : kMap)
                if (c == m.from) {
                    dc.SetPixel(x, y, GetSysColor(m.to));
                    break;
                }
        }
    // A bitmap can be selected into only one DC at a time, so it is released before the caller
    // hands it to an image list.
    dc.SelectObject(old);
}

}  // namespace

bool AddImageFromResource(CImageList* images, int id)
{
    if (!images || id < 0)
        return false;
    const auto* bytes = platform::FindResourceBytes(RT_BITMAP, MAKEINTRESOURCE(id));
    CBitmap bitmap;
    if (!bytes || !bitmap.LoadBitmap(static_cast<UINT>(id)))
        return false;
    // Mapping must come before Add: it turns light grey into the face colour, which Add then
    // treats as transparent.
    if (IsSixteenColourDib(*bytes))
        MapSystemColours(&bitmap);
    return images->Add(&bitmap, GetSysColor(COLOR_BTNFACE)) >= 0;
}

void LoadToolbarPicture(ImageMenuItem* record, int width, int height)
{
    int index = -1;
    FindToolbarImage(static_cast<UINT>(record->command), record->source, &index);
    CImageList list;
    if (!list.Create(width, height, ILC_MASK | ILC_COLOR, 1, 1) || !AddImageFromResource(&list, record->source)) {
        record->imageIndex = -1;
        record->source = -1;
        return;
    }
    // The record owns its old icon, so that goes before the handle is overwritten. If the command
    // has no button, index is still -1 and the record keeps its source but has no picture.
    DestroyItemPictures(record);
    record->imageIndex = index;
    if (index >= 0) {
        SIZE size{0, 0};
        record->picture = CopyListIcon(&list, index, &size);
        record->pictureSize = size;
    }
}

void CopyItemPicture(ImageMenuItem* record, CImageList* images, int index)
{
    DestroyItemPictures(record);
    // CopyListIcon sets the size only on success, so a failed copy leaves a null picture with a
    // zero size.
    SIZE size{0, 0};
    record->picture = CopyListIcon(images, index, &size);
    record->pictureSize = size;
    record->imageIndex = 0;
    record->source = 0;
}

void DestroyItemPictures(ImageMenuItem* record)
{
    if (record->picture)
        DestroyIcon(record->picture);
    // Clearing the handle keeps a repeated call from destroying the same icon twice.
    record->picture = nullptr;
    record->pictureSize = {0, 0};
}

void DrawItemPicture(CDC* dc, const ImageMenuItem* record, int x, int y)
{
    if (record->picture && record->imageIndex >= 0)
        dc->DrawIconEx(x, y, record->picture, record->pictureSize.cx, record->pictureSize.cy, DI_NORMAL);
}

void DrawEmbossedPicture(CDC* dc, const ImageMenuItem* record, int x, int y, int width, int height,
                         COLORREF background)
{
    if (!record->picture || record->imageIndex < 0)
        return;
    // The picture on the menu colour, then every pixel that is neither the
    // button face nor the button highlight counts as dark.
    CDC work;
    work.CreateCompatibleDC(dc);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(dc, width, height);
    CBitmap* old = work.SelectObject(&canvas);
    work.FillSolidRect(0, 0, width, height, GetSysColor(COLOR_MENU));
    work.DrawIconEx(0, 0, record->picture, width, height, DI_NORMAL);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    std::vector<bool> dark(static_cast<size_t>(width * height));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            COLORREF c = work.GetPixel(i, j) & 0xFFFFFF;
            dark[static_cast<size_t>(j * width + i)] = c != face && c != light;
        }
    // The canvas is destroyed before the DC, being declared later, so it has to be deselected
    // first.
    work.SelectObject(old);

    // One extra column and row make room for the highlight, which is shifted by one pixel: a
    // 16-wide picture at x = 10 fills 10 to 26.
    dc->FillSolidRect(x, y, width + 1, height + 1, background);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (dark[static_cast<size_t>(j * width + i)])
                dc->SetPixel(x + 1 + i, y + 1 + j, light);
    // Shadow is drawn second so that it wins where the two silhouettes overlap, leaving the
    // highlight visible just along the edges.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (dark[static_cast<size_t>(j * width + i)])
                dc->SetPixel(x + i, y + j, shadow);
}

HICON CopyListIcon(CImageList* images, int index, SIZE* size)
{
    int cx = 0, cy = 0;
    if (!images || !images->GetImageSize(&cx, &cy))
        return nullptr;
    HICON icon = images->ExtractIcon(index);
    if (icon)
        *size = SIZE{cx, cy};
    return icon;
}
