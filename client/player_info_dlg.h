// The small modeless window "详细信息" beside the right column with one
// player's details: face, names, silver and its wealth title, level, score,
// experience, disconnect rate, network speed, wins, losses, draws, win rate
// and the relation marks. The main frame makes it once (and owns the
// object), fills it from a user record and shows it; closing only hides it.
// The refresh link asks the lobby for fresh data about the player.
#pragma once
#include <string>

#include "brx/controls/link_static.h"
#include "client/game_pane_hooks.h"
#include "framework/user_records.h"
#include "platform/gui/dialog.h"
#include "platform/gui/image_list.h"

constexpr UINT kPlayerInfoTemplate = 146;
constexpr int kInfoFace = 1033;
constexpr int kInfoClose = 1034;
constexpr int kInfoRefresh = 1035;
constexpr int kInfoUserName = 1040;
constexpr int kInfoNickname = 1042;
constexpr int kInfoWealth = 1043;
constexpr int kInfoSilver = 1044;
constexpr int kInfoExperience = 1045;
constexpr int kInfoSpeed = 1046;
constexpr int kInfoLevel = 1047;
constexpr int kInfoDisconnectRate = 1048;
constexpr int kInfoScore = 1049;
constexpr int kInfoWins = 1050;
constexpr int kInfoLosses = 1051;
constexpr int kInfoDraws = 1052;
constexpr int kInfoWinRate = 1053;
constexpr int kInfoFriend = 1054;
constexpr int kInfoUnwelcome = 1055;
constexpr int kInfoWatching = 1056;

// Registers template 146 (once).
void RegisterPlayerInfoTemplate();

// The rates of a player's record: "%.2f%%" of all games, and for no games
// at all "0.00%" (disconnects) and "100%" (wins).
std::string DisconnectRateText(const UserRecord& player);
std::string WinRateText(const UserRecord& player);

class CPlayerInfoDlg : public CDialog, public PlayerInfoHooks {
public:
    CPlayerInfoDlg();
    ~CPlayerInfoDlg() override;

    // Modeless on the frame; false when the window could not be made.
    BOOL Create(CWnd* parent);

    void SetPlayer(const UserRecord& record) override;
    void LoadFace(int portrait);

    const UserRecord& GetPlayer() const { return m_player; }
    CImageList& GetFaceList() { return m_faces; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    void OnCloseLink();
    void OnRefresh();

private:
    void SetField(int id, const std::string& text);

    CImageList m_faces;
    CLinkStatic m_refreshLink;
    CLinkStatic m_closeLink;
    UserRecord m_player{};
};
