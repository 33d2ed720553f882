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
    bytes->assign(data, data + size);
    return true;
}

void LoadToolbarPicture(ImageMenuItem* record, int, int)
{
    // The platform has no toolbar resources to take a command's image from:
    // the item stays without a picture.
    record->imageIndex = -1;
    record->source = -1;
}

void CopyItemPicture(ImageMenuItem* record, CImageList* images, int index)
{
    DestroyItemPictures(record);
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
    work.SelectObject(old);

    dc->FillSolidRect(x, y, width + 1, height + 1, background);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            if (dark[static_cast<size_t>(j * width + i)])
                dc->SetPixel(x + 1 + i, y + 1 + j, light);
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
