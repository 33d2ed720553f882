// The advert pane of the right column: a two-tab strip over the web advert
// page (tab 0, "青枫阁") and the score board (tab 1, "积分榜") with the three
// seats' names, their values of the last hand and their running totals.
// The board stays up five seconds after it was picked, then the advert
// comes back. The main frame gives the names and the advert address; the
// table scene the values.
#pragma once
#include <functional>
#include <string>

#include "brx/controls/fix_html_view.h"
#include "client/custom_tab_ctrl.h"
#include "client/game_pane_hooks.h"
#include "framework/game_form_view.h"
#include "platform/gui/gdi.h"

constexpr UINT kAdHistoryTemplate = 132;
constexpr UINT kAdBrowserPlaceholder = 135;
constexpr UINT kAdTabStrip = 1000;
constexpr UINT kScoreBoardBitmap = 287;
constexpr UINT_PTR SCOREBOARD_TIMER = 1001;
constexpr UINT kScoreBoardShowMs = 5000;

// Registers template 132 and the board's background bitmap (once).
void RegisterAdHistoryResources();

// The name as the board shows it within maxWidth: itself when it fits, else
// cut by two bytes at a time (never through a character) with "..." behind,
// as long as that is wider and some of the name is left (then "..." alone).
// width measures a text.
std::string ShortenToWidth(const std::string& name, int maxWidth, const std::function<int(const std::string&)>& width);

// The browser of the advert page: it goes only to web pages (http, https).
class CAdvertBrowser : public CHtmlCtrl {
public:
    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, std::vector<BYTE>& postedData,
                           const char* headers, BOOL* cancel) override;
};

class CAdHistoryView : public CGameFormView, public GameAdvertPaneHooks {
    DECLARE_DYNCREATE(CAdHistoryView)

public:
    CAdHistoryView();
    ~CAdHistoryView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    void SetSeatNames(const std::string names[3]) override;
    void SetHandScores(const int hand[3], const int totals[3]) override;
    // Seats 0 to 2: the hand's value, added to the total.
    int AddHandScore(int seat, int value) override;
    void RefreshScoreBoard() override;

    int GetPage() const { return m_page; }
    CCustomTabCtrl& GetTabStrip() { return m_tabs; }
    CAdvertBrowser& GetBrowser() { return m_browser; }
    const std::string& GetAdvertAddress() const { return m_address; }

    std::string m_seatNames[3];
    int m_handScores[3] = {};
    int m_totalScores[3] = {};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnGameEntered(WPARAM address);
    void DrawScoreBoard(CDC* dc, int top, int width);

private:
    int StripHeight() const;

    CAdvertBrowser m_browser;
    CCustomTabCtrl m_tabs;
    int m_page = 0;
    HBITMAP m_background = nullptr;
    CFont m_scoreFont;
    std::string m_address;
};
