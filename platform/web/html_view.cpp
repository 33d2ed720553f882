/*
 * Puts a Qt WebEngine browser inside a view window and turns its events into overridable hooks.
 * Navigate2 builds the request, notes its flags, headers and POST data in a pending list and
 * starts the load. The page then asks AllowNavigation, which finds the note by address, calls
 * OnBeforeNavigate2 and answers whether to go on. When loading ends, LoadFinished calls the
 * completion hooks. The browser exists from a successful Create until the window is destroyed;
 * outside that time navigation calls do nothing.
 */
#include "platform/web/html_view.h"

#include <QPointer>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstring>
#include <unistd.h>

#include "platform/core/qt_text.h"

IMPLEMENT_DYNAMIC(CHtmlView, CView)

namespace platform {

void PrepareWebEngine()
{
    // The environment is adjusted once per process. Chromium reads these flags when it starts, so
    // a change after the first browser would come too late.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Flags already set are kept: "--a" becomes "--a --no-sandbox", and a flag that is already
    // there is not added twice.
    if (!flags.contains("--no-sandbox")) {
        if (!flags.isEmpty())
            flags += ' ';
        flags += "--no-sandbox";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

}  // namespace platform

namespace {

// What Navigate2 knows about a navigation. The page's question brings only an address and a frame
// mark, so the rest waits here until AllowNavigation matches it.
struct PendingRequest {
    QUrl url;
    std::vector<BYTE> postData;
    std::string headers;
    DWORD flags = 0;
    std::string targetFrame;
};

// "Name: value" lines, as the caller wrote them; lines without a colon or
// with an empty name are left out.
std::vector<std::pair<QByteArray, QByteArray>> HeaderLines(const std::string& headers)
{
    std::vector<std::pair<QByteArray, QByteArray>> lines;
    size_t start = 0;
    while (start < headers.size()) {
        // Either character ends a line, so "\r\n" yields an extra empty line, which has no colon
        // and is dropped.
        size_t end = headers.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        std::string line = headers.substr(start, end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            QByteArray name = QByteArray::fromStdString(line.substr(0, colon)).trimmed();
            QByteArray value = QByteArray::fromStdString(line.substr(colon + 1)).trimmed();
            if (!name.isEmpty())
                lines.emplace_back(name, value);
        }
        start = end + 1;
    }
    return lines;
}

}  // namespace

struct CHtmlView::Impl {
    // Turns null by itself when the widget is deleted, also when its Qt parent deletes it, so the
    // tests of browser in the methods below stay right.
    QPointer<QWebEngineView> browser;
    std::vector<PendingRequest> pending;  // navigations this view started, oldest first
};

// The page asks the view before every navigation.
class HtmlViewPage : public QWebEnginePage {
public:
    HtmlViewPage(CHtmlView* view, QObject* parent) : QWebEnginePage(parent), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override;

private:
    // Not owned. The view deletes the browser, and with it this page, before it goes away itself.
    CHtmlView* view_;
};

// AllowNavigation is protected; as a friend of the view, this struct lets the page reach it.
struct HtmlViewGlue {
    static bool Allow(CHtmlView* view, const QUrl& url, bool mainFrame)
    {
        return view->AllowNavigation(url.toString(QUrl::FullyEncoded).toStdString(), mainFrame);
    }
};

bool HtmlViewPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return HtmlViewGlue::Allow(view_, url, isMainFrame);
}

CHtmlView::CHtmlView() : impl_(new Impl) {}

CHtmlView::~CHtmlView()
{
    // After OnDestroy the pointer is already null. Otherwise the browser goes while impl_ still
    // exists, because its page calls back into this view.
    if (impl_->browser)
        delete impl_->browser.data();
    delete impl_;
}

BOOL CHtmlView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id, void* context)
{
    // Must come before the first QWebEngineView is made.
    platform::PrepareWebEngine();
    if (!CView::Create(className, windowName, style, rect, parent, id, context))
        return FALSE;
    auto* browser = new QWebEngineView(GetWidget());
    // The browser is the page's parent, so both are deleted together.
    browser->setPage(new HtmlViewPage(this, browser));
    RECT client{};
    GetClientRect(&client);
    // A size message sent during CView::Create finds no browser yet, so the first size is set
    // here; later ones come through OnSize.
    browser->setGeometry(0, 0, client.right, client.bottom);
    browser->show();
    // With the browser as context object the connection ends when it is deleted, so the captured
    // this is not used after that.
    QObject::connect(browser, &QWebEngineView::loadFinished, browser, [this](bool ok) { LoadFinished(ok); });
    impl_->browser = browser;
    return TRUE;
}

QWebEngineView* CHtmlView::Browser() const { return impl_->browser.data(); }

void CHtmlView::Navigate(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                         const void* postData, DWORD postLength)
{
    std::vector<BYTE> body;
    if (postData) {
        const auto* bytes = static_cast<const BYTE*>(postData);
        // With a length of 0 the data must be zero-terminated. A non-null pointer makes a POST
        // even when the body comes out empty.
        size_t length = postLength ? postLength : std::strlen(static_cast<const char*>(postData));
        body.assign(bytes, bytes + length);
    }
    Navigate2(url, flags, postData ? &body : nullptr, targetFrame, headers);
}

void CHtmlView::Navigate2(const char* url, DWORD flags, const std::vector<BYTE>* postData, const char* targetFrame,
                          const char* headers)
{
    if (!impl_->browser || !url)
        return;
    QUrl target = QUrl::fromUserInput(platform::ToQString(url));
    // The browser asks with the root path spelt out.
    if (target.path().isEmpty() && !target.host().isEmpty())
        target.setPath(QStringLiteral("/"));
    QWebEngineHttpRequest request(target, postData ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    PendingRequest pending;
    pending.url = target;
    pending.flags = flags;
    pending.targetFrame = targetFrame ? targetFrame : "";
    if (headers) {
        pending.headers = headers;
        for (const auto& [name, value] : HeaderLines(headers))
            request.setHeader(name, value);
    }
    if (postData) {
        pending.postData = *postData;
        request.setPostData(QByteArray(reinterpret_cast<const char*>(postData->data()),
                                       static_cast<qsizetype>(postData->size())));
    }
    // The note must be in the list before load() is called, or the page could ask about a
    // navigation that looks like its own.
    impl_->pending.push_back(std::move(pending));
    impl_->browser->load(request);
}

bool CHtmlView::AllowNavigation(const std::string& url, bool mainFrame)
{
    // A navigation this view started carries its own data to the hook.
    PendingRequest own;
    bool started = false;
    QUrl asked(QString::fromStdString(url));
    // The search starts with the oldest note, so two navigations to the same address are matched
    // in the order they were started. Trailing slashes and path segments such as ".." make no
    // difference.
    for (auto it = impl_->pending.begin(); it != impl_->pending.end(); ++it)
        if (it->url.matches(asked, QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)) {
            own = std::move(*it);
            // Each note serves one question; left in the list, it would lend its POST data to a
            // later visit to the same address.
            impl_->pending.erase(it);
            started = true;
            break;
        }
    // The hook gets a copy, so changes it makes to the posted data do not reach the request.
    std::vector<BYTE> posted = started ? own.postData : std::vector<BYTE>{};
    std::string frame = started ? own.targetFrame : (mainFrame ? "" : "frame");
    // Starts as FALSE, so a view that does not override the hook lets the navigation go on.
    BOOL cancel = FALSE;
    OnBeforeNavigate2(url.c_str(), started ? own.flags : 0, frame.c_str(), posted,
                      started ? own.headers.c_str() : "", &cancel);
    return !cancel;
}

// OnNavigateComplete2 is called for a failed load too; OnDocumentComplete follows only a
// successful one.
void CHtmlView::LoadFinished(bool ok)
{
    std::string url = GetLocationURL();
    OnNavigateComplete2(url.c_str());
    if (ok)
        OnDocumentComplete(url.c_str());
}

std::string CHtmlView::GetLocationURL() const
{
    return impl_->browser ? impl_->browser->url().toString(QUrl::FullyEncoded).toStdString() : std::string();
}

void CHtmlView::Stop()
{
    if (impl_->browser)
        impl_->browser->stop();
}

void CHtmlView::Refresh()
{
    if (impl_->browser)
        impl_->browser->reload();
}

void CHtmlView::OnBeforeNavigate2(const char*, DWORD, const char*, std::vector<BYTE>&, const char*, BOOL*) {}
void CHtmlView::OnNavigateComplete2(const char*) {}
void CHtmlView::OnDocumentComplete(const char*) {}
void CHtmlView::DoDataExchange(CDataExchange*) {}
void CHtmlView::OnDraw(CDC*) {}

void CHtmlView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    if (impl_->browser)
        impl_->browser->setGeometry(0, 0, cx, cy);
}

void CHtmlView::OnDestroy()
{
    // The browser goes before the base class handles the destruction. The destructor then finds a
    // null pointer and does not delete it twice.
    if (impl_->browser)
        delete impl_->browser.data();
    CView::OnDestroy();
}
