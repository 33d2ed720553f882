// CHeaderCtrl: the column header of a report list. It shows the columns its
// parent list holds and answers the header messages from them, so that any
// object that subclasses the header window sees the same items.
#pragma once
#include <string>

#include "platform/gui/wnd.h"

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;

class CListCtrl;

class CHeaderCtrl : public CWnd {
    DECLARE_DYNAMIC(CHeaderCtrl)

public:
    int GetItemCount() const;
    BOOL GetItemRect(int index, RECT* rect) const;
    std::string GetItemText(int index) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

    // Height of a header in a list with this font (null: the default GUI font).
    static int HeightFor(CFont* font);

private:
    CListCtrl* List() const;
};
