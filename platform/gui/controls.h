// The standard controls the program uses: static texts, buttons (push,
// default, check box, owner-drawn with DRAWITEMSTRUCT), edits, combo boxes
// and tooltips. Each draws and behaves as its Windows class does; derived
// classes change that through the usual virtual handlers.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/wnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Owner-drawn statics (SS_OWNERDRAW) draw here.
    virtual void DrawItem(DRAWITEMSTRUCT* dis);

private:
    HICON m_icon = nullptr;
    HBITMAP m_bitmap = nullptr;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HBITMAP SetBitmap(HBITMAP bitmap);
    // BS_OWNERDRAW buttons draw here (reflected WM_DRAWITEM).
    virtual void DrawItem(DRAWITEMSTRUCT* dis);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Click();
    void PaintStandard(CDC& dc);
    int m_check = 0;
    bool m_pushed = false;  // pressed look while the mouse holds it
    bool m_tracking = false;
    HICON m_icon = nullptr;
    HBITMAP m_bitmap = nullptr;
};

// Edit control on a Qt line or text editor; texts are GBK.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    void SetReadOnly(BOOL readOnly = TRUE);
    void SetLimitText(UINT max);
    void LimitText(UINT max) { SetLimitText(max); }
    int GetLineCount() const;
    void Clear();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    unsigned char m_lead = 0;  // first byte of a double-byte WM_CHAR pair
};

// Combo box (CBS_DROPDOWN with an edit part, CBS_DROPDOWNLIST without).
// A drop-down combo box's window is as high as its selection field, as the
// system's are: the height asked for at creation or in a move is the
// dropped-down list's.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

public:
    static constexpr int kFieldHeight = 22;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& out) const;
    int GetLBText(int index, char* out) const;
    int GetLBTextLen(int index) const;
    int FindStringExact(int startAfter, const char* text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void ShowDropDown(BOOL show = TRUE);
    BOOL LimitText(int max);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    unsigned char m_lead = 0;
};

// Tooltips: one tip per tool (a rectangle of a window); shown after the
// mouse rests on the tool, while active.
class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)

public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* window, const char* text, const RECT* rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* window, UINT_PTR toolId = 0);
    void UpdateTipText(const char* text, CWnd* window, UINT_PTR toolId = 0);
    std::string GetText(CWnd* window, UINT_PTR toolId = 0) const;
    void Activate(BOOL activate);
    BOOL IsActive() const { return m_active; }
    int GetToolCount() const { return int(m_tools.size()); }
    int SetMaxTipWidth(int width);
    void RelayEvent(MSG* msg);
    void Pop();
    // The text currently shown, empty when no tip shows (tests).
    std::string ShownText() const { return m_shown; }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Tool {
        HWND window;
        UINT_PTR id;
        RECT rect;
        bool wholeWindow;
        std::string text;
    };
    Tool* Find(HWND window, UINT_PTR id);
    std::vector<Tool> m_tools;
    bool m_active = true;
    int m_maxWidth = -1;
    std::string m_shown;
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};
