/*
 * Implements the rich-edit control over a child QTextEdit and keeps the fields of each run's
 * CHARFORMAT as custom properties, since Qt's own font would lose some of them. Messages enter
 * WindowProc and go on to the methods. The selection lives in selStart_ and selEnd_: PushSelection
 * writes it to the editor, and the editor's signals write user changes back unless the syncing
 * flag is set. Positions count document characters, not bytes. ApplyFormat and ReadFormat rely on
 * their callers to have made sure that the editor exists.
 */
#include "platform/gui/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <algorithm>
#include <cstring>

#include "platform/core/qt_text.h"
#include "platform/gui/gdi_internal.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

namespace {

// Where a run keeps its rich-edit format, so that it reads back exactly.
enum Property : int {
    // Qt leaves the ids from UserProperty upwards to applications, so these cannot collide with
    // its own properties.
    kTwips = QTextFormat::UserProperty + 101,
    kColour,
    kFace,
    kCharSet,
    kPitch,
    kOffset,
    kBold,
    kItalic,
    kUnderline,
    kStrike,
    kProtected,
    kLink,
    kAutoColour,
    // Marks a link found by MarkUrls, as opposed to one set through a CHARFORMAT.
    kAutoLink,
};

struct EffectBit {
    DWORD mask;
    DWORD effect;
    Property property;
};
// Drives reading, writing, merging and comparing of the on/off effects, so a new effect needs a
// row here and its bit in kAllMask. CFE_AUTOCOLOR is left out because it shares CFM_COLOR with the
// text colour and is handled beside it.
constexpr EffectBit kEffects[] = {
    {CFM_BOLD, CFE_BOLD, kBold},           {CFM_ITALIC, CFE_ITALIC, kItalic},
    {CFM_UNDERLINE, CFE_UNDERLINE, kUnderline}, {CFM_STRIKEOUT, CFE_STRIKEOUT, kStrike},
    {CFM_PROTECTED, CFE_PROTECTED, kProtected}, {CFM_LINK, CFE_LINK, kLink},
};

// The fields this control keeps. Formats read in full report this mask, and ReadFormat starts from
// it and clears the bits that vary.
constexpr DWORD kAllMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK |
                           CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

COLORREF ShownColour(const CHARFORMAT& cf)
{
    return (cf.dwEffects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : cf.crTextColor;
}

// Starts from the fallback and overwrites only what the run has stored, so text or pictures
// without these properties read as the fallback format.
CHARFORMAT FormatFromQt(const QTextCharFormat& qt, const CHARFORMAT& fallback)
{
    CHARFORMAT cf = fallback;
    cf.cbSize = sizeof cf;
    cf.dwMask = kAllMask;
    if (qt.hasProperty(kTwips))
        cf.yHeight = qt.intProperty(kTwips);
    if (qt.hasProperty(kOffset))
        cf.yOffset = qt.intProperty(kOffset);
    if (qt.hasProperty(kColour))
        cf.crTextColor = static_cast<COLORREF>(qt.property(kColour).toULongLong());
    if (qt.hasProperty(kCharSet))
        cf.bCharSet = static_cast<BYTE>(qt.intProperty(kCharSet));
    if (qt.hasProperty(kPitch))
        cf.bPitchAndFamily = static_cast<BYTE>(qt.intProperty(kPitch));
    if (qt.hasProperty(kFace)) {
        QByteArray face = qt.property(kFace).toByteArray();
        // Cuts a long name so that the terminator still fits.
        size_t n = std::min<size_t>(static_cast<size_t>(face.size()), sizeof cf.szFaceName - 1);
        std::memcpy(cf.szFaceName, face.constData(), n);
        cf.szFaceName[n] = '\0';
    }
    for (const EffectBit& bit : kEffects)
        if (qt.hasProperty(bit.property))
            cf.dwEffects = qt.boolProperty(bit.property) ? (cf.dwEffects | bit.effect) : (cf.dwEffects & ~bit.effect);
    if (qt.hasProperty(kAutoColour))
        cf.dwEffects = qt.boolProperty(kAutoColour) ? (cf.dwEffects | CFE_AUTOCOLOR) : (cf.dwEffects & ~CFE_AUTOCOLOR);
    return cf;
}

// The full Qt format of a rich-edit format: what it shows and what it keeps.
QTextCharFormat FormatToQt(const CHARFORMAT& cf, bool autoLink)
{
    LOGFONT lf{};
    int dpi = platform::ScreenDpi();
    // In 64 bits and within what a font can be: a height from outside may be
    // any 32-bit value.
    constexpr long long kMostFontPixels = 16384;
    // There are 1440 twips to the inch, and adding 720 rounds to the nearest pixel: 200 twips at
    // 96 dpi give (19200 + 720) / 1440 = 13.
    const long long pixels = (static_cast<long long>(cf.yHeight) * dpi + 720) / 1440;
    // A negative height asks for character height rather than cell height. The lower bound of 1
    // matters because 0 would mean a default size.
    lf.lfHeight = -static_cast<LONG>(std::clamp<long long>(pixels, 1, kMostFontPixels));
    lf.lfWeight = (cf.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    lf.lfCharSet = cf.bCharSet;
    lf.lfPitchAndFamily = cf.bPitchAndFamily;
    std::memcpy(lf.lfFaceName, cf.szFaceName, sizeof lf.lfFaceName);
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';

    QTextCharFormat qt;
    qt.setFont(platform::gdi::ToQFont(lf), QTextCharFormat::FontPropertiesAll);
    // A link is shown underlined, but kUnderline below records CFE_UNDERLINE alone, so reading a
    // link back does not report an underline nobody set.
    qt.setFontUnderline((cf.dwEffects & (CFE_UNDERLINE | CFE_LINK)) != 0);
    qt.setFontStrikeOut((cf.dwEffects & CFE_STRIKEOUT) != 0);
    qt.setForeground(platform::gdi::ToQColor(ShownColour(cf)));
    // The exact twips are stored because the pixel size cannot restore them: 200 twips show as 13
    // pixels at 96 dpi, which would convert back to 195.
    qt.setProperty(kTwips, static_cast<int>(cf.yHeight));
    qt.setProperty(kOffset, static_cast<int>(cf.yOffset));
    qt.setProperty(kColour, static_cast<qulonglong>(cf.crTextColor));
    qt.setProperty(kCharSet, static_cast<int>(cf.bCharSet));
    qt.setProperty(kPitch, static_cast<int>(cf.bPitchAndFamily));
    qt.setProperty(kFace, QByteArray(cf.szFaceName, static_cast<int>(strnlen(cf.szFaceName, sizeof cf.szFaceName))));
    for (const EffectBit& bit : kEffects)
        qt.setProperty(bit.property, (cf.dwEffects & bit.effect) != 0);
    qt.setProperty(kAutoColour, (cf.dwEffects & CFE_AUTOCOLOR) != 0);
    qt.setProperty(kAutoLink, autoLink);
    return qt;
}

// Applies the masked fields of `change` to `base`.
CHARFORMAT Merge(CHARFORMAT base, const CHARFORMAT& change)
{
    DWORD m = change.dwMask;
    if (m & CFM_SIZE)
        base.yHeight = change.yHeight;
    if (m & CFM_OFFSET)
        base.yOffset = change.yOffset;
    // The automatic-colour flag travels with the colour mask: a change that names a colour without
    // CFE_AUTOCOLOR also switches automatic colour off.
    if (m & CFM_COLOR) {
        base.crTextColor = change.crTextColor;
        base.dwEffects = (base.dwEffects & ~CFE_AUTOCOLOR) | (change.dwEffects & CFE_AUTOCOLOR);
    }
    if (m & CFM_CHARSET)
        base.bCharSet = change.bCharSet;
    // Pitch and family have no mask bit of their own here, so they follow the face name.
    if (m & CFM_FACE) {
        std::memcpy(base.szFaceName, change.szFaceName, sizeof base.szFaceName);
        base.szFaceName[sizeof base.szFaceName - 1] = '\0';
        base.bPitchAndFamily = change.bPitchAndFamily;
    }
    // The mask says which effects change and dwEffects says to what: CFM_BOLD without CFE_BOLD
    // removes bold, while no CFM_BOLD leaves it as it was.
    for (const EffectBit& bit : kEffects)
        if (m & bit.mask)
            base.dwEffects = (base.dwEffects & ~bit.effect) | (change.dwEffects & bit.effect);
    return base;
}

// Mask bits of the fields in which two formats differ.
DWORD Differences(const CHARFORMAT& a, const CHARFORMAT& b)
{
    DWORD d = 0;
    if (a.yHeight != b.yHeight)
        d |= CFM_SIZE;
    if (a.yOffset != b.yOffset)
        d |= CFM_OFFSET;
    // Two formats with equal crTextColor still differ when only one of them follows the system
    // colour.
    if (a.crTextColor != b.crTextColor || ((a.dwEffects ^ b.dwEffects) & CFE_AUTOCOLOR))
        d |= CFM_COLOR;
    if (a.bCharSet != b.bCharSet)
        d |= CFM_CHARSET;
    if (std::strncmp(a.szFaceName, b.szFaceName, sizeof a.szFaceName) != 0)
        d |= CFM_FACE;
    for (const EffectBit& bit : kEffects)
        if ((a.dwEffects ^ b.dwEffects) & bit.effect)
            d |= bit.mask;
    return d;
}

CHARFORMAT FormatOfLogFont(const LOGFONT& lf)
{
    CHARFORMAT cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = kAllMask;
    int dpi = platform::ScreenDpi();
    // The sign of lfHeight only tells character height from cell height, so the magnitude is used;
    // zero, the "default size" value, is taken as 12 pixels.
    int pixels = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    if (pixels == 0)
        pixels = 12;
    // The reverse of the conversion in FormatToQt: 12 pixels at 96 dpi give 180 twips.
    cf.yHeight = pixels * 1440 / dpi;
    cf.dwEffects = CFE_AUTOCOLOR;
    if (lf.lfWeight >= FW_BOLD)
        cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        cf.dwEffects |= CFE_UNDERLINE;
    if (lf.lfStrikeOut)
        cf.dwEffects |= CFE_STRIKEOUT;
    cf.crTextColor = GetSysColor(COLOR_WINDOWTEXT);
    cf.bCharSet = lf.lfCharSet;
    cf.bPitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(cf.szFaceName, lf.lfFaceName, sizeof cf.szFaceName);
    cf.szFaceName[sizeof cf.szFaceName - 1] = '\0';
    return cf;
}

// Rich-edit text to document text: one paragraph break per "\r\n", "\r" or "\n".
QString ToDocumentText(const char* gbk)
{
    std::string text = gbk ? gbk : "";
    std::string out;
    out.reserve(text.size());
    // "a\r\nb\rc" becomes "a\nb\nc". Skipping the '\n' after a '\r' keeps a pair from producing an
    // empty paragraph.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return platform::ToQString(out);
}

// Each special character is replaced by exactly one other, so paragraph breaks and pictures still
// take one character each, as they do in document positions.
std::string FromDocumentText(QString text)
{
    text.replace(QChar::ParagraphSeparator, QChar('\r'));
    text.replace(QChar::LineSeparator, QChar('\r'));
    text.replace(QChar::ObjectReplacementCharacter, QChar(' '));
    return platform::FromQString(text);
}

// Counts over all controls, so no two inserted pictures share a resource name.
int g_pictureSerial = 0;

}  // namespace

struct CRichEditCtrl::Impl {
    // Becomes null by itself when Qt deletes the editor along with its host widget, which is why
    // methods test it before use.
    QPointer<QTextEdit> editor;
    // Set while code here changes the document or cursor, so that the editor's signals do not
    // overwrite selStart_ and selEnd_ halfway through.
    bool syncing = false;
    QObject* filter = nullptr;
};

// Mouse input of the editor becomes the control's link notifications.
struct RichEditGlue : QObject {
    explicit RichEditGlue(CRichEditCtrl* control) : control_(control) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        UINT message = 0;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Any button other than the right one is reported as the left.
            message = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            break;
        case QEvent::MouseButtonRelease:
            message = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
            break;
        case QEvent::MouseButtonDblClick:
            message = WM_LBUTTONDBLCLK;
            break;
        case QEvent::MouseMove:
            message = WM_MOUSEMOVE;
            break;
        default:
            // Events other than these mouse events go on to the editor untouched.
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        QPoint p = mouse->position().toPoint();
        WPARAM keys = 0;
        if (mouse->buttons() & Qt::LeftButton)
            keys |= MK_LBUTTON;
        if (mouse->buttons() & Qt::RightButton)
            keys |= MK_RBUTTON;
        // True stops the event, so a click that the parent has handled does not also move the
        // editor's caret.
        return control_->NotifyLink(message, keys, p.x(), p.y());
    }

    CRichEditCtrl* control_;
};

CRichEditCtrl::CRichEditCtrl() : impl_(new Impl)
{
    LOGFONT lf{};
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    defaultFormat_ = FormatOfLogFont(lf);
}

CRichEditCtrl::~CRichEditCtrl()
{
    // The pointer is already null if OnDestroy or the host widget has deleted the editor, so it is
    // not deleted twice.
    if (impl_->editor)
        delete impl_->editor.data();
    delete impl_->filter;
    delete impl_;
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CWnd::Create(nullptr, nullptr, style, rect, parent, id))
        return FALSE;
    EnsureEditor();
    SetReadOnly((style & ES_READONLY) ? TRUE : FALSE);
    return TRUE;
}

void CRichEditCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    EnsureEditor();
}

// Creates the editor on first need and does nothing while one exists, so Create, PreSubclassWindow
// and the text methods can call it in any order.
void CRichEditCtrl::EnsureEditor()
{
    if (impl_->editor)
        return;
    QWidget* host = GetWidget();
    auto* editor = new QTextEdit(host);
    editor->setFrameStyle(0);
    // Pasted text arrives plain, so it brings no foreign formats into the document.
    editor->setAcceptRichText(false);
    editor->setUndoRedoEnabled(false);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    editor->document()->setDocumentMargin(1);
    editor->setReadOnly(readOnly_);
    QTextCharFormat base = FormatToQt(defaultFormat_, false);
    editor->document()->setDefaultFont(base.font());
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    editor->setGeometry(client.left, client.top, client.right - client.left, client.bottom - client.top);
    if (host)
        editor->show();
    impl_->editor = editor;
    editor_ = editor;
    auto* glue = new RichEditGlue(this);
    impl_->filter = glue;
    editor->viewport()->installEventFilter(glue);
    editor->viewport()->setMouseTracking(true);
    // Carries the user's clicks and key movements into the control's own selection. The start is
    // always the lower position; which end held the caret is not kept.
    auto sync = [this] {
        if (impl_->syncing || !impl_->editor)
            return;
        QTextCursor c = impl_->editor->textCursor();
        selStart_ = c.selectionStart();
        selEnd_ = c.selectionEnd();
    };
    // Passing the editor as context ends the connection when it is destroyed.
    QObject::connect(editor, &QTextEdit::cursorPositionChanged, editor, sync);
    QObject::connect(editor, &QTextEdit::selectionChanged, editor, sync);
}

void CRichEditCtrl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (impl_->editor)
        impl_->editor->setGeometry(0, 0, cx, cy);
}

void CRichEditCtrl::OnDestroy()
{
    if (impl_->editor) {
        impl_->editor->viewport()->removeEventFilter(impl_->filter);
        delete impl_->editor.data();
    }
    // editor_ is not reset by Qt as the QPointer is, so it has to be cleared here; WindowProc
    // tests it.
    editor_ = nullptr;
    CWnd::OnDestroy();
}

// ---- selection and text

long CRichEditCtrl::GetTextLength() const
{
    if (!impl_->editor)
        return 0;
    // Qt counts the final paragraph separator too, so an empty document reports 1 character and
    // has length 0.
    return impl_->editor->document()->characterCount() - 1;
}

void CRichEditCtrl::PushSelection()
{
    if (!impl_->editor)
        return;
    // Without the flag, a hidden selection would be lost: the signal would report a bare caret and
    // set selStart_ to selEnd_.
    impl_->syncing = true;
    QTextCursor c(impl_->editor->document());
    // A hidden selection is shown as a caret at its end, while selStart_ and selEnd_ keep the real
    // range.
    c.setPosition(hideSelection_ ? selEnd_ : selStart_);
    c.setPosition(selEnd_, QTextCursor::KeepAnchor);
    impl_->editor->setTextCursor(c);
    impl_->syncing = false;
}

void CRichEditCtrl::SetSel(long start, long end)
{
    EnsureEditor();
    long length = GetTextLength();
    // With 10 characters, (0, -1) selects 0 to 10, (-1, -1) puts the caret at 10, and (8, 3)
    // selects 3 to 8. A negative start takes the end, so this limit has to be applied first.
    if (end < 0 || end > length)
        end = length;
    if (start < 0)
        start = end;
    if (start > length)
        start = length;
    selStart_ = std::min(start, end);
    selEnd_ = std::max(start, end);
    PushSelection();
}

void CRichEditCtrl::GetSel(long& start, long& end) const
{
    start = selStart_;
    end = selEnd_;
}

void CRichEditCtrl::GetSel(CHARRANGE& range) const
{
    range.cpMin = static_cast<LONG>(selStart_);
    range.cpMax = static_cast<LONG>(selEnd_);
}

// Does not look at readOnly_, so a program can add text to a control that the user cannot edit.
// The caret ends up after the new text.
void CRichEditCtrl::ReplaceSel(const char* text, BOOL)
{
    EnsureEditor();
    QTextCursor c(impl_->editor->document());
    c.setPosition(selStart_);
    c.setPosition(selEnd_, QTextCursor::KeepAnchor);
    // New text takes the format of the character before it, as the control does.
    QTextCursor before(impl_->editor->document());
    before.setPosition(selStart_);
    QTextCharFormat format = before.charFormat();
    // A picture's format must not pass to text, and a format without kTwips was not made by
    // FormatToQt; both are replaced by a full format, so the new run stores all its fields.
    if (format.isImageFormat() || !format.hasProperty(kTwips))
        format = FormatToQt(format.isImageFormat() ? FormatFromQt(format, defaultFormat_) : defaultFormat_, false);
    format.setProperty(kAutoLink, false);
    impl_->syncing = true;
    long start = selStart_;
    c.insertText(ToDocumentText(text), format);
    impl_->syncing = false;
    selStart_ = selEnd_ = c.position();
    // Only the new stretch is passed on; MarkUrls widens it to whole words itself.
    if (autoUrl_)
        MarkUrls(start, selEnd_);
    PushSelection();
}

std::string CRichEditCtrl::GetTextRange(long start, long end) const
{
    if (!impl_->editor)
        return {};
    long length = GetTextLength();
    // A negative or too large end means the end of the text, which is how GetText asks for
    // everything. A start past the end gives an empty string.
    if (end < 0 || end > length)
        end = length;
    start = std::clamp(start, 0L, end);
    QTextCursor c(impl_->editor->document());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    return FromDocumentText(c.selectedText());
}

std::string CRichEditCtrl::GetSelText() const { return GetTextRange(selStart_, selEnd_); }

void CRichEditCtrl::Clear()
{
    if (readOnly_ || selStart_ == selEnd_ || !impl_->editor)
        return;
    QTextCursor c(impl_->editor->document());
    c.setPosition(selStart_);
    c.setPosition(selEnd_, QTextCursor::KeepAnchor);
    impl_->syncing = true;
    c.removeSelectedText();
    impl_->syncing = false;
    selEnd_ = selStart_;
    PushSelection();
}

void CRichEditCtrl::SetText(const char* text)
{
    EnsureEditor();
    impl_->syncing = true;
    impl_->editor->document()->clear();
    impl_->syncing = false;
    // Both ends return to 0 before text is inserted, so after SetText the caret stands at the
    // beginning and not behind the text.
    selStart_ = selEnd_ = 0;
    if (text && *text) {
        QTextCursor c(impl_->editor->document());
        c.insertText(ToDocumentText(text), FormatToQt(defaultFormat_, false));
        if (autoUrl_)
            MarkUrls(0, GetTextLength());
    }
    PushSelection();
}

std::string CRichEditCtrl::GetText() const { return GetTextRange(0, -1); }

// ---- lines and scrolling

int CRichEditCtrl::GetLineCount() const
{
    if (!impl_->editor)
        return 1;
    QTextDocument* doc = impl_->editor->document();
    doc->documentLayout()->documentSize();  // lays the document out
    int lines = 0;
    // Counts wrapped lines, not paragraphs; the minimum of 1 makes an empty or not yet laid out
    // paragraph count as a line.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    return lines;
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    if (!impl_->editor)
        return 0;
    QTextCursor top = impl_->editor->cursorForPosition(QPoint(0, 0));
    int line = 0;
    for (QTextBlock b = impl_->editor->document()->begin(); b.isValid() && b != top.block(); b = b.next())
        line += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    if (QTextLayout* layout = top.block().layout())
        line += std::max(0, layout->lineForTextPosition(top.positionInBlock()).lineNumber());
    return line;
}

BOOL CRichEditCtrl::LineScroll(int lines, int)
{
    if (!impl_->editor)
        return FALSE;
    QScrollBar* bar = impl_->editor->verticalScrollBar();
    int lineHeight = impl_->editor->fontMetrics().lineSpacing();
    // The bar works in pixels, so 3 lines at a spacing of 15 move it by 45. It stops at its own
    // limits, and negative counts scroll up.
    bar->setValue(bar->value() + lines * std::max(1, lineHeight));
    return TRUE;
}

void CRichEditCtrl::ScrollToEnd()
{
    if (!impl_->editor)
        return;
    // Asking for the size completes the layout; otherwise the bar's maximum could still be that of
    // the text before the last insertion.
    impl_->editor->document()->documentLayout()->documentSize();
    QScrollBar* bar = impl_->editor->verticalScrollBar();
    bar->setValue(bar->maximum());
}

// ---- modes

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    readOnly_ = readOnly != FALSE;
    if (impl_->editor)
        impl_->editor->setReadOnly(readOnly_);
    return TRUE;
}

BOOL CRichEditCtrl::IsReadOnly() const { return readOnly_ ? TRUE : FALSE; }
void CRichEditCtrl::LimitText(long chars) { limit_ = chars <= 0 ? 0x7FFFFFFF : chars; }

DWORD CRichEditCtrl::SetEventMask(DWORD mask)
{
    DWORD old = eventMask_;
    eventMask_ = mask;
    return old;
}

void CRichEditCtrl::HideSelection(BOOL hide, BOOL)
{
    hideSelection_ = hide != FALSE;
    PushSelection();
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSysColor, COLORREF colour)
{
    EnsureEditor();
    QPalette palette = impl_->editor->palette();
    // The old colour is read from the palette, so it is returned even when it was never set
    // through this method.
    COLORREF old = platform::gdi::FromQRgb(palette.color(QPalette::Base).rgb());
    COLORREF shown = useSysColor ? GetSysColor(COLOR_WINDOW) : colour;
    palette.setColor(QPalette::Base, platform::gdi::ToQColor(shown));
    impl_->editor->setPalette(palette);
    return old;
}

void CRichEditCtrl::SetAutoUrlDetect(BOOL on)
{
    autoUrl_ = on != FALSE;
    if (autoUrl_)
        MarkUrls(0, GetTextLength());
}

void CRichEditCtrl::MarkUrls(long start, long end)
{
    if (!impl_->editor || end <= start)
        return;
    // Whole words around the range, so that a URL cut by an insertion is seen.
    QTextDocument* doc = impl_->editor->document();
    // Plain text has one character for each document position, so indices into it serve as cursor
    // positions.
    QString all = doc->toPlainText();
    // A line break counts as space, so the search does not leave the paragraph. Inserting one
    // letter inside a URL thus rescans the whole URL.
    while (start > 0 && !all.at(start - 1).isSpace())
        --start;
    while (end < all.size() && !all.at(end).isSpace())
        ++end;
    static const QRegularExpression url(QStringLiteral(R"((?:https?://|ftp://|mailto:|www\.)[^\s<>"]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    auto it = url.globalMatch(all.mid(start, end - start));
    while (it.hasNext()) {
        QRegularExpressionMatch m = it.next();
        // Match offsets are relative to the cut-out part: with start 5, a match at 3 begins at
        // position 8.
        long from = start + m.capturedStart(), to = start + m.capturedEnd();
        CHARFORMAT link{};
        link.cbSize = sizeof link;
        link.dwMask = CFM_LINK;
        link.dwEffects = CFE_LINK;
        ApplyFormat(from, to, link);
        QTextCursor c(doc);
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        // ApplyFormat carries over each run's old mark, so the new one has to be merged in
        // afterwards. Merging touches this property alone and keeps the rest of the format.
        QTextCharFormat mark;
        mark.setProperty(kAutoLink, true);
        c.mergeCharFormat(mark);
    }
}

// ---- formats

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format)
{
    // Only the masked fields change. Runs already in the text store their own fields and keep
    // them.
    defaultFormat_ = Merge(defaultFormat_, format);
    if (impl_->editor)
        impl_->editor->document()->setDefaultFont(FormatToQt(defaultFormat_, false).font());
    return TRUE;
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& format) const
{
    format = defaultFormat_;
    format.cbSize = sizeof format;
    format.dwMask = kAllMask;
    return format.dwMask;
}

// Needs an existing editor and positions within the text. It splits the range into runs of equal
// format, merges the change into each and writes the full format back.
void CRichEditCtrl::ApplyFormat(long start, long end, const CHARFORMAT& change)
{
    QTextDocument* doc = impl_->editor->document();
    // Run by run, so that every run keeps the fields the change leaves alone.
    long at = start;
    while (at < end) {
        QTextCursor probe(doc);
        // A cursor reports the format of the character before it, so position at + 1 reads the
        // character at index at.
        probe.setPosition(at + 1);
        QTextCharFormat old = probe.charFormat();
        long runEnd = at + 1;
        // Extends the run while the format stays equal: for two plain characters and a bold one,
        // the runs are 0 to 2 and 2 to 3.
        while (runEnd < end) {
            QTextCursor next(doc);
            next.setPosition(runEnd + 1);
            if (next.charFormat() != old)
                break;
            ++runEnd;
        }
        // Pictures are passed over, because a text format set on one would replace its image
        // format and the picture would be lost.
        if (!old.isImageFormat()) {
            CHARFORMAT merged = Merge(FormatFromQt(old, defaultFormat_), change);
            QTextCursor c(doc);
            c.setPosition(at);
            c.setPosition(runEnd, QTextCursor::KeepAnchor);
            c.setCharFormat(FormatToQt(merged, old.boolProperty(kAutoLink)));
        }
        at = runEnd;
    }
}

void CRichEditCtrl::ReadFormat(long start, long end, CHARFORMAT* out) const
{
    QTextDocument* doc = impl_->editor->document();
    QTextCursor first(doc);
    // A bare caret reads the character before it, the one whose format new text takes; a selection
    // reads its first character.
    first.setPosition(start == end ? start : start + 1);
    *out = FormatFromQt(first.charFormat(), defaultFormat_);
    DWORD same = kAllMask;
    // Compares each further character with the first and drops the mask bits that differ. For a
    // bold and then a plain character CFM_BOLD is cleared, so the caller knows that the bold
    // effect does not hold for the whole range.
    for (long at = start + 1; at < end; ++at) {
        QTextCursor c(doc);
        c.setPosition(at + 1);
        same &= ~Differences(*out, FormatFromQt(c.charFormat(), defaultFormat_));
    }
    out->dwMask = same;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format)
{
    EnsureEditor();
    if (selStart_ == selEnd_) {
        // An empty selection sets the format of what is typed next.
        QTextCursor c = impl_->editor->textCursor();
        c.setCharFormat(FormatToQt(Merge(FormatFromQt(c.charFormat(), defaultFormat_), format), false));
        impl_->syncing = true;
        impl_->editor->setTextCursor(c);
        impl_->syncing = false;
        return TRUE;
    }
    ApplyFormat(selStart_, selEnd_, format);
    return TRUE;
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const
{
    if (!impl_->editor) {
        format = defaultFormat_;
        return format.dwMask;
    }
    ReadFormat(selStart_, selEnd_, &format);
    format.cbSize = sizeof format;
    return format.dwMask;
}

// ---- pictures

bool CRichEditCtrl::InsertPicture(HBITMAP bitmap)
{
    EnsureEditor();
    platform::gdi::Bitmap* source = platform::gdi::FindBitmap(reinterpret_cast<HGDIOBJ>(bitmap));
    if (!source || source->image.isNull())
        return false;
    source->PullFromDib();
    QImage copy = source->image.convertToFormat(QImage::Format_RGB32);
    QTextDocument* doc = impl_->editor->document();
    // The document finds pictures by name, so a reused name would make two of them show the same
    // image.
    QString name = QStringLiteral("rich-picture:%1").arg(++g_pictureSerial);
    doc->addResource(QTextDocument::ImageResource, QUrl(name), copy);
    QTextImageFormat image;
    image.setName(name);
    image.setWidth(copy.width());
    image.setHeight(copy.height());
    QTextCursor c(doc);
    c.setPosition(selStart_);
    c.setPosition(selEnd_, QTextCursor::KeepAnchor);
    impl_->syncing = true;
    c.insertImage(image);
    impl_->syncing = false;
    // The picture fills one document position, and the caret moves behind it.
    selStart_ = selEnd_ = c.position();
    PushSelection();
    return true;
}

// ---- links

bool CRichEditCtrl::NotifyLink(UINT message, WPARAM keys, int x, int y)
{
    if (!impl_->editor)
        return false;
    QTextEdit* editor = impl_->editor;
    QTextDocument* doc = editor->document();
    // The mouse position is relative to the visible area; adding the scroll offsets turns it into
    // a document position for the hit test.
    QPointF inDocument(x + editor->horizontalScrollBar()->value(), y + editor->verticalScrollBar()->value());
    int hit = doc->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    // An exact hit test gives a negative result away from the text, so the empty space beside a
    // line never counts as a link.
    if (hit < 0) {
        if (message == WM_MOUSEMOVE)
            editor->viewport()->setCursor(Qt::IBeamCursor);
        return false;
    }
    // The character under the point is the one after the hit position when
    // the point lies right of the caret there, else the one before it.
    QTextCursor at(doc);
    at.setPosition(hit);
    QRect caret = editor->cursorRect(at);
    // If the hit position is 5 and the point lies left of the caret there, the character meant is
    // 4.
    long character = (x >= caret.x()) ? hit : hit - 1;
    auto isLink = [&](long pos) {
        // The bounds also end the two loops below at the start and the end of the text.
        if (pos < 0 || pos >= GetTextLength())
            return false;
        QTextCursor c(doc);
        c.setPosition(pos + 1);
        return c.charFormat().boolProperty(kLink);
    };
    const bool overLink = isLink(character);
    // The pointer changes over links even if the parent has not asked for notifications with
    // ENM_LINK.
    if (message == WM_MOUSEMOVE)
        editor->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (!overLink || !(eventMask_ & ENM_LINK))
        return false;
    long from = character, to = character + 1;
    // Widens to all neighbouring link characters: with links on 4 to 9 and the mouse on 6, chrg
    // becomes 4 to 10, its end being exclusive.
    while (isLink(from - 1))
        --from;
    while (isLink(to))
        ++to;
    ENLINK link{};
    link.nmhdr.hwndFrom = m_hWnd;
    link.nmhdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    link.nmhdr.code = EN_LINK;
    link.msg = message;
    link.wParam = keys;
    link.lParam = MAKELPARAM(x, y);
    link.chrg = {static_cast<LONG>(from), static_cast<LONG>(to)};
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return false;
    // SendMessage returns only after the parent has answered, so the structure on the stack stays
    // valid. A non-zero answer makes the event filter swallow the mouse event.
    return ::SendMessage(parent, WM_NOTIFY, link.nmhdr.idFrom, reinterpret_cast<LPARAM>(&link)) != 0;
}

// ---- messages

LRESULT CRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETSEL: {
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart_);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd_);
        // The packed result has 16 bits for each end, so larger positions are held at 65535; the
        // pointers above receive the full values.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min(selStart_, 0xFFFFL)),
                                             static_cast<WORD>(std::min(selEnd_, 0xFFFFL))));
    }
    case EM_SETSEL:
        // Narrowing to LONG restores the sign: 0xFFFFFFFF in a 64-bit parameter becomes -1, which
        // SetSel reads as the end of the text.
        SetSel(static_cast<long>(static_cast<LONG>(wParam)), static_cast<long>(static_cast<LONG>(lParam)));
        return 0;
    case EM_EXGETSEL:
        if (lParam)
            GetSel(*reinterpret_cast<CHARRANGE*>(lParam));
        return selEnd_;
    case EM_EXSETSEL:
        if (lParam)
            SetSel(*reinterpret_cast<CHARRANGE*>(lParam));
        return selEnd_;
    case EM_REPLACESEL:
        ReplaceSel(reinterpret_cast<const char*>(lParam), static_cast<BOOL>(wParam));
        return 0;
    case EM_GETLINECOUNT:
        return GetLineCount();
    case EM_GETFIRSTVISIBLELINE:
        return GetFirstVisibleLine();
    case EM_LINESCROLL:
        // This message carries the vertical count in lParam and the horizontal one in wParam,
        // hence the swapped order.
        return LineScroll(static_cast<int>(static_cast<LONG>(lParam)), static_cast<int>(static_cast<LONG>(wParam)));
    case EM_SCROLLCARET:
        if (editor_)
            editor_->ensureCursorVisible();
        return 0;
    case EM_SETREADONLY:
        return SetReadOnly(static_cast<BOOL>(wParam));
    case EM_LIMITTEXT:
        LimitText(static_cast<long>(wParam));
        return 0;
    case EM_EXLIMITTEXT:
        LimitText(static_cast<long>(lParam));
        return 0;
    case EM_GETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
        if (!cf)
            return 0;
        return wParam == SCF_DEFAULT ? GetDefaultCharFormat(*cf) : GetSelectionCharFormat(*cf);
    }
    case EM_SETCHARFORMAT: {
        auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
        if (!cf)
            return 0;
        // Tested before the selection flag so that a request for all text does not stop at the
        // selection. With neither flag, the default format is changed.
        if (wParam & SCF_ALL) {
            EnsureEditor();
            ApplyFormat(0, GetTextLength(), *cf);
            return 1;
        }
        return (wParam & SCF_SELECTION) ? SetSelectionCharFormat(*cf) : SetDefaultCharFormat(*cf);
    }
    case EM_GETEVENTMASK:
        return static_cast<LRESULT>(eventMask_);
    case EM_SETEVENTMASK:
        return static_cast<LRESULT>(SetEventMask(static_cast<DWORD>(lParam)));
    case EM_HIDESELECTION:
        HideSelection(static_cast<BOOL>(wParam), static_cast<BOOL>(lParam));
        return 0;
    case EM_SETBKGNDCOLOR:
        return static_cast<LRESULT>(SetBackgroundColor(static_cast<BOOL>(wParam), static_cast<COLORREF>(lParam)));
    case EM_AUTOURLDETECT:
        SetAutoUrlDetect(static_cast<BOOL>(wParam));
        return 0;
    case EM_GETSELTEXT: {
        std::string text = GetSelText();
        // The message carries no size, so the caller's buffer must have room for the text and its
        // terminator.
        if (lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case EM_GETTEXTRANGE: {
        auto* range = reinterpret_cast<TEXTRANGE*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        std::string text = GetTextRange(range->chrg.cpMin, range->chrg.cpMax);
        std::memcpy(range->lpstrText, text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case WM_SETTEXT:
        SetText(reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Measures the converted text, because callers size byte buffers with the result;
        // GetTextLength counts characters, and one character may take several bytes.
        return static_cast<LRESULT>(GetText().size());
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        std::string text = GetText();
        // One byte is kept for the terminator. The check for 0 above is needed because wParam - 1
        // would wrap around to a huge count.
        size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_CLEAR:
        Clear();
        return 0;
    case WM_SETFONT: {
        LOGFONT lf{};
        // If the handle yields no font data, the default format stays as it is; the base class
        // gets the message in both cases.
        if (::GetObject(reinterpret_cast<HGDIOBJ>(wParam), sizeof lf, &lf)) {
            CHARFORMAT cf = FormatOfLogFont(lf);
            SetDefaultCharFormat(cf);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_BOTTOM)
            ScrollToEnd();
        else if (LOWORD(wParam) == SB_TOP && editor_)
            editor_->verticalScrollBar()->setValue(0);
        else if (LOWORD(wParam) == SB_LINEDOWN)
            LineScroll(1);
        else if (LOWORD(wParam) == SB_LINEUP)
            LineScroll(-1);
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- inspection

namespace platform {

std::vector<RichTextRun> RichTextRuns(const CRichEditCtrl& control)
{
    std::vector<RichTextRun> runs;
    QTextEdit* editor = control.Editor();
    if (!editor)
        return runs;
    CHARFORMAT fallback{};
    control.GetDefaultCharFormat(fallback);
    QTextDocument* doc = editor->document();
    long position = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b != doc->begin()) {
            // The paragraph break joins the run before it when formats agree.
            if (!runs.empty() && !runs.back().picture)
                runs.back().text += '\r';
            // A paragraph break takes one position even after a picture, where no '\r' is
            // recorded, so later runs keep their correct start.
            ++position;
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            RichTextRun run;
            run.start = position;
            run.format = FormatFromQt(f.charFormat(), fallback);
            if (f.charFormat().isImageFormat()) {
                QTextImageFormat image = f.charFormat().toImageFormat();
                // Neighbouring pictures with equal formats form one fragment, so each position in
                // it becomes a run of its own.
                for (int i = 0; i < f.length(); ++i) {
                    RichTextRun picture = run;
                    picture.start = position + i;
                    picture.picture = true;
                    picture.pictureWidth = static_cast<int>(image.width());
                    picture.pictureHeight = static_cast<int>(image.height());
                    runs.push_back(picture);
                }
            } else {
                run.text = FromDocumentText(f.text());
                // Qt also splits text on properties that Differences does not compare, such as
                // kAutoLink; joining equal neighbours hides those splits.
                if (!runs.empty() && !runs.back().picture && Differences(runs.back().format, run.format) == 0)
                    runs.back().text += run.text;
                else
                    runs.push_back(run);
            }
            position += f.length();
        }
    }
    return runs;
}

void SimulateRichEditClick(CRichEditCtrl& control, long position)
{
    QTextEdit* editor = control.Editor();
    if (!editor)
        return;
    QTextCursor c(editor->document());
    c.setPosition(position);
    QRect left = editor->cursorRect(c);
    c.setPosition(position + 1);
    QRect right = editor->cursorRect(c);
    // Aims at the middle of the character: carets at 10 and 18 give 14. If the next caret is on
    // another line, the point lies 2 pixels into the character.
    int x = right.y() == left.y() ? (left.x() + right.x()) / 2 : left.x() + 2;
    QPointF point(x, left.center().y());
    QWidget* viewport = editor->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, point, viewport->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Sent to the viewport because the event filter that leads to NotifyLink is installed there.
    // The events are handled before sendEvent returns, so a caller can look at the outcome at
    // once.
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, viewport->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

}  // namespace platform
