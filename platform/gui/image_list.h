// CImageList: equally sized images in one strip, with an optional mask
// (ILC_MASK) made from a mask colour or given as a bitmap; drawn with
// transparency where the mask is set.
#pragma once
#include <vector>

#include "platform/gui/dc.h"

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

class CImageList {
public:
    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A strip bitmap resource cut into images of width cx; mask colour or CLR_NONE.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_handle; }
    operator HIMAGELIST() const { return m_handle; }
    static CImageList* FromHandle(HIMAGELIST list);

    // Adds every image of the bitmap (its width / cx of them); returns the
    // first index or -1.
    int Add(CBitmap* bitmap, CBitmap* mask);
    int Add(CBitmap* bitmap, COLORREF maskColour);
    int Add(HICON icon);
    BOOL Replace(int index, HICON icon);
    BOOL Remove(int index);
    int GetImageCount() const { return int(m_images.size()); }
    BOOL GetImageSize(int* cx, int* cy) const;
    // A new icon of the image (the caller destroys it).
    HICON ExtractIcon(int index) const;
    BOOL Draw(CDC* dc, int index, POINT p, UINT style) const;
    COLORREF SetBkColor(COLORREF colour);

private:
    struct Image;
    std::vector<Image*> m_images;
    int m_cx = 0, m_cy = 0;
    UINT m_flags = 0;
    COLORREF m_bk = CLR_NONE;
    HIMAGELIST m_handle = nullptr;
};

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
int ImageList_GetImageCount(HIMAGELIST list);
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
