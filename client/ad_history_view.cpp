/*
 * Shows either a web page or a painted score board below a tab strip, with m_page deciding which.
 * A tab notification or the timer only changes m_page and invalidates; the next OnDraw then places
 * the browser window or hides it and paints the board. Names and scores arrive through setters
 * that store without repainting, so RefreshScoreBoard has to follow them. The strip and the
 * browser get their windows during the initial update, which is why other methods test the handles
 * first.
 */
#include "client/ad_history_view.h"

#include "client/score_board_art.h"
#include "framework/gbk_text.h"
#include "framework/text_format.h"
#include "framework/framework_messages.h"
#include "framework/web_links.h"
#include "platform/gui/dc.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resources.h"

IMPLEMENT_DYNCREATE(CAdHistoryView, CGameFormView)

namespace {

constexpr int kBitmapWidth = 340;
constexpr int kBitmapHeight = 140;
constexpr double kBoardWidth = 339.0;  // the board's scale: the pane's width over this
// The name room is in board units and grows with the pane's width, while the first row and the row
// step are plain pixels.
constexpr int kNameRoom = 95;
constexpr int kFirstRow = 45;
constexpr int kRowStep = 32;
constexpr const char* kEllipsis = "...";

}  // namespace

void RegisterAdHistoryResources()
{
    // Each resource is looked up first, so a second view does not register it again.
    if (!platform::FindDialogTemplate(kAdHistoryTemplate))
        platform::RegisterDialogTemplate(
            kAdHistoryTemplate,
            DialogTemplate{WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 187, 100, nullptr, "宋体", 9,
                           {{"STATIC", "", int(kAdBrowserPlaceholder), WS_CHILD | WS_VISIBLE, 0, 18, 7, 31, 14},
                            {CCustomTabCtrl::kClassName, "", int(kAdTabStrip), WS_CHILD | WS_VISIBLE, 0, 7, 7, 138,
                             15}}});
    if (!platform::FindResourceBytes(RT_BITMAP, MAKEINTRESOURCE(kScoreBoardBitmap)))
        platform::RegisterResource(RT_BITMAP, kScoreBoardBitmap, ScoreBoardArt());
}

std::string ShortenToWidth(const std::string& name, int maxWidth, const std::function<int(const std::string&)>& width)
{
    // A name that fits returns before the dots are added. With 7 pixels per character and maxWidth
    // 40, "ABCDEF" takes 42, so the loop tries "ABCDEF..." (63), "ABCD..." (49) and ends with
    // "AB..." (35).
    if (width(name) <= maxWidth)
        return name;
    std::string kept = name;
    std::string shown = kept + kEllipsis;
    // Two bytes of the name less at a time (one Chinese character), cut
    // before a character rather than through it, and never past the start.
    while (width(shown) > maxWidth && !kept.empty()) {
        // A single remaining byte goes to 0 rather than below it, so the unsigned size cannot wrap
        // and the loop ends on an empty name at the latest.
        kept.resize(GbkPrefixLength(kept.data(), kept.size(), kept.size() < 2 ? 0 : kept.size() - 2));
        shown = kept + kEllipsis;
    }
    return shown;
}

void CAdvertBrowser::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                       std::vector<BYTE>& postedData, const char* headers, BOOL* cancel)
{
    CHtmlCtrl::OnBeforeNavigate2(url, flags, targetFrame, postedData, headers, cancel);
    const std::string target = url ? url : "";
    // cancel is only ever set here, never cleared, so a refusal by the base class stands. The
    // blank page is let through although it is no web link.
    if (cancel && target != "about:blank" && !IsOpenableWebLink(target))
        *cancel = TRUE;
}

CAdHistoryView::CAdHistoryView() : CGameFormView(kAdHistoryTemplate)
{
    // The template names the tab strip's window class, so both must be registered before the
    // view's window is created from it.
    CCustomTabCtrl::RegisterWindowClass();
    RegisterAdHistoryResources();
}

CAdHistoryView::~CAdHistoryView()
{
    // The view owns this bitmap handle from LoadBitmap; DrawScoreBoard only borrows it.
    if (m_background)
        DeleteObject(m_background);
}

void CAdHistoryView::DoDataExchange(CDataExchange* dx)
{
    CGameFormView::DoDataExchange(dx);
    DDX_Control(dx, kAdTabStrip, m_tabs);
}

void CAdHistoryView::OnInitialUpdate()
{
    CGameFormView::OnInitialUpdate();
    // The base update comes first because the placeholder and the strip must exist before the
    // browser and the tabs are put on them.
    m_browser.CreateOverStatic(kAdBrowserPlaceholder, this);
    m_tabs.InsertItem(0, "青枫阁");
    m_tabs.InsertItem(1, "积分榜");
    m_tabs.SetCurSel(0);
    m_page = 0;
    m_tabs.ModifyStyle(0, TABSTYLE_TOP);
    m_tabs.ModifyStyle(0, TABSTYLE_AUTOHIDE_BUTTONS);
    // The test here and the DeleteObject before the font is made let this method run again without
    // leaking a bitmap or font.
    if (!m_background)
        m_background = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kScoreBoardBitmap));
    LOGFONT font{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // A negative height asks for a character height of 14 pixels rather than a cell height; 700 is
    // bold.
    font.lfHeight = -14;
    font.lfWeight = 700;
    m_scoreFont.DeleteObject();
    m_scoreFont.CreateFontIndirect(&font);
}

int CAdHistoryView::StripHeight() const
{
    if (!m_tabs.m_hWnd)
        return 0;
    CRect strip;
    m_tabs.GetWindowRect(&strip);
    return strip.Height();
}

void CAdHistoryView::OnSize(UINT type, int cx, int cy)
{
    CGameFormView::OnSize(type, cx, cy);
    // The strip keeps its height and takes the full width; the browser follows in OnDraw, which
    // the invalidation brings about.
    if (m_tabs.m_hWnd)
        m_tabs.MoveWindow(0, 0, cx, StripHeight());
    Invalidate(TRUE);
}

// Claiming the background as erased avoids a flash before OnDraw covers the area below the strip.
BOOL CAdHistoryView::OnEraseBkgnd(CDC*) { return TRUE; }

void CAdHistoryView::OnDraw(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const int top = StripHeight();
    // The browser paints itself as a child window, so this page needs only its place below the
    // strip.
    if (m_page == 0) {
        if (m_browser.m_hWnd)
            m_browser.MoveWindow(0, top, client.Width(), client.Height() - top);
        return;
    }
    if (m_browser.m_hWnd)
        m_browser.MoveWindow(0, 0, 1, 1);  // out of sight
    DrawScoreBoard(dc, top, client.Width());
}

void CAdHistoryView::DrawScoreBoard(CDC* dc, int top, int width)
{
    CRect client;
    GetClientRect(&client);
    if (m_background) {
        CDC source;
        source.CreateCompatibleDC(dc);
        CBitmap* old = source.SelectObject(CBitmap::FromHandle(m_background));
        dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchBlt(0, top, width, client.Height() - top, &source, 0, 0, kBitmapWidth, kBitmapHeight, SRCCOPY);
        // The old bitmap goes back before source is destroyed, since a bitmap should not stay
        // selected in a dying device context.
        source.SelectObject(old);
    }
    // Horizontal positions scale with the pane: at width 678 s is 2, so the name starts at 30 and
    // has 190 pixels of room. Rows stay at top + 45, 77 and 109.
    const double s = width / kBoardWidth;
    CFont* oldFont = dc->SelectObject(&m_scoreFont);
    dc->SetTextColor(0);
    dc->SetBkMode(TRANSPARENT);
    const auto measure = [dc](const std::string& text) { return static_cast<int>(dc->GetTextExtent(text).cx); };
    const auto centred = [&](const std::string& text, double x, int y) {
        // Half the measured width is taken off, so x is the middle of the number however many
        // digits it has.
        dc->TextOut(static_cast<int>(x * s) - measure(text) / 2, y, text);
    };
    for (int i = 0; i < 3; ++i) {
        const int y = top + kFirstRow + kRowStep * i;
        // The shortened form is kept, so later paints start from it.
        m_seatNames[i] = ShortenToWidth(m_seatNames[i], static_cast<int>(kNameRoom * s), measure);
        dc->TextOut(static_cast<int>(15 * s), y, m_seatNames[i]);
        centred(FormatText("%d", m_handScores[i]), 171, y);
        dc->TextOut(static_cast<int>(205 * s), y, std::string("分"));
        centred(FormatText("%d", m_totalScores[i]), 279, y);
        dc->TextOut(static_cast<int>(310 * s), y, std::string("分"));
    }
    dc->SelectObject(oldFont);
}

BOOL CAdHistoryView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* note = reinterpret_cast<const CustomTabNotify*>(lParam);
    // item is read only after the sender and code show that this is the strip's own selection
    // message.
    if (!note || note->hdr.idFrom != kAdTabStrip || note->hdr.code != TABN_SELCHANGE)
        return CGameFormView::OnNotify(wParam, lParam, result);
    m_page = note->item;
    Invalidate(TRUE);
    if (result)
        *result = 0;
    if (m_page != 0)
        SetTimer(SCOREBOARD_TIMER, kScoreBoardShowMs);
    return TRUE;
}

void CAdHistoryView::OnTimer(UINT_PTR id)
{
    if (id != SCOREBOARD_TIMER)
        return CGameFormView::OnTimer(id);
    // Windows timers repeat, so it is stopped at the first tick; if the user has already gone back
    // to the advert, nothing else is left to do.
    KillTimer(SCOREBOARD_TIMER);
    if (m_page == 0)
        return;
    // The strip and m_page are set together, so the marked tab and the painted page agree.
    m_tabs.SetCurSel(0);
    m_page = 0;
    Invalidate(TRUE);
}

LRESULT CAdHistoryView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GAME_ENTERED)
        return OnGameEntered(wParam);
    return CGameFormView::WindowProc(message, wParam, lParam);
}

LRESULT CAdHistoryView::OnGameEntered(WPARAM address)
{
    // The message carries a pointer to the address text, which must be copied before
    // FreeAdvertAddress gets it; a null pointer becomes an empty address.
    m_address = address ? reinterpret_cast<const char*>(address) : "";
    FreeAdvertAddress(address);
    // Only web pages: an address of another kind leaves the page as it is.
    if (m_browser.m_hWnd && IsOpenableWebLink(m_address))
        m_browser.NavigatePost(m_address.c_str(), 0, nullptr, nullptr, nullptr, 0);
    return 0;
}

void CAdHistoryView::SetSeatNames(const std::string names[3])
{
    // Full names replace any forms that painting has shortened.
    for (int i = 0; i < 3; ++i)
        m_seatNames[i] = names[i];
}

void CAdHistoryView::SetHandScores(const int hand[3], const int totals[3])
{
    for (int i = 0; i < 3; ++i) {
        m_handScores[i] = hand[i];
        // Totals are overwritten here, whereas AddHandScore adds to them.
        m_totalScores[i] = totals[i];
    }
}

int CAdHistoryView::AddHandScore(int seat, int value)
{
    // With a total of 10, a value of 5 leaves hand 5 and total 15. Another seat number changes
    // nothing but is still returned.
    if (seat >= 0 && seat < 3) {
        m_handScores[seat] = value;
        m_totalScores[seat] += value;
    }
    return seat;
}

void CAdHistoryView::RefreshScoreBoard()
{
    // No repaint is needed while the advert shows, because switching to the board invalidates the
    // pane and draws the stored values.
    if (m_hWnd && m_tabs.m_hWnd && m_tabs.GetCurSel() == 1)
        Invalidate(TRUE);
}
