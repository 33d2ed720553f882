// The communication thread: the socket thread posts every message of the
// game connection (server notifications, a lost link) to it, and it passes
// them on to the main frame once the frame is its target; until then, and
// after the frame is gone, they are freed.
#pragma once
#include "brx/message_record.h"
#include "platform/gui/app.h"

class CGameCommThread : public CWinThread {
    DECLARE_DYNCREATE(CGameCommThread)

public:
    CGameCommThread() = default;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSetTarget(HWND target) { m_target = target; }
    void OnQuit();
    void OnNetNotify(MessageContext* context, MessageRecord* record);

private:
    HWND m_target = nullptr;
    HWND m_hidden = nullptr;
};
