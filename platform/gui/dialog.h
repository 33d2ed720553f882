// Dialogs: templates held as C++ tables (controls, ids, texts, rectangles in
// dialog units), modal (DoModal runs a nested message loop until EndDialog)
// and modeless, with the dialog manager's keys: Enter clicks the default
// button (the focused push button, else DM_SETDEFID's, else the template's
// BS_DEFPUSHBUTTON, else IDOK), Escape sends IDCANCEL, Tab and Shift+Tab
// move through the WS_TABSTOP controls in template order.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/wnd.h"

struct DialogItemTemplate {
    const char* className;  // "STATIC", "BUTTON", "EDIT", "COMBOBOX" or a registered class
    const char* text;
    int id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;  // dialog units
    const char* caption;
    const char* fontFace;  // with DS_SETFONT; "宋体" when null
    WORD pointSize;
    std::vector<DialogItemTemplate> items;
};

namespace platform {

// Dialog templates by resource id (the executable's resources).
void RegisterDialogTemplate(UINT id, DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);

// Control classes that templates may name beyond the standard ones (rich
// edits, list views): the factory makes the C++ object for the window.
void RegisterControlClass(const char* className, std::function<CWnd*()> factory);

// Dialog units to pixels for a template font: horizontal base = pixel height / 2,
// vertical base = pixel height (the metrics of the Chinese system font).
RECT DialogUnitsToPixels(const RECT& units, const char* face, int pointSize);

// The dialog manager's handling of a key message for the dialog-like window
// (dialogs and form views); true when the message was used.
bool HandleDialogMessage(CWnd* dialog, MSG* msg);

}  // namespace platform

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Modal: returns the EndDialog result, -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent);
    void EndDialog(int result);
    // Template to use for the next DoModal (when none was given by id).
    void InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(RECT* rect) const;
    BOOL IsDialogMessage(MSG* msg) { return platform::HandleDialogMessage(this, msg); }

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

    bool IsModal() const { return m_modal; }

protected:
    // Builds the window and its controls from the template.
    BOOL CreateFromTemplate(const DialogTemplate* dialogTemplate, CWnd* parent);
    UINT m_templateId = 0;
    const DialogTemplate* m_template = nullptr;
    CWnd* m_parentForModal = nullptr;
    UINT m_defId = 0;
    bool m_modal = false;
    bool m_endModal = false;
    int m_result = 0;
};

namespace platform {
// Builds the controls of a template inside window (for dialogs and form views).
void CreateTemplateControls(CWnd* window, const DialogTemplate& dialogTemplate);
}  // namespace platform
