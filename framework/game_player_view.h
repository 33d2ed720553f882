// The player list pane: one row per seated player and looker-on of the own
// table (name with portrait, level, score, silver, and for lookers-on the
// player they watch), kept in step with the application's user records
// through the notification hooks; rows are found by their user id. A click
// puts a name into the chat input, a double click asks the lobby for the
// user's details, the context menu offers both and calling a player, and the
// card-view notice asks whether another user may see one's cards. The game
// derives its player view from it and fills the user set.
#pragma once
#include <unordered_set>

#include "brx/controls/column_list_ctrl.h"
#include "framework/game_form_view.h"
#include "framework/pane_hooks.h"

class CImageMenu;

class CGamePlayerView : public CGameFormView, public PlayerPaneHooks {
    DECLARE_DYNAMIC(CGamePlayerView)

public:
    static constexpr UINT kListId = 1;
    static constexpr UINT kUserMenu = 130;
    static constexpr UINT kMenuName = 1900;
    static constexpr UINT kMenuDetails = 1901;
    static constexpr UINT kMenuLevel = 1902;
    static constexpr UINT kMenuScore = 1903;
    static constexpr UINT kMenuSilver = 1904;
    static constexpr UINT kMenuCall = 1905;
    static constexpr UINT kMenuCardView = 32782;  // the game's
    static constexpr unsigned kCallWave = 29013;
    static constexpr unsigned kNoticeWave = 29015;

    explicit CGamePlayerView(UINT templateId);
    ~CGamePlayerView() override;

    // --- What the frame and the notification handler tell the pane.
    void OnLookerOnJoined(const UserRecord& user) override;
    // Takes the row away and frees the looker-on's record.
    void OnLookerOnLeft(UserRecord& user) override;
    // The game's table result record after a hand: level, score and silver
    // of each seat.
    virtual void OnSeatResults(const NotifyRecord& record);
    void OnUserSatDown(const UserRecord& user) override;
    void OnUserLeftTable(const UserRecord& user) override;
    void OnPlayersUpdate(const NotifyRecord& record) override;
    void OnRandomTable() override;
    void OnTableChanged(const NotifyRecord& record) override;
    void OnSilverChanged(const NotifyRecord& record) override;
    void OnClothesChanged(const NotifyRecord&) override {}
    void OnMemberChanged(const NotifyRecord&) override {}

    virtual void CreateFonts();
    virtual void PutNameInChat(int row);
    virtual void ShowUserDetails(int row);
    virtual void ShowUserMenu(int row, CPoint screenPoint);
    // Called with the menu just before it opens.
    virtual void OnPrepareUserMenu(int /*row*/, CImageMenu* /*menu*/) {}
    virtual BOOL CreateList();
    virtual void SetupColumns();

    void OnInitialUpdate() override;
    LRESULT OnGameEntered();
    int HasUser(int userId) const { return m_userSet.count(userId) ? 1 : 0; }
    // The sliding notice asking whether the user may see one's cards.
    void ShowPopupNotice(int userId);

    CColumnListCtrl& GetList() { return m_list; }
    int GetMenuRow() const { return m_menuRow; }
    int GetMenuUser() const { return m_menuUser; }
    COLORREF GetFriendColor() const { return m_friendColor; }
    COLORREF GetKnownColor() const { return m_knownColor; }
    COLORREF GetUnwelcomeColor() const { return m_unwelcomeColor; }

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);
    void OnMenuCommand(UINT command);
    // The row's user id, -1 for no row.
    int RowUser(int row) const;
    int FindRow(int userId) const;
    // Writes a cell by its column's name; nothing before the columns exist.
    void SetCell(int row, const char* column, const std::string& text);
    std::string GetCell(int row, const char* column) const;
    // The level title, score and silver of the user record into the row.
    void ShowValues(int row, const UserRecord& user);
    void RebuildSeats();
    void PutInChat(const std::string& name);

    COLORREF m_knownColor = 0;
    COLORREF m_friendColor = 0;
    COLORREF m_unwelcomeColor = 0;
    int m_relationColouring = 0;
    CFont m_normalFont;
    CFont m_boldFont;
    int m_menuRow = 0;
    int m_menuUser = 0;
    CColumnListCtrl m_list;
    // Users the game marks; a looker-on who leaves is taken out.
    std::unordered_set<int> m_userSet;
};
