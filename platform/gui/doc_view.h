// Document and view: CDocument, CView, CScrollView, CFormView (a view built
// from a dialog template), CFrameWnd (with OnCreateClient for splitters), and
// the single-document template that makes the three.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/dialog.h"

class CDocument;
class CFrameWnd;
class CView;
class CDocTemplate;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)

public:
    ~CDocument() override;
    virtual BOOL OnNewDocument();
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    void AddView(CView* view);
    void RemoveView(CView* view);
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    const std::vector<CView*>& Views() const { return m_views; }
    void SetTitle(const char* title) { m_title = title ? title : ""; }
    const std::string& GetTitle() const { return m_title; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }

private:
    std::vector<CView*> m_views;
    std::string m_title;
    BOOL m_modified = FALSE;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)

public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    // Paints through OnDraw with a paint DC.
    virtual void OnDraw(CDC* dc);
    void OnPaint() override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    // A view deletes itself when its window is gone (the MFC default).
    void PostNcDestroy() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    CFrameWnd* GetParentFrame() const;

    CDocument* m_pDocument = nullptr;
};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)

public:
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = {0, 0}, SIZE line = {0, 0});
    CSize GetTotalSize() const { return m_total; }
    CPoint GetScrollPosition() const { return CPoint(0, 0); }

protected:
    int m_mapMode = MM_TEXT;
    CSize m_total;
};

// A view laid out from a dialog template (its controls are its children);
// Enter, Escape and Tab work as in a dialog.
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)

public:
    explicit CFormView(UINT templateId);
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;
    void OnInitialUpdate() override;
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    BOOL PreTranslateMessage(MSG* msg) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT GetTemplateId() const { return m_templateId; }

protected:
    UINT m_templateId;
};

constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD WS_OVERLAPPEDWINDOW_FRAME = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;

class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)

public:
    // Creates the frame window (the resource id names its icon, menu and title).
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;
    // The client area's content: one view of the context's class by default;
    // frames with splitters override it.
    virtual BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void ActivateFrame(int command = -1);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    CView* GetActiveView() const { return m_activeView; }
    void SetActiveView(CView* view, BOOL notify = TRUE) { (void)notify, m_activeView = view; }
    CDocument* GetActiveDocument() const;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

protected:
    CView* m_activeView = nullptr;
    CCreateContext* m_createContext = nullptr;
};

// Holds the classes of the single document, its frame and its view.
class CDocTemplate {
public:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);
    // The template owns its document.
    virtual ~CDocTemplate();
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE);
    CDocument* GetDocument() const { return m_document; }
    CFrameWnd* GetFrame() const { return m_frame; }

protected:
    UINT m_resourceId;
    const CRuntimeClass* m_docClass;
    const CRuntimeClass* m_frameClass;
    const CRuntimeClass* m_viewClass;
    CDocument* m_document = nullptr;
    CFrameWnd* m_frame = nullptr;
};

class CSingleDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
};
