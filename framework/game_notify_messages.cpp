// The notification handlers that pass messages on: chat and calls to the
// chat pane, the lobby's forwarded word, the notices that end a table, the
// final results with their link, and the records only the panes read.
#include <algorithm>

#include "brx/gui_utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_connection.h"
#include "framework/game_notify.h"
#include "framework/game_notify_panes.h"
#include "framework/text_format.h"
#include "framework/web_links.h"
#include "platform/gui/app.h"

using namespace notify_detail;

namespace {

// Played in OnPlayerCalled only for the user who is called; other people's calls reach the chat
// pane without sound.
constexpr int kCallSound = 29012;
constexpr UINT kNoticeStyle = 65;
// Used by the opening-hours, end-text and final-results notices. The notices about silver, score
// and hand limits keep the default of 30 seconds.
constexpr int kEndNoticeSeconds = 60;
// This limit follows from the layout: starts begin at 28 and ends at 60, which leaves 32 bytes, or
// eight 4-byte words, for the starts.
constexpr int kMostOpenPeriods = 8;
constexpr int kOpenStartsAt = 28;
constexpr int kOpenEndsAt = 60;
constexpr int kOpenLineHeight = 12;
constexpr int kResultsTextAt = 32;

// Shared by the notices that name one user, whose id is the first word of the body. The format
// must hold exactly one %s, filled with that user's name.
void UserNotice(const NotifyRecord& record, const char* format)
{
    CGameApp* app = GetGameApp();
    if (app && record.Has(0, 4))
        Notice(FormatText(format, app->GetUserName(record.Word(0)).c_str()));
}

}  // namespace

namespace notify_detail {

void Notice(const std::string& text, int seconds, int extraHeight)
{
    CGameApp* app = GetGameApp();
    if (app && AfxGetMainWnd())
        app->ShowTimedNotice(text.c_str(), "确定", "取消", seconds, kNoticeStyle, extraHeight, 0, 0, 0);
}

}  // namespace notify_detail

// Splits at the first bar, so further bars stay in the link: "Won 120|page" gives the message "Won
// 120" and the link candidate "page".
FinalResultsNotice SplitFinalResults(const std::string& text, const std::vector<std::string>& platformHosts)
{
    FinalResultsNotice notice;
    const std::size_t bar = text.find('|');
    if (bar != std::string::npos)
        notice.message = text.substr(0, bar);
    // Text without a bar is taken as a link alone and leaves the message empty.
    notice.link = bar == std::string::npos ? text : text.substr(bar + 1);
    // The server's link opens only as a web page, and the user's signature
    // goes only to the platform's own sites.
    if (!IsOpenableWebLink(notice.link))
        notice.link.clear();
    // An openable page on another host keeps its link with sign 0. A link cleared above gives 0 as
    // well.
    notice.sign = !notice.link.empty() && IsLinkOnHosts(notice.link, platformHosts) ? 1 : 0;
    return notice;
}

void CGameNotify::OnPlayerCalled(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app || !record.Has(16, 4))
        return;
    // The pane hears of each call whose body is long enough, before the test below of whether it
    // is meant for this user.
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnPlayerCalled(record);
    if (record.Word(16) == app->GetUserId())
        app->PlaySystemSound(kCallSound, 1);
}

void CGameNotify::OnChatText(const NotifyRecord& record)
{
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnChatText(record);
}

void CGameNotify::OnTableChat(const NotifyRecord& record)
{
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnTableChat(record);
}

void CGameNotify::OnLobbyForward(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app || !record.Has(0, 4))
        return;
    // The lobby has its own window, which may have closed since its handle was stored, hence the
    // IsWindow test. The word is posted, so this thread does not wait for an answer. Without a
    // frame it still goes, with a null handle.
    HWND lobby = app->GetLobbyWnd();
    CGameFrameWnd* frame = GetMainFrame();
    if (lobby && ::IsWindow(lobby))
        ::PostMessage(lobby, WM_LOBBY_FORWARD, reinterpret_cast<WPARAM>(frame ? frame->m_hWnd : nullptr),
                      static_cast<LPARAM>(record.Word(0)));
}

void CGameNotify::OnSilverShort(const NotifyRecord& record)
{
    UserNotice(record, "%s的银子不够了，这一桌游戏结束。");
}

void CGameNotify::OnScoreShort(const NotifyRecord& record)
{
    UserNotice(record, "%s的积分不够了，这一桌游戏结束。");
}

void CGameNotify::OnScoreOverLimit(const NotifyRecord& record)
{
    UserNotice(record, "%s的积分超出限制，这一桌游戏结束。");
}

void CGameNotify::OnUserHandLimit(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    // Sixteen bytes cover both values read here: the user id at 0 and the limit at 12, which ends
    // at 16.
    if (app && record.Has(0, 16))
        Notice(FormatText("%s的总局数超出限制(%d局)，这一桌游戏结束。", app->GetUserName(record.Word(0)).c_str(),
                          record.Word(12)));
}

void CGameNotify::OnTableHandLimit(const NotifyRecord& record)
{
    if (record.Has(8, 4))
        Notice(FormatText("这一桌的局数超出限制(%d局)，游戏结束。", record.Word(8)));
}

void CGameNotify::OnOutsideOpenHours(const NotifyRecord& record)
{
    if (!record.Has(8, 4))
        return;
    // A negative count becomes 0 and shows the plain sentence alone. A count above 8 is cut to 8,
    // so that reading starts cannot run into the ends.
    const int n = std::clamp<std::int32_t>(record.Word(8), 0, kMostOpenPeriods);
    // The ends lie behind the starts, so this one test covers both arrays. With two periods the
    // ends reach 60 + 8 = 68, while the starts stop at 36.
    if (n > 0 && !record.Has(kOpenEndsAt, 4 * n))
        return;
    std::string text = "已超出限定时间，不能继续游戏。";
    if (n > 0) {
        text += "下列时间段开放：\r\n\r\n";
        for (int i = 0; i < n; ++i) {
            const std::int32_t s = record.Word(kOpenStartsAt + 4 * i);
            const std::int32_t e = record.Word(kOpenEndsAt + 4 * i);
            // Times are hours times 100 plus minutes: 1405 gives 14 and 5, and %02d shows the
            // minutes as 05.
            text += FormatText("%d点%02d分 ~ %d点%02d分\r\n", s / 100, s % 100, e / 100, e % 100);
        }
    }
    // The notice grows with the list, by 12 units a period before DPI scaling: three periods ask
    // for 36.
    Notice(text, kEndNoticeSeconds, n > 0 ? ScaleByDpiY(n * kOpenLineHeight) : 0);
}

void CGameNotify::OnTableEndText(const NotifyRecord& record)
{
    // A size of 0 asks only that the body reach offset 8, so the text itself may be empty.
    if (record.Has(8, 0))
        Notice(record.Text(8), kEndNoticeSeconds);
}

void CGameNotify::OnFinalResults(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    // The connection is closed before the text is read, so it ends whatever the body holds and
    // even when no main window is there to show the notice.
    if (CGameConnection* connection = app->GetConnection())
        connection->Disconnect();
    const FinalResultsNotice notice = SplitFinalResults(record.Text(kResultsTextAt), PlatformHosts(*app));
    if (AfxGetMainWnd())
        app->ShowTimedLinkNotice(notice.message.c_str(), "查看成绩", "退出", notice.link.c_str(), notice.sign,
                                 kEndNoticeSeconds, kNoticeStyle, 0, 0, 0, 0);
}

void CGameNotify::OnScoreAmulet(const NotifyRecord& record)
{
    // The two panes are looked up separately, so a frame lacking one still passes the record to
    // the other.
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnScoreAmulet(record);
    if (CGameTableView* table = TablePane())
        table->OnScoreAmulet(record);
}

void CGameNotify::OnTableNotice(const NotifyRecord& record)
{
    if (CGameTableView* table = TablePane())
        table->OnTableNotice(record);
}
