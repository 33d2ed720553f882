// The sliding notice that asks whether another user may see one's cards:
// that user's portrait and name, "请求\r\n看牌", and the links "同意" and
// "拒绝". A click on a link sinks the notice at once and posts the answer
// to the owner (WM_PLAYERCARD_COMMAND: the user id, 1 agreed or 0 refused);
// a notice that sinks by itself answers nothing. Made with new by the player
// list, it deletes itself when its window is destroyed; at most one notice
// per asking user is up at a time.
#pragma once
#include "brx/controls/link_static.h"
#include "brx/controls/popup_notice.h"

constexpr UINT kPlayerCardTemplate = 148;
constexpr int kPlayerCardName = 1015;
constexpr int kPlayerCardPortrait = 1016;
constexpr int kPlayerCardAgree = 1017;
constexpr int kPlayerCardRefuse = 1018;
constexpr UINT kPlayerCardDefaultPortrait = 162;  // bitmap resource
constexpr unsigned kPlayerCardClickWave = 29010;
constexpr COLORREF kPortraitBackground = 0x808000;

// Registers template 148 (once).
void RegisterPlayerCardTemplate();

class CPlayerCardDlg : public CPopupNotice {
public:
    explicit CPlayerCardDlg(CWnd* owner);
    ~CPlayerCardDlg() override;

    void SetUserId(int userId) { m_userId = userId; }
    int GetUserId() const { return m_userId; }

    // CPopupNotice::Popup, refused (FALSE, nothing made: the caller deletes
    // the object as after any failed Popup) while a notice for the same user
    // is up.
    BOOL Popup(UINT templateId, HWND foregroundWindow, CWnd* mainWindow);
    // The notice up for the user, or null.
    static CPlayerCardDlg* FindOpen(int userId);

    HBITMAP GetShownPortrait() const { return m_portrait ? m_portrait : m_defaultPortrait; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnAgree() { Answer(1); }
    void OnRefuse() { Answer(0); }
    void LoadPortrait();

private:
    void Answer(int agreed);

    HWND m_owner = nullptr;
    HBITMAP m_defaultPortrait = nullptr;
    HBITMAP m_portrait = nullptr;  // the user's own, fitted into the frame
    int m_userId = 0;
    bool m_answered = false;
    bool m_listed = false;
    CLinkStatic m_nameLink;
    CLinkStatic m_refuseLink;
    CLinkStatic m_agreeLink;
};
