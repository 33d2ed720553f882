// CRichEditCtrl: a rich text control with per-run character formats (size,
// colour, face, bold, italic, underline, link), selection and replacement,
// line counts, scrolling, read-only mode, link notifications (EN_LINK) and
// inline pictures, on a QTextEdit inside the window. Character positions count
// as the rich edit counts them: one per character, paragraph break and picture.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/rich_edit_format.h"
#include "platform/gui/wnd.h"

class QTextEdit;

// Rich edit messages beyond the edit control's.
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;

constexpr WPARAM SCF_DEFAULT = 0x0000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr DWORD ENM_LINK = 0x04000000;

constexpr UINT EN_LINK = 0x070B;

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};

struct TEXTRANGE {
    CHARRANGE chrg;
    char* lpstrText;
};

// The WM_NOTIFY record of EN_LINK: the mouse message over the link and the
// link's character range.
struct ENLINK {
    NMHDR nmhdr;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CHARRANGE chrg;
};

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)

public:
    CRichEditCtrl();
    ~CRichEditCtrl() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void SetSel(long start, long end);
    void SetSel(CHARRANGE& range) { SetSel(range.cpMin, range.cpMax); }
    void GetSel(long& start, long& end) const;
    void GetSel(CHARRANGE& range) const;
    // Inserts at the selection, also while read-only, as the control does for
    // its owner. "\r\n" and "\r" become one paragraph break.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    std::string GetSelText() const;
    std::string GetTextRange(long start, long end) const;
    long GetTextLength() const;
    void Clear();  // deletes the selection unless read-only
    void SetText(const char* text);
    std::string GetText() const;

    int GetLineCount() const;
    int GetFirstVisibleLine() const;
    BOOL LineScroll(int lines, int chars = 0);
    void ScrollToEnd();  // what WM_VSCROLL with SB_BOTTOM does

    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const;
    void LimitText(long chars);
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const { return eventMask_; }
    void HideSelection(BOOL hide, BOOL permanent);
    COLORREF SetBackgroundColor(BOOL useSysColor, COLORREF colour);
    void SetAutoUrlDetect(BOOL on);

    BOOL SetDefaultCharFormat(CHARFORMAT& format);
    DWORD GetDefaultCharFormat(CHARFORMAT& format) const;
    BOOL SetSelectionCharFormat(CHARFORMAT& format);
    // The format of the selection's first character (of the character before
    // the caret for an empty one); the mask tells which fields are the same
    // over the whole selection.
    DWORD GetSelectionCharFormat(CHARFORMAT& format) const;

    // Inserts a copy of the bitmap as a picture at the selection; false for a
    // handle that is not a live bitmap.
    bool InsertPicture(HBITMAP bitmap);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

    // The editor that shows the document (null before creation). For the
    // layer's glue and tests.
    QTextEdit* Editor() const { return editor_; }

    struct Impl;

private:
    void EnsureEditor();
    void ApplyFormat(long start, long end, const CHARFORMAT& format);
    void ReadFormat(long start, long end, CHARFORMAT* out) const;
    void PushSelection();
    void MarkUrls(long start, long end);
    bool NotifyLink(UINT message, WPARAM keys, int x, int y);

    QTextEdit* editor_ = nullptr;
    Impl* impl_ = nullptr;
    long selStart_ = 0;
    long selEnd_ = 0;
    bool hideSelection_ = false;
    bool readOnly_ = false;
    bool autoUrl_ = false;
    long limit_ = 32767;
    DWORD eventMask_ = 0;
    CHARFORMAT defaultFormat_{};
    friend struct RichEditGlue;
};

namespace platform {

// One run of equally formatted text, or one picture.
struct RichTextRun {
    std::string text;  // GBK; paragraph breaks as "\r"
    CHARFORMAT format;
    bool picture = false;
    int pictureWidth = 0;
    int pictureHeight = 0;
    long start = 0;  // character position
};

std::vector<RichTextRun> RichTextRuns(const CRichEditCtrl& control);

// A click through Qt on character position `position` of the control: press
// and release of the left button over it (link notifications follow).
void SimulateRichEditClick(CRichEditCtrl& control, long position);

}  // namespace platform
