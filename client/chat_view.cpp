/*
 * Takes the lines typed in the chat pane and either runs them as commands or sends them as speech.
 * Return leads from PreTranslateMessage to HandleInputLine, where a leading slash chooses
 * RunCommand and anything else SendChatInput, which also echoes the line and may play a voice. The
 * canned phrases serve both as entries of the input list and as voice file names, so changing a
 * phrase also changes the file it looks for. A plain white form stands in as the second view.
 */
#include "client/chat_view.h"

#include <cstring>

#include "client/client_resources.h"
#include "client/zipai_app.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "framework/framework_messages.h"
#include "framework/game_chat_view_markup.h"
#include "framework/game_connection.h"
#include "framework/text_format.h"
#include "platform/base/clock.h"
#include "platform/gui/dc.h"
#include "platform/gui/dialog.h"

// Lets the framework create the views by their runtime class, which needs a constructor without
// arguments for both.
IMPLEMENT_DYNCREATE(CChatView, CGameChatView)
IMPLEMENT_DYNCREATE(CChatView2, CGameFormView)

const char* const kCannedPhrases[kCannedPhraseCount] = {
    "牌这么烂，都没心情打了。",
    "这把牌真好，你们肯定输了。",
    "快点，不要磨蹭。",
    "真倒霉，又放炮了。",
    "抓牌呀。",
    "打牌了，快点开始。",
    "再来一盘。",
    "再来一张，就能胡了。",
    "打错了，完了。",
    "打的很顺啊。",
    "有点事情先走了，下次再找你们打牌。",
    "哇哈哈，我赢拉。",
    "各位，对不住了，我真的不想这样的，可是我又赢了。",
    "下一把看我的。",
    "对不住哥几个,我这局手气不错。",
};

namespace {

constexpr int kEchoColour = 8421440;
constexpr int kStartedColour = 8421504;
constexpr int kWatchColour = 2906200;
constexpr UINT kNotifyReturn = NM_FIRST - 4;

bool IsCannedPhrase(const std::string& text)
{
    // Compares the whole line, unlike FindCannedPhrase, which also finds a phrase inside a longer
    // one.
    for (const char* phrase : kCannedPhrases)
        if (text == phrase)
            return true;
    return false;
}

}  // namespace

int FindCannedPhrase(const std::string& text)
{
    // The first phrase in array order wins, whatever its place in the text. A line that holds 抓牌呀。
    // among other words gives 4.
    for (int i = 0; i < kCannedPhraseCount; ++i)
        if (text.find(kCannedPhrases[i]) != std::string::npos)
            return i;
    return -1;
}

void RegisterChatTemplates()
{
    // Both view constructors call this, so a template already registered is left as it is.
    if (!platform::FindDialogTemplate(kChatViewTemplate))
        platform::RegisterDialogTemplate(
            kChatViewTemplate,
            DialogTemplate{WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0, 0, 217, 110, nullptr, "宋体", 9,
                           {{"RichEdit20A", "", int(kChatOutput), WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 87, 25,
                             49, 25}}});
    if (!platform::FindDialogTemplate(kChatFallbackTemplate))
        platform::RegisterDialogTemplate(kChatFallbackTemplate, DialogTemplate{WS_CHILD | DS_CONTROL | DS_SETFONT, 0, 0,
                                                                               0, 5, 5, nullptr, "宋体", 9, {}});
}

// --- The chat pane.

CChatView::CChatView() : CGameChatView(kChatViewTemplate, kChatOutput)
{
    // The base class has only been given the template's id so far; the template itself must be
    // registered before the window is created from it.
    RegisterChatTemplates();
    m_faceButtonShown = 1;
}

CChatView::~CChatView() = default;

void CChatView::OnInitialUpdate()
{
    CGameChatView::OnInitialUpdate();
    SetFaceButtonIcon(kFaceButtonIcon);
    // Without an input window there is no list to fill.
    if (m_input.m_hWnd)
        for (const char* phrase : kCannedPhrases)
            m_input.AddString(phrase);
}

BOOL CChatView::PreTranslateMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN)
        return CGameChatView::PreTranslateMessage(msg);
    CWnd* focus = CWnd::GetFocus();
    // The focus may sit in a child window of the input instead of the input itself, so both count.
    // Return pressed elsewhere in the pane handles no line.
    if (focus && m_input.m_hWnd && (focus == &m_input || m_input.IsChild(focus)))
        HandleInputLine();
    // The owner, or else the parent, is told of every Return, whether or not a line was handled.
    // The key is then used up and goes no further.
    CWnd* target = GetOwner() ? GetOwner() : GetParent();
    if (target) {
        NMHDR header{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), kNotifyReturn};
        target->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
    }
    return TRUE;
}

void CChatView::HandleInputLine()
{
    if (!m_input.m_hWnd)
        return;
    const std::string line = m_input.GetWindowText();
    if (line.empty() || line[0] != '/') {
        SendChatInput();
        return;
    }
    RunCommand(line);
    m_input.SetWindowText("");
}

void CChatView::RunCommand(const std::string& line)
{
    CZiPaiApp* app = GetZiPaiApp();
    TableScene* scene = app ? app->GetScene() : nullptr;
    // The scene sees the line first, and a command it accepts never reaches the ones below.
    if (scene && scene->OnChatCommand(line.c_str()))
        return;
    // Null both without a scene and for a scene that doesn't offer these commands; each use below
    // checks for it.
    auto* commands = dynamic_cast<ChatCommandScene*>(scene);
    if (line == "/clear") {
        OnClearText();
    } else if (line == "/check online") {
        if (commands)
            commands->CheckOnline();
    } else if (line == "/nscnbf5467") {
        if (scene) {
            // AI mode 1 is what makes AutoAct use RunHiddenAi instead of the simple player. A
            // scene without the command interface has its field set directly.
            if (commands)
                commands->SetAiMode(1);
            else
                scene->m_aiMode = 1;
            scene->ToggleAutoPlay();
            CGameApp::AddChatText("<c=255>要你命3000...启动!\r\n");
        }
    } else if (m_output.m_hWnd) {
        // Not a command: shown here only, never sent.
        m_output.InsertTaggedPiece(line.c_str() + 1);
        m_output.InsertTaggedPiece("\r\n");
    }
}

void CChatView::SendChatInput()
{
    const std::string text = InputToSend();
    // With nothing to send, the input keeps its text and no echo appears.
    if (text.empty())
        return;
    if (CGameConnection* connection = GetConnection())
        connection->SendChat(text.c_str());
    const std::string colour = FormatText("<c=%d>", kEchoColour);
    // The echo is written here whether or not there was a connection to send through.
    AppendLine(FormatText(" 我说：%s%s<>\r\n", colour.c_str(), ChatSpeech(text, colour).c_str()));
    m_input.SetWindowText("");
    m_lastSendTime = GetTickCount();
    // A phrase inside a longer line is enough: any line holding 抓牌呀。 plays 抓牌呀。.mp3.
    if (const int phrase = FindCannedPhrase(text); phrase >= 0)
        PlayOwnVoice(FormatText("%s.mp3", kCannedPhrases[phrase]));
    // Exact phrases are in the list since OnInitialUpdate, so only other lines are added for
    // reuse.
    if (!IsCannedPhrase(text))
        m_input.AddString(text.c_str());
}

void CChatView::PlayOwnVoice(const std::string& file)
{
    CZiPaiApp* app = GetZiPaiApp();
    TableScene* scene = app ? app->GetScene() : nullptr;
    const int chair = app ? app->GetChairNo() : -1;
    // A scene with the command interface plays the voice itself. Otherwise the chair is checked
    // against the seat list first, as it may be -1 or the seat may be empty.
    if (auto* commands = dynamic_cast<ChatCommandScene*>(scene))
        commands->PlaySeatVoice(chair, file.c_str());
    else if (scene && chair >= 0 && chair < static_cast<int>(scene->m_seats.size()) && scene->m_seats[chair])
        scene->m_seats[chair]->PlayVoice(file.c_str());
}

void CChatView::ShowGameStarted(int userId)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    const std::string name = ChatName(app->GetUserDisplayName(userId), FormatText("<c=%d>", kStartedColour));
    AppendLine(FormatText("<c=%d> %s 已经开始\r\n", kStartedColour, name.c_str()));
}

void CChatView::ShowWatchPermission(const AnswerRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    const std::string format = FormatText("<c=%d>", kWatchColour);
    // The user who answered comes first and the one who asked second, with the word for allowed or
    // forbidden between them.
    AppendLine(FormatText(" <c=%d>%s%s%s看牌 \r\n", kWatchColour, ChatName(app->GetUserName(record.header.userId), format).c_str(),
                          record.yes ? "允许" : "禁止", ChatName(app->GetUserName(record.askingUserId), format).c_str()));
}

// --- The stand-in.

CChatView2::CChatView2() : CGameFormView(kChatFallbackTemplate) { RegisterChatTemplates(); }

BOOL CChatView2::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, 0xFFFFFF);
    // TRUE tells Windows the background is done, so it isn't erased again.
    return TRUE;
}
