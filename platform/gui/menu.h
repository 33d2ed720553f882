// Menus: handles in a table of their own, the USER menu calls on them, the
// CMenu wrapper with the owner-draw contract, popup tracking (with a chooser
// hook so that headless runs can pick an item) and menu templates in the
// resource layout.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/window_types.h"

class CWnd;

constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_END = 0x0080;  // last item of a level in a menu template

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;

struct MENUITEMINFO {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    DWORD_PTR dwItemData;
    char* dwTypeData;
    UINT cch;
};

// The USER calls. An `item` is a text, or the item data when MF_OWNERDRAW is
// in the flags (as the Windows calls take it). Ids of popups are their HMENU.
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // with its submenus
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);  // keeps a submenu alive
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);  // destroys a submenu
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);  // 0xFFFFFFFF for a popup or outside
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, char* out, int size, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // 0xFFFFFFFF when not found
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* unused);

class CMenu {
public:
    CMenu();
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();
    // The object attached to the handle, else a temporary one that lives as
    // long as the menu.
    static CMenu* FromHandle(HMENU menu);
    static CMenu* FromHandlePermanent(HMENU menu);

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    CMenu* GetSubMenu(int position) const;
    int GetMenuString(UINT item, char* out, int size, UINT flags) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    BOOL GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition = FALSE);
    BOOL SetMenuItemBitmaps(UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
    // With TPM_RETURNCMD returns the chosen command (0 for none); otherwise
    // posts WM_COMMAND with it to the owner and returns whether one was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* unused = nullptr);

    // The owner-draw contract: the owner window routes WM_MEASUREITEM and
    // WM_DRAWITEM of owner-drawn items here.
    virtual void MeasureItem(MEASUREITEMSTRUCT* measure);
    virtual void DrawItem(DRAWITEMSTRUCT* draw);

private:
    bool temporary_ = false;
    friend struct MenuTableAccess;
};

namespace platform {

// What a shown popup offers, for a chooser: one entry per item, in order.
struct PopupItemView {
    UINT flags;
    UINT id;          // command, or 0 for a popup
    std::string text; // empty for owner-drawn items
    DWORD_PTR itemData;
    HMENU subMenu;
};

// Decides what TrackPopupMenu returns instead of showing a menu: returns the
// chosen command, 0 for none. Pass an empty function to show real menus.
using PopupMenuChooser = std::function<UINT(HMENU menu, UINT flags, int x, int y)>;
void SetPopupMenuChooser(PopupMenuChooser chooser);

std::vector<PopupItemView> PopupItems(HMENU menu);

// Builds a menu template in the resource layout: a header (version 0,
// offset 0), then per item its flags, its id (not for popups) and its
// zero-terminated UTF-16 text; popups are followed by their items; the last
// item of every level carries MF_END.
struct MenuTemplateItem {
    std::u16string text;
    UINT id = 0;      // 0 with an empty text: a separator
    UINT flags = 0;   // MF_GRAYED, MF_CHECKED, ...; MF_POPUP and MF_END are added
    std::vector<MenuTemplateItem> items;  // non-empty: a popup
};
std::vector<BYTE> BuildMenuTemplate(const std::vector<MenuTemplateItem>& topLevel);

// Live menus, for tests that look for leaks.
int LiveMenuCount();

}  // namespace platform
