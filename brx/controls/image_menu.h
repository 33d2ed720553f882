// An owner-drawn popup menu with an image column: one record per item (wide
// text, optional picture), the operations that build and edit the menu tree,
// and the measuring and drawing of its items in a classic and a flat look.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/dc.h"
#include "platform/gui/menu.h"

class CImageList;

struct ImageMenuItem {
    std::u16string text;      // a tab separates the accelerator part
    int imageIndex = -1;      // in its own image list
    int source = -1;          // toolbar/bitmap id, 0 for a copied picture, -1 none
    UINT flags = 0;
    UINT_PTR command = 0;     // or the submenu's HMENU for a popup
    HICON picture = nullptr;  // the item's own copy of its picture, owned
    SIZE pictureSize{0, 0};
};

// Which look DrawItem chooses, from the device and the system colours.
enum class ImageMenuLook { Classic, Flat };

COLORREF LightenColor(COLORREF colour, double factor);

// True for the shells whose menus use the 3D face colour (always here).
bool IsNewShell();

// Popup levels a menu template may nest; deeper ones are refused.
constexpr size_t kMostMenuLevels = 32;

class CImageMenu : public CMenu {
public:
    CImageMenu();
    ~CImageMenu() override;

    void MeasureItem(MEASUREITEMSTRUCT* measure) override;
    void DrawItem(DRAWITEMSTRUCT* draw) override;

    virtual BOOL LoadFromResource(UINT id);
    virtual BOOL LoadMenuTemplate(const char* name);
    virtual void DestroyImageMenu();

    // Builds the menu from template bytes in the resource layout; what
    // LoadMenuTemplate does once it has the resource. Refuses (0) a template
    // that is cut short, malformed or nested deeper than kMostMenuLevels,
    // building nothing.
    BOOL LoadMenuTemplateBytes(const BYTE* data, size_t size);

    CMenu* GetSubImageMenu(int position);

    void AppendItemA(UINT flags, UINT_PTR command, const char* text, int imageId);
    void AppendItemW(const char16_t* text, UINT flags, UINT_PTR command, int imageId);
    BOOL InsertItemA(UINT position, UINT flags, UINT_PTR command, const char* text, int imageId);
    BOOL InsertItemW(UINT position, UINT flags, UINT_PTR command, const char16_t* text, int imageId);
    BOOL ModifyItemA(const char* text, UINT command, CImageList* images, int index);
    BOOL ModifyItemW(const char16_t* text, UINT command, CImageList* images, int index);
    void RemoveItem(UINT position, UINT flags);
    BOOL SetItemText(UINT position, const std::string& text, UINT flags);
    void SetBoldItem(UINT command) { boldItem_ = command; }

    CImageMenu* FindItemMenu(UINT command, int* position);

    // The look DrawItem uses on a device.
    static ImageMenuLook ChooseLook(CDC* dc);
    void DrawClassicItem(DRAWITEMSTRUCT* draw);
    void DrawFlatItem(DRAWITEMSTRUCT* draw);

    // Inspection for callers and tests.
    const std::vector<ImageMenuItem*>& Items() const { return items_; }
    const std::vector<HMENU>& Submenus() const { return submenus_; }
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }
    UINT BoldItem() const { return boldItem_; }
    COLORREF DisabledTextColor() const { return disabledTextColor_; }

private:
    ImageMenuItem* NewRecord(const char16_t* text, UINT flags, UINT_PTR command, int imageId);
    void AlignAccelerators();
    void FreeRecord(ImageMenuItem* record);
    ImageMenuItem* RecordAt(UINT position) const;
    void TakeOut(ImageMenuItem* record);
    CImageMenu* FindItemMenuSkipping(UINT command, int* position,
                                     const std::vector<std::pair<CImageMenu*, int>>& done);
    void FontFor(UINT command, LOGFONT* font) const;
    void DrawCaption(CDC* dc, const ImageMenuItem* record, RECT rect, COLORREF colour) const;

    std::vector<ImageMenuItem*> items_;
    std::vector<HMENU> submenus_;
    std::vector<CImageMenu*> owned_;  // submenu objects built by LoadMenuTemplateBytes
    int imageWidth_ = 16;
    int imageHeight_ = 15;
    UINT boldItem_ = 0;
    COLORREF disabledTextColor_ = 0x808080;
};

// A DC that draws into memory over a rectangle and copies itself back to the
// target DC when it is destroyed.
class CMemoryDC : public CDC {
public:
    CMemoryDC(CDC* dc, const RECT& rect);
    ~CMemoryDC() override;

private:
    CBitmap bitmap_;
    CBitmap* oldBitmap_ = nullptr;
    CDC* target_;
    RECT rect_;
    bool memory_ = false;
};

// Wide <-> GBK for menu texts.
std::u16string MenuTextToWide(const char* gbk);
std::string MenuTextToGbk(const std::u16string& wide);
