// Editing a tab's label in place: an edit control over the label and a
// message loop of its own that ends on Enter, Escape or a click elsewhere.
#include "client/custom_tab_ctrl.h"

#include <new>

namespace {

constexpr UINT kKeyF4 = VK_F1 + 3;

// The label as the editor may leave it: at most 30 bytes, cut before a
// double-byte character rather than through it.
std::string Bounded(std::string text)
{
    if (text.size() <= size_t(kTabLabelMaxEdited))
        return text;
    size_t keep = 0;
    while (keep < text.size()) {
        const size_t step = static_cast<unsigned char>(text[keep]) >= 0x81 ? 2 : 1;
        if (keep + step > size_t(kTabLabelMaxEdited))
            break;
        keep += step;
    }
    text.resize(keep);
    return text;
}

}  // namespace

// The label rectangle, 2 pixels in from the left and as high as the text,
// centred across.
CRect CCustomTabCtrl::EditorRect(const CRect& labelRect)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* previous = dc.SelectObject(&m_boldFont);
    CRect measured(0, 0, 0, 0);
    // "X" gives an empty label a height too.
    dc.DrawText(m_items[size_t(m_editIndex)]->text + "X", &measured, DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(previous);
    const int textHeight = measured.Height();
    CRect r = labelRect;
    r.left += 2;
    if (textHeight < r.Height()) {
        r.top += (r.Height() - textHeight) / 2;
        r.bottom -= (r.bottom - r.top - textHeight) / 2;
    }
    return r;
}

int CCustomTabCtrl::EditLabel(int index, BOOL fromMouse)
{
    if (!ValidIndex(index))
        return kTabBadIndex;
    if (!Has(TABSTYLE_EDIT_LABELS))
        return kTabNoEditStyle;
    if (Has(TABSTYLE_VERTICAL))
        return kTabVerticalEdit;
    if (m_editor)
        return kTabAlreadyEditing;
    if (index != m_selected)
        return kTabNotSelected;

    const HWND self = m_hWnd;
    m_editIndex = index;
    m_labelBeforeEdit = m_items[size_t(index)]->text;
    try {
        m_editor = std::make_unique<CEdit>();
    } catch (const std::bad_alloc&) {
        m_editor.reset();
    }
    if (!m_editor || !m_editor->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                                       EditorRect(m_items[size_t(index)]->labelRect), this, kLabelEditorId)) {
        m_editor.reset();
        if (fromMouse)
            NotifyParent(NM_OUTOFMEMORY, index, CPoint(0, 0));
        return kTabOutOfMemory;
    }
    m_editor->SetFont(&m_boldFont);
    m_editor->SetLimitText(kTabLabelMaxEdited);
    m_editor->SetWindowText(m_labelBeforeEdit);
    m_editor->SetFocus();
    m_editor->SetSel(0, -1);  // the editor keeps its caret in view by itself
    if (fromMouse && GetCapture() == this)
        ReleaseCapture();
    m_editing = true;

    platform::InputFilter outer = platform::SetInputFilter([this, self](const MSG& msg) {
        return IsWindow(self) && FilterEditingInput(msg);
    });
    while (IsWindow(self) && m_editing) {
        MSG msg;
        const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {  // the program is ending: leave the label as it was
            ::PostQuitMessage(int(msg.wParam));
            if (IsWindow(self))
                EndEditing(false);
            break;
        }
        if (got < 0)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    platform::SetInputFilter(outer);
    return kTabOk;
}

// What the editing loop does with input before it reaches its window; true
// when the input goes no further.
bool CCustomTabCtrl::FilterEditingInput(const MSG& msg)
{
    if (!m_editing || !m_editor)
        return false;
    const HWND editor = m_editor->m_hWnd;
    switch (msg.message) {
    case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
            EndEditing(false);
            return true;
        }
        if (msg.wParam == VK_RETURN) {
            AskToEndEditing(CPoint(0, 0));
            return true;
        }
        return false;
    case WM_SYSKEYDOWN:
        return msg.wParam == kKeyF4 && (msg.lParam & 0x1D);  // no closing the window meanwhile
    case WM_LBUTTONDOWN: {
        if (msg.hwnd == editor)
            return false;
        const bool onStrip = msg.hwnd == m_hWnd;
        CPoint point = msg.pt;
        ScreenToClient(&point);
        if (onStrip && HitTest(point) == m_editIndex)
            return true;
        if (!AskToEndEditing(point))
            return true;
        return !onStrip;  // a click elsewhere on the strip goes on to it
    }
    case WM_LBUTTONUP: return msg.hwnd != editor;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return true;
    default: return false;
    }
}

// The parent may keep the editor open (a nonzero reply); otherwise the
// label keeps what was typed. True when editing ended.
bool CCustomTabCtrl::AskToEndEditing(CPoint point)
{
    const HWND self = m_hWnd;
    const bool keep = NotifyParent(TABN_LABELUPDATE, m_editIndex, point) != 0;
    if (!IsWindow(self) || !m_editing)  // the parent ended it (or the control) meanwhile
        return true;
    if (keep)
        return false;
    EndEditing(true);
    return true;
}

void CCustomTabCtrl::EndEditing(bool keepText)
{
    if (!m_editor)
        return;
    CustomTabItem* item = ValidIndex(m_editIndex) ? m_items[size_t(m_editIndex)].get() : nullptr;
    if (item)
        item->text = keepText ? Bounded(m_editor->GetWindowText()) : m_labelBeforeEdit;
    m_editing = false;
    std::unique_ptr<CEdit> editor = std::move(m_editor);
    editor->DestroyWindow();
    RecalcLayout(Layout::Refit);
    Invalidate(FALSE);
    PostMessage(WM_NULL);  // wakes the loop when this came from the window system
}

BOOL CCustomTabCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_editor && LOWORD(wParam) == kLabelEditorId && HIWORD(wParam) == EN_UPDATE &&
        reinterpret_cast<HWND>(lParam) == m_editor->m_hWnd) {
        TakeEditorText();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// The label follows every keystroke, and the strip scrolls to keep it in view.
void CCustomTabCtrl::TakeEditorText()
{
    if (!ValidIndex(m_editIndex))
        return;
    m_items[size_t(m_editIndex)]->text = Bounded(m_editor->GetWindowText());
    RecalcLayout(Layout::PlaceEditor, m_editIndex);
    Invalidate(FALSE);
}

void CCustomTabCtrl::PlaceLabelEditor()
{
    if (!m_editor || !ValidIndex(m_editIndex))
        return;
    const CustomTabItem& item = *m_items[size_t(m_editIndex)];
    CRect r = EditorRect(item.labelRect);
    while (item.labelRect.right > m_usableEnd) {
        if (m_firstVisible >= m_editIndex) {
            r.right = m_usableEnd;  // the tab is first already: cut the editor
            break;
        }
        ++m_firstVisible;
        LayoutItems();
        r = EditorRect(item.labelRect);
    }
    m_editor->MoveWindow(&r, TRUE);
    int start = 0, end = 0;
    m_editor->GetSel(start, end);
    const int length = m_editor->GetWindowTextLength();
    if (start == end && end == length) {
        // Keep the start of the text in view.
        m_editor->SetSel(0, 0);
        m_editor->SetSel(length, length);
    }
}
