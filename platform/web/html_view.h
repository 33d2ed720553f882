// CHtmlView: a view that shows web pages (Qt WebEngine inside the window):
// navigation with POST data and extra headers, and the before-navigate hook
// whose cancel flag stops a navigation before anything is sent.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/dialog.h"
#include "platform/gui/doc_view.h"

class QWebEngineView;

// Navigation flags (accepted and passed on to the hook; this browser keeps
// no history or cache choice of its own).
constexpr DWORD navOpenInNewWindow = 0x01;
constexpr DWORD navNoHistory = 0x02;
constexpr DWORD navNoReadFromCache = 0x04;
constexpr DWORD navNoWriteToCache = 0x08;

class CHtmlView : public CView {
    DECLARE_DYNAMIC(CHtmlView)

public:
    CHtmlView();
    ~CHtmlView() override;

    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr) override;

    // POST when postData is given (postLength bytes, or up to its zero when 0),
    // GET otherwise. headers: "Name: value" lines separated by "\r\n".
    void Navigate(const char* url, DWORD flags = 0, const char* targetFrame = nullptr, const char* headers = nullptr,
                  const void* postData = nullptr, DWORD postLength = 0);
    void Navigate2(const char* url, DWORD flags, const std::vector<BYTE>* postData, const char* targetFrame,
                   const char* headers);
    std::string GetLocationURL() const;
    void Stop();
    void Refresh();

    // Called before every navigation, also those of the page itself; setting
    // *cancel stops it.
    virtual void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                   std::vector<BYTE>& postedData, const char* headers, BOOL* cancel);
    virtual void OnNavigateComplete2(const char* url);
    virtual void OnDocumentComplete(const char* url);
    virtual void DoDataExchange(CDataExchange* dx);

    void OnDraw(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

    // The browser widget (null before creation), for the layer's glue and tests.
    QWebEngineView* Browser() const;

    struct Impl;

protected:
    // What the browser asks before it navigates; returns whether to go on.
    bool AllowNavigation(const std::string& url, bool mainFrame);
    void LoadFinished(bool ok);

private:
    Impl* impl_;
    friend struct HtmlViewGlue;
};

namespace platform {

// Chromium refuses to start its sandbox for root: the layer asks for
// "--no-sandbox" (only then) before the first browser is made.
void PrepareWebEngine();

}  // namespace platform
