/*
 * Builds, edits, measures and paints menus whose items carry their text and picture in a record.
 * Each item exists twice, as a native menu item and as an ImageMenuItem in items_, and every edit
 * has to keep the two in step. Owner-drawn items hold the record pointer as item data, which
 * MeasureItem and DrawItem read back. Submenus built from a template are objects listed in owned_
 * and deleted with their parent, whereas submenus_ merely notes handles. Both looks share Geometry
 * and DrawCaption, and CMemoryDC buffers the grayed items of the flat one.
 */
#include "brx/controls/image_menu.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>

#include "brx/controls/image_menu_support.h"
#include "platform/core/qt_text.h"

// ---- texts

std::u16string MenuTextToWide(const char* gbk)
{
    if (!gbk)
        return {};
    // The string needs a name: utf16() points into it, and the copy below reads from there.
    QString text = platform::ToQString(gbk);
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

std::string MenuTextToGbk(const std::u16string& wide)
{
    return platform::FromQString(QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())));
}

COLORREF LightenColor(COLORREF colour, double factor)
{
    if (factor <= 0.0 || factor > 1.0)
        return colour;
    // Moves a channel the given part of the way to 255: with 0.7, 100 becomes 208 (208.5 cut off)
    // and 0 becomes 178. A factor of 1 gives white.
    auto lift = [factor](BYTE v) { return static_cast<BYTE>(std::trunc(v + factor * (255 - v))); };
    return RGB(lift(GetRValue(colour)), lift(GetGValue(colour)), lift(GetBValue(colour)));
}

// A constant answer, so FaceColour yields COLOR_3DFACE and the measuring code selects the menu
// font.
bool IsNewShell() { return true; }

namespace {

COLORREF FaceColour() { return GetSysColor(IsNewShell() ? COLOR_3DFACE : COLOR_MENU); }

LOGFONT DefaultGuiFont()
{
    LOGFONT font{};
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font;
}

// Measuring needs no window: a memory DC measures as the screen does.
CSize MeasureGbk(const std::string& text, const LOGFONT& logFont)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* old = IsNewShell() ? dc.SelectObject(&font) : nullptr;
    CSize size = dc.GetTextExtent(text);
    // The font is declared after the DC and destroyed before it, so it must be selected out first.
    if (old)
        dc.SelectObject(old);
    return size;
}

void FrameIn(CDC* dc, const RECT& r, COLORREF colour) { dc->Draw3dRect(&r, colour, colour); }

void Tick(CDC* dc, int x, int y)
{
    // The top of each one-pixel column, three pixels high: the stroke falls for three columns and
    // then climbs for four, within a square of seven pixels.
    static const int starts[7] = {2, 3, 4, 3, 2, 1, 0};
    COLORREF colour = GetSysColor(COLOR_MENUTEXT);
    for (int i = 0; i < 7; ++i)
        dc->FillSolidRect(x + i, y + starts[i], 1, 3, colour);
}

void Dot(CDC* dc, int x, int y)
{
    COLORREF colour = GetSysColor(COLOR_MENUTEXT);
    CBrush brush(colour);
    CPen pen(PS_SOLID, 1, colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Ellipse(x, y, x + 6, y + 6);
    // Both are locals and must leave the DC before they are destroyed.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void EtchedMiddle(CDC* dc, int left, int right, const RECT& item)
{
    RECT line{left, item.top + (item.bottom - item.top) / 2, right, item.bottom};
    dc->DrawEdge(&line, EDGE_ETCHED, BF_TOP);
}

// The bitmap itself is not drawn. Its presence makes both looks mark a checked item without a
// picture with a dot instead of a tick.
bool HasCheckBitmap(HMENU menu, UINT itemId)
{
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    return ::GetMenuItemInfo(menu, itemId, FALSE, &info) && info.hbmpChecked != nullptr;
}

}  // namespace

// ---- construction and destruction

CImageMenu::CImageMenu() = default;

CImageMenu::~CImageMenu() { DestroyImageMenu(); }

void CImageMenu::FreeRecord(ImageMenuItem* record)
{
    if (!record)
        return;
    DestroyItemPictures(record);
    delete record;
}

void CImageMenu::DestroyImageMenu()
{
    // Only submenu objects this menu created are deleted; a handle appended by
    // a caller may have an object the caller owns. The owned subtree goes level
    // by level from a work list, so that a deep tree needs no deep stack: each
    // object hands its own submenus over before it is deleted.
    std::vector<CImageMenu*> doomed;
    // Taking the list out first leaves owned_ empty while the objects are being deleted.
    doomed.swap(owned_);
    while (!doomed.empty()) {
        CImageMenu* menu = doomed.back();
        doomed.pop_back();
        doomed.insert(doomed.end(), menu->owned_.begin(), menu->owned_.end());
        // The destructor of each object runs DestroyImageMenu again; with its list emptied it
        // cannot delete the submenus already handed over.
        menu->owned_.clear();
        delete menu;
    }
    submenus_.clear();
    for (ImageMenuItem* record : items_)
        FreeRecord(record);
    items_.clear();
    CMenu::DestroyMenu();
}

// ---- building from a template

BOOL CImageMenu::LoadFromResource(UINT id) { return LoadMenuTemplate(MAKEINTRESOURCE(id)); }

BOOL CImageMenu::LoadMenuTemplate(const char* name)
{
    std::vector<BYTE> bytes;
    if (!FindMenuTemplate(name, &bytes))
        return FALSE;
    return LoadMenuTemplateBytes(bytes.data(), bytes.size());
}

BOOL CImageMenu::LoadMenuTemplateBytes(const BYTE* data, size_t size)
{
    // Reads two bytes, low byte first, without checking. Each call needs a test beforehand that at
    // + 2 does not pass size.
    auto word = [&](size_t at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); };
    if (!data || size < 4)
        return FALSE;
    // The second header word counts extra bytes to skip before the first item.
    size_t at = 4 + word(2);
    if (!CMenu::CreateMenu())
        return FALSE;

    std::vector<CImageMenu*> menus{this};
    // Runs parallel to menus and notes which levels have had their last item. If File is the last
    // popup of the bar and Exit its last item, File marks the bar, Exit marks File, and the loop
    // at the end closes both levels together. An empty stack is the one sign of a complete
    // template.
    std::vector<bool> ending{false};
    while (!menus.empty()) {
        // Any break out of this loop leaves levels open, which the check after it treats as a
        // failure.
        if (at + 2 > size)
            break;
        UINT flags = word(at);
        at += 2;
        UINT id = 0;
        if (!(flags & MF_POPUP)) {
            if (at + 2 > size)
                break;
            id = word(at);
            at += 2;
        }
        std::u16string text;
        bool terminated = false;
        while (at + 2 <= size) {
            char16_t c = static_cast<char16_t>(word(at));
            at += 2;
            if (c == 0) {
                terminated = true;
                break;
            }
            text.push_back(c);
        }
        if (!terminated)
            break;
        bool last = (flags & MF_END) != 0;
        // MF_END belongs to the template and must not reach the menu calls as an item flag.
        flags &= ~MF_END;
        if (flags & MF_POPUP) {
            if (last)
                ending.back() = true;
            // The stack includes the top level, so up to kMostMenuLevels popup levels fit below
            // it.
            if (menus.size() > kMostMenuLevels)
                break;  // deeper than any menu of the program: refused below
            auto* sub = new CImageMenu;
            sub->CMenu::CreatePopupMenu();
            // Owned from the start, so that DestroyImageMenu also finds it when the template
            // breaks off later.
            menus.back()->owned_.push_back(sub);
            menus.back()->AppendItemW(text.c_str(), flags, reinterpret_cast<UINT_PTR>(sub->m_hMenu), -1);
            menus.push_back(sub);
            ending.push_back(false);
            continue;
        }
        // A separator comes with id 0, which AppendItemW turns into a separator item.
        menus.back()->AppendItemW(text.c_str(), flags, id, -1);
        if (last)
            ending.back() = true;
        while (!menus.empty() && ending.back()) {
            // Possible only now, when all texts of the level are known.
            menus.back()->AlignAccelerators();
            menus.pop_back();
            ending.pop_back();
        }
    }
    if (!menus.empty()) {
        // Cut short: build nothing rather than half a menu.
        DestroyImageMenu();
        return FALSE;
    }

    // The top level shows plain texts; only the items inside popups stay owner-drawn.
    for (size_t i = 0; i < items_.size(); ++i) {
        // ModifyMenu puts a plain text where the record pointer was. RecordAt then finds these
        // records by position, so items_ must keep the order of the native items.
        ImageMenuItem* record = items_[i];
        std::string text = MenuTextToGbk(record->text);
        UINT position = static_cast<UINT>(i);
        if (record->flags & MF_POPUP) {
            CMenu::ModifyMenu(position, MF_BYPOSITION | MF_POPUP, record->command, text.c_str());
            record->flags = MF_BYPOSITION | MF_POPUP;
        } else {
            CMenu::ModifyMenu(position, MF_BYPOSITION, record->command, text.c_str());
            record->flags = MF_BYPOSITION;
        }
    }
    return TRUE;
}

void CImageMenu::AlignAccelerators()
{
    // One DC with the menu font for every measurement of this level.
    const LOGFONT logFont = DefaultGuiFont();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* old = IsNewShell() ? dc.SelectObject(&font) : nullptr;
    const auto width = [&dc](const std::u16string& text) {
        return static_cast<int>(dc.GetTextExtent(MenuTextToGbk(text)).cx);
    };
    // The target is the widest text before a tab, or whole text without one, plus a blank. With
    // heads of 40 and 70 pixels and a blank of 4 it is 74: the short head has a gap of 34, gets 8
    // blanks at once and a ninth to reach 76; the long one gets one blank. The blanks stay in the
    // record's text.
    int widest = 0;
    for (ImageMenuItem* item : items_)
        widest = std::max(widest, width(item->text.substr(0, item->text.find(u'\t')) + u" "));
    // At least 1, because it is a divisor below.
    const int blank = std::max(1, width(u" "));
    for (ImageMenuItem* item : items_) {
        std::u16string& text = item->text;
        const size_t tab = text.find(u'\t');
        if (tab == std::u16string::npos)
            continue;
        std::u16string head = text.substr(0, tab);
        // As many blanks as the gap needs at once, then one at a time while the
        // text still measures short; a text the font measures oddly (control
        // characters, characters GBK lacks) may not widen with every blank, so
        // no more blanks than would span the widest text on their own.
        const int gap = widest - width(head);
        if (gap > 0)
            head.append(static_cast<size_t>(gap / blank), u' ');
        for (int added = gap > 0 ? gap / blank : 0; added <= widest / blank && width(head) < widest; ++added)
            head.push_back(u' ');
        text = head + text.substr(tab);
    }
    if (old)
        dc.SelectObject(old);
}

CMenu* CImageMenu::GetSubImageMenu(int position)
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    return sub ? CMenu::FromHandle(sub) : nullptr;
}

// ---- adding, changing and removing items

ImageMenuItem* CImageMenu::NewRecord(const char16_t* text, UINT flags, UINT_PTR command, int imageId)
{
    auto* record = new ImageMenuItem;
    if (text)
        record->text = text;
    record->source = imageId;
    record->flags = flags;
    record->command = command;
    // A negative id means no picture. The drawing code tests source against -1 for the same
    // purpose.
    if (imageId >= 0)
        LoadToolbarPicture(record, imageWidth_, imageHeight_);
    return record;
}

void CImageMenu::AppendItemA(UINT flags, UINT_PTR command, const char* text, int imageId)
{
    std::u16string wide = MenuTextToWide(text);
    AppendItemW(text ? wide.c_str() : nullptr, flags, command, imageId);
}

void CImageMenu::AppendItemW(const char16_t* text, UINT flags, UINT_PTR command, int imageId)
{
    // Command 0 makes a separator whatever else was asked for; dropping MF_POPUP also keeps a zero
    // handle out of submenus_.
    if (command == 0)
        flags = MF_SEPARATOR | MF_OWNERDRAW | (flags & MF_BYPOSITION);
    else
        flags |= MF_OWNERDRAW;
    if (flags & MF_POPUP)
        submenus_.push_back(reinterpret_cast<HMENU>(command));
    ImageMenuItem* record = NewRecord(text, flags, command, imageId);
    items_.push_back(record);
    // With MF_OWNERDRAW the last argument is stored as item data and not read as a text, so the
    // record must live as long as the item.
    CMenu::AppendMenu(flags, command, reinterpret_cast<LPCSTR>(record));
}

BOOL CImageMenu::InsertItemA(UINT position, UINT flags, UINT_PTR command, const char* text, int imageId)
{
    std::u16string wide = MenuTextToWide(text);
    return InsertItemW(position, flags, command, text ? wide.c_str() : nullptr, imageId);
}

BOOL CImageMenu::InsertItemW(UINT position, UINT flags, UINT_PTR command, const char16_t* text, int imageId)
{
    // Without MF_BYPOSITION the number is a command: the new item goes in front of the first item
    // with that command, in whichever menu holds it. The flag added for the second call ends the
    // recursion.
    if (!(flags & MF_BYPOSITION)) {
        int found = -1;
        CImageMenu* holder = FindItemMenu(position, &found);
        if (!holder)
            return FALSE;
        return holder->InsertItemW(static_cast<UINT>(found), flags | MF_BYPOSITION, command, text, imageId);
    }
    if (command == 0)
        flags = MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW;
    else
        flags |= MF_OWNERDRAW;
    // Cast to UINT, -1 is the largest value, which the minimum brings down to the number of
    // records.
    size_t at = std::min<size_t>(position, items_.size());  // -1: after the last item
    if (flags & MF_POPUP)
        submenus_.insert(submenus_.begin() + static_cast<std::ptrdiff_t>(std::min(at, submenus_.size())),
                         reinterpret_cast<HMENU>(command));
    ImageMenuItem* record = NewRecord(text, flags, command, imageId);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), record);
    return CMenu::InsertMenu(position, flags, command, reinterpret_cast<LPCSTR>(record));
}

ImageMenuItem* CImageMenu::RecordAt(UINT position) const
{
    // The item data is the record for owner-drawn items; the top level keeps
    // records by position.
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (::GetMenuItemInfo(m_hMenu, position, TRUE, &info)) {
        auto* record = reinterpret_cast<ImageMenuItem*>(info.dwItemData);
        // The data may be something other than a record, so the pointer is only compared with the
        // known ones and not followed before it is found among them.
        if (std::find(items_.begin(), items_.end(), record) != items_.end())
            return record;
    }
    return position < items_.size() ? items_[position] : nullptr;
}

// The native item still points to the record after this frees it, so the caller has to remove that
// item right away, as RemoveItem does.
void CImageMenu::TakeOut(ImageMenuItem* record)
{
    auto it = std::find(items_.begin(), items_.end(), record);
    if (it != items_.end())
        items_.erase(it);
    FreeRecord(record);
}

CImageMenu* CImageMenu::FindItemMenu(UINT command, int* position)
{
    return FindItemMenuSkipping(command, position, {});
}

// Searches depth first in menu order and returns the menu holding the item, with its position
// there. Popups are entered but never match themselves, and only submenus that have a CImageMenu
// object are entered. When nothing is found the position is -1.
CImageMenu* CImageMenu::FindItemMenuSkipping(UINT command, int* position,
                                              const std::vector<std::pair<CImageMenu*, int>>& done)
{
    int count = ::GetMenuItemCount(m_hMenu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = ::GetSubMenu(m_hMenu, i)) {
            if (auto* menu = dynamic_cast<CImageMenu*>(CMenu::FromHandlePermanent(sub))) {
                CImageMenu* found = menu->FindItemMenuSkipping(command, position, done);
                if (found)
                    return found;
            }
            continue;
        }
        // Items in done are passed over, so repeated calls walk through all items that share a
        // command.
        if (::GetMenuItemID(m_hMenu, i) == command &&
            std::find(done.begin(), done.end(), std::make_pair(this, i)) == done.end()) {
            *position = i;
            return this;
        }
    }
    *position = -1;
    return nullptr;
}

BOOL CImageMenu::ModifyItemA(const char* text, UINT command, CImageList* images, int index)
{
    std::u16string wide = MenuTextToWide(text);
    // Null stays null and keeps the old text, whereas an empty string would clear it.
    return ModifyItemW(text ? wide.c_str() : nullptr, command, images, index);
}

// Changes every item with this command, submenus included. Null text keeps the text; null images
// removes the picture. The result is that of the last native change, or FALSE when no item was
// found.
BOOL CImageMenu::ModifyItemW(const char16_t* text, UINT command, CImageList* images, int index)
{
    std::vector<std::pair<CImageMenu*, int>> done;
    BOOL result = FALSE;
    for (;;) {
        int position = -1;
        CImageMenu* holder = FindItemMenuSkipping(command, &position, done);
        if (!holder)
            break;
        // Noted before anything can skip the rest of the round: a changed item keeps its command
        // and would otherwise be found again without end.
        done.emplace_back(holder, position);
        ImageMenuItem* record = holder->RecordAt(static_cast<UINT>(position));
        if (!record)
            continue;
        if (text)
            record->text = text;
        if (images) {
            CopyItemPicture(record, images, index);
        } else {
            DestroyItemPictures(record);
            record->imageIndex = -1;
            record->source = -1;
        }
        // The record is stored without MF_BYPOSITION, which describes the call and not the item;
        // the call below adds it back.
        record->flags = (record->flags & ~MF_BYPOSITION) | MF_OWNERDRAW;
        record->command = command;
        // Each item keeps its own record as its data.
        result = holder->CMenu::ModifyMenu(static_cast<UINT>(position), record->flags | MF_BYPOSITION, command,
                                           reinterpret_cast<LPCSTR>(record));
    }
    return result;
}

void CImageMenu::RemoveItem(UINT position, UINT flags)
{
    // A command is first resolved to its menu and position. If no CImageMenu holds it, the native
    // call still gets its chance.
    if (!(flags & MF_BYPOSITION)) {
        int found = -1;
        if (CImageMenu* holder = FindItemMenu(position, &found))
            holder->RemoveItem(static_cast<UINT>(found), MF_BYPOSITION);
        else
            CMenu::RemoveMenu(position, flags);
        return;
    }
    if (HMENU sub = ::GetSubMenu(m_hMenu, static_cast<int>(position))) {
        submenus_.erase(std::remove(submenus_.begin(), submenus_.end(), sub), submenus_.end());
        auto* object = dynamic_cast<CImageMenu*>(CMenu::FromHandlePermanent(sub));
        // An inner popup is emptied from the last item to the first, so that the positions still
        // to come do not shift. This frees the records even when the object belongs to a caller
        // and is not deleted here.
        if (object)
            for (int i = ::GetMenuItemCount(sub) - 1; i >= 0; --i)
                object->RemoveItem(static_cast<UINT>(i), MF_BYPOSITION);
        for (ImageMenuItem* record : items_)
            if (record->command == reinterpret_cast<UINT_PTR>(sub)) {
                // TakeOut erases from the list being walked, so the loop must stop at once.
                TakeOut(record);
                break;
            }
        // RemoveMenu detaches the popup without destroying it. An owned object then destroys its
        // own handle when deleted, and a caller's object keeps a valid one.
        CMenu::RemoveMenu(position, MF_BYPOSITION);
        auto owned = std::find(owned_.begin(), owned_.end(), object);
        if (object && owned != owned_.end()) {
            owned_.erase(owned);
            delete object;
        }
        return;
    }
    // The record of the item at that position, also when two items share a command.
    if (ImageMenuItem* record = RecordAt(position))
        TakeOut(record);
    CMenu::RemoveMenu(position, MF_BYPOSITION);
}

BOOL CImageMenu::SetItemText(UINT position, const std::string& text, UINT flags)
{
    if (flags & MF_BYPOSITION) {
        // The bound is checked against the native menu, since RecordAt can fall back to the record
        // list.
        ImageMenuItem* record = position < static_cast<UINT>(::GetMenuItemCount(m_hMenu)) ? RecordAt(position)
                                                                                          : nullptr;
        if (!record)
            return FALSE;
        // Only the record changes; an owner-drawn item shows the new text when it is next drawn.
        record->text = MenuTextToWide(text.c_str());
        return TRUE;
    }
    // By command only the first match changes, unlike ModifyItemW, which changes them all.
    int found = -1;
    CImageMenu* holder = FindItemMenu(position, &found);
    if (!holder)
        return FALSE;
    return holder->SetItemText(static_cast<UINT>(found), text, MF_BYPOSITION);
}

// ---- measuring and drawing

void CImageMenu::FontFor(UINT command, LOGFONT* font) const
{
    *font = DefaultGuiFont();
    if (command == boldItem_)
        font->lfWeight = FW_BOLD;
}

void CImageMenu::MeasureItem(MEASUREITEMSTRUCT* measure)
{
    auto* record = reinterpret_cast<ImageMenuItem*>(measure->itemData);
    if (!record)
        return;
    if (record->flags & MF_SEPARATOR) {
        // Zero width keeps a separator from widening the menu.
        measure->itemWidth = 0;
        measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU) / 2);
        return;
    }
    // Measured in the normal weight, even for the bold item.
    CSize extent = MeasureGbk(MenuTextToGbk(record->text), DefaultGuiFont());
    // A text of 80 pixels with 16 pixel pictures asks for 113. Geometry starts the text at 25,
    // which leaves 88 for it.
    measure->itemWidth = static_cast<UINT>(extent.cx + 2 * imageWidth_ + 1);
    // The 4 extra pixels are the height that the box in Geometry adds around a picture.
    measure->itemHeight = static_cast<UINT>(std::max(GetSystemMetrics(SM_CYMENU), imageHeight_ + 4));
}

ImageMenuLook CImageMenu::ChooseLook(CDC* dc)
{
    if (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE)
        return ImageMenuLook::Classic;
    // The flat look sets a picture column in the face colour against a menu-coloured background,
    // so it needs the two colours to differ.
    return FaceColour() != GetSysColor(COLOR_MENU) ? ImageMenuLook::Flat : ImageMenuLook::Classic;
}

void CImageMenu::DrawItem(DRAWITEMSTRUCT* draw)
{
    if (!draw || !reinterpret_cast<ImageMenuItem*>(draw->itemData))
        return;
    CDC* dc = CDC::FromHandle(draw->hDC);
    if (ChooseLook(dc) == ImageMenuLook::Flat)
        DrawFlatItem(draw);
    else
        DrawClassicItem(draw);
}

namespace {

// Nested rectangles around the picture: frame lies one pixel outside the picture's place and box
// one pixel outside frame. iy is the picture's top, dy the space above the box.
struct ItemGeometry {
    RECT item;
    int dy;
    int iy;
    RECT frame;  // F
    RECT box;    // B
    RECT text;
};

// For an item 24 pixels high at 0, 0 with 16 pixel pictures, dy is 2 and iy 4. The frame spans 1
// to 19 across and 3 to 21 down, the box 0 to 20 and 2 to 22, and the text starts at 25.
ItemGeometry Geometry(const RECT& rc, int iw, int ih)
{
    ItemGeometry g;
    g.item = rc;
    g.dy = ((rc.bottom - rc.top) - ih - 4) / 2;
    // In an item lower than its picture the picture starts near the top instead of above the item.
    if (g.dy < 0)
        g.dy = 0;
    g.iy = rc.top + g.dy + 2;
    g.frame = {rc.left + 1, rc.top + g.dy + 1, rc.left + iw + 3, rc.top + g.dy + ih + 3};
    g.box = {rc.left, rc.top + g.dy, rc.left + iw + 4, rc.top + g.dy + ih + 4};
    g.text = {rc.left + iw + 9, rc.top + 1, rc.right, rc.bottom - 1};
    return g;
}

}  // namespace

void CImageMenu::DrawCaption(CDC* dc, const ImageMenuItem* record, RECT rect, COLORREF colour) const
{
    if (record->text.empty())
        return;
    LOGFONT logFont;
    FontFor(static_cast<UINT>(record->command), &logFont);
    CFont font;
    font.CreateFontIndirect(&logFont);
    CFont* oldFont = dc->SelectObject(&font);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldColour = dc->SetTextColor(colour);
    // The part before the first tab goes to the left and the part after the last tab to the right;
    // anything between two tabs is not drawn.
    size_t firstTab = record->text.find(u'\t');
    if (firstTab == std::u16string::npos) {
        dc->DrawText(MenuTextToGbk(record->text), &rect, DT_SINGLELINE | DT_VCENTER);
    } else {
        dc->DrawText(MenuTextToGbk(record->text.substr(0, firstTab)), &rect, DT_SINGLELINE | DT_VCENTER);
        RECT right = rect;
        // The shortcut ends one picture width before the item's right edge.
        right.right -= imageWidth_;
        dc->DrawText(MenuTextToGbk(record->text.substr(record->text.rfind(u'\t') + 1)), &right,
                     DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    // The DC belongs to the caller, so its state is put back, and the local font must be out of it
    // before it is destroyed.
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

// Paints in layers: background or selection bar, then picture or check mark, then caption. Each
// layer covers parts of the one before, so the order matters.
void CImageMenu::DrawClassicItem(DRAWITEMSTRUCT* draw)
{
    auto* record = reinterpret_cast<ImageMenuItem*>(draw->itemData);
    CDC* dc = CDC::FromHandle(draw->hDC);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;  // a grayed item stays selected
    const bool grayed = (draw->itemState & ODS_GRAYED) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    const bool hasImage = record->source != -1;
    const COLORREF face = FaceColour();
    const ItemGeometry g = Geometry(draw->rcItem, imageWidth_, imageHeight_);
    const RECT& rc = g.item;

    if (record->flags & MF_SEPARATOR) {
        dc->FillSolidRect(&rc, face);
        EtchedMiddle(dc, rc.left, rc.right, rc);
        return;
    }

    if (!selected) {
        dc->FillSolidRect(&rc, face);
    } else {
        RECT bar = rc;
        // The bar starts one pixel to the right of the box, so the picture or mark keeps a cell of
        // its own beside it.
        if (hasImage || checked)
            bar.left = rc.left + imageWidth_ + 5;
        dc->FillSolidRect(&bar, GetSysColor(COLOR_HIGHLIGHT));
    }

    if (hasImage) {
        FrameIn(dc, g.frame, face);
        if (grayed) {
            DrawEmbossedPicture(dc, record, rc.left + 2, g.iy, imageWidth_, imageHeight_, face);
            FrameIn(dc, g.box, face);
        } else if (selected) {
            dc->FillSolidRect(&g.frame, face);
            if (IsNewShell()) {
                COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
                // Light above and shadow below looks raised; swapping the two makes a checked item
                // look sunken.
                dc->Draw3dRect(&g.box, checked ? shadow : light, checked ? light : shadow);
            }
            DrawItemPicture(dc, record, rc.left + 2, g.iy);
        } else {
            if (checked) {
                dc->FillSolidRect(&g.frame, GetSysColor(COLOR_3DLIGHT));
                if (IsNewShell())
                    dc->Draw3dRect(&g.box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
            } else {
                dc->FillSolidRect(&g.frame, face);
                FrameIn(dc, g.box, face);
            }
            DrawItemPicture(dc, record, rc.left + 2, g.iy);
        }
    } else if (checked) {
        RECT box{rc.left + 1, g.iy, rc.left + imageWidth_ + 1, rc.top + g.dy + imageHeight_ + 2};
        dc->FillSolidRect(&box, GetSysColor(selected || !IsNewShell() ? COLOR_MENU : COLOR_3DLIGHT));
        if (IsNewShell()) {
            RECT edge = box;
            dc->DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
        }
        if (HasCheckBitmap(m_hMenu, draw->itemID))
            Dot(dc, box.left + 5, box.top + 4);
        else
            Tick(dc, box.left + 4, box.top + 4);
    }

    if (!grayed) {
        DrawCaption(dc, record, g.text, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    } else if (!selected) {
        // The light copy one pixel down and right comes first, and the disabled colour over it
        // gives an engraved look.
        RECT shifted = g.text;
        shifted.left += 1;
        shifted.top += 1;
        shifted.right += 1;
        shifted.bottom += 1;
        DrawCaption(dc, record, shifted, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawCaption(dc, record, g.text, disabledTextColor_);
    } else {
        // On the selection bar the engraving is dropped and the face colour alone sets the text
        // apart.
        DrawCaption(dc, record, g.text, face);
    }
}

void CImageMenu::DrawFlatItem(DRAWITEMSTRUCT* draw)
{
    auto* record = reinterpret_cast<ImageMenuItem*>(draw->itemData);
    CDC* target = CDC::FromHandle(draw->hDC);
    const bool grayed = (draw->itemState & ODS_GRAYED) != 0;
    // Unlike in the classic look, a grayed item does not show as selected here.
    const bool selected = !grayed && (draw->itemState & ODS_SELECTED) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    const bool hasImage = record->source != -1;
    const COLORREF face = FaceColour();
    const COLORREF menu = GetSysColor(COLOR_MENU);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selection = LightenColor(highlight, 0.7);
    const ItemGeometry g = Geometry(draw->rcItem, imageWidth_, imageHeight_);
    const RECT& rc = g.item;
    // The strip behind pictures and marks spans the full item height, so that the strips of
    // neighbouring items join up.
    const RECT column{rc.left, rc.top, rc.left + imageWidth_ + 5, rc.bottom};

    // A grayed item is composed off screen and copied once.
    std::unique_ptr<CMemoryDC> memory;
    if (grayed)
        memory = std::make_unique<CMemoryDC>(target, rc);
    // Everything below has to draw through dc. Anything put straight on the target would be
    // overwritten when the memory DC copies itself there on leaving the method, the early return
    // for separators included.
    CDC* dc = memory ? memory.get() : target;

    if (record->flags & MF_SEPARATOR) {
        dc->FillSolidRect(&rc, menu);
        dc->FillSolidRect(&column, face);
        FrameIn(dc, column, face);
        // Starts 4 pixels after the column, level with the captions.
        EtchedMiddle(dc, column.right + 4, rc.right, rc);
        return;
    }

    if (!selected) {
        dc->FillSolidRect(&rc, menu);
        dc->FillSolidRect(&column, face);
        FrameIn(dc, rc, menu);
        FrameIn(dc, column, face);
    } else {
        dc->FillSolidRect(&rc, selection);
        FrameIn(dc, rc, highlight);
    }

    if (hasImage) {
        FrameIn(dc, g.frame, face);
        if (grayed) {
            DrawEmbossedPicture(dc, record, rc.left + 2, g.iy, imageWidth_, imageHeight_, face);
            FrameIn(dc, g.box, face);
        } else if (selected) {
            dc->FillSolidRect(&g.frame, selection);
            if (checked && IsNewShell())
                FrameIn(dc, RECT{rc.left, rc.top, rc.left + imageWidth_ + 4, rc.bottom}, highlight);
            DrawItemPicture(dc, record, rc.left + 3, g.iy);
        } else {
            if (checked) {
                // The tint is paler than the selection (0.85 against 0.7), so a checked item does
                // not pass for a selected one.
                RECT tinted{rc.left + 1, rc.top, rc.left + imageWidth_ + 4, rc.bottom - 1};
                dc->FillSolidRect(&tinted, LightenColor(highlight, 0.85));
                FrameIn(dc, tinted, highlight);
            } else {
                dc->FillSolidRect(&g.frame, face);
                FrameIn(dc, g.box, face);
            }
            DrawItemPicture(dc, record, rc.left + 3, g.iy);
        }
    } else if (checked) {
        RECT box{rc.left + 2, g.iy, rc.left + imageWidth_ + 2, rc.top + g.dy + imageHeight_ + 3};
        dc->FillSolidRect(&box, LightenColor(highlight, 0.85));
        FrameIn(dc, box, highlight);
        if (HasCheckBitmap(m_hMenu, draw->itemID))
            Dot(dc, box.left + 5, box.top + 4);
        else
            Tick(dc, box.left + 5, box.top + 4);
    }

    // The selection is only a pale tint, so the normal text colour is used on it as well.
    DrawCaption(dc, record, g.text, grayed ? disabledTextColor_ : GetSysColor(COLOR_MENUTEXT));
}

// ---- CMemoryDC

CMemoryDC::CMemoryDC(CDC* dc, const RECT& rect) : target_(dc), rect_(rect)
{
    memory_ = CreateCompatibleDC(dc) != FALSE;
    if (!memory_)
        return;
    bitmap_.CreateCompatibleBitmap(dc, rect.right - rect.left, rect.bottom - rect.top);
    oldBitmap_ = SelectObject(&bitmap_);
    // Lets callers draw with the target's coordinates: with the rectangle's top at 40, a point at
    // 45 lands in row 5 of the bitmap.
    SetWindowOrg(rect.left, rect.top);
}

// The copy to the target happens here, so the target DC must outlive this object and nothing
// appears on it earlier.
CMemoryDC::~CMemoryDC()
{
    if (memory_) {
        // BitBlt reads its source position in this DC's coordinates, so the origin has to be back
        // at zero for 0, 0 to mean the bitmap's corner.
        SetWindowOrg(0, 0);
        target_->BitBlt(rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, this, 0, 0,
                        SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(oldBitmap_);
    }
    bitmap_.DeleteObject();
}
