/*
 * Runs the chat pane: a read-only rich text output on top and, below it, a row with a drop-down
 * input box and a face button. A line to show arrives as WM_CHAT_APPEND, which WindowProc hands to
 * the output, and the pane sends its own lines to itself by the same message. Typed text goes from
 * OnCommand through InputToSend to the server connection and then into the input's drop-down list.
 * Text and faces share m_lastSendTime, so either one holds back the other for kSendGuardMs. The
 * input box and the button exist only after OnInitialUpdate, which is why so many methods test
 * window handles first.
 */
#include "framework/game_chat_view.h"

#include <cstdio>
#include <cstring>

#include "brx/gui_utilities.h"
#include "brx/machine_id.h"
#include "brx/utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_chat_view_markup.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/gbk_text.h"
#include "framework/request_records.h"
#include "framework/text_format.h"
#include "framework/web_links.h"
#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/gui/gdi.h"

IMPLEMENT_DYNAMIC(CGameChatView, CGameFormView)

namespace {

// A COLORREF is 0xBBGGRR, so this is full blue and green with red at 0xF0: a faint cyan, not a
// yellow.
constexpr COLORREF kPaneBackground = 0xFFFFF0;
// Kept as an int because it is printed with %d into a <c=...> tag.
constexpr int kSpeechColour = 8421440;
constexpr int kPlaceColour = 10715996;  // the area's name in the welcome line
constexpr int kDefaultRowHeight = 20;
constexpr int kDropListHeight = 200;
constexpr DWORD kInputBoxStyle = 0x40200442;  // child, vertical scroll, drop-down, auto scroll, no integral height
// A popup over the pane: a child of the pane would be cut off at its edges.
constexpr DWORD kPickerStyle = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr int kPhraseLineSize = 1024;

}  // namespace

CGameChatView::CGameChatView(UINT templateId, UINT outputId) : CGameFormView(templateId), m_outputId(outputId) {}

CGameChatView::~CGameChatView() = default;

// --- Creation and layout.

void CGameChatView::DoDataExchange(CDataExchange* dx)
{
    CGameFormView::DoDataExchange(dx);
    DDX_Control(dx, static_cast<int>(m_outputId), m_output);
}

int CGameChatView::OnCreate(CREATESTRUCT* cs) { return CGameFormView::OnCreate(cs) == -1 ? -1 : 0; }

void CGameChatView::OnInitialUpdate()
{
    CGameFormView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    // Must come before the SetFont calls below, which hand out m_paneFont.
    CreatePaneFont();
    CreateFaceButton();
    CreateInputBox();
    m_facePicker.SetOwner(this);
    if (m_output.m_hWnd) {
        m_output.SetReadOnly(TRUE);
        m_output.SetMaxTextSize(kChatTextSize);
        m_output.SetDefaultFont();
        m_output.EnableLinks(FALSE);
    }
    if (m_input.m_hWnd) {
        m_input.SetFont(&m_paneFont, TRUE);
        m_input.SetFocus();
    }
    if (m_faceButton.m_hWnd)
        m_faceButton.SetFont(&m_paneFont, TRUE);
    // No separator is inserted, so the install folder has to end in one: "C:\Game\" gives
    // "C:\Game\Share\Image\face\".
    SetFaceFolder(FormatText("%sShare\\Image\\face\\", GetInstallDir().c_str()).c_str());
}

void CGameChatView::CreatePaneFont()
{
    LOGFONT font{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // Frees the font of an earlier call before the member takes a new one. The controls keep using
    // the font's handle, so m_paneFont must live as long as they do.
    m_paneFont.DeleteObject();
    m_paneFont.CreateFontIndirect(&font);
}

void CGameChatView::CreateInputBox()
{
    // Hidden until the table is entered; the list drops 200 pixels.
    m_input.Create(kInputBoxStyle, CRect(0, 0, 0, kDropListHeight), this, kInputId);
}

void CGameChatView::CreateFaceButton()
{
    // Created with no size; Layout gives it its place.
    m_faceButton.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kFaceButtonId);
}

void CGameChatView::OnSize(UINT type, int cx, int cy)
{
    CGameFormView::OnSize(type, cx, cy);
    Layout(cx, cy);
}

// Divides the pane between the three controls. With a 300 x 200 client area and a row of 24, the
// output gets 300 x 176, the input 276 x 24 at (0, 176) and the square button 24 x 24 at (276,
// 176). With the button off, the input takes the full 300. Sizes that arrive before the controls
// exist are ignored.
void CGameChatView::Layout(int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || !m_output.m_hWnd || !m_input.m_hWnd || !m_faceButton.m_hWnd)
        return;
    CRect box;
    m_input.GetWindowRect(&box);
    const int row = box.Height() > 0 ? box.Height() : kDefaultRowHeight;
    m_output.MoveWindow(0, 0, cx, cy - row);
    if (m_faceButtonShown) {
        m_input.MoveWindow(0, cy - row, cx - row, row);
        m_faceButton.MoveWindow(cx - row, cy - row, row, row);
    } else {
        m_input.MoveWindow(0, cy - row, cx, row);
        // The button is not hidden but shrunk to nothing at the bottom right corner, so switching
        // it back on needs only another layout.
        m_faceButton.MoveWindow(cx, cy, 0, 0);
    }
}

void CGameChatView::ShowFaceButton(BOOL show)
{
    // Stored even without a window, so that the first real layout already follows it.
    m_faceButtonShown = show ? 1 : 0;
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    Layout(client.Width(), client.Height());
}

BOOL CGameChatView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    TileBitmap(dc, &client, nullptr, kPaneBackground);
    // TRUE tells Windows that the background is done and needs no default erasing.
    return TRUE;
}

// --- Set-up.

void CGameChatView::SetMaxTextSize(int twips) { m_output.SetMaxTextSize(twips); }

void CGameChatView::SetFaceButtonIcon(UINT iconId) { m_faceButton.LoadStateIcons(iconId, 0); }

void CGameChatView::SetFaceFolder(const char* folder)
{
    m_facePicker.SetFolder(folder);
    m_output.SetPicturePath(folder ? folder : "");
}

// Adds one drop-down entry for each line of the file, after those already there; a second call
// does not replace the first one's phrases. It needs the input box, so a call before
// OnInitialUpdate does nothing, and a file that cannot be opened is passed over silently.
void CGameChatView::LoadPhrases(const char* file)
{
    if (!file || !m_input.m_hWnd)
        return;
    FILE* phrases = std::fopen(platform::FindFileNoCase(platform::NativePath(file)).c_str(), "rb");
    if (!phrases)
        return;
    char line[kPhraseLineSize];
    while (std::fgets(line, sizeof line, phrases)) {
        // The file is read in binary mode, so "\r\n" is still there: "hello\r\n" is cut at index
        // 5. A last line without a line end is cut at its own terminator, which changes nothing.
        line[std::strcspn(line, "\r\n")] = '\0';
        m_input.AddString(TrimBlanks(line));
    }
    std::fclose(phrases);
}

void CGameChatView::EnableLinks(BOOL enable)
{
    // Set before the window test, so the choice reaches the output object even when it has no
    // window yet.
    m_output.EnableLinks(enable);
    if (!m_output.m_hWnd)
        return;
    // The output reports links from now on, also once they are off again.
    m_output.SetEventMask(m_output.GetEventMask() | ENM_LINK);
    m_output.SetAutoUrlDetect(enable);
}

// --- Sending.

bool CGameChatView::SendGuarded() const { return m_lastSendTime && GetTickCount() - m_lastSendTime < kSendGuardMs; }

// An empty result means nothing to send, be it an empty box, a missing box or the send guard. In
// the guarded case the typed text stays in the box and can be sent again a moment later.
std::string CGameChatView::InputToSend()
{
    if (SendGuarded() || !m_input.m_hWnd)
        return {};
    const std::string typed = m_input.GetWindowText();
    // A GBK character may take two bytes, so a plain cut at kChatTextMax could leave half of one
    // at the end.
    return typed.substr(0, GbkPrefixLength(typed.data(), typed.size(), kChatTextMax));
}

CGameConnection* CGameChatView::GetConnection()
{
    CGameApp* app = GetApp();
    // On null the callers skip only the network send; the rest of their work still happens.
    return app ? app->GetConnection() : nullptr;
}

void CGameChatView::TakeSentInput(const std::string& text)
{
    m_input.SetWindowText("");
    m_input.AddString(text.c_str());
    // Starts the guard. The tick difference is unsigned, so it survives the counter's wrap: sent
    // at 0xFFFFFFF0 and checked at 0x10 gives 32 ms.
    m_lastSendTime = GetTickCount();
}

void CGameChatView::SendChatInput()
{
    const std::string text = InputToSend();
    if (text.empty())
        return;
    if (CGameConnection* connection = GetConnection())
        connection->SendChat(text.c_str());
    const std::string speech = FormatText("<c=%d>", kSpeechColour);
    // Shows the speaker's own line at once, unlike SendTableChatInput, which sends without adding
    // anything to the output.
    AppendLine(FormatText(" 我说：%s%s<>\r\n", speech.c_str(), ChatSpeech(text, speech).c_str()));
    TakeSentInput(text);
}

void CGameChatView::SendTableChatInput()
{
    const std::string text = InputToSend();
    if (text.empty())
        return;
    if (CGameConnection* connection = GetConnection())
        connection->SendTableChat(text.c_str());
    TakeSentInput(text);
}

void CGameChatView::SendFace(int face)
{
    if (SendGuarded())
        return;
    // Face 5 becomes "<><z=5>". The input box and its list are left alone, so a half-typed line
    // survives.
    const std::string text = FormatText("<><z=%d>", face);
    if (CGameConnection* connection = GetConnection())
        connection->SendChat(text.c_str());
    AppendLine(FormatText(" 我说：%s\r\n", text.c_str()));
    m_lastSendTime = GetTickCount();
}

// --- Messages.

void CGameChatView::AppendLine(const std::string& line)
{
    // Must be sent, not posted: the pointer is good only while the caller's string lives, and
    // SendMessage returns after the text has been handled.
    if (m_hWnd)
        SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>(line.c_str()));
}

LRESULT CGameChatView::OnGameEntered()
{
    if (m_input.m_hWnd)
        m_input.ShowWindow(SW_SHOW);
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    const std::string area = app->GetAreaName();
    const std::string room = app->GetRoomName();
    // Table numbers count from 0, so table 0 is shown as 第1桌. In a hidden-table room the number is
    // left out, except for a looker-on.
    if (!app->IsHiddenTableRoom() || app->IsLookerOn())
        AppendLine(FormatText(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", kPlaceColour, area.c_str(),
                              room.c_str(), app->GetTableNo() + 1));
    else
        AppendLine(FormatText(" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s \r\n", kPlaceColour, area.c_str(),
                              room.c_str()));
    if (CGameFrameWnd* frame = GetGameFrame())
        frame->StartNotifyDownload();
    return 0;
}

LRESULT CGameChatView::OnClearText()
{
    if (!m_output.m_hWnd)
        return 0;
    // A read-only rich edit refuses to clear its text, so the lock is lifted for the deletion and
    // put back after it.
    m_output.SetReadOnly(FALSE);
    m_output.SetSel(0, -1);
    m_output.Clear();
    m_output.SetReadOnly(TRUE);
    return 0;
}

LRESULT CGameChatView::OnAppendText(const char* text)
{
    if (m_output.m_hWnd && text)
        m_output.AppendTagged(text);
    return 0;
}

LRESULT CGameChatView::OnSetInput(const char* text)
{
    if (m_input.m_hWnd)
        m_input.SetWindowText(text ? text : "");
    return 0;
}

LRESULT CGameChatView::OnFacePicked(int face)
{
    SendFace(face);
    // The face number is returned even when the guard dropped the face.
    return face;
}

LRESULT CGameChatView::OnLinkClicked(const char* linkText, long)
{
    ::ReleaseCapture();
    const std::string text = linkText ? linkText : "";
    int signedLink = 0;
    // The shown text may stand for another address; without a stored target the text itself is the
    // address. Trimming comes before the checks, so the string checked is the one opened.
    std::string target = m_output.GetLinkTarget(text.c_str(), &signedLink);
    if (target.empty())
        target = text;
    std::vector<char> trimmed(target.begin(), target.end());
    trimmed.push_back('\0');
    target = TrimBlanks(trimmed.data());
    CGameApp* app = GetApp();
    // Web pages only; the user's signature goes only to the platform's own sites.
    if (!app || !IsOpenableWebLink(target))
        return 0;
    // A signed link to another host still opens, but without the signature.
    if (signedLink && !IsLinkOnHosts(target, PlatformHosts(*app)))
        signedLink = 0;
    CWaitCursor wait;
    app->OpenUrl(target.c_str(), signedLink);
    return 0;
}

void CGameChatView::OnSendCommand() { SendTableChatInput(); }

void CGameChatView::OnFaceButton()
{
    // The picker is created on the first press and reused later; the second test catches a failed
    // creation.
    if (!m_facePicker.m_hWnd) {
        CWaitCursor wait;
        m_facePicker.CreateEx(0, AfxRegisterWndClass(0), "", kPickerStyle, CRect(0, 0, 0, 0), this, 0);
    }
    if (!m_facePicker.m_hWnd || !m_faceButton.m_hWnd)
        return;
    int width = 0, height = 0;
    m_facePicker.GetPickerSize(&width, &height);
    CRect button;
    m_faceButton.GetWindowRect(&button);
    // Screen coordinates, as the picker is a popup. It sits above the button with right edges
    // aligned: button right 800 and top 600 with a 240 x 180 picker gives (560, 420).
    m_facePicker.MoveWindow(button.right - width, button.top - height, width, height);
    m_facePicker.ShowWindow(SW_SHOW);
}

BOOL CGameChatView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Enter in the pane comes as IDOK, Escape as IDCANCEL: the face button's id.
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // BN_CLICKED is 0, while the drop-down's own notifications under this id carry other codes, so
    // opening the list or choosing an entry sends nothing.
    if (id == kInputId && code == BN_CLICKED) {
        OnSendCommand();
        return TRUE;
    }
    if (id == kFaceButtonId && code == BN_CLICKED) {
        OnFaceButton();
        return TRUE;
    }
    return CGameFormView::OnCommand(wParam, lParam);
}

BOOL CGameChatView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->idFrom != m_outputId || header->code != EN_LINK)
        return CGameFormView::OnNotify(wParam, lParam, result);
    const auto* link = reinterpret_cast<const ENLINK*>(lParam);
    if (link->msg == WM_LBUTTONDOWN) {
        // The link's text can be read only by selecting it, so the reader's selection is saved and
        // restored around that.
        CHARRANGE kept{};
        m_output.GetSel(kept);
        m_output.SetSel(link->chrg.cpMin, link->chrg.cpMax);
        const std::string text = m_output.GetSelText();
        m_output.SetSel(kept);
        SendMessage(WM_CHAT_LINK, reinterpret_cast<WPARAM>(text.c_str()), link->chrg.cpMin);
        if (result)
            *result = 1;
        return TRUE;
    }
    // The release is marked as handled too, but unlike the press it still goes on to the base
    // class.
    if (link->msg == WM_LBUTTONUP && result)
        *result = 1;
    return CGameFormView::OnNotify(wParam, lParam, result);
}

// The text messages carry a bare char pointer in wParam, so senders must keep the string alive
// until the call returns.
LRESULT CGameChatView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GAME_ENTERED: return OnGameEntered();
    case WM_CHAT_CLEAR: return OnClearText();
    case WM_CHAT_APPEND: return OnAppendText(reinterpret_cast<const char*>(wParam));
    case WM_CHAT_SETINPUT: return OnSetInput(reinterpret_cast<const char*>(wParam));
    case WM_CHAT_FACE: return OnFacePicked(static_cast<int>(wParam));
    case WM_CHAT_LINK: return OnLinkClicked(reinterpret_cast<const char*>(wParam), static_cast<long>(lParam));
    default: return CGameFormView::WindowProc(message, wParam, lParam);
    }
}
