// The chat pane: the read-only chat output, the input box (sent lines and
// stock phrases) and the face button with its picker. It sends what the
// player types as chat and writes every chat line of the framework into the
// output in the chat markup; what other people wrote is shown as text only.
// The game derives its chat view from it: the constructor names the form
// template and the output control, the initial update adds the face icon and
// the phrases, and the game's Enter handling replaces SendTableChatInput.
#pragma once
#include <string>

#include "brx/controls/chat_rich_edit.h"
#include "brx/controls/image_button.h"
#include "framework/face_wnd.h"
#include "framework/game_form_view.h"
#include "framework/pane_hooks.h"
#include "platform/gui/controls.h"

class CGameConnection;

class CGameChatView : public CGameFormView, public ChatPaneHooks {
    DECLARE_DYNAMIC(CGameChatView)

public:
    static constexpr UINT kInputId = 1;
    static constexpr UINT kFaceButtonId = 2;
    // A send this soon after the last one is dropped.
    static constexpr DWORD kSendGuardMs = 2000;
    static constexpr int kChatTextSize = 300;    // twips, the largest size of chat lines
    static constexpr int kNoticeTextSize = 3000; // twips, of notice texts

    CGameChatView(UINT templateId, UINT outputId);
    ~CGameChatView() override;

    // --- Sending (each dropped within kSendGuardMs of the last send).
    // The typed line as chat, echoed in the output.
    virtual void SendChatInput();
    // The typed line as table chat; the server's notification shows it.
    virtual void SendTableChatInput();
    virtual void SendFace(int face);

    // --- What the frame and the notification handler tell the pane.
    void OnNoticeText(const char* text) override;
    void OnLookerOnJoined(const UserRecord& user) override;
    void OnLookerOnLeft(const UserRecord& user) override;
    void OnChatText(const NotifyRecord& record) override;
    void OnTableChat(const NotifyRecord& record) override;
    void OnSilverChanged(const NotifyRecord& record) override;
    void OnTableChanged(const NotifyRecord& record) override;
    void OnPlayerCalled(const NotifyRecord& record) override;
    void OnUserSatDown(const UserRecord& user) override;
    void OnUserLeftTable(const UserRecord& user) override;
    void OnRandomTable() override;
    void OnScoreAmulet(const NotifyRecord& record) override;
    void OnSeatNames() override {}
    void OnClothesChanged(const NotifyRecord& record) override;
    void OnMemberChanged(const NotifyRecord& record) override;

    // --- Set-up.
    virtual void SetMaxTextSize(int twips);
    virtual void SetFaceButtonIcon(UINT iconId);
    // The picker's faces and the output's pictures come from this folder.
    virtual void SetFaceFolder(const char* folder);
    // Adds the lines of a phrase file to the input box's list.
    virtual void LoadPhrases(const char* file);
    virtual void EnableLinks(BOOL enable);
    virtual void ShowFaceButton(BOOL show);
    virtual void CreatePaneFont();
    virtual void CreateInputBox();
    virtual void CreateFaceButton();

    void OnInitialUpdate() override;

    // --- Message handlers (the game's chat view calls some directly).
    LRESULT OnGameEntered();
    LRESULT OnClearText();
    LRESULT OnAppendText(const char* text);
    LRESULT OnSetInput(const char* text);
    LRESULT OnFacePicked(int face);
    // Opens the link's target: web addresses only.
    LRESULT OnLinkClicked(const char* linkText, long firstCharacter);
    void OnSendCommand();
    void OnFaceButton();

    CChatRichEdit& GetOutput() { return m_output; }
    CComboBox& GetInputBox() { return m_input; }
    CImageButton& GetFaceButton() { return m_faceButton; }
    CFaceWnd& GetFacePicker() { return m_facePicker; }
    DWORD GetLastSendTime() const { return m_lastSendTime; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Appends a line through the pane's own append message.
    void AppendLine(const std::string& line);
    void Layout(int cx, int cy);
    // True while the last send is too recent for another.
    bool SendGuarded() const;
    // The typed line, at most the chat record's text; empty while sending
    // waits for the guard.
    std::string InputToSend();
    CGameConnection* GetConnection();
    void TakeSentInput(const std::string& text);

    DWORD m_lastSendTime = 0;
    int m_faceButtonShown = 0;
    CChatRichEdit m_output;
    UINT m_outputId;
    CComboBox m_input;
    CImageButton m_faceButton;
    CFaceWnd m_facePicker;
    CFont m_paneFont;
};
