// Leaving a running hand: the modal "请求退出" dialog offers to quit by force
// (the server deducts a large penalty; hidden when the table blocks it) or
// to ask the other players with a reason, at most twice per seat; the notice
// that shows another player's request with the asker's face, name and
// reason and the links "同意" and "拒绝", whose answer goes to its owner (the
// player list) as WM_EXIT_REPLY.
#pragma once
#include <string>

#include "brx/controls/link_static.h"
#include "brx/controls/popup_notice.h"
#include "platform/gui/dialog.h"

constexpr UINT kExitRequestTemplate = 290;
constexpr int kExitRequestButton = 1086;
constexpr int kExitReasonBox = 1085;
constexpr int kExitReasonMost = 60;  // bytes: 30 Chinese characters
constexpr int kExitRequestsMost = 2;

constexpr UINT kExitReplyTemplate = 289;
constexpr int kExitReplyFace = 1080;
constexpr int kExitReplyName = 1082;
constexpr int kExitReplyAgree = 1083;
constexpr int kExitReplyRefuse = 1084;
constexpr int kExitReplyReason = 1087;
constexpr UINT kExitReplyDefaultFace = 162;  // bitmap resource

// wParam the asker's user id, lParam 1 agree or 0 refuse.
constexpr UINT WM_EXIT_REPLY = WM_APP + 3360;

// Registers templates 289 and 290 (once).
void RegisterExitTemplates();

class CExitRequestDlg : public CDialog {
public:
    CExitRequestDlg(CWnd* parent = nullptr);

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnRequestExit();
    static int ForceQuitBlocked();
    void FitButtons();

private:
    static constexpr int kFittedWidth = 330;  // pixels: the widest button row and a margin
};

class CExitReplyDlg : public CPopupNotice {
public:
    // reason: zero-terminated or the whole field of 64 bytes.
    CExitReplyDlg(CWnd* owner, int askerUserId, const char* reason);
    ~CExitReplyDlg() override;

    // CPopupNotice::Popup, refused (FALSE, nothing made: the caller deletes
    // the object) while a notice for the same asker is up.
    BOOL Popup(UINT templateId, HWND foregroundWindow, CWnd* mainWindow);
    static CExitReplyDlg* FindOpen(int askerUserId);

    int GetAsker() const { return m_asker; }
    const char* GetReason() const { return m_reason; }
    HBITMAP GetShownFace() const { return m_face; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void LoadFace();
    void OnAgree() { Answer(1); }
    void OnRefuse() { Answer(0); }

private:
    void Answer(int agree);

    HWND m_owner = nullptr;
    int m_asker = 0;
    char m_reason[64] = {};
    HBITMAP m_face = nullptr;
    bool m_answered = false;
    bool m_listed = false;
    CLinkStatic m_nameLink;
    CLinkStatic m_agreeLink;
    CLinkStatic m_refuseLink;
};
