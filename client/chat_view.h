// The game's chat pane: the framework's chat pane with the 15 canned phrases
// in the input list (each spoken by the own seat when sent), the chat
// commands of the game and of the engine, the own line echoed at once
// behind the two-second send guard, the typed lines kept in the list, and
// the game's two notices. CChatView2 is the blank pane that stands in its
// place when the chat pane cannot be made.
#pragma once
#include <string>

#include "client/game_pane_hooks.h"
#include "framework/game_chat_view.h"

constexpr UINT kChatViewTemplate = 147;
constexpr UINT kChatFallbackTemplate = 259;
constexpr UINT kChatOutput = 1005;
constexpr int kCannedPhraseCount = 15;

// The canned phrases, in their order; the first found in a sent line names
// the voice the own seat speaks (the phrase followed by ".mp3").
extern const char* const kCannedPhrases[kCannedPhraseCount];
// The first phrase that occurs anywhere in text, or -1.
int FindCannedPhrase(const std::string& text);

// What the chat commands ask of the table scene beyond its engine's own
// command hook and its automatic play. A scene that derives from it beside
// TableScene answers them; without it the pane sets the scene's strong
// player and speaks through the own seat itself, and the online check
// waits for a scene that offers it.
class ChatCommandScene {
public:
    virtual ~ChatCommandScene() = default;
    // Asks the other seats' clients whether they are still there.
    virtual void CheckOnline() = 0;
    // 1: the strong automatic player plays when automatic play is on.
    virtual void SetAiMode(int mode) = 0;
    // The seat of the chair plays a voice file of its voice folder.
    virtual void PlaySeatVoice(int chair, const char* file) = 0;
};

// Registers templates 147 and 259 (once).
void RegisterChatTemplates();

class CChatView : public CGameChatView, public GameChatPaneHooks {
    DECLARE_DYNCREATE(CChatView)

public:
    CChatView();
    ~CChatView() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    void OnInitialUpdate() override;
    // The own line as table chat, echoed, spoken and kept in the list.
    void SendChatInput() override;
    // Enter in the input: a chat command or a line to send.
    void HandleInputLine();

    void ShowGameStarted(int userId) override;
    void ShowWatchPermission(const AnswerRecord& record) override;

protected:
    // Runs a line that starts with "/"; nothing of it is sent.
    void RunCommand(const std::string& line);
    void PlayOwnVoice(const std::string& file);
};

class CChatView2 : public CGameFormView {
    DECLARE_DYNCREATE(CChatView2)

public:
    CChatView2();

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
};
