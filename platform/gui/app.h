// Threads and the application: CWinThread (a user-interface thread with its
// own message loop; windows made on it have no widget), CWinApp (the main
// thread's loop on GetMessage/DispatchMessage), document templates.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/wnd.h"

class CDocTemplate;

class CWinThread : public CObject {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread();
    ~CWinThread() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // GetMessage loop: PreTranslateMessage, then thread messages (no window)
    // to OnThreadMessage and window messages to DispatchMessage.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Thread messages (posted with a null window or PostThreadMessage).
    virtual BOOL OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnIdle(LONG count);

    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0);

    CWnd* m_pMainWnd = nullptr;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    // Deleted when its thread ends (the MFC default).
    BOOL m_bAutoDelete = TRUE;
    int m_exitCode = 0;
};

// Starts a user-interface thread from its class record (DECLARE_DYNCREATE):
// the object is made here, InitInstance, Run and ExitInstance run on the new
// thread. Null when the class cannot be made or no thread starts.
CWinThread* AfxBeginThread(const CRuntimeClass* threadClass, int priority = 0, UINT stackSize = 0,
                           DWORD flags = 0, void* security = nullptr);
using AFX_THREADPROC = UINT (*)(void* param);
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = 0, UINT stackSize = 0,
                           DWORD flags = 0, void* security = nullptr);
void AfxEndThread(UINT exitCode, BOOL deleteThread = TRUE);
CWinThread* AfxGetThread();

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    std::string m_pszAppName;
    std::string m_lpCmdLine;

    // Runs the program: InitInstance, then Run when it returned TRUE, then
    // ExitInstance; returns the exit code. Makes the Qt application object
    // for the run when there is none yet.
    int RunApplication(int argc, char** argv);

    void AddDocTemplate(CDocTemplate* docTemplate);
    // Creates the document, frame and view of the first template.
    virtual void OnFileNew();
    HCURSOR LoadStandardCursor(const char* id) const;
    HCURSOR LoadCursor(UINT id) const;
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(const char* id) const;
    void BeginWaitCursor();
    void EndWaitCursor();
    void Enable3dControls() {}
    BOOL AfxOleInit() { return TRUE; }

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// A wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();
};
