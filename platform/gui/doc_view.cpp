/*
 * Builds a document window from runtime classes and keeps the pointers between document, views and
 * frame valid as they come and go. CDocTemplate::OpenDocumentFile makes the document and the
 * frame, then passes a CCreateContext through window creation: the frame's OnCreate builds the
 * view, and the view's OnCreate attaches itself to the document. Views and frames delete
 * themselves in PostNcDestroy, so they must live on the heap, while the template deletes the
 * document. InitialUpdateFrame comes last, filling the views before the frame is shown.
 */
#include "platform/gui/doc_view.h"

#include <algorithm>

#include "platform/gui/app.h"
#include "platform/gui/dialog_bar.h"
#include "platform/gui/resources.h"
#include "platform/gui/window_state.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)
IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

// CDocument.
CDocument::~CDocument()
{
    // Views can outlive the document; without this their destructors would call RemoveView on
    // freed memory.
    for (CView* v : m_views)
        v->m_pDocument = nullptr;
}
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_modified = FALSE;
    return TRUE;
}
void CDocument::OnCloseDocument() { DeleteContents(); }
void CDocument::AddView(CView* view)
{
    // Null and already attached views are ignored, so each view is listed once and gets one
    // OnUpdate per change.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
        view->m_pDocument = this;
    }
}
void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // The back pointer is cleared only if it still names this document, so a view since attached
    // to another one keeps its link.
    if (view && view->m_pDocument == this)
        view->m_pDocument = nullptr;
}
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The sender is skipped because it made the change itself; a null sender updates all views.
    for (CView* v : m_views)
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

// CView.
CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}
BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A class name given by the caller wins. The + 1 is the Windows convention for a system colour
    // used as a class brush, since 0 would mean no brush.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_WINDOW + 1)));
    return TRUE;
}
int CView::OnCreate(CREATESTRUCT* cs)
{
    if (auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr))
        if (context->m_pCurrentDoc)
            context->m_pCurrentDoc->AddView(this);
    return 0;
}
void CView::OnDestroy()
{
    // The parent chain still exists at this point, and clearing the active view keeps the frame
    // from sending commands to a deleted object.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr);
    CWnd::OnDestroy();
}
void CView::PostNcDestroy() { delete this; }
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnDraw(CDC*) {}
void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}
CFrameWnd* CView::GetParentFrame() const
{
    // The search climbs through intermediate windows such as splitters, and gives null when no
    // ancestor is a frame.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    return nullptr;
}

void CScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE, SIZE)
{
    m_mapMode = mapMode;
    m_total = CSize(total);
}

// CFormView.
CFormView::CFormView(UINT templateId) : m_templateId(templateId) {}

BOOL CFormView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void* context)
{
    if (!CScrollView::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    // The controls need the form's window as parent, so they come second. An unregistered template
    // id still succeeds, leaving a form without controls.
    if (const DialogTemplate* t = platform::FindDialogTemplate(m_templateId)) {
        platform::CreateTemplateControls(this, *t);
    }
    return TRUE;
}

void CFormView::OnInitialUpdate()
{
    // Members are exchanged to the controls first, so OnUpdate, called by the base, finds them
    // already filled.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

void CFormView::DoDataExchange(CDataExchange*) {}

BOOL CFormView::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CFormView::PreTranslateMessage(MSG* msg) { return platform::HandleDialogMessage(this, msg); }

HBRUSH CFormView::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) { return CScrollView::OnCtlColor(dc, wnd, ctlColor); }

LRESULT CFormView::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) {
        CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        if (!dc)
            return 0;
        // The form asks itself for its background brush as a dialog would, so one colour handler
        // can serve the erase too. A null brush paints nothing, yet the erase is still reported as
        // done.
        auto brush = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
        RECT r;
        GetClientRect(&r);
        if (brush)
            dc->FillRect(&r, brush);
        return 1;
    }
    return CScrollView::DefWindowProc(message, wParam, lParam);
}

// CFrameWnd.
BOOL CFrameWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT, void* context)
{
    m_createContext = static_cast<CCreateContext*>(context);
    const char* cls = className ? className
                                : AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                                      reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_BTNFACE + 1)));
    // The frame is made without WS_CHILD, and the context travels on as lpCreateParams for
    // OnCreate to pick up.
    return CreateEx(0, cls, windowName, style & ~WS_CHILD, rect, parent, 0, context);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    (void)resourceId;
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    // Offset 40 pixels into the work area and three quarters of its size: an area of 1920 by 1040
    // at the origin gives 40, 40 to 1480, 820.
    RECT r{area.left + 40, area.top + 40, area.left + 40 + (area.right - area.left) * 3 / 4,
           area.top + 40 + (area.bottom - area.top) * 3 / 4};
    const char* title = AfxGetApp() ? AfxGetApp()->m_pszAppName.c_str() : "";
    // Made hidden, so that nothing shows until ActivateFrame runs after the views' initial update.
    if (!Create(nullptr, title, style & ~WS_VISIBLE, r, parent, 0, context))
        return FALSE;
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(resourceId)))
        SetIcon(icon, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs)
{
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    // Returning -1 from WM_CREATE makes Windows destroy the window, so a failed client area fails
    // the whole frame.
    if (!OnCreateClient(cs, context))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    auto* view = dynamic_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    RECT client;
    GetClientRect(&client);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, id, context)) {
        return nullptr;  // a view deletes itself when its window goes
    }
    // The first view made becomes active; later ones, as in a splitter, do not displace it. A pane
    // class that is not a CView is allowed but never becomes active here.
    if (auto* v = dynamic_cast<CView*>(view); v && !m_activeView)
        m_activeView = v;
    return view;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    RECT r;
    GetClientRect(&r);
    // Bars along the top take their heights first; the pane fills the rest.
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CDialogBar*>(c);
        // The bar's own style bit is tested, which holds even while the frame is still hidden.
        // Hidden bars take no space.
        if (!bar || !(bar->GetBarStyle() & CBRS_ALIGN_TOP) || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        // A bar gets at most what is left, so the pane's height cannot go negative. In an 800 by
        // 500 client, a bar of 30 leaves the pane 0, 30 to 800, 500.
        const int height = std::min(bar->GetBarHeight(), int(r.bottom - r.top));
        bar->MoveWindow(r.left, r.top, r.right - r.left, height, TRUE);
        r.top += height;
    }
    // The pane is found by id alone, so an OnCreateClient override must give its outermost window
    // AFX_IDW_PANE_FIRST to have it sized here.
    CWnd* pane = GetDlgItem(int(AFX_IDW_PANE_FIRST));
    if (!pane)
        return;
    pane->MoveWindow(&r, TRUE);
}

void CFrameWnd::OnSize(UINT, int, int) { RecalcLayout(); }

void CFrameWnd::ActivateFrame(int command)
{
    ShowWindow(command == -1 ? SW_SHOW : command);
    UpdateWindow();
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    // Every view under the frame gets its initial update, panes of splitters too.
    std::function<void(CWnd*)> visit = [&](CWnd* w) {
        // Depth first, each view before its own children. The next sibling is read from c
        // afterwards, so OnInitialUpdate must not destroy its own window.
        for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
            if (auto* v = dynamic_cast<CView*>(c))
                v->OnInitialUpdate();
            visit(c);
        }
    };
    visit(this);
    if (makeVisible)
        ActivateFrame();
}

CDocument* CFrameWnd::GetActiveDocument() const { return m_activeView ? m_activeView->GetDocument() : nullptr; }

// Closing the main frame ends the loop (its destruction posts WM_QUIT).
void CFrameWnd::OnClose() { DestroyWindow(); }

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Commands go to the active view before the frame.
    if (m_activeView && m_activeView->m_hWnd && lParam == 0 &&
        m_activeView->SendMessage(WM_COMMAND, wParam, lParam))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::PostNcDestroy() { delete this; }

// Document templates.
CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_resourceId(resourceId), m_docClass(docClass), m_frameClass(frameClass), m_viewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() { delete m_document; }

CDocument* CDocTemplate::OpenDocumentFile(const char*, BOOL makeVisible)
{
    auto* doc = dynamic_cast<CDocument*>(m_docClass ? m_docClass->CreateObject() : nullptr);
    auto* frame = dynamic_cast<CFrameWnd*>(m_frameClass ? m_frameClass->CreateObject() : nullptr);
    // OnNewDocument runs only when both objects exist. Neither has a window yet, so they are
    // deleted directly, and deleting a null one does nothing.
    if (!doc || !frame || !doc->OnNewDocument()) {
        delete doc;
        delete frame;
        return nullptr;
    }
    CCreateContext context;
    context.m_pNewViewClass = m_viewClass;
    context.m_pCurrentDoc = doc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = frame;
    if (!frame->LoadFrame(m_resourceId, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
        delete doc;
        return nullptr;
    }
    // Reached only after the new frame has loaded, so a failed open leaves the previous document
    // in place.
    delete m_document;  // a single document: the new one replaces the old
    m_document = doc;
    m_frame = frame;
    // An existing main window is kept; otherwise the frame is set before the initial update, so
    // view code run there can find it.
    if (CWinThread* t = AfxGetThread(); t && !t->m_pMainWnd)
        t->m_pMainWnd = frame;
    frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}
