/*
 * Keeps all menus as entries of one table keyed by handle, and answers both the handle-based calls
 * and the CMenu methods from it. A submenu is not nested in its parent: the parent's item holds
 * just the handle, so searching, showing and destroying a tree follow handles through the table.
 * Calls that take an item reference resolve it with Locate and then edit the entry in place. CMenu
 * forwards to these calls, and the table points back at the attached object so that owner-drawn
 * items reach its overrides. Tracking a popup asks the chooser if one is set, else builds a Qt
 * menu from the table and turns the user's pick back into a command id.
 */
#include "platform/gui/menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/core/message_queue.h"
#include "platform/core/qt_text.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/wnd.h"

namespace {

struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
    DWORD_PTR data = 0;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;

    // With MF_POPUP set, id is the handle of the submenu and not a command, so code that wants a
    // command must test Sub() first.
    HMENU Sub() const { return (flags & MF_POPUP) ? reinterpret_cast<HMENU>(id) : nullptr; }
};

// The object pointer names either an attached CMenu, which the table does not own, or the one held
// in temporary, which it does. Erasing the entry therefore frees the temporary object but leaves
// an attached one alive.
struct MenuData {
    bool popup = false;
    std::vector<MenuItem> items;
    CMenu* object = nullptr;
    std::unique_ptr<CMenu> temporary;
};

// Menus belong to the user-interface thread, like the windows.
std::unordered_map<HMENU, MenuData>& Table()
{
    // Built on first use, so it is ready even for a menu created during static initialisation.
    // Adding menus may rehash the table, but pointers to its entries stay valid until that entry
    // is erased; pointers to an item last only until its items vector changes.
    static std::unordered_map<HMENU, MenuData> table;
    return table;
}

// Handles are counted up and not given out again, so a handle to a destroyed menu finds nothing
// instead of some newer menu. The non-zero start keeps null from naming a menu.
UINT_PTR g_nextMenu = 0x20000;
platform::PopupMenuChooser& Chooser()
{
    static platform::PopupMenuChooser chooser;
    return chooser;
}

MenuData* Find(HMENU menu)
{
    auto it = Table().find(menu);
    return it == Table().end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup)
{
    HMENU handle = reinterpret_cast<HMENU>(g_nextMenu++);
    Table()[handle].popup = popup;
    return handle;
}

// The menu and index an item reference names: by position in this menu, or
// by command anywhere in the tree (depth first, as the system searches).
bool Locate(HMENU menu, UINT item, UINT flags, MenuData** owner, size_t* index)
{
    MenuData* data = Find(menu);
    if (!data)
        return false;
    // A position is looked up in this menu alone, and one equal to the item count already fails.
    // On failure owner and index are left untouched, so callers must test the result before using
    // them.
    if (flags & MF_BYPOSITION) {
        if (item >= data->items.size())
            return false;
        *owner = data;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < data->items.size(); ++i) {
        const MenuItem& entry = data->items[i];
        // A popup is searched but not matched itself, because its id is a handle that could equal
        // a command number by chance. To name a popup item, callers must use MF_BYPOSITION. If a
        // command occurs twice, the first one in depth-first order wins.
        if (HMENU sub = entry.Sub()) {
            if (Locate(sub, item, flags, owner, index))
                return true;
            continue;
        }
        if (!(entry.flags & MF_SEPARATOR) && entry.id == item) {
            *owner = data;
            *index = i;
            return true;
        }
    }
    return false;
}

MenuItem MakeItem(UINT flags, UINT_PTR id, LPCSTR item)
{
    MenuItem entry;
    // MF_BYPOSITION says how the caller found the place, not what the item is, so it is not
    // stored. The remaining flags are kept as given.
    entry.flags = flags & ~MF_BYPOSITION;
    entry.id = (flags & MF_SEPARATOR) ? 0 : id;
    // The same parameter has two meanings: for an owner-drawn item it is an opaque value handed
    // back at measuring and drawing, and must not be read as a string. A null text gives an empty
    // one.
    if (flags & MF_OWNERDRAW)
        entry.data = reinterpret_cast<DWORD_PTR>(item);
    else if (!(flags & MF_SEPARATOR) && item)
        entry.text = item;
    return entry;
}

// The menu and every popup below it, from a work list: a deep tree needs no
// deep stack.
void DestroyTree(HMENU root)
{
    std::vector<HMENU> left{root};
    while (!left.empty()) {
        HMENU menu = left.back();
        left.pop_back();
        auto it = Table().find(menu);
        // A handle may already be gone, because its menu was destroyed separately or is reached
        // twice through the tree. Skipping it also ends the walk if a menu contains itself.
        if (it == Table().end())
            continue;
        // The submenu handles are collected before the erase below, which frees the items that
        // hold them.
        for (const MenuItem& entry : it->second.items)
            if (HMENU sub = entry.Sub())
                left.push_back(sub);
        // An attached object outlives its menu, so its handle is cleared; otherwise its destructor
        // would try to destroy the menu again. A temporary object goes away with the entry and
        // needs no clearing.
        if (it->second.object && !it->second.temporary)
            it->second.object->m_hMenu = nullptr;
        Table().erase(it);
    }
}

// An owner-drawn item in a shown popup: measured and drawn by the menu's
// object (the routing an owner window gives owner-drawn menu items), into a
// memory DC that the widget then shows.
class OwnerDrawnItem : public QWidget {
public:
    // Measuring happens once, here, and the size stays fixed while the menu is shown. Without an
    // attached object the request stays at zero and the minimum of 40 by 2 applies; an answer of
    // 120 by 1 becomes 120 by 2.
    OwnerDrawnItem(HMENU menu, size_t index, QAction* action, QMenu* shown)
        : menu_(menu), index_(index), action_(action), shown_(shown)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        MEASUREITEMSTRUCT measure{};
        measure.CtlType = ODT_MENU;
        if (const MenuItem* item = Item()) {
            measure.itemID = static_cast<UINT>(item->id);
            measure.itemData = item->data;
            if (CMenu* object = CMenu::FromHandlePermanent(menu_))
                object->MeasureItem(&measure);
        }
        setFixedSize(static_cast<int>(std::max<UINT>(measure.itemWidth, 40)),
                     static_cast<int>(std::max<UINT>(measure.itemHeight, 2)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const MenuItem* item = Item();
        CMenu* object = CMenu::FromHandlePermanent(menu_);
        if (!item || !object)
            return;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap canvas;
        canvas.CreateBitmap(width(), height(), 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&canvas);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_MENU;
        draw.itemID = static_cast<UINT>(item->id);
        draw.itemAction = ODA_DRAWENTIRE;
        // Hovering selects an item even when it is grayed, and DrawItem then gets both states; a
        // separator is not selected.
        draw.itemState = (hovered_ && !(item->flags & MF_SEPARATOR) ? ODS_SELECTED : 0) |
                         ((item->flags & MF_GRAYED) ? ODS_GRAYED : 0) | ((item->flags & MF_CHECKED) ? ODS_CHECKED : 0);
        // For menu items this field carries the menu handle, not a window, following the Windows
        // convention for ODT_MENU.
        draw.hwndItem = reinterpret_cast<HWND>(menu_);
        draw.hDC = dc.GetSafeHdc();
        draw.rcItem = RECT{0, 0, width(), height()};
        draw.itemData = item->data;
        object->DrawItem(&draw);
        // The canvas is declared after the DC and so destroyed before it; it has to be out of the
        // DC by then.
        dc.SelectObject(old);
        if (platform::gdi::Bitmap* bitmap = platform::gdi::FindBitmap(canvas.m_hObject)) {
            QPainter painter(this);
            painter.drawImage(0, 0, bitmap->image);
        }
    }
    void enterEvent(QEnterEvent*) override
    {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const MenuItem* item = Item();
        if (event->button() != Qt::LeftButton || !item || (item->flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)))
            return;
        chosen_ = static_cast<UINT>(item->id);
        // A click on a custom widget does not trigger its action, so exec() would not report it.
        // The command is left as a property on the root menu, where ShowQtMenu reads it after the
        // close. Separators and grayed or disabled items ignore the click and leave the menu open.
        shown_->setProperty("chosenCommand", static_cast<qulonglong>(chosen_));
        shown_->close();
    }

private:
    // Looks the item up anew on each use instead of keeping a pointer, which a change to the items
    // vector or the end of the menu would leave dangling.
    const MenuItem* Item() const
    {
        MenuData* data = Find(menu_);
        return data && index_ < data->items.size() ? &data->items[index_] : nullptr;
    }
    HMENU menu_;
    size_t index_;
    QAction* action_;
    QMenu* shown_;
    bool hovered_ = false;
    UINT chosen_ = 0;
};

// Copies one menu level into target and recurses for submenus. The root is passed down unchanged
// because an owner-drawn item at any depth must close the menu whose exec() is running. The
// actions, widgets and submenus made here belong to their Qt parents and are freed with the root.
void FillQtMenu(QMenu* target, QMenu* root, HMENU source)
{
    MenuData* data = Find(source);
    if (!data)
        return;
    for (size_t i = 0; i < data->items.size(); ++i) {
        const MenuItem& entry = data->items[i];
        // This test comes before the separator test so that an owner-drawn separator is still
        // painted by the menu's object. An owner-drawn popup is left to the code below and appears
        // as an ordinary submenu, titled "..." because it has no text.
        if ((entry.flags & MF_OWNERDRAW) && !entry.Sub()) {
            auto* action = new QWidgetAction(target);
            action->setDefaultWidget(new OwnerDrawnItem(source, i, action, root));
            target->addAction(action);
            continue;
        }
        if (entry.flags & MF_SEPARATOR) {
            target->addSeparator();
            continue;
        }
        QString text = platform::ToQString(entry.text).replace('\t', "    ");
        if (HMENU sub = entry.Sub()) {
            FillQtMenu(target->addMenu(text.isEmpty() ? QStringLiteral("...") : text), root, sub);
            continue;
        }
        QAction* action = target->addAction(text);
        action->setData(static_cast<qulonglong>(entry.id));
        action->setEnabled(!(entry.flags & (MF_GRAYED | MF_DISABLED)));
        // Qt ignores setChecked on an action that is not checkable, so this order matters. The
        // mark is only for display: the table's flags change through CheckMenuItem, not by
        // clicking.
        action->setCheckable((entry.flags & MF_CHECKED) != 0);
        action->setChecked((entry.flags & MF_CHECKED) != 0);
    }
}

UINT ShowQtMenu(HMENU menu, int x, int y)
{
    QMenu shown;
    FillQtMenu(&shown, &shown, menu);
    QAction* chosen = shown.exec(QPoint(x, y));
    // Only ordinary items carry data, so an action without it, or no action at all, falls through
    // to the property set by an owner-drawn click. If that was not set either, the invalid variant
    // converts to 0, which means nothing was chosen.
    if (chosen && chosen->data().isValid())
        return static_cast<UINT>(chosen->data().toULongLong());
    return static_cast<UINT>(shown.property("chosenCommand").toULongLong());
}

}  // namespace

struct MenuTableAccess {
    static void Bind(HMENU menu, CMenu* object)
    {
        if (MenuData* data = Find(menu))
            data->object = object;
    }
    static void Unbind(HMENU menu, CMenu* object)
    {
        MenuData* data = Find(menu);
        // Clears the entry only while it still names this object, since another CMenu may have
        // been attached to the same handle in the meantime.
        if (data && data->object == object)
            data->object = nullptr;
    }
};

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    if (!Find(menu))
        return FALSE;
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Find(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item)
{
    MenuData* data = Find(menu);
    if (!data)
        return FALSE;
    data->items.push_back(MakeItem(flags, id, item));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    MenuData* data = Find(menu);
    if (!data)
        return FALSE;
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: with 3 items, position 7 becomes 3, and so does -1
        // passed as an unsigned value.
        size_t at = position >= data->items.size() ? data->items.size() : position;
        data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, id, item));
        return TRUE;
    }
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // By command, the new item goes in front of the found one, in whichever submenu holds it,
    // which need not be the menu passed in. An unknown command inserts nothing.
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags, id, item));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    MenuItem& entry = owner->items[index];
    // The flags both locate the item and describe its replacement, so check and gray states not
    // repeated in them are lost. Only the check mark bitmaps carry over from the old item.
    MenuItem changed = MakeItem(flags, id, item);
    changed.checked = entry.checked;
    changed.unchecked = entry.unchecked;
    entry = std::move(changed);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    // The handle is read before the erase destroys the item. Erasing first also means the parent
    // no longer refers to the submenu while its tree is being destroyed.
    HMENU sub = owner->items[index].Sub();
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    if (sub)
        DestroyTree(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    MenuData* data = Find(menu);
    return data ? static_cast<int>(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuData* data = Find(menu);
    // The sign is tested before the cast, which would turn a negative position into a huge index.
    if (!data || position < 0 || static_cast<size_t>(position) >= data->items.size())
        return 0xFFFFFFFFu;
    const MenuItem& entry = data->items[static_cast<size_t>(position)];
    return entry.Sub() ? 0xFFFFFFFFu : static_cast<UINT>(entry.id);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuData* data = Find(menu);
    if (!data || position < 0 || static_cast<size_t>(position) >= data->items.size())
        return nullptr;
    return data->items[static_cast<size_t>(position)].Sub();
}

int GetMenuString(HMENU menu, UINT item, char* out, int size, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index))
        return 0;
    const std::string& text = owner->items[index].text;
    // Without a buffer the result is the full length, so a caller can size one. With a buffer at
    // most size - 1 characters are copied and a terminator is always added: "Open" into 3 bytes
    // gives "Op" and returns 2.
    if (!out || size <= 0)
        return static_cast<int>(text.size());
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index))
        return 0xFFFFFFFFu;
    const MenuItem& entry = owner->items[index];
    UINT state = entry.flags & 0xFF & ~MF_BYPOSITION;
    state |= entry.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_DEFAULT);
    if (HMENU sub = entry.Sub())
        state |= static_cast<UINT>(GetMenuItemCount(sub)) << 8;
    return state;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, check, &owner, &index))
        return 0xFFFFFFFFu;
    MenuItem& entry = owner->items[index];
    DWORD before = entry.flags & MF_CHECKED;
    // The argument mixes the lookup mode with the new state, so only its MF_CHECKED bit is taken
    // over. The result is the earlier bit, 8 or 0, which a caller can pass back to restore the
    // state.
    entry.flags = (entry.flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return before;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, enable, &owner, &index))
        return -1;
    MenuItem& entry = owner->items[index];
    BOOL before = static_cast<BOOL>(entry.flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so MF_ENABLED, which is 0, clears graying and disabling at
    // once. The earlier bits are returned, and -1 for a missing item stays distinct from them.
    entry.flags = (entry.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return before;
}

BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFO* info)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!info || !Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner, &index))
        return FALSE;
    const MenuItem& entry = owner->items[index];
    // Only the fields requested in fMask are written; the others keep what the caller put there.
    // The item's text is not returned here but through GetMenuString.
    if (info->fMask & MIIM_STATE)
        info->fState = entry.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (info->fMask & MIIM_ID)
        info->wID = entry.Sub() ? 0 : static_cast<UINT>(entry.id);
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = entry.Sub();
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = entry.checked;
        info->hbmpUnchecked = entry.unchecked;
    }
    if (info->fMask & MIIM_DATA)
        info->dwItemData = entry.data;
    if (info->fMask & MIIM_TYPE)
        info->fType = entry.flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBREAK | MF_MENUBARBREAK);
    return TRUE;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index))
        return FALSE;
    owner->items[index].checked = checked;
    owner->items[index].unchecked = unchecked;
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!Find(menu))
        return FALSE;
    UINT chosen = Chooser() ? Chooser()(menu, flags, x, y) : ShowQtMenu(menu, x, y);
    // TPM_RETURNCMD hands the command to the caller and posts nothing, even when an owner is
    // given. Otherwise the command is posted, not sent, so the owner handles it after this call
    // has returned, and the result is just 1 or 0.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen != 0 && owner && !(flags & TPM_NONOTIFY))
        PostMessage(owner, WM_COMMAND, chosen, 0);
    return chosen != 0;
}

// ---- CMenu

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // A CMenu owns its menu, so a handle that must outlive the object has to be taken out with
    // Detach. A temporary object is destroyed while its table entry is being erased, and
    // destroying the menu from here would enter the table again in the middle of that.
    if (m_hMenu && !temporary_)
        DestroyMenu();
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::Attach(HMENU menu)
{
    // A null or dead handle is refused before anything changes, so a failed call leaves the object
    // as it was.
    if (!menu || !IsMenu(menu))
        return FALSE;
    m_hMenu = menu;
    MenuTableAccess::Bind(menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu)
        MenuTableAccess::Unbind(menu, this);
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Detaching first clears both links between object and entry, so the handle is kept in a
    // local. For a temporary object the next call deletes this object, and no member may be
    // touched after it.
    HMENU menu = Detach();
    return ::DestroyMenu(menu);
}

CMenu* CMenu::FromHandlePermanent(HMENU menu)
{
    MenuData* data = Find(menu);
    // A temporary object does not count, so owner drawing reaches only objects that were really
    // attached.
    return data && !data->temporary ? data->object : nullptr;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    MenuData* data = Find(menu);
    if (!data)
        return nullptr;
    if (data->object)
        return data->object;
    // The entry owns the new object: callers must not delete it, and the pointer dies with the
    // menu. Later calls return the same object through the test above.
    data->temporary = std::make_unique<CMenu>();
    data->temporary->temporary_ = true;
    data->temporary->m_hMenu = menu;
    data->object = data->temporary.get();
    return data->object;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR item) { return ::AppendMenu(m_hMenu, flags, id, item); }
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::InsertMenu(m_hMenu, position, flags, id, item);
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item)
{
    return ::ModifyMenu(m_hMenu, position, flags, id, item);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
// The cast turns the -1 for an unknown menu into 0xFFFFFFFF, so an object without a menu does not
// report 0 items.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
CMenu* CMenu::GetSubMenu(int position) const
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    // A submenu with no attached object gets a temporary one, so the result is null only when the
    // position is invalid or holds no live popup.
    return sub ? FromHandle(sub) : nullptr;
}
int CMenu::GetMenuString(UINT item, char* out, int size, UINT flags) const
{
    return ::GetMenuString(m_hMenu, item, out, size, flags);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
UINT CMenu::CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, enable));
}
BOOL CMenu::GetMenuItemInfo(UINT item, MENUITEMINFO* info, BOOL byPosition)
{
    return ::GetMenuItemInfo(m_hMenu, item, byPosition, info);
}
BOOL CMenu::SetMenuItemBitmaps(UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    return ::SetMenuItemBitmaps(m_hMenu, position, flags, unchecked, checked);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* unused)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, unused);
}

// The defaults do nothing: an owner-drawn item whose class does not override them gets the minimum
// size and no drawing.
void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}
void CMenu::DrawItem(DRAWITEMSTRUCT*) {}

// ---- platform helpers

namespace platform {

void SetPopupMenuChooser(PopupMenuChooser chooser) { Chooser() = std::move(chooser); }

// Returns copies, so a chooser may change the menu while it walks the list. An unknown handle
// gives an empty list, just as a menu without items does.
std::vector<PopupItemView> PopupItems(HMENU menu)
{
    std::vector<PopupItemView> views;
    if (MenuData* data = Find(menu))
        for (const MenuItem& entry : data->items)
            views.push_back({entry.flags, entry.Sub() ? 0 : static_cast<UINT>(entry.id), entry.text, entry.data,
                             entry.Sub()});
    return views;
}

namespace {

void PutWord(std::vector<BYTE>* out, WORD value)
{
    // Low byte first, whatever the byte order of the machine: 0x0110 becomes 10 01.
    out->push_back(static_cast<BYTE>(value & 0xFF));
    out->push_back(static_cast<BYTE>(value >> 8));
}

void PutLevel(std::vector<BYTE>* out, const std::vector<MenuTemplateItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuTemplateItem& item = items[i];
        // Both flags depend on the structure and are dropped from the caller's value before being
        // worked out again. A stray MF_END would end the level early for a reader, and MF_POPUP
        // without children would announce a level that never follows.
        UINT flags = item.flags & ~(MF_POPUP | MF_END);
        if (!item.items.empty())
            flags |= MF_POPUP;
        if (i + 1 == items.size())
            flags |= MF_END;
        PutWord(out, static_cast<WORD>(flags));
        // A reader tells from MF_POPUP whether an id follows, so the two must agree. Ids are cut
        // to 16 bits: 70000 would be written as 4464.
        if (!(flags & MF_POPUP))
            PutWord(out, static_cast<WORD>(item.id));
        for (char16_t c : item.text)
            PutWord(out, c);
        PutWord(out, 0);
        // The children come directly after their popup's text. A last popup "A" with one child of
        // id 0x0101 and no text gives 90 00, 41 00, 00 00 for the popup, then 80 00, 01 01, 00 00
        // for the child.
        if (flags & MF_POPUP)
            PutLevel(out, item.items);
    }
}

}  // namespace

std::vector<BYTE> BuildMenuTemplate(const std::vector<MenuTemplateItem>& topLevel)
{
    std::vector<BYTE> out;
    PutWord(&out, 0);
    PutWord(&out, 0);
    // With no items this adds nothing, and the template is just the four header bytes.
    PutLevel(&out, topLevel);
    return out;
}

// Submenus count separately, as do submenus taken out with RemoveMenu and not yet destroyed.
int LiveMenuCount() { return static_cast<int>(Table().size()); }

}  // namespace platform
