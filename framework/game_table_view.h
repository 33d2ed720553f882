// The table pane base: its one-second game timer tells the application that
// a hand is running, and its auto-leave timer asks an idle player to leave.
// The engine's host view derives from it.
#pragma once
#include "framework/notify_record.h"
#include "framework/user_records.h"
#include "platform/gui/doc_view.h"

class CGameTableView : public CFormView {
    DECLARE_DYNAMIC(CGameTableView)

public:
    static constexpr UINT_PTR kSecondTimerId = 1000;
    static constexpr UINT_PTR kAutoLeaveTimerId = 1005;

    explicit CGameTableView(UINT templateId) : CFormView(templateId) {}
    ~CGameTableView() override = default;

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
    virtual void InitAutoLeave();
    virtual UINT_PTR StartAutoLeaveTimer();
    virtual void StopAutoLeaveTimer();

    // Nonzero exactly while the one-second timer runs.
    UINT_PTR GetSecondTimer() const { return m_secondTimer; }
    UINT_PTR GetAutoLeaveTimer() const { return m_autoLeaveTimer; }
    // The frame took timer 1005 down when it fired.
    void ForgetAutoLeaveTimer() { m_autoLeaveTimer = 0; }
    int GetAutoLeaveSeconds() const { return m_autoLeaveSeconds; }

protected:
    UINT_PTR m_secondTimer = 0;
    UINT_PTR m_autoLeaveTimer = 0;  // timer 1005 on the main window
    int m_autoLeaveSeconds = 0;
};
