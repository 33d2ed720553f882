// The table pane base: its one-second game timer tells the application that
// a hand is running, its auto-leave timer asks an idle player to leave, it
// sends the table-change and relief requests, and it takes the notification
// handler's table hooks (which do nothing here). The engine's host view
// derives from it.
#pragma once
#include "framework/game_form_view.h"
#include "framework/notify_record.h"
#include "framework/user_records.h"

class CGameTableView : public CGameFormView {
    DECLARE_DYNAMIC(CGameTableView)

public:
    static constexpr UINT_PTR kSecondTimerId = 1000;
    static constexpr UINT_PTR kAutoLeaveTimerId = 1005;
    static constexpr int kAutoLeaveSeconds = 120;

    // The cursor shown over the pane.
    enum CursorMode { kArrowCursor = 0, kHandCursor = 1, kSizeAllCursor = 2 };

    explicit CGameTableView(UINT templateId);
    ~CGameTableView() override;

    virtual UINT_PTR StartSecondTimer();
    virtual void StopSecondTimer();
    // What the notification handler tells the table pane; nothing here.
    // Records are the notification's body, read only within its length.
    virtual void OnUserSatDown(const UserRecord& /*user*/) {}
    virtual void OnUserLeftTable(const UserRecord& /*user*/) {}
    virtual void OnRandomTable() {}
    virtual void OnTableChanged(const NotifyRecord& /*record*/) {}
    virtual void OnScoreAmulet(const NotifyRecord& /*record*/) {}
    virtual void OnSilverChanged(const NotifyRecord& /*record*/) {}
    virtual void OnSeatNames() {}
    virtual void OnTableNotice(const NotifyRecord& /*record*/) {}
    virtual void OnClothesChanged(const NotifyRecord& /*record*/) {}
    virtual void OnMemberChanged(const NotifyRecord& /*record*/) {}
    virtual void OnServerClosed() {}
    virtual void OnPaneCommand(WPARAM /*first*/, LPARAM /*second*/) {}
    // Another table (rooms with the auto-leave option that do not seat at
    // random), or a random one (rooms that do).
    virtual void RequestTableChange();
    virtual void RequestRandomTable();
    virtual void RestartAutoLeave() { StartAutoLeaveTimer(); }
    virtual void InitAutoLeave();
    // Timer 1005 on the main window; 0 when the room has no auto-leave.
    virtual UINT_PTR StartAutoLeaveTimer();
    virtual void StopAutoLeaveTimer();
    // The relief requests; the application shows their results.
    virtual void RequestWelfareConfig(int activity);
    virtual void RequestWelfareClaim(int activity, int place);

    void OnInitialUpdate() override;
    void OnDestroy() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The client size the size handling keeps.
    int GetViewWidth() const { return m_lastWidth; }
    int GetViewHeight() const { return m_lastHeight; }

    // Nonzero exactly while the one-second timer runs.
    UINT_PTR GetSecondTimer() const { return m_secondTimer; }
    UINT_PTR GetAutoLeaveTimer() const { return m_autoLeaveTimer; }
    // The frame took timer 1005 down when it fired.
    void ForgetAutoLeaveTimer() { m_autoLeaveTimer = 0; }
    int GetAutoLeaveSeconds() const { return m_autoLeaveSeconds; }
    HBITMAP GetStretchedBackground() const { return m_stretchedBackground; }

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnSize(UINT type, int cx, int cy) override;
    // The background bitmap stretched to the pane's kept size; nothing
    // without a background.
    void StretchBackground();

    int m_cursorMode = kArrowCursor;
    int m_reserved = 0;
    HBITMAP m_background = nullptr;
    HBITMAP m_stretchedBackground = nullptr;
    HBITMAP m_thirdBitmap = nullptr;
    HCURSOR m_handCursor = nullptr;
    HCURSOR m_arrowCursor = nullptr;
    HCURSOR m_sizeAllCursor = nullptr;
    UINT_PTR m_secondTimer = 0;
    UINT_PTR m_autoLeaveTimer = 0;  // timer 1005 on the main window
    int m_autoLeaveSeconds = 0;
};
