// Edit, combo box and tooltip controls on Qt's own editors.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextBlock>
#include <QToolTip>
#include <QValidator>
#include <algorithm>

#include "platform/core/qt_text.h"
#include "platform/gui/controls.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/window_state.h"

// Carries the edit, combo box and tooltip controls over to Qt widgets. The edit and combo box
// methods pack their arguments into window messages, and DefWindowProc does the work once
// EnsureEditor has found or built the inner Qt editor. Texts are bytes on the message side and
// QString inside; typed bytes pass through ReadTypedChar, which keeps a half-received character in
// the control's m_lead. User changes go back to the parent through NotifyParent. The tooltip has
// no inner editor: it matches relayed mouse messages against its own list of tools.
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// The control id goes in the low word of wParam and the code in the high word, as WM_COMMAND
// receivers expect. SendMessage returns only after the parent has handled it, so parent code runs
// in the middle of the control's own message or Qt signal.
void NotifyParent(CWnd* control, UINT code)
{
    if (CWnd* parent = control->GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), int(code)),
                            reinterpret_cast<LPARAM>(control->m_hWnd));
}

// What a WM_CHAR byte does to an edit control's text (GBK: a lead byte
// waits for its trail byte, the pair is one Chinese character).
struct TypedChar {
    enum Kind { Nothing, Text, Backspace, NewLine } kind = Nothing;
    QString text;
};

// lead belongs to the control and must live from one WM_CHAR to the next. The bytes 0xC4 and 0xE3
// come as two messages: the first is stored and gives Nothing, the second clears lead and gives
// one Chinese character as Text.
TypedChar ReadTypedChar(unsigned char& lead, WPARAM ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    // A waiting lead byte is tested first, because a trail byte can look like an ASCII letter or
    // like another lead byte.
    if (lead) {
        char pair[2] = {char(lead), char(c)};
        lead = 0;
        return {TypedChar::Text, platform::ToQString(std::string_view(pair, 2))};
    }
    if (c >= 0x81 && c != 0xFF) {
        lead = c;
        return {};
    }
    if (c == VK_BACK)
        return {TypedChar::Backspace, {}};
    if (c == '\r')
        return {TypedChar::NewLine, {}};
    return c >= 0x20 ? TypedChar{TypedChar::Text, QString(QChar(c))} : TypedChar{};
}

// Typed into a line editor.
void TypeChar(QLineEdit* line, unsigned char& lead, WPARAM ch)
{
    // NewLine has no branch here, so Enter leaves a single-line text as it is. insert replaces the
    // selection and obeys the validator.
    const TypedChar typed = ReadTypedChar(lead, ch);
    if (typed.kind == TypedChar::Backspace)
        line->backspace();
    else if (typed.kind == TypedChar::Text)
        line->insert(typed.text);
}

// Typed into a multi-line editor, where Enter starts a new line.
void TypeChar(QPlainTextEdit* text, unsigned char& lead, WPARAM ch)
{
    const TypedChar typed = ReadTypedChar(lead, ch);
    if (typed.kind == TypedChar::Backspace)
        text->textCursor().deletePreviousChar();
    else if (typed.kind == TypedChar::NewLine)
        text->insertPlainText(QStringLiteral("\n"));
    else if (typed.kind == TypedChar::Text)
        text->insertPlainText(typed.text);
}

// EM_LIMITTEXT as an ANSI edit control counts it: in bytes of the GBK text,
// so that a Chinese character takes two (and a line end two).
std::size_t GbkBytes(const QString& text)
{
    // The copy is needed because replace changes its string in place. One letter, a line end and
    // one Chinese character make 1 + 2 + 2 = 5 bytes.
    return platform::FromQString(QString(text).replace(u'\n', QStringLiteral("\r\n"))).size();
}

// Invalid, unlike Intermediate, makes the line editor drop the change at once. With a limit of 4
// two Chinese characters are accepted and a third is refused.
class GbkByteLimit : public QValidator {
public:
    GbkByteLimit(int maxBytes, QObject* parent) : QValidator(parent), m_max(maxBytes) {}
    State validate(QString& input, int&) const override { return GbkBytes(input) <= size_t(m_max) ? Acceptable : Invalid; }

private:
    int m_max;
};

// Qt's multi-line editor has no limit of its own: a change, typed or
// pasted, that would pass the limit is taken back, as the line editor's
// validator refuses it.
constexpr const char* kByteLimit = "gbkByteLimit";  // 0 or absent: none
// The text to go back to: the last one that fitted, or the one present when the program last set
// the text or the limit.
constexpr const char* kAccepted = "gbkAcceptedText";

void KeepWithinByteLimit(QPlainTextEdit* text)
{
    QObject::connect(text, &QPlainTextEdit::textChanged, text, [text] {
        const int limit = text->property(kByteLimit).toInt();
        const QString now = text->toPlainText();
        if (limit <= 0 || GbkBytes(now) <= size_t(limit)) {
            text->setProperty(kAccepted, now);
            return;
        }
        const QString before = text->property(kAccepted).toString();
        // The cursor moved by as much as the text grew, so the growth is taken off again. Pasting
        // 3 characters at position 5 of a 10-character text leaves the cursor at 8 and the size at
        // 13, and 8 - (13 - 10) = 5. The clamp keeps the result inside the old text.
        const int position = text->textCursor().position() - int(now.size() - before.size());
        // setPlainText emits textChanged, so without the blocker this handler would be entered
        // again by its own repair.
        const QSignalBlocker quiet(text);
        text->setPlainText(before);
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(std::clamp(position, 0, int(before.size())));
        text->setTextCursor(cursor);
    });
}

// The inner editor is found as the focus proxy of the window's widget. The result is null while
// either of them does not exist.
QWidget* Inner(const CWnd* w)
{
    QWidget* widget = w->GetWidget();
    return widget ? widget->focusProxy() : nullptr;
}

QFont FontOf(CWnd* w)
{
    HFONT font = w->state() ? w->state()->font : nullptr;  // not WM_GETFONT: the editor may not exist yet
    auto* f = platform::gdi::FindFont(font ? font : GetStockObject(DEFAULT_GUI_FONT));
    return f ? f->font : QFont();
}

// Makes the inner editor when the window exists (on the first message).
template <typename Editor>
Editor* EnsureEditor(CWnd* w, bool* created = nullptr)
{
    QWidget* widget = w->GetWidget();
    if (!widget)
        return nullptr;
    if (auto* e = qobject_cast<Editor*>(widget->focusProxy()))
        return e;
    auto* e = new Editor(widget);
    e->setGeometry(widget->rect());
    e->setFont(FontOf(w));
    e->show();
    platform::gui::AdoptInnerWidget(w->m_hWnd, e);
    // Set only by the call that makes the editor, so that styles and signals are applied once. It
    // is not reset here: the caller must start it at false.
    if (created)
        *created = true;
    return e;
}

}  // namespace

// CEdit.
BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "EDIT", "", style | WS_CHILD, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end)); }

void CEdit::GetSel(int& start, int& end) const
{
    DWORD r = DWORD(const_cast<CEdit*>(this)->SendMessage(EM_GETSEL));
    start = LOWORD(r), end = HIWORD(r);
}

void CEdit::ReplaceSel(const char* text, BOOL canUndo) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
void CEdit::SetReadOnly(BOOL readOnly) { SendMessage(EM_SETREADONLY, readOnly); }
void CEdit::SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
int CEdit::GetLineCount() const { return int(const_cast<CEdit*>(this)->SendMessage(EM_GETLINECOUNT)); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }

// ES_MULTILINE decides which of line and text is used. Both are null while the window has no
// widget, so a case must test them before use. The editor is set up before the switch, so the
// first message, whichever it is, already finds it complete.
LRESULT CEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool multi = (GetStyle() & ES_MULTILINE) != 0;
    QLineEdit* line = nullptr;
    QPlainTextEdit* text = nullptr;
    bool created = false;
    if (multi)
        text = EnsureEditor<QPlainTextEdit>(this, &created);
    else
        line = EnsureEditor<QLineEdit>(this, &created);
    if (created) {
        DWORD style = GetStyle();
        if (line) {
            line->setFrame(false);
            line->setReadOnly(style & ES_READONLY);
            if (style & ES_PASSWORD)
                line->setEchoMode(QLineEdit::Password);
            line->setAlignment(style & ES_CENTER ? Qt::AlignHCenter : style & ES_RIGHT ? Qt::AlignRight : Qt::AlignLeft);
            // A text set before the editor existed waits in state()->text and is handed over here.
            // setText does not emit textEdited, so the parent is not notified.
            line->setText(platform::ToQString(state()->text));
            // Every change the user makes (typed, deleted, pasted): EN_UPDATE
            // before it is shown, then EN_CHANGE.
            QObject::connect(line, &QLineEdit::textEdited, line, [this] {
                NotifyParent(this, EN_UPDATE);
                NotifyParent(this, EN_CHANGE);
            });
        } else if (text) {
            text->setFrameShape(QFrame::NoFrame);
            text->setReadOnly(style & ES_READONLY);
            // A multi-line edit has scroll bars only when its style asks for them.
            if (!(style & WS_VSCROLL))
                text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            if (!(style & WS_HSCROLL))
                text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            text->setPlainText(platform::ToQString(state()->text));
            // Connected after the starting text is in, so that text is not checked against a
            // limit.
            KeepWithinByteLimit(text);
        }
    }
    // Qt's editor keeps line ends as a single '\n', while callers of WM_GETTEXT get CR LF.
    // WM_GETTEXTLENGTH uses the same text, so both agree.
    auto currentText = [&]() -> std::string {
        if (line)
            return platform::FromQString(line->text());
        if (text)
            return platform::FromQString(text->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
        return state() ? state()->text : std::string();
    };
    switch (message) {
    case WM_SETTEXT: {
        const char* t = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // This copy serves only while there is no editor. Typing does not update it, so the
        // current text must be read through currentText.
        if (state())
            state()->text = t;
        if (line)
            line->setText(platform::ToQString(t));
        if (text) {
            // The program's own text is not limited.
            const QSignalBlocker quiet(text);
            text->setPlainText(platform::ToQString(t));
            // The blocked signal kept the limit handler from recording this text. Without this
            // line the next refused change would bring back an older one.
            text->setProperty(kAccepted, text->toPlainText());
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        std::string t = currentText();
        // wParam counts the closing zero: a size of 5 takes at most 4 bytes of text, and the
        // return value is 4.
        size_t n = std::min(t.size(), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(currentText().size());
    case WM_SETFONT:
        // The base class runs first, because FontOf reads the font from state() and not from
        // wParam.
        CWnd::DefWindowProc(message, wParam, lParam);
        if (QWidget* inner = Inner(this))
            inner->setFont(FontOf(this));
        return 0;
    case WM_SIZE:
        if (QWidget* inner = Inner(this))
            inner->setGeometry(GetWidget()->rect());
        return 0;
    case EM_SETSEL:
        if (line) {
            // Qt takes a start and a length where the message gives a start and an end: 2 and 5
            // select 3 characters from position 2. An end of -1 means the end of the text, so 0
            // and -1 select everything.
            int start = int(wParam), end = int(lParam);
            if (start < 0)
                line->deselect();
            else
                line->setSelection(start, (end < 0 ? int(line->text().size()) : end) - start);
        }
        return 0;
    case EM_GETSEL:
        if (line) {
            int s = line->hasSelectedText() ? int(line->selectionStart()) : int(line->cursorPosition());
            int e = s + int(line->selectedText().size());
            return LRESULT(MAKELONG(WORD(s), WORD(e)));
        }
        return 0;
    // Uses the same insert calls as typing, so it replaces the selection and is held to the byte
    // limit.
    case EM_REPLACESEL: {
        QString t = platform::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
        if (line)
            line->insert(t);
        if (text)
            text->insertPlainText(t);
        return 0;
    }
    case EM_SETREADONLY:
        if (line)
            line->setReadOnly(wParam != 0);
        if (text)
            text->setReadOnly(wParam != 0);
        return TRUE;
    case EM_LIMITTEXT:
        if (line) {
            // setValidator does not delete the validator it replaces, so the old one would stay on
            // as a child of the editor. On the first call this deletes null, which does nothing.
            delete line->validator();
            // The minimum is taken before the cast to int, so that a huge limit such as 0xFFFFFFFF
            // cannot turn negative. Zero lifts the limit.
            line->setValidator(new GbkByteLimit(wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE, line));
        }
        if (text) {
            text->setProperty(kByteLimit, wParam ? int(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0);
            text->setProperty(kAccepted, text->toPlainText());
        }
        return 0;
    case EM_GETLINECOUNT: return text ? text->document()->blockCount() : 1;
    case WM_CLEAR:
        if (line)
            line->del();
        return 0;
    // insert and backspace called from code work even on a read-only Qt editor, so the flag has to
    // be tested here.
    case WM_CHAR:
        if (line && !line->isReadOnly())
            TypeChar(line, m_lead, wParam);  // the editor tells the parent what changed
        if (text && !text->isReadOnly())
            TypeChar(text, m_lead, wParam);
        return 0;
    case WM_SETFOCUS:
        NotifyParent(this, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(this, EN_KILLFOCUS);
        return 0;
    // The Qt editor fills the client area and paints its own background, so erasing is reported as
    // done.
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS | (multi ? DLGC_WANTALLKEYS : 0);
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// CComboBox.
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, "COMBOBOX", "", style | WS_CHILD, rect, parent, id);
}

namespace {

// The low two bits of the style hold the combo box type. CBS_SIMPLE is the one left out: its list
// is always open, so its window keeps the height asked for.
bool DropsDown(DWORD style)
{
    const DWORD type = style & 3;
    return type == CBS_DROPDOWN || type == CBS_DROPDOWNLIST;
}

}  // namespace

// Changes the size before the window exists: a drop-down box asked for with a height of 200 is
// created 22 high. WM_WINDOWPOSCHANGING does the same for later moves.
BOOL CComboBox::PreCreateWindow(CREATESTRUCT& cs)
{
    if (DropsDown(DWORD(cs.style)))
        cs.cy = kFieldHeight;
    return CWnd::PreCreateWindow(cs);
}

int CComboBox::AddString(const char* text) { return int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
int CComboBox::InsertString(int index, const char* text)
{
    return int(SendMessage(CB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int CComboBox::DeleteString(UINT index) { return int(SendMessage(CB_DELETESTRING, index)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCount() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETCURSEL)); }
int CComboBox::SetCurSel(int index) { return int(SendMessage(CB_SETCURSEL, WPARAM(index))); }
int CComboBox::GetLBTextLen(int index) const { return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXTLEN, WPARAM(index))); }
// No size is passed on, so out must have room for GetLBTextLen(index) + 1 bytes.
int CComboBox::GetLBText(int index, char* out) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(out)));
}
int CComboBox::GetLBText(int index, std::string& out) const
{
    // The length is asked for first, since the copy itself has no size limit. A bad index returns
    // CB_ERR and leaves out unchanged.
    int n = GetLBTextLen(index);
    if (n < 0)
        return CB_ERR;
    // The extra byte takes the closing zero that the copy writes; the resize below drops it again.
    std::string buffer(size_t(n) + 1, '\0');
    GetLBText(index, buffer.data());
    buffer.resize(size_t(n));
    out = buffer;
    return n;
}
int CComboBox::FindStringExact(int startAfter, const char* text) const
{
    return int(const_cast<CComboBox*>(this)->SendMessage(CB_FINDSTRINGEXACT, WPARAM(startAfter), reinterpret_cast<LPARAM>(text)));
}
// A bad index gives CB_ERR cast to DWORD_PTR, that is all bits set, so data of that same value
// cannot be told from an error. An item without data gives 0.
DWORD_PTR CComboBox::GetItemData(int index) const
{
    return DWORD_PTR(const_cast<CComboBox*>(this)->SendMessage(CB_GETITEMDATA, WPARAM(index)));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) { return int(SendMessage(CB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show); }
BOOL CComboBox::LimitText(int max) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(max))); }

// Items, selection and edit text live only in the QComboBox. While there is no widget to hold one,
// messages go to the base class.
LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool created = false;
    QComboBox* box = EnsureEditor<QComboBox>(this, &created);
    if (!box)
        return CWnd::DefWindowProc(message, wParam, lParam);
    if (created) {
        DWORD type = GetStyle() & 3;
        box->setEditable(type != CBS_DROPDOWNLIST);
        // By default Qt adds a typed text to the list on Enter, which would change the item count
        // behind the program's back.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(0, 0, GetWidget()->width(), std::min(GetWidget()->height(), kFieldHeight));
        // activated is emitted when the user chooses an item, not for setCurrentIndex, so
        // CB_SETCURSEL does not send CBN_SELCHANGE.
        QObject::connect(box, qOverload<int>(&QComboBox::activated), box, [this](int) { NotifyParent(this, CBN_SELCHANGE); });
        if (box->lineEdit())
            QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [this] { NotifyParent(this, CBN_EDITCHANGE); });
    }
    auto textOf = [&]() {
        return box->isEditable() ? platform::FromQString(box->currentText())
                                 : (box->currentIndex() >= 0 ? platform::FromQString(box->currentText()) : std::string());
    };
    // size counts the closing zero, and 0 means no limit, as CB_GETLBTEXT needs. A size of 4
    // copies 3 bytes of "abcdef" and returns 3.
    auto copyOut = [](const std::string& t, WPARAM size, LPARAM out) -> LRESULT {
        if (!out)
            return CB_ERR;
        size_t n = size ? std::min(t.size(), size_t(size) - 1) : t.size();
        std::memcpy(reinterpret_cast<char*>(out), t.data(), n);
        reinterpret_cast<char*>(out)[n] = 0;
        return LRESULT(n);
    };
    switch (message) {
    case CB_ADDSTRING:
        box->addItem(platform::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        // Qt makes the first item of an empty box current and puts its text in the edit part, so
        // the edit part is emptied again.
        if (box->isEditable() && box->count() == 1)
            box->setEditText(QString());
        return box->count() - 1;
    case CB_INSERTSTRING: {
        int index = int(wParam) < 0 ? box->count() : int(wParam);
        box->insertItem(index, platform::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return index;
    }
    case CB_DELETESTRING:
        if (int(wParam) >= box->count())
            return CB_ERR;
        box->removeItem(int(wParam));
        return box->count();
    case CB_RESETCONTENT: box->clear(); return 0;
    case CB_GETCOUNT: return box->count();
    case CB_GETCURSEL: return box->currentIndex();
    case CB_SETCURSEL:
        // An index of -1 passes this test and clears the selection. The -1 returned then equals
        // CB_ERR although the call did its work.
        if (int(wParam) >= box->count())
            return CB_ERR;
        box->setCurrentIndex(int(wParam));
        return int(wParam);
    case CB_GETLBTEXTLEN:
        return int(wParam) >= 0 && int(wParam) < box->count() ? LRESULT(platform::FromQString(box->itemText(int(wParam))).size()) : CB_ERR;
    case CB_GETLBTEXT:
        return int(wParam) >= 0 && int(wParam) < box->count() ? copyOut(platform::FromQString(box->itemText(int(wParam))), 0, lParam) : CB_ERR;
    case CB_FINDSTRINGEXACT:
        for (int k = int(wParam) + 1; k < box->count(); ++k)
            if (box->itemText(k).compare(platform::ToQString(reinterpret_cast<const char*>(lParam)), Qt::CaseInsensitive) == 0)
                return k;
        return CB_ERR;
    case CB_GETITEMDATA:
        return int(wParam) >= 0 && int(wParam) < box->count() ? LRESULT(box->itemData(int(wParam)).toULongLong()) : CB_ERR;
    case CB_SETITEMDATA:
        if (int(wParam) < 0 || int(wParam) >= box->count())
            return CB_ERR;
        // Stored as a 64-bit number, so pointer-sized data comes back whole. What a pointer leads
        // to stays the program's: the box does not free it.
        box->setItemData(int(wParam), QVariant::fromValue<qulonglong>(qulonglong(lParam)));
        return 0;
    case CB_SHOWDROPDOWN:
        if (wParam)
            box->showPopup();
        else
            box->hidePopup();
        return TRUE;
    case CB_LIMITTEXT:
        if (box->lineEdit())
            box->lineEdit()->setMaxLength(wParam ? int(wParam) : 32767);
        return TRUE;
    case WM_SETTEXT:
        if (box->isEditable())
            box->setEditText(platform::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return TRUE;
    // A size of 0 is answered here, because copyOut would take it as no limit and copy the whole
    // text.
    case WM_GETTEXT: return wParam ? copyOut(textOf(), wParam, lParam) : 0;
    case WM_GETTEXTLENGTH: return LRESULT(textOf().size());
    case WM_CHAR:
        if (box->lineEdit()) {
            TypeChar(box->lineEdit(), m_lead, wParam);
            NotifyParent(this, CBN_EDITCHANGE);
        }
        return 0;
    case WM_SETFONT:
        CWnd::DefWindowProc(message, wParam, lParam);
        box->setFont(FontOf(this));
        return 0;
    case WM_WINDOWPOSCHANGING:
        // The height is corrected in the pending position, before the window takes its new size,
        // so a move cannot stretch the field.
        if (lParam && DropsDown(GetStyle()))
            reinterpret_cast<WINDOWPOS*>(lParam)->cy = kFieldHeight;
        return 0;
    case WM_SIZE: box->setGeometry(0, 0, GetWidget()->width(), std::min(GetWidget()->height(), kFieldHeight)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}

// CToolTipCtrl.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // A hidden helper window; the tip itself is Qt's tooltip.
    BOOL ok = CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | style, RECT{0, 0, 0, 0}, parent, 0);
    return ok;
}

// Window and id together name a tool, so one window can have several. The pointer leads into
// m_tools and holds only until the list changes.
CToolTipCtrl::Tool* CToolTipCtrl::Find(HWND window, UINT_PTR id)
{
    for (Tool& t : m_tools)
        if (t.window == window && t.id == id)
            return &t;
    return nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR toolId)
{
    if (!window)
        return FALSE;
    // A null rect is kept as a flag and not as today's size, so RelayEvent can ask for the client
    // area each time and follow a resized window.
    Tool t{window->m_hWnd, toolId, rect ? *rect : RECT{0, 0, 0, 0}, rect == nullptr, text ? text : ""};
    if (Tool* existing = Find(t.window, toolId))
        *existing = t;
    else
        m_tools.push_back(t);
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId)
{
    HWND h = window ? window->m_hWnd : nullptr;
    m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.window == h && t.id == toolId; }),
                  m_tools.end());
}

// An unknown tool is ignored, not added. A tip already on show is not redrawn here: at the next
// mouse move over the tool RelayEvent finds that m_shown differs and shows the new text.
void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR toolId)
{
    if (Tool* t = window ? Find(window->m_hWnd, toolId) : nullptr)
        t->text = text ? text : "";
}

std::string CToolTipCtrl::GetText(CWnd* window, UINT_PTR toolId) const
{
    for (const Tool& t : m_tools)
        if (window && t.window == window->m_hWnd && t.id == toolId)
            return t.text;
    return std::string();
}

void CToolTipCtrl::Activate(BOOL activate)
{
    m_active = activate != FALSE;
    if (!m_active)
        Pop();
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    int previous = m_maxWidth;
    m_maxWidth = width;
    return previous;
}

// Qt has one tooltip for the whole program, so it is hidden only when m_shown says that this
// control put it up.
void CToolTipCtrl::Pop()
{
    if (!m_shown.empty()) {
        m_shown.clear();
        QToolTip::hideText();
    }
}

// Nothing else in the class follows the mouse, so tips depend on the program passing its mouse
// messages here. When tools overlap, the one added first wins.
void CToolTipCtrl::RelayEvent(MSG* msg)
{
    if (!msg)
        return;
    if (msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN || msg->message == WM_MOUSELEAVE) {
        Pop();
        return;
    }
    if (msg->message != WM_MOUSEMOVE || !m_active)
        return;
    POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    for (const Tool& t : m_tools) {
        if (t.window != msg->hwnd)
            continue;
        RECT r = t.rect;
        if (t.wholeWindow)
            ::GetClientRect(t.window, &r);
        if (CRect(r).PtInRect(p)) {
            // Without this test every mouse move would show the tip anew. Texts are compared, not
            // tools, so moving between two tools with equal texts leaves the tip where it is.
            if (m_shown != t.text) {
                m_shown = t.text;
                POINT screen = p;
                ::ClientToScreen(t.window, &screen);
                CWnd* w = CWnd::FromHandle(t.window);
                QToolTip::showText(QPoint(screen.x + 8, screen.y + 16), platform::ToQString(t.text),
                                   w ? w->GetWidget() : nullptr);
            }
            return;
        }
    }
    Pop();
}

LRESULT CToolTipCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_ACTIVATE: Activate(BOOL(wParam)); return 0;
    case TTM_RELAYEVENT: RelayEvent(reinterpret_cast<MSG*>(lParam)); return 0;
    case TTM_GETTOOLCOUNT: return GetToolCount();
    case TTM_SETMAXTIPWIDTH: return SetMaxTipWidth(int(lParam));
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
