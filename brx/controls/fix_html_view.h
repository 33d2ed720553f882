// The HTML views of the panes: a view that navigates with POST data and
// headers and can refuse hosts outside an allowed list, the same view as a
// child control over a static, and the holder of an interface pointer that
// every pane carries.
#pragma once
#include <string>
#include <vector>

#include "brx/controls/allowed_hosts.h"
#include "platform/web/html_view.h"

class CFixHtmlView : public CHtmlView {
    DECLARE_DYNCREATE(CFixHtmlView)

public:
    CFixHtmlView();
    ~CFixHtmlView() override;

    void NavigatePost(const char* url, DWORD flags, const char* targetFrame, const char* headers,
                      const void* postData, DWORD postLength);

    // The filter is off unless a caller turns it on with a list file; the key
    // of the list file is a setting (default DefaultHostListKey()).
    void SetHostFilter(bool on, const std::string& listPath);
    void SetHostListKey(const HostListKey& key) { key_ = key; }
    bool HostFilterOn() const { return filter_ != 0; }

    virtual int IsAllowedUrl(const char* url);
    virtual int LoadAllowedHosts(std::vector<std::string>* list);

    void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame, std::vector<BYTE>& postedData,
                           const char* headers, BOOL* cancel) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    int filter_ = 0;
    std::string listPath_;
    HostListKey key_;
};

// The view as a child control: owned by its parent object, so it does not
// delete itself, and its window's end skips the view's document handling.
class CHtmlCtrl : public CFixHtmlView {
    DECLARE_DYNAMIC(CHtmlCtrl)

public:
    CHtmlCtrl();
    ~CHtmlCtrl() override;

    // Takes the place (id and rectangle) of the parent's control with that id.
    BOOL CreateOverStatic(UINT id, CWnd* parent);

    void PostNcDestroy() override;
    void OnDestroy() override;
};

// Holds an interface pointer with its release function; released once.
class ComPtrHolder {
public:
    ComPtrHolder() = default;
    virtual ~ComPtrHolder();
    ComPtrHolder(const ComPtrHolder&) = delete;
    ComPtrHolder& operator=(const ComPtrHolder&) = delete;

    void Set(void* pointer, void (*release)(void*));
    void* Get() const { return pointer_; }

private:
    void* pointer_ = nullptr;
    void (*release_)(void*) = nullptr;
    DWORD words_[4] = {};
};
