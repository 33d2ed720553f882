// User-interface threads: created from their class record, with their own
// message loop, thread messages and a hidden window; they delete themselves.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/gui/app.h"

namespace {

std::atomic<int> g_threadMessages{0};
std::atomic<int> g_windowMessages{0};
// Starts true so that only the worker can turn it to the expected false.
std::atomic<bool> g_hadWidget{true};
std::atomic<int> g_destroyed{0};
HANDLE g_ready = nullptr;
// Not atomic: written before g_ready is set and read after the wait on it, which orders the two
// threads.
HWND g_hidden = nullptr;

class Hidden : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 5)
            ++g_windowMessages;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// AfxBeginThread builds it from its class record, hence the DYNCREATE pair. The destructor's count
// is how the test learns that the object is gone.
class WorkerThread : public CWinThread {
    DECLARE_DYNCREATE(WorkerThread)
public:
    Hidden hidden;
    ~WorkerThread() override { ++g_destroyed; }
    BOOL InitInstance() override
    {
        if (!hidden.CreateEx(0, AfxRegisterWndClass(0), "", 0, CRect(0, 0, 0, 0), nullptr, 0))
            return FALSE;
        g_hadWidget = hidden.GetWidget() != nullptr;
        g_hidden = hidden.m_hWnd;
        m_pMainWnd = &hidden;
        // Last, since the test reads g_hidden and g_hadWidget as soon as this is set.
        SetEvent(g_ready);
        return TRUE;
    }
    BOOL OnThreadMessage(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_APP + 1357)
            ++g_threadMessages;
        if (message == WM_APP + 1358) {  // quit: hidden window first, then the loop
            hidden.DestroyWindow();
            PostQuitMessage(0);
        }
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(WorkerThread, CWinThread)

TEST(App, AUserInterfaceThreadRunsItsOwnLoopAndDeletesItself)
{
    g_ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(WorkerThread));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(g_ready, 5000), WAIT_OBJECT_0);
    // Copied while the object surely exists: once the quit message is posted, thread may be
    // deleted at any moment and must not be touched.
    DWORD id = thread->m_nThreadID;
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(g_hadWidget);  // windows of other threads have no widget
    EXPECT_TRUE(::PostThreadMessage(id, WM_APP + 1357, 0, 0));
    EXPECT_TRUE(::PostMessage(g_hidden, WM_APP + 5, 0, 0));
    EXPECT_TRUE(::PostThreadMessage(id, WM_APP + 1358, 0, 0));
    // Wait for the thread object to go (it deletes itself).
    for (int k = 0; k < 500 && g_destroyed == 0; ++k)
        Sleep(10);
    // The loop above waits at most 500 x 10 ms = 5 s. The counts of 1 also show that both messages
    // posted before the quit were handled.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(g_threadMessages, 1);
    EXPECT_EQ(g_windowMessages, 1);
    EXPECT_FALSE(IsWindow(g_hidden));
    CloseHandle(g_ready);
}

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("测试") {}
    int runs = 0;
    BOOL InitInstance() override
    {
        // runs becomes 1 here and 2 in OnThreadMessage: the message posted to the thread's own
        // queue is still handled before the quit ends the loop with code 3.
        ++runs;
        ::PostMessage(nullptr, WM_APP + 1, 0, 0);
        ::PostQuitMessage(3);
        return TRUE;
    }
    BOOL OnThreadMessage(UINT message, WPARAM, LPARAM) override { return message == WM_APP + 1 ? ++runs, TRUE : FALSE; }
};

TEST(App, TheApplicationRunsInitRunAndExit)
{
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    char name[] = "client";
    char arg[] = "1|host|2";
    char* argv[] = {name, arg};
    EXPECT_EQ(app.RunApplication(2, argv), 3);
    EXPECT_EQ(app.m_lpCmdLine, "1|host|2");
    EXPECT_EQ(app.runs, 2);
}

}  // namespace
