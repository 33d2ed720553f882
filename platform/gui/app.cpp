/*
 * Runs message loops for the main thread and for threads started at run time. RunApplication and
 * CreateThread take the same path: they record the running object in t_thread, make sure the
 * message queue exists, call InitInstance, then either Run, which calls ExitInstance itself when
 * its loop ends, or ExitInstance alone. AfxBeginThread makes the object on the caller's thread and
 * waits until the new thread can receive messages. The application object in g_app is shared by
 * the whole process, while t_thread differs per thread.
 */
#include "platform/gui/app.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <memory>

#include "platform/base/sync.h"
#include "platform/gui/doc_view.h"
#include "platform/gui/resources.h"
#include "platform/gui/window_state.h"

IMPLEMENT_DYNAMIC(CWinThread, CObject)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

CWinApp* g_app = nullptr;
thread_local CWinThread* t_thread = nullptr;

// A thread that runs a plain procedure.
class ProcThread : public CWinThread {
public:
    ProcThread(AFX_THREADPROC proc, void* param) : m_proc(proc), m_param(param) {}
    BOOL InitInstance() override
    {
        // The procedure does all its work inside InitInstance, and FALSE then skips Run. A
        // procedure that returns 3 leaves 3 in m_exitCode, which ExitInstance hands back.
        m_exitCode = int(m_proc(m_param));
        return FALSE;
    }

private:
    AFX_THREADPROC m_proc;
    void* m_param;
};

// Owns the object until the thread has started: a failed start deletes it here. A started one
// deletes itself at its end while m_bAutoDelete is set, so the returned pointer must not be used
// past that.
CWinThread* Start(CWinThread* thread, DWORD flags)
{
    if (!thread)
        return nullptr;
    if (!thread->CreateThread(flags)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

}  // namespace

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return m_exitCode; }
BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd && platform::gui::WalkPreTranslate(msg))
        return TRUE;
    return FALSE;
}
BOOL CWinThread::OnThreadMessage(UINT, WPARAM, LPARAM) { return FALSE; }
BOOL CWinThread::OnIdle(LONG) { return FALSE; }

int CWinThread::Run()
{
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
        // Zero means WM_QUIT, whose wParam carries the code given to PostQuitMessage. A negative
        // result is a failure and leaves m_exitCode as it was.
        if (got == 0) {
            m_exitCode = int(msg.wParam);
            return ExitInstance();
        }
        if (got < 0)
            return ExitInstance();
        if (PreTranslateMessage(&msg))
            continue;
        if (!msg.hwnd) {
            OnThreadMessage(msg.message, msg.wParam, msg.lParam);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_nThreadID ? ::PostThreadMessage(m_nThreadID, message, wParam, lParam) : FALSE;
}

BOOL CWinThread::CreateThread(DWORD, UINT)
{
    HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_hThread = platform::StartThread(
        [this, started] {
            // Set before InitInstance, so that AfxGetThread and AfxEndThread find this object from
            // code on the new thread.
            t_thread = this;
            platform::EnsureMessageQueue();
            SetEvent(started);
            int code = InitInstance() ? Run() : ExitInstance();
            m_exitCode = code;
            t_thread = nullptr;
            if (m_bAutoDelete) {
                // The handle stays with whoever took it over (StopCommThread's wait).
                m_hThread = nullptr;
                delete this;
            }
        },
        &m_nThreadID);
    if (!m_hThread) {
        CloseHandle(started);
        return FALSE;
    }
    // The thread's queue exists before anyone posts to it.
    WaitForSingleObject(started, INFINITE);
    CloseHandle(started);
    return TRUE;
}

CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int, UINT, DWORD flags, void*)
{
    CObject* object = threadClass ? threadClass->CreateObject() : nullptr;
    auto* thread = dynamic_cast<CWinThread*>(object);
    if (!thread) {
        delete object;
        return nullptr;
    }
    return Start(thread, flags);
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int, UINT, DWORD flags, void*)
{
    return proc ? Start(new ProcThread(proc, param), flags) : nullptr;
}

void AfxEndThread(UINT exitCode, BOOL)
{
    // Nothing stops here: the loop ends once GetMessage meets the quit message, so code after the
    // call still runs.
    if (t_thread)
        t_thread->m_exitCode = int(exitCode);
    ::PostQuitMessage(int(exitCode));
}

CWinThread* AfxGetThread() { return t_thread ? t_thread : g_app; }

// CWinApp.
CWinApp::CWinApp(const char* appName)
{
    if (appName)
        m_pszAppName = appName;
    g_app = this;
    m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the place; it stays registered.
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::RunApplication(int argc, char** argv)
{
    // The program's own entry has no Qt application yet: make one for the run.
    static int qtArgc = 0;
    std::unique_ptr<QApplication> ownQt;
    if (!QCoreApplication::instance()) {
        // QApplication keeps a reference to the argument count, so it needs storage that outlives
        // the object.
        qtArgc = argc;
        ownQt = std::make_unique<QApplication>(qtArgc, argv);
    }
    m_lpCmdLine.clear();
    for (int k = 1; k < argc; ++k) {
        if (k > 1)
            m_lpCmdLine += ' ';
        m_lpCmdLine += argv[k];
    }
    t_thread = this;
    m_nThreadID = GetCurrentThreadId();
    platform::EnsureMessageQueue();
    int code = InitInstance() ? Run() : ExitInstance();
    t_thread = nullptr;
    // Widgets of destroyed windows go on a zero-time timer: let it run
    // before our own Qt application goes.
    if (ownQt) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Outside an event loop processEvents leaves deleteLater requests pending, so they are
        // delivered explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return code;
}

// Takes ownership: the template is deleted with m_templates.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { m_templates.emplace_back(docTemplate); }

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr, TRUE);
}

HCURSOR CWinApp::LoadStandardCursor(const char* id) const { return ::LoadCursor(nullptr, id); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }
HICON CWinApp::LoadStandardIcon(const char* id) const { return ::LoadIcon(nullptr, id); }

namespace {
int g_waitDepth = 0;
HCURSOR g_beforeWait = nullptr;
}  // namespace

// Calls nest, and only the outermost saves the cursor. After two begins the depth is 2; the first
// end leaves the wait cursor up, the second restores the saved one.
void CWinApp::BeginWaitCursor()
{
    if (g_waitDepth++ == 0)
        g_beforeWait = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void CWinApp::EndWaitCursor()
{
    if (g_waitDepth > 0 && --g_waitDepth == 0)
        ::SetCursor(g_beforeWait ? g_beforeWait : ::LoadCursor(nullptr, IDC_ARROW));
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd()
{
    CWinThread* t = AfxGetThread();
    return t ? t->m_pMainWnd : nullptr;
}

CWaitCursor::CWaitCursor()
{
    if (g_app)
        g_app->BeginWaitCursor();
}
CWaitCursor::~CWaitCursor()
{
    if (g_app)
        g_app->EndWaitCursor();
}
void CWaitCursor::Restore() { ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)); }
