// CDialogBar: a strip built from a dialog template along one edge of its
// frame (only the top edge is supported). The frame's layout gives the bar
// the template's height across its whole width and the panes the rest; the
// bar's commands go to the frame.
#pragma once
#include "platform/gui/dialog.h"

constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;

class CDialogBar : public CWnd {
    DECLARE_DYNAMIC(CDialogBar)

public:
    // False when the template is not registered or the window cannot be made.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    // The height the frame's layout gives the bar (the template's, in pixels).
    int GetBarHeight() const { return m_height; }
    DWORD GetBarStyle() const { return m_barStyle; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_height = 0;
    DWORD m_barStyle = 0;
};
