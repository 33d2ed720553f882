#include "framework/comm_thread.h"

#include "brx/packet_codec.h"
#include "brx/socket_engine.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/wait_dialog.h"
#include "platform/core/message_queue.h"
#include "platform/gui/message_box.h"
#include "platform/gui/wait_window.h"

IMPLEMENT_DYNCREATE(CGameCommThread, CWinThread)

BOOL CGameCommThread::InitInstance()
{
    // A hidden message-only window: the thread's messages come to it as
    // thread messages, and it paints nothing.
    m_hidden = platform::CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    return m_hidden ? TRUE : FALSE;
}

int CGameCommThread::ExitInstance()
{
    // What the socket thread posted after the quit is freed, not lost.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_NET_NOTIFY)
            FreeDecodedMessage(reinterpret_cast<MessageContext*>(msg.wParam),
                               reinterpret_cast<MessageRecord*>(msg.lParam));
    if (m_hidden)
        ::DestroyWindow(m_hidden);
    m_hidden = nullptr;
    return CWinThread::ExitInstance();
}

BOOL CGameCommThread::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GAME_SETTARGET:
        OnSetTarget(reinterpret_cast<HWND>(wParam));
        return TRUE;
    case WM_GAME_QUITTHREAD:
        OnQuit();
        return TRUE;
    case WM_NET_NOTIFY:
        OnNetNotify(reinterpret_cast<MessageContext*>(wParam), reinterpret_cast<MessageRecord*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

void CGameCommThread::OnNetNotify(MessageContext* context, MessageRecord* record)
{
    // The blocks become the frame's once the post succeeds.
    if (m_target && ::IsWindow(m_target) &&
        ::PostMessage(m_target, WM_NET_NOTIFY, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(record)))
        return;
    FreeDecodedMessage(context, record);
}

void CGameCommThread::OnQuit()
{
    if (m_hidden)
        ::DestroyWindow(m_hidden);
    m_hidden = nullptr;
    AfxEndThread(0, TRUE);
}

// --- The application's side: starting and stopping the thread, and the
// status texts of the wait window it stands beside.

int CGameApp::StartCommThread()
{
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CGameCommThread));
    if (!thread) {
        AfxMessageBox("通讯线程创建失败。", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // The object deletes itself when the thread ends: keep only its id and
    // its handle (which it leaves to us).
    m_commThreadId = thread->m_nThreadID;
    m_commThreadHandle = thread->m_hThread;
    RegisterWaitDialogTemplate();
    m_waitDlg = std::make_unique<CWaitDlg>();
    if (m_waitDlg->Create(kWaitDialogTemplate, nullptr))
        platform::SetWaitStatusWindow(m_waitDlg.get());
    return 1;
}

void CGameApp::StopCommThread()
{
    if (m_commThreadId) {
        ::PostThreadMessage(m_commThreadId, WM_GAME_QUITTHREAD, 0, 0);
        // The thread only passes messages on: it ends. Nothing it uses goes before.
        WaitForSingleObject(m_commThreadHandle, INFINITE);
        CloseHandle(m_commThreadHandle);
        m_commThreadHandle = nullptr;
        m_commThreadId = 0;
    }
    if (m_waitDlg) {
        if (platform::GetWaitStatusWindow() == m_waitDlg.get())
            platform::SetWaitStatusWindow(nullptr);
        m_waitDlg.reset();
    }
}

void CGameApp::SetStatusText(const char* text, int show)
{
    if (!m_commThreadId || !m_waitDlg)
        return;
    if (show)
        m_waitDlg->ShowText(text, 0);
    else
        m_waitDlg->Hide();
}

void CGameApp::ShowWaitText(const char* text, int seconds)
{
    if (!m_commThreadId || !m_waitDlg)
        return;
    if (text)
        m_waitDlg->ShowText(text, seconds);
    else
        m_waitDlg->Hide();
}
