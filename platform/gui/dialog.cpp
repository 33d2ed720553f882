/*
 * Builds dialog windows from templates kept in a registry and runs them modal or modeless.
 * CreateFromTemplate is the shared path: it creates the hidden window, then the controls, moves
 * data into them, calls OnInitDialog, sets the focus and shows the window. Keys pass through
 * HandleDialogMessage, which turns Enter and Escape into WM_COMMAND; OnCommand sends these on to
 * OnOK and OnCancel, and both finish in EndDialog. Templates and control classes have to be
 * registered before a dialog that uses them is created, and one mutex guards both registries.
 */
#include "platform/gui/dialog.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/gui/app.h"
#include "platform/gui/controls.h"
#include "platform/gui/window_state.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {

// Guards both maps below. It is not recursive, so code running under it must not call the register
// or find functions.
std::mutex g_lock;
std::map<UINT, DialogTemplate>& Templates()
{
    // Being local to the function, the map is built on first use, so templates can be registered
    // while other globals are still being constructed.
    static std::map<UINT, DialogTemplate> templates;
    return templates;
}
std::map<std::string, std::function<CWnd*()>>& ControlClasses()
{
    static std::map<std::string, std::function<CWnd*()>> classes;
    return classes;
}

std::string Upper(const char* s)
{
    std::string u = s ? s : "";
    // toupper is undefined for negative values, which a plain char gives for bytes above 127;
    // hence the cast.
    for (char& c : u)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Registered classes are tried before the built-in ones, so registering "Edit" replaces CEdit in
// templates. Case is ignored, and an unknown class yields a plain CWnd. The caller owns the new
// object.
CWnd* MakeControl(const char* className)
{
    std::string name = Upper(className);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Keys keep the spelling they were registered with, so every entry is compared instead of
        // using find(). The factory runs with the lock held and must not touch the registries.
        for (auto& [registered, factory] : ControlClasses())
            if (Upper(registered.c_str()) == name)
                return factory();
    }
    if (name == "STATIC")
        return new CStatic;
    if (name == "BUTTON")
        return new CButton;
    if (name == "EDIT")
        return new CEdit;
    if (name == "COMBOBOX")
        return new CComboBox;
    return new CWnd;
}

// The font a template asks for (DS_SETFONT), kept per template.
HFONT TemplateFont(const DialogTemplate& t)
{
    static std::mutex lock;
    // The map is never destroyed and its fonts are shared by every dialog with the same face and
    // size, so no dialog may delete the one it gets.
    static auto* fonts = new std::map<std::pair<std::string, int>, HFONT>;
    std::string face = t.fontFace ? t.fontFace : "宋体";
    int points = t.pointSize ? t.pointSize : 9;
    std::lock_guard<std::mutex> guard(lock);
    HFONT& f = (*fonts)[{face, points}];
    // A failed creation leaves the slot null, and the next call tries again.
    if (!f) {
        LOGFONT lf{};
        // Points to pixels, rounded to nearest: 11 points at 96 dpi is 14.67 and gives 15. The
        // minus sign asks for character height rather than cell height.
        lf.lfHeight = -((points * platform::ScreenDpi() + 36) / 72);
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = GB2312_CHARSET;
        std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
        f = CreateFontIndirect(&lf);
    }
    return f;
}

// A given id is final: if it names no button the result is null, without a search. With id 0 the
// first child styled BS_DEFPUSHBUTTON is taken.
CButton* DefaultButton(CWnd* dialog, UINT defId)
{
    if (defId)
        return dynamic_cast<CButton*>(dialog->GetDlgItem(int(defId)));
    for (CWnd* c = dialog->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (dynamic_cast<CButton*>(c) && (c->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return static_cast<CButton*>(c);
    return nullptr;
}

bool IsPushButton(CWnd* w)
{
    if (!dynamic_cast<CButton*>(w))
        return false;
    // The control answers for itself whether it acts as a push button; being a CButton is not
    // enough, since check boxes and group boxes can be that too.
    UINT code = UINT(w->SendMessage(WM_GETDLGCODE));
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A disabled control swallows the command, while a missing one still lets it through with a null
// handle. The message is handled before this returns, so the dialog may be gone afterwards.
void PressCommand(CWnd* dialog, int id, CWnd* control)
{
    if (control && !control->IsWindowEnabled())
        return;
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control ? control->m_hWnd : nullptr));
}

}  // namespace

namespace platform {

void RegisterDialogTemplate(UINT id, DialogTemplate dialogTemplate)
{
    std::lock_guard<std::mutex> guard(g_lock);
    Templates()[id] = std::move(dialogTemplate);
}

// The pointer outlives the lock because map nodes do not move and nothing here erases them.
// Registering the same id again overwrites the template it points to.
const DialogTemplate* FindDialogTemplate(UINT id)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Templates().find(id);
    return it != Templates().end() ? &it->second : nullptr;
}

void RegisterControlClass(const char* className, std::function<CWnd*()> factory)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Names differing only in case make separate entries, and MakeControl takes the first in map
    // order: "GRID" wins over "Grid".
    ControlClasses()[className ? className : ""] = std::move(factory);
}

// Takes the font height as vertical base unit and half of it as horizontal one. At 9 points and 96
// dpi these are 12 and 6, so 40 by 14 units become 60 by 21 pixels. Positions and sizes convert
// alike, as each edge is scaled.
RECT DialogUnitsToPixels(const RECT& u, const char*, int pointSize)
{
    int pixels = ((pointSize ? pointSize : 9) * ScreenDpi() + 36) / 72;
    int bx = pixels / 2, by = pixels;
    return RECT{u.left * bx / 4, u.top * by / 8, u.right * bx / 4, u.bottom * by / 8};
}

void CreateTemplateControls(CWnd* window, const DialogTemplate& t)
{
    HFONT font = TemplateFont(t);
    window->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogItemTemplate& item : t.items) {
        RECT r = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, t.fontFace, t.pointSize);
        CWnd* control = MakeControl(item.className);
        if (!control->CreateEx(item.exStyle, item.className, item.text, item.style | WS_CHILD, r, window,
                               UINT(item.id))) {
            // No window came into being that could own the object, so it is freed here and the
            // remaining controls are still created.
            delete control;
            continue;
        }
        control->state()->layerOwned = true;
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

// Returns true when the key was used up and must not be dispatched. Only key presses aimed at the
// dialog or a window inside it are considered.
bool HandleDialogMessage(CWnd* dialog, MSG* msg)
{
    if (!dialog || !msg || msg->message != WM_KEYDOWN)
        return false;
    CWnd* target = CWnd::FromHandle(msg->hwnd);
    if (!target || (target != dialog && !dialog->IsChild(target)))
        return false;
    // The control may claim keys: DLGC_WANTALLKEYS keeps all of them from the dialog, DLGC_WANTTAB
    // below only the Tab key.
    UINT code = target == dialog ? 0 : UINT(target->SendMessage(WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    if (code & DLGC_WANTALLKEYS)
        return false;
    auto* d = dynamic_cast<CDialog*>(dialog);
    switch (msg->wParam) {
    case VK_RETURN: {
        CWnd* focus = CWnd::GetFocus();
        // A focused push button takes Enter itself, ahead of the dialog's default.
        if (focus && dialog->IsChild(focus) && IsPushButton(focus)) {
            PressCommand(dialog, focus->GetDlgCtrlID(), focus);
            return true;
        }
        UINT defId = d ? LOWORD(d->GetDefID()) : 0;
        CButton* def = DefaultButton(dialog, defId);
        // The default button's id comes first, then a default id that has no button, then IDOK.
        int id = def ? def->GetDlgCtrlID() : (defId ? int(defId) : IDOK);
        PressCommand(dialog, id, def ? def : dialog->GetDlgItem(id));
        return true;
    }
    case VK_ESCAPE:
        // Works without a Cancel button as well; if there is one and it is disabled, Escape does
        // nothing.
        PressCommand(dialog, IDCANCEL, dialog->GetDlgItem(IDCANCEL));
        return true;
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return false;
        bool back = GetKeyState(VK_SHIFT) < 0;
        CWnd* next = dialog->GetNextDlgTabItem(CWnd::GetFocus(), back);
        if (next)
            next->SetFocus();
        // Tab is used up even when there is no control to move to.
        return true;
    }
    default: return false;
    }
}

}  // namespace platform

namespace platform::gui {

// As the dialog manager does: a push button with the focus is drawn as the
// default; when the focus leaves the push buttons the dialog's own default
// returns. Owner-drawn buttons keep their style.
void FocusMovedInDialog(HWND focus)
{
    CWnd* control = CWnd::FromHandle(focus);
    auto* dialog = control ? dynamic_cast<CDialog*>(control->GetParent()) : nullptr;
    if (!dialog)
        return;
    auto restylable = [](CWnd* w) {
        DWORD type = w->GetStyle() & BS_TYPEMASK;
        return dynamic_cast<CButton*>(w) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    };
    // The default is recorded before any restyling. The loop below takes the default style away
    // from that button, and it could not be found by style afterwards.
    if (!LOWORD(dialog->GetDefID()))
        if (CButton* first = DefaultButton(dialog, 0))
            dialog->SetDefID(UINT(first->GetDlgCtrlID()));
    CWnd* wanted = IsPushButton(control) ? control : dialog->GetDlgItem(int(LOWORD(dialog->GetDefID())));
    for (CWnd* c = dialog->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        if (!restylable(c))
            continue;
        DWORD type = c == wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Replaces just the type bits within the low 16 bits, where button styles live. Buttons
        // that already have the right type are skipped, which spares them a needless style change.
        if ((c->GetStyle() & BS_TYPEMASK) != type)
            static_cast<CButton*>(c)->SetButtonStyle((c->GetStyle() & 0xFFFF & ~DWORD(BS_TYPEMASK)) | type);
    }
}

}  // namespace platform::gui

// Data exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs again with every UpdateData call, so a control that already has its window
    // is left alone.
    if (!dx || control.m_hWnd)
        return;
    control.SubclassDlgItem(UINT(id), dx->m_pDlgWnd);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    CWnd* item = dx ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!item)
        return;
    // TRUE moves data from the control to the variable, FALSE the other way. A missing control
    // leaves the variable as it was.
    if (dx->m_bSaveAndValidate)
        item->GetWindowText(value);
    else
        item->SetWindowText(value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    // The string starts out as the current value, so if the control does not exist the number
    // survives the round trip. Text that is not a number is saved as 0.
    std::string s = std::to_string(value);
    DDX_Text(dx, id, s);
    if (dx && dx->m_bSaveAndValidate)
        value = std::atoi(s.c_str());
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    CWnd* item = dx ? dx->m_pDlgWnd->GetDlgItem(id) : nullptr;
    if (!item)
        return;
    if (dx->m_bSaveAndValidate)
        value = int(item->SendMessage(BM_GETCHECK));
    else
        item->SendMessage(BM_SETCHECK, WPARAM(value));
}

// CDialog.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parentForModal(parent) {}

void CDialog::InitModalIndirect(const DialogTemplate* dialogTemplate, CWnd* parent)
{
    // Only the pointer is kept, so the template must live as long as the dialog uses it. DoModal
    // prefers it to the template id.
    m_template = dialogTemplate;
    m_parentForModal = parent;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate* t, CWnd* parent)
{
    if (!t)
        return FALSE;
    m_template = t;
    RECT r = platform::DialogUnitsToPixels(RECT{t->x, t->y, t->x + t->cx, t->y + t->cy}, t->fontFace, t->pointSize);
    // Visibility is held back until the end, so the dialog appears only once its controls are
    // filled and OnInitDialog has run.
    DWORD style = t->style & ~WS_VISIBLE;
    CWnd* owner = parent;
    // Template positions of a popup count from the owner's top-level window; a child dialog keeps
    // its parent's coordinates.
    if (!(style & WS_CHILD) && owner) {
        owner = owner->GetTopLevelParent();
        RECT pr;
        owner->GetWindowRect(&pr);
        OffsetRect(&r, pr.left, pr.top);
    }
    if (!CreateEx(t->exStyle, "#32770", t->caption, style, r, owner, 0))
        return FALSE;
    platform::CreateTemplateControls(this, *t);
    if (t->style & DS_CENTER)
        CenterWindow();
    BOOL focusDefault = TRUE;
    {
        // Needs the controls created above, and comes before OnInitDialog so that overrides find
        // them filled.
        CDataExchange dx(this, FALSE);
        DoDataExchange(&dx);
    }
    // FALSE means the override has set the focus itself, and the step below leaves it there.
    focusDefault = OnInitDialog();
    // OnInitDialog may have destroyed the window, for instance through EndDialog in a modeless
    // dialog.
    if (!m_hWnd)
        return FALSE;
    if (focusDefault) {
        CWnd* first = GetNextDlgTabItem(nullptr, FALSE);
        if (first)
            first->SetFocus();
    }
    if (t->style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    m_modal = false;
    return CreateFromTemplate(platform::FindDialogTemplate(templateId), parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent)
{
    m_modal = false;
    return CreateFromTemplate(dialogTemplate, parent);
}

// Creates the dialog, disables its owner and pumps messages until EndDialog is called or the
// window disappears. Returns -1 if there is no template or creation fails, otherwise the result
// given to EndDialog.
INT_PTR CDialog::DoModal()
{
    const DialogTemplate* t = m_template ? m_template : platform::FindDialogTemplate(m_templateId);
    if (!t)
        return -1;
    CWnd* owner = m_parentForModal ? m_parentForModal : AfxGetMainWnd();
    if (owner)
        owner = owner->GetTopLevelParent();
    // An owner that was already disabled, perhaps by another modal dialog, must not be enabled on
    // the way out.
    bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    m_modal = true;
    m_endModal = false;
    // Stands as the result if the window is destroyed or the application quits without EndDialog.
    m_result = IDCANCEL;
    DialogTemplate visibleTemplate = *t;
    visibleTemplate.style |= WS_VISIBLE;
    if (!CreateFromTemplate(&visibleTemplate, owner)) {
        m_modal = false;
        return -1;
    }
    // CreateFromTemplate stored the address of the local copy; it is pointed back at the lasting
    // template before the copy goes out of scope.
    m_template = t;
    // The owner may be destroyed (and delete itself) while the loop runs: after
    // it, only its handle is used.
    HWND ownerHandle = owner ? owner->m_hWnd : nullptr;
    if (owner && ownerWasEnabled)
        owner->EnableWindow(FALSE);
    HWND self = m_hWnd;
    while (!m_endModal && IsWindow(self)) {
        MSG msg;
        BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(int(msg.wParam));  // the outer loop ends too
            break;
        }
        if (got < 0)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // The owner is enabled before the dialog is destroyed, as Windows would otherwise activate
    // some other window.
    if (ownerWasEnabled && IsWindow(ownerHandle))
        ::EnableWindow(ownerHandle, TRUE);
    if (IsWindow(self)) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    m_modal = false;
    if (IsWindow(ownerHandle))
        ::SetForegroundWindow(ownerHandle);
    return m_result;
}

// A modal dialog is only hidden and flagged here; DoModal destroys it after its loop ends. A
// modeless one is destroyed at once.
void CDialog::EndDialog(int result)
{
    m_result = result;
    if (m_modal) {
        m_endModal = true;
        ShowWindow(SW_HIDE);
        ::PostMessage(m_hWnd, WM_NULL, 0, 0);  // wakes the modal loop
    } else {
        DestroyWindow();
    }
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* n = GetNextDlgTabItem(CWnd::GetFocus(), FALSE))
        n->SetFocus();
}
void CDialog::PrevDlgCtrl() const
{
    if (CWnd* n = GetNextDlgTabItem(CWnd::GetFocus(), TRUE))
        n->SetFocus();
}
void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control)
        control->SetFocus();
}
void CDialog::SetDefID(UINT id) { m_defId = id; }
// Follows the DM_GETDEFID reply: the id in the low word and DC_HASDEFID in the high one, or 0 when
// no default is set. Callers take the LOWORD.
DWORD CDialog::GetDefID() const { return m_defId ? MAKELONG(WORD(m_defId), DC_HASDEFID) : 0; }

void CDialog::MapDialogRect(RECT* rect) const
{
    // Without a template the default size of 9 points applies.
    if (rect)
        *rect = platform::DialogUnitsToPixels(*rect, m_template ? m_template->fontFace : nullptr,
                                              m_template ? m_template->pointSize : 9);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) { return platform::HandleDialogMessage(this, msg); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default: return FALSE;
    }
}

HBRUSH CDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) { return CWnd::OnCtlColor(dc, wnd, ctlColor); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (!dc)
            return 0;
        // The brush is asked for by message, so an OnCtlColor override can choose the dialog's
        // background.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
        if (brush) {
            RECT r;
            GetClientRect(&r);
            dc->FillRect(&r, brush);
        }
        return 1;
    }
    case WM_CLOSE:
        // Closing the window takes the same way as the Cancel button, so an OnCancel override sees
        // both.
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return 0;
    case DM_GETDEFID: return GetDefID();
    case DM_SETDEFID: SetDefID(UINT(wParam)); return TRUE;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
