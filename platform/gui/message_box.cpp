/*
 * Answers message boxes through an installed hook or, without one, by running a modal dialog whose
 * template is built in memory. MessageBox copies the hook and the default caption under the lock
 * and releases it before calling the hook or the dialog, so neither runs with the lock held.
 * AfxMessageBox only supplies the caption and the owner, while AnswerWithMessageBoxHook serves
 * callers that draw their own prompt. Hook and caption are shared by the whole process.
 */
#include "platform/gui/message_box.h"

#include <mutex>
#include <string>

#include "platform/gui/app.h"
#include "platform/gui/dialog.h"

namespace {

// Guards g_hook and g_caption. Hold it only to copy or swap them: a hook that itself opens a box
// or installs another hook would deadlock on this non-recursive mutex.
std::mutex g_lock;
platform::MessageBoxHook g_hook;
std::string g_caption;

struct ButtonSpec {
    int id;
    const char* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "确定"}, {IDCANCEL, "取消"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "中止(&A)"}, {IDRETRY, "重试(&R)"}, {IDIGNORE, "忽略(&I)"}};
    case MB_YESNOCANCEL: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}, {IDCANCEL, "取消"}};
    case MB_YESNO: return {{IDYES, "是(&Y)"}, {IDNO, "否(&N)"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "重试(&R)"}, {IDCANCEL, "取消"}};
    default: return {{IDOK, "确定"}};
    }
}

// The box as a modal dialog: the text, then a row of buttons.
class MessageBoxDialog : public CDialog {
public:
    MessageBoxDialog(const char* text, const char* caption, UINT type, CWnd* owner)
    {
        m_buttons = ButtonsOf(type);
        // Estimates the width as 4 units a byte plus 40, kept within 180 and 360: 20 bytes give
        // 120, raised to 180; 60 give 280; 100 give 440, cut to 360.
        short width = short(std::max<size_t>(180, std::min<size_t>(360, std::string(text).size() * 4 + 40)));
        m_box = DialogTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
                                    0, 0, 0, width, 70, caption, nullptr, 9, {}};
        m_box.items.push_back({"STATIC", text, IDC_STATIC, WS_VISIBLE | SS_LEFT, 0, 10, 10, short(width - 20), 30});
        // Each button takes 50 units and a gap of 5. At width 180 two buttons start at 60 and 115,
        // and the last ends at 165.
        short x = short(width - 10 - 55 * short(m_buttons.size()));
        // A one-button box ignores MB_DEFBUTTON2, which keeps the index valid for m_buttons below.
        int defIndex = (type & MB_DEFBUTTON2) && m_buttons.size() > 1 ? 1 : 0;
        for (size_t k = 0; k < m_buttons.size(); ++k) {
            DWORD style = WS_VISIBLE | WS_TABSTOP | (int(k) == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            m_box.items.push_back({"BUTTON", m_buttons[k].text, m_buttons[k].id, style, 0, x, 48, 50, 14});
            x = short(x + 55);
        }
        // With a single button, closing the box counts as pressing it: OnCommand turns IDCANCEL
        // into IDOK for MB_OK.
        m_cancelId = m_buttons.size() == 1 ? m_buttons[0].id : IDCANCEL;
        m_defaultId = m_buttons[size_t(defIndex)].id;
        InitModalIndirect(&m_box, owner);
    }
    BOOL OnInitDialog() override
    {
        // The default button starts with the focus, as in the system's boxes.
        if (CWnd* def = GetDlgItem(m_defaultId))
            def->SetFocus();
        // FALSE tells the dialog code that the focus is already set and must not be moved.
        return FALSE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        int id = LOWORD(wParam);
        if (id == IDCANCEL && m_cancelId != IDCANCEL) {
            bool hasCancel = false;
            for (auto& b : m_buttons)
                hasCancel = hasCancel || b.id == IDCANCEL;
            if (!hasCancel)
                id = m_cancelId;
        }
        for (auto& b : m_buttons)
            if (b.id == id) {
                // The id given here comes back from DoModal and so becomes the result of
                // MessageBox.
                EndDialog(id);
                return TRUE;
            }
        return FALSE;
    }

private:
    DialogTemplate m_box;
    std::vector<ButtonSpec> m_buttons;
    int m_cancelId = IDCANCEL;
    int m_defaultId = IDOK;
};

}  // namespace

namespace platform {

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    MessageBoxHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

bool AnswerWithMessageBoxHook(const char* text, const char* caption, UINT type, int* answer)
{
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        hook = g_hook;
    }
    if (!hook)
        return false;
    const int result = hook(text ? text : "", caption ? caption : "", type);
    if (answer)
        *answer = result;
    return true;
}

void SetMessageBoxCaption(const char* caption)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_caption = caption ? caption : "";
}

}  // namespace platform

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    platform::MessageBoxHook hook;
    std::string defaultCaption;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        hook = g_hook;
        defaultCaption = g_caption;
    }
    // Only a null caption takes the default; an empty one is kept. The pointer refers to the local
    // copy, so it stays valid while the box is open even if the caption is changed meanwhile.
    const char* shownCaption = caption ? caption : defaultCaption.c_str();
    if (hook)
        return hook(text ? text : "", shownCaption, type);
    MessageBoxDialog box(text ? text : "", shownCaption, type, CWnd::FromHandle(owner));
    return int(box.DoModal());
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    CWinApp* app = AfxGetApp();
    // An empty application name is passed as null, so that MessageBox falls back on the caption
    // set by SetMessageBoxCaption.
    const char* caption = app && !app->m_pszAppName.empty() ? app->m_pszAppName.c_str() : nullptr;
    CWnd* main = AfxGetMainWnd();
    return MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
}
