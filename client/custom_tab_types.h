// The tab strip's style bits, hit codes, notification codes and the record
// its notifications carry to the parent.
#pragma once
#include "platform/gui/window_types.h"

// Style bits, in the low word of the window style.
constexpr DWORD TABSTYLE_FIXED_WIDTH = 0x0001;      // every tab as wide as the widest label
constexpr DWORD TABSTYLE_FOUR_BUTTONS = 0x0002;     // first and last besides previous and next
constexpr DWORD TABSTYLE_AUTOHIDE_BUTTONS = 0x0004; // scroll buttons only when the tabs do not fit
constexpr DWORD TABSTYLE_MULTI_HIGHLIGHT = 0x0010;  // Ctrl+click highlights tabs besides the selection
constexpr DWORD TABSTYLE_EDIT_LABELS = 0x0020;      // a double click on the selected tab edits its label
constexpr DWORD TABSTYLE_CLOSE_BUTTON = 0x0100;
constexpr DWORD TABSTYLE_BUTTONS_AFTER = 0x0200;    // the buttons at the far end of the strip
constexpr DWORD TABSTYLE_TOP = 0x0400;              // tabs stand on the lower edge
constexpr DWORD TABSTYLE_VERTICAL = 0x0800;         // the strip runs upward along the height

// Hit codes: 0 and up a tab index.
constexpr int kTabHitFirst = -1;
constexpr int kTabHitPrevious = -2;
constexpr int kTabHitNext = -3;
constexpr int kTabHitLast = -4;
constexpr int kTabHitClose = -5;
constexpr int kTabHitNothing = -6;

// Notification codes of the strip (besides NM_CLICK, NM_DBLCLK, NM_RCLICK,
// NM_RDBLCLK and NM_OUTOFMEMORY).
constexpr UINT TABN_SELCHANGE = 0;
constexpr UINT TABN_HIGHLIGHTCHANGE = 1;
constexpr UINT TABN_LABELUPDATE = 4;  // a nonzero reply keeps the label editor open

// Results of the strip's operations.
constexpr int kTabOk = 0;
constexpr int kTabOutOfMemory = -1;
constexpr int kTabBadIndex = -2;
constexpr int kTabNoEditStyle = -3;
constexpr int kTabNoHighlightStyle = -4;
constexpr int kTabNotSelected = -5;
constexpr int kTabAlreadyEditing = -6;
constexpr int kTabTextTooLong = -7;
constexpr int kTabVerticalEdit = -10;

// Label lengths in bytes: as inserted, and as the editor may make them.
constexpr int kTabLabelMaxInserted = 29;
constexpr int kTabLabelMaxEdited = 30;

// What every notification of the strip carries (WM_NOTIFY, wParam the
// control's id). The tab's fields are filled only when item is a tab index.
struct CustomTabNotify {
    NMHDR hdr;
    int item;  // the tab index or hit code
    char text[32];  // the tab's label, zero-terminated
    DWORD data;
    RECT labelRect;
    POINT point;  // the mouse point; 0, 0 when not from the mouse
    DWORD selected;
    DWORD highlighted;
};
