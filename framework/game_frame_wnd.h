// The main frame base of the game client: the window the lobby and the
// communication thread talk to. It takes the lobby's copy-data records,
// routes the game connection's messages to the notification handler, enters
// the table once the lobby's data came, runs the frame's timers, the leave
// logic and the notice text. The framework reaches the panes only through
// its getters, which return null here; the game's frame supplies them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_messages.h"
#include "framework/notify_record.h"
#include "platform/gui/doc_view.h"

class CGameTableView;
class NoticeDownload;

// A pane that moves silver between the safe box and the game; this program
// has none, the framework offers the room's limit to it when there is one.
class CSafeBoxPane {
public:
    virtual ~CSafeBoxPane() = default;
    virtual void TransferSilver(int amount) = 0;
};

// Lobby kind 6: a player of this table left through the lobby.
struct PlayerQuitRecord {
    std::uint32_t lobbyWnd;
    std::int32_t userId;
    std::int32_t tableNo;
    std::int32_t chair;
};
static_assert(sizeof(PlayerQuitRecord) == 16);

class CGameFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CGameFrameWnd)

public:
    // Frame timers.
    static constexpr UINT_PTR kLobbyTimer = 1;
    static constexpr UINT_PTR kNoticeTimer = 2;
    static constexpr UINT_PTR kCloseTimer = 3;
    static constexpr UINT_PTR kSkinTimer = 4;
    static constexpr UINT_PTR kStatsTimer = 5;
    static constexpr UINT_PTR kAutoLeaveTimer = 1005;

    CGameFrameWnd();
    ~CGameFrameWnd() override;

    // --- Panes (null here; the game's frame supplies them).
    virtual CWnd* GetOperateBar() { return nullptr; }
    virtual CGameTableView* GetTableView() { return nullptr; }
    virtual CWnd* GetChatView() { return nullptr; }
    virtual CWnd* GetPlayerView() { return nullptr; }
    virtual CSafeBoxPane* GetExtraPane() { return nullptr; }

    // --- Hooks the game may override.
    virtual void OnLobbyExtraData(const BYTE* /*payload*/, int /*length*/) {}
    virtual void OnSkinChanged() {}
    virtual void OnConnectionLost();
    virtual void OnPlayerQuit(const PlayerQuitRecord& record);
    virtual int ConfirmLeave();
    virtual int GetPlayerPaneHeight();
    virtual void SetNetStatsTimer(int seconds);
    virtual void StartNetStatsTimer() { SetNetStatsTimer(60); }

    // --- MFC overrides.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void ActivateFrame(int command = -1) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- Handlers the game's frame calls from its own.
    int OnCreate(CREATESTRUCT* cs) override;
    void OnClose() override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;

    // The lobby's payload deciphered into out (exactly length bytes); false
    // for a length that is not a whole number of blocks.
    static bool DecodeCopyData(const void* data, std::size_t length, std::vector<BYTE>* out);

    // The lobby's records by kind, after the decipher step.
    void OnLobbyCopyData(HWND sender, DWORD kind, const BYTE* payload, int length);
    LRESULT OnLobbyData();
    LRESULT OnEnterTable();
    LRESULT OnClearStatus(void* block);
    // A message of the game connection (the blocks become the frame's).
    LRESULT OnNetNotify(WPARAM context, LPARAM record);

    // Timers, closing and the notice text.
    void CheckLobbyAlive();
    void StartNotifyDownload();
    LRESULT OnNotifyTextReady(WPARAM jobId);
    void ShowNoticeText(const char* text);
    LRESULT OnSkinPopup(const RECT* senderRect);
    LRESULT OnSkinSelect(UINT command);
    void ApplySkin(const char* skinIni);

    // While set, a player who leaves through the lobby ends this client;
    // notification 211000 clears it.
    int GetAutoClose() const { return m_autoClose; }
    void SetAutoClose(int value) { m_autoClose = value; }

    UINT_PTR GetTimerHandle(UINT_PTR id) const;
    bool IsNoticeDownloadRunning() const;

protected:
    UINT_PTR m_lobbyTimer = 0;
    UINT_PTR m_noticeTimer = 0;
    UINT_PTR m_closeTimer = 0;
    UINT_PTR m_statsTimer = 0;
    int m_autoClose = 1;

private:
    void OnLookerOnJoined(const BYTE* payload, int length);
    void OnPlayerQuitRecord(const BYTE* payload, int length);
    void OnCloseTimer();
    void OnAutoLeaveTimer();

    std::unique_ptr<NoticeDownload> m_notice;
};

// The application's main window as a game frame, or null.
CGameFrameWnd* GetGameFrame();
