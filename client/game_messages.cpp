// What the scene does with the game messages it receives. The server relays
// 229500 from any seat with the sender's chair put in the head, and sends
// its own with a chair outside the table: a sub-code that changes the
// table or ends the client is taken only from the sender that may say it.
#include "client/game_messages.h"

#include <cstring>
#include <string>

#include "client/card_entity.h"
#include "client/chat_view.h"
#include "client/hand_end.h"
#include "client/hand_flow.h"
#include "client/seat_entity.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "client/zipai_connection.h"
#include "client/zipai_data_store.h"
#include "engine/foundation/engine_log.h"
#include "engine/runtime/digit_counter.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_button.h"
#include "framework/text_format.h"
#include "platform/base/clock.h"

namespace {

constexpr int kLineColour = 255;
constexpr int kNameColour = 0xff0000;
constexpr int kListNameColour = 4953725;
constexpr int kOfflineColour = 65280;
constexpr int kAskColour = 2906200;
constexpr int kWatchSound = 29010;
constexpr int32_t kAskAgainMs = 15000;
constexpr int32_t kOnlineListDelayMs = 5000;
constexpr int kBoxSeconds = 10;
constexpr UINT kBoxStyle = 0x41;

bool IsSeat(int seat) { return seat >= 0 && seat < kTableSeats; }

// Word i of the payload; false when the payload is shorter.
bool PayloadWord(const GameMessage& message, int i, int32_t* out)
{
    // Word i ends at byte 4 * (i + 1), so a length of 8 holds words 0 and 1 and word 2 is refused.
    // On failure the output is left untouched, and callers rely on the default they put there.
    if (message.length < 4 * (i + 1))
        return false;
    // The payload begins at offset 38 of the message, which is not a multiple of four, so the word
    // is copied out instead of being read through an int pointer.
    std::memcpy(out, message.payload + 4 * i, 4);
    return true;
}

// "[系统]：" and a seat's name with what happened to it.
void SystemLine(const std::string& name, const char* what)
{
    CGameApp::AddChatText(
        FormatText("<c=%d>[系统]：<c=%d>%s%s\r\n", kLineColour, kNameColour, name.c_str(), what).c_str());
}

void RestartClock(TableScene& scene)
{
    // A hidden clock is left alone: only a countdown in progress starts over from the store's turn
    // seconds.
    CZiPaiDataStore* store = scene.GetDataStore();
    if (scene.m_clock && scene.m_clock->IsVisible() && store)
        scene.m_clock->SetValue(store->GetTurnSeconds());
}

// The seat named in the first data word, or -1.
int SeatInData(const GameMessage& message)
{
    int32_t seat = -1;
    // A payload too short for one word leaves -1, the same answer as for a chair outside the
    // table.
    return PayloadWord(message, 0, &seat) && IsSeat(seat) ? seat : -1;
}

void ShowOnlineList(TableScene& scene, const GameMessage& message)
{
    CGameApp::AddChatText(FormatText("<c=%d>[系统]:\r\n", kLineColour).c_str());
    for (int s = 0; s < kTableSeats; ++s) {
        int32_t online = 0;
        // The result is not tested on purpose: if the payload ends before this seat's word, online
        // stays 0 and the seat is listed as offline.
        PayloadWord(message, s, &online);
        const std::string name = SeatUserName(scene, s);
        CGameApp::AddChatText(online ? FormatText("       <c=%d>%s<c=%d>[在线]\r\n", kListNameColour, name.c_str(),
                                                  kLineColour)
                                            .c_str()
                                     : FormatText("       <c=%d>%s<c=%d>[离线]\r\n", kListNameColour, name.c_str(),
                                                  kOfflineColour)
                                            .c_str());
    }
}

// The server says this client's connection is gone: the lobby hears of it,
// the player is told, and the frame closes the way every leave goes.
void LeaveBrokenTable(TableScene& scene)
{
    CZiPaiApp* app = scene.GetApp();
    CWnd* main = AfxGetMainWnd();
    if (!app)
        return;
    app->SendToLobby(main ? main->GetSafeHwnd() : nullptr);
    app->ShowTimedBox("网络连接中断，请重新登录大厅", kBoxSeconds, kBoxStyle);
    // The main window is fetched again because it may have gone while the box was up. Posting the
    // close lets this handler return before the frame begins to close.
    if ((main = AfxGetMainWnd()) != nullptr)
        main->PostMessage(WM_CLOSE);
}

// Logs a message that is not acted on. It returns void, so the handler can write it as its return
// statement and leave in one step.
void Refuse(const GameMessage& message, int sender, const char* why)
{
    WriteGameLog("游戏消息%d来自座位%d,%s,不处理", message.subCode, sender, why);
}

}  // namespace

// Chairs 0 to kTableSeats - 1 stand for themselves; anything else, such as -1 or 7, becomes
// kSenderServer.
int MessageSender(int32_t headerChair) { return IsSeat(headerChair) ? headerChair : kSenderServer; }

bool OnlineAnswerLimit::Allow(int sender, DWORD now)
{
    // The server uses the slot behind the seats, index kTableSeats.
    const std::size_t i = IsSeat(sender) ? std::size_t(sender) : std::size_t(kTableSeats);
    // The flag tells a sender without an answer so far from one answered at tick 0. The unsigned
    // subtraction survives the wrap of the tick count: last 0xFFFFFF00 and now 0x00000400 give
    // 0x500, or 1280 ms, which is allowed.
    if (m_answered[i] && now - m_last[i] < kOnlineAnswerInterval)
        return false;
    m_answered[i] = true;
    // Kept only when the answer is allowed, so refused asks do not push the next answer away. Asks
    // at 0, 400, 800 and 1200 ms are answered at 0 and 1200.
    m_last[i] = now;
    return true;
}

// Works in two passes: the first switch decides whether this sender may use the sub-code at all,
// the second checks the payload and acts. A new sub-code that changes the table needs an entry in
// both. The online check is open to seats and server alike, and unknown sub-codes fall through
// without effect.
void TableScene::OnSystemNotice(const GameMessage& message)
{
    const int sender = MessageSender(message.header.chair);
    const bool fromServer = sender == kSenderServer;
    switch (message.subCode) {
    case kGmPlayerBack:
    case kGmPlayerOffline:
    case kGmMoveCard:
    case kGmNetBroken:
    case kGmOnlineList:
        if (!fromServer)
            return Refuse(message, sender, "只有服务器可以发");
        break;
    case kGmFanxinCard:
    case kGmAutoPlay:
    case kGmReentered:
        // Past this point the sender of these three codes is a seat of the table, so the cases
        // below can use it as a seat index.
        if (fromServer)
            return Refuse(message, sender, "只有玩家可以发");
        break;
    default: break;
    }
    switch (message.subCode) {
    case kGmPlayerBack:
    case kGmPlayerOffline: {
        const int seat = SeatInData(message);
        if (seat < 0)
            return Refuse(message, sender, "座位不对");
        const bool back = message.subCode == kGmPlayerBack;
        SystemLine(SeatUserName(*this, seat), back ? "重新回到了游戏!" : "掉线了!");
        if (SeatEntity* s = Seat(seat))
            s->ShowOfflineMarker(back ? 0 : 1);
        // Only a return restarts the countdown; a lost connection leaves it running.
        if (back)
            RestartClock(*this);
        break;
    }
    case kGmMoveCard: {
        int32_t card = -1;
        const int seat = SeatInData(message);
        // The seat is word 0 and the card word 1, so at least 8 bytes of payload are needed.
        if (seat < 0 || !PayloadWord(message, 1, &card))
            return Refuse(message, sender, "数据不对");
        MoveCardToSeat(*this, seat, card);
        break;
    }
    case kGmFanxinCard: {
        int32_t index = -1;
        CZiPaiDataStore* store = GetDataStore();
        // A record without a winner reads as -1. The server was turned away above, so no sender
        // can equal that and the message is refused.
        if (!store || sender != ReadHandEnd(*store).winner)
            return Refuse(message, sender, "不是胡家");
        // The index comes from another client, so it is held to the deck's range before it picks a
        // card.
        if (!PayloadWord(message, 0, &index) || index < 0 || index >= kTableCards)
            return Refuse(message, sender, "牌的序号不对");
        TurnUpFanXin(Card(index));
        break;
    }
    case kGmAutoPlay: {
        int32_t on = 0;
        if (!PayloadWord(message, 0, &on))
            return Refuse(message, sender, "数据不对");
        // The seat is taken from the sender, not from the payload, so a player can change only the
        // marker of its own seat.
        if (SeatEntity* s = Seat(sender))
            s->ShowAutoPlayMarker(on ? 1 : 0);
        SystemLine(SeatUserName(*this, sender), on ? "已进入托管状态!" : "结束托管!");
        break;
    }
    case kGmReentered: {
        // A player says so of its own seat only.
        const int seat = SeatInData(message);
        if (seat < 0 || seat != sender)
            return Refuse(message, sender, "座位不对");
        SystemLine(SeatUserName(*this, seat), "重新进入了游戏!");
        RestartClock(*this);
        break;
    }
    case kGmNetBroken: LeaveBrokenTable(*this); break;
    case kGmOnlineCheck:
        // Allow also records the time, so it is asked only when an answer would really follow.
        // Kept in this case, the limit does not touch other sub-codes.
        if (!m_onlineAnswers.Allow(sender, GetTickCount()))
            return Refuse(message, sender, "应答太频繁");
        SendOnlineMessage(kGmOnlineAnswer);
        break;
    case kGmOnlineList: ShowOnlineList(*this, message); break;
    default: break;
    }
}

void CheckOnline(TableScene& scene) { scene.CheckOnline(); }

// Sends the check first and lets a timer raise kEvOnlineList five seconds later, which leaves the
// seats time to answer.
void TableScene::CheckOnline()
{
    SendOnlineMessage(kGmOnlineCheck);
    ApplyTimer(kOnlineListDelayMs, kEvOnlineList, MessageData{}, 0, 0);
}

void TableScene::SetAiMode(int mode) { m_aiMode = mode; }

void TableScene::PlaySeatVoice(int chair, const char* file)
{
    if (SeatEntity* seat = Seat(chair); seat && file)
        seat->PlayVoice(file);
}

void TableScene::AskToSeeCards()
{
    CZiPaiApp* app = GetApp();
    CZiPaiDataStore* store = GetDataStore();
    // Requests are for a looker-on during a running hand; in other situations nothing is played,
    // hidden or sent.
    if (!app || !store || !IsLookerOn() || !store->IsHandRunning())
        return;
    app->PlaySystemSound(kWatchSound, 5);
    if (m_askCardsButton) {
        // One request per fifteen seconds.
        m_askCardsButton->Hide();
        // The button is hidden at once and this delayed show brings it back after kAskAgainMs, so
        // the waiting time is kept by the button's absence, not by a stored time.
        ApplyShow(m_askCardsButton->GetEntity(), 1, 0, kAskAgainMs, 0, MessageData{}, 0);
    }
    if (CZiPaiConnection* connection = GameConnection(*this))
        connection->SendWatchAsk();
    CGameApp::AddChatText(
        FormatText(" <c=%d>请求%s给我看牌\r\n", kAskColour, app->GetSeatDisplayName(app->GetChairNo()).c_str())
            .c_str());
}

// The canned phrases' voices.

namespace {

// Two chat records with different layouts: the first has the seat at byte 12 and the text at 48,
// the second a user id at 0 and the text at 36. The second therefore needs the user's chair looked
// up.
constexpr int kChatSeatAt = 12;
constexpr int kChatTextAt = 48;
constexpr int kTableChatUserAt = 0;
constexpr int kTableChatTextAt = 36;

// The zero-terminated text from offset on, within the body.
std::string BodyText(const BYTE* body, int length, int offset)
{
    // A null body, or one that ends at or before the offset, gives an empty text.
    if (!body || length <= offset)
        return {};
    const char* text = reinterpret_cast<const char*>(body + offset);
    // The length is bounded by what is left of the body, so a text without a zero ends there: a
    // body of 50 bytes read from offset 48 yields at most 2.
    return std::string(text, strnlen(text, std::size_t(length - offset)));
}

void SpeakPhrase(TableScene& scene, const std::string& text, int seat)
{
    const std::string file = PhraseVoiceFile(text);
    // Ordinary chat has no voice file and stops here, as does a chair outside the table.
    if (!file.empty() && IsSeat(seat))
        scene.PlaySeatVoice(seat, file.c_str());
}

}  // namespace

std::string PhraseVoiceFile(const std::string& text)
{
    // A negative index means that no phrase occurs in the text; the index must not be used before
    // that test.
    const int phrase = FindCannedPhrase(text);
    return phrase < 0 ? std::string() : std::string(kCannedPhrases[phrase]) + ".mp3";
}

void TableScene::PlayPhraseVoice(const BYTE* body, int length)
{
    int32_t seat = -1;
    if (!BodyWord(body, length, kChatSeatAt, &seat))
        return;
    SpeakPhrase(*this, BodyText(body, length, kChatTextAt), seat);
}

void TableScene::PlayPhraseVoice2(const BYTE* body, int length)
{
    int32_t user = 0;
    CZiPaiApp* app = GetApp();
    if (!app || !BodyWord(body, length, kTableChatUserAt, &user))
        return;
    // The chair found for the user is checked in SpeakPhrase, so a user who is not seated stays
    // silent.
    SpeakPhrase(*this, BodyText(body, length, kTableChatTextAt), app->GetUserChair(user));
}
