/*
 * Filters the navigations of an HTML view by host, places such a view over a dialog's static and
 * holds interface pointers. With the filter on, OnBeforeNavigate2 asks IsAllowedUrl, which takes
 * the host from the URL and looks it up in the list from LoadAllowedHosts. Both of these are
 * virtual, so a derived view can replace the decision or just the source of the list.
 */
#include "brx/controls/fix_html_view.h"

#include "platform/gui/controls.h"

IMPLEMENT_DYNCREATE(CFixHtmlView, CHtmlView)
IMPLEMENT_DYNAMIC(CHtmlCtrl, CFixHtmlView)

CFixHtmlView::CFixHtmlView() : key_(DefaultHostListKey()) {}
CFixHtmlView::~CFixHtmlView() = default;

void CFixHtmlView::NavigatePost(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                                const void* postData, DWORD postLength)
{
    Navigate(url, flags, targetFrame, headers, postData, postLength);
}

void CFixHtmlView::SetHostFilter(bool on, const std::string& listPath)
{
    filter_ = on ? 1 : 0;
    listPath_ = listPath;
}

int CFixHtmlView::LoadAllowedHosts(std::vector<std::string>* list)
{
    return LoadAllowedHostList(listPath_, key_, list);
}

int CFixHtmlView::IsAllowedUrl(const char* url)
{
    bool isHttp = false;
    std::string host = FilterHostOfUrl(url ? url : "", &isHttp);
    // A URL that yields no host is refused, and so is a null one if it yields none.
    if (host.empty())
        return 0;
    // This comes before the list is loaded, so a script URL does not depend on the list file. 11
    // is the length of "javascript:".
    if (!isHttp && host.compare(0, 11, "javascript:") == 0)
        return 1;
    // A result of 0 from LoadAllowedHosts refuses the URL, so without a list no host gets through.
    std::vector<std::string> list;
    list.reserve(10);
    // The list is read anew for every filtered navigation.
    if (LoadAllowedHosts(&list) == 0)
        return 0;
    return IsHostInList(host, isHttp, list) ? 1 : 0;
}

void CFixHtmlView::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                     std::vector<BYTE>& postedData, const char* headers, BOOL* cancel)
{
    // With the filter off IsAllowedUrl is not called at all. A refused navigation never reaches
    // the base class.
    if (filter_ == 0 || IsAllowedUrl(url))
        CHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postedData, headers, cancel);
    else
        *cancel = TRUE;
}

void CFixHtmlView::DoDataExchange(CDataExchange*) {}

CHtmlCtrl::CHtmlCtrl() = default;
CHtmlCtrl::~CHtmlCtrl() = default;

// Must stay empty: the base view deletes itself at this point, and the owner would then destroy
// the object a second time.
void CHtmlCtrl::PostNcDestroy() {}

void CHtmlCtrl::OnDestroy()
{
    // The plain window's end: a control has no document or frame to tell.
    CWnd::OnDestroy();
}

BOOL CHtmlCtrl::CreateOverStatic(UINT id, CWnd* parent)
{
    CStatic placeholder;
    if (!parent || !placeholder.SubclassDlgItem(id, parent))
        return FALSE;
    RECT rect{};
    // The rectangle has to be read while the static still exists, and turned from screen into
    // parent coordinates for Create. The static goes first, so that its id is free; if Create then
    // fails, it is already gone.
    placeholder.GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    placeholder.DestroyWindow();
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id, nullptr);
}

ComPtrHolder::~ComPtrHolder()
{
    if (pointer_ && release_)
        release_(pointer_);
    pointer_ = nullptr;
    words_[0] = words_[1] = words_[2] = 0;
}

void ComPtrHolder::Set(void* pointer, void (*release)(void*))
{
    // Setting the same pointer again does not release it, it only replaces the release function. A
    // different one, null included, first releases the old pointer with its old function.
    if (pointer_ && release_ && pointer_ != pointer)
        release_(pointer_);
    pointer_ = pointer;
    release_ = release;
}
