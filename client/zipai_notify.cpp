/*
 * Turns the raw body of a server notification into calls on the data store, the application, the
 * table scene and the chat and player panes. OnNotify wraps the bytes in a NotifyRecord and picks
 * the handler; a body that fails a handler's check ends in Refuse, which logs it and changes
 * nothing. The application, scene and panes are looked up anew for each notification and may be
 * missing, in which case that part of the work is left out. Overrides of framework handlers call
 * the base version first and add the game's part after it.
 */
#include "client/zipai_notify.h"

#include <cstring>

#include "brx/log.h"
#include "client/game_pane_hooks.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_player_view.h"
#include "framework/text_format.h"
#include "platform/gui/app.h"

namespace {

constexpr int kNoticeColour = 2906200;
constexpr int kBoxSeconds = 10;
constexpr UINT kBoxStyle = 0x41;

// The bytes each body must hold: its record, or the fields read of it.
constexpr int kSeatReadySize = 16;
constexpr int kDiscardSize = 88;
constexpr int kCardShownSize = 40;
constexpr int kPengSize = 32;
constexpr int kChiSize = 64;
constexpr int kSaoSize = 40;
constexpr int kResyncHeadSize = 12;
constexpr int kWatchAskSize = 4;
constexpr int kAnswerSize = 24;  // 221160 and 400007: words 0, 16 and 20
constexpr int kLeftTableSize = 28;
constexpr int kMessageLengthAt = 36;

// A loss as the positive amount the text shows (the lowest word included).
long long Lost(std::int32_t change) { return -static_cast<long long>(change); }

bool IsTableSeat(std::int32_t seat) { return seat >= 0 && seat < kZiPaiSeats; }

// Returns void so that a handler can log and leave in one statement. Some handlers also come here
// when there is no application object, so the log line alone does not prove a short body.
void Refuse(int id, const NotifyRecord& record)
{
    LogPrintf("notification %d ignored: %d bytes do not hold its record", id, record.length);
}

// Null before the application or its scene exists; callers test the result and do not keep it.
TableScene* Scene()
{
    CZiPaiApp* app = GetZiPaiApp();
    return app ? app->GetScene() : nullptr;
}

GameChatPaneHooks* ChatPane()
{
    CGameFrameWnd* frame = CGameNotify::GetMainFrame();
    return frame ? GameChatHooksOf(frame->GetChatView()) : nullptr;
}

GamePlayerPaneHooks* PlayerPane()
{
    CGameFrameWnd* frame = CGameNotify::GetMainFrame();
    return frame ? GamePlayerHooksOf(frame->GetPlayerView()) : nullptr;
}

AnswerRecord ReadAnswer(const NotifyRecord& record)
{
    // Starts zeroed and copies no more than the smaller of body and record, so a body that ends
    // early leaves the remaining fields 0 and a longer one is cut. Callers have already made sure
    // of the first 24 bytes.
    AnswerRecord answer{};
    std::memcpy(&answer, record.data, static_cast<std::size_t>(std::min<int>(record.length, sizeof answer)));
    return answer;
}

std::string UserName(int userId)
{
    CZiPaiApp* app = GetZiPaiApp();
    return app ? app->GetUserName(userId) : std::string();
}

// A name board shows who sits at its chair now: the board of a player who
// came after the table was laid out had no name, and one who left kept it.
void ShowSeatNameOf(CZiPaiApp* app, std::int32_t chair)
{
    TableScene* scene = app ? app->GetScene() : nullptr;
    const UserRecord* seat = app ? app->GetSeatRecord(chair) : nullptr;
    // The board changes only between hands; while one is running it keeps the name it shows.
    if (scene && seat && chair < kTableSeats && !app->IsHandRunning())
        scene->ShowSeatName(chair, seat->name);
}

}  // namespace

CZiPaiNotify::CZiPaiNotify() = default;
CZiPaiNotify::~CZiPaiNotify() = default;

void CZiPaiNotify::OnNotify(int id, const BYTE* data, int length)
{
    // A null body or a negative length becomes length 0, so the handlers' size checks see an empty
    // body.
    const NotifyRecord record{data, data && length > 0 ? length : 0};
    switch (id) {
    case kNoteSeatReady: OnSeatReady(record); break;
    case kNoteHandStart: OnHandStart(record); break;
    case kNoteHandEnd: OnHandEnd(record); break;
    case kNoteWatchAsk: OnWatchAsk(record); break;
    case kNoteWatchPermission: OnWatchPermission(record); break;
    case kNoteDiscard: OnDiscard(record); break;
    case kNoteHandResync: OnHandResync(record); break;
    case kNoteCardShown: OnCardShown(record); break;
    case kNotePass: OnPass(record); break;
    case kNotePeng: OnPeng(record); break;
    case kNoteChi: OnChi(record); break;
    case kNoteSao:
    case kNoteSaoOnMeld: OnSao(id, record); break;
    case kNoteGameMessage: OnGameMessage(record); break;
    case kNoteExitAsk: OnExitAsk(record); break;
    // The one id that is handled here and then passed on to the framework as well, even when
    // OnExitReply has refused the body.
    case kNoteExitReply:
        OnExitReply(record);
        CGameNotify::OnNotify(id, record.data, record.length);
        break;
    default: CGameNotify::OnNotify(id, record.data, record.length); break;
    }
}

void CZiPaiNotify::OnSeatReady(const NotifyRecord& record)
{
    const std::int32_t chair = record.Word(12);
    // A chair outside the table drops the whole notification, the chat line included.
    if (!record.Has(0, kSeatReadySize) || !IsTableSeat(chair))
        return Refuse(kNoteSeatReady, record);
    if (GameChatPaneHooks* chat = ChatPane())
        chat->ShowGameStarted(record.Word(0));
    if (TableScene* scene = Scene())
        scene->OnSeatReady(chair);
}

void CZiPaiNotify::OnUserSatDown(const NotifyRecord& record)
{
    // The framework goes first, so the board is filled from the seat record as that call leaves
    // it. The chair is in word 16 here, but in word 4 when a user leaves.
    CGameNotify::OnUserSatDown(record);
    ShowSeatNameOf(GetZiPaiApp(), record.Word(16));
}

void CZiPaiNotify::OnUserLeftTable(const NotifyRecord& record)
{
    CGameNotify::OnUserLeftTable(record);
    ShowSeatNameOf(GetZiPaiApp(), record.Word(4));
}

void CZiPaiNotify::OnHandStart(const NotifyRecord& record)
{
    CZiPaiApp* app = GetZiPaiApp();
    DealRecord deal;
    if (!app || !record.Read(0, &deal))
        return Refuse(kNoteHandStart, record);
    // The store must hold the new deal before the scene is told, because the scene reads the hand
    // from there. Store and timer are updated even when there is no scene.
    app->GetDataStore()->SetHandStart(deal);
    app->SetHandTimer(1);
    if (TableScene* scene = app->GetScene())
        scene->OnHandStart();
}

void CZiPaiNotify::OnHandEnd(const NotifyRecord& record)
{
    CZiPaiApp* app = GetZiPaiApp();
    HandEndRecord end;
    if (!app || !record.Read(0, &end))
        return Refuse(kNoteHandEnd, record);
    app->GetDataStore()->SetHandEnd(end);
    // Read has shown that the body holds a full HandEndRecord, so the raw pointer can be passed
    // on. The store has kept only the first part and one winner block.
    app->SetHandResult(record.data);
    app->SetHandTimer(0);
    if (TableScene* scene = app->GetScene())
        scene->OnHandEnd(end);
}

// The moves: the scene reads the fields it needs of each.
void CZiPaiNotify::OnDiscard(const NotifyRecord& record)
{
    if (!record.Has(0, kDiscardSize))
        return Refuse(kNoteDiscard, record);
    if (TableScene* scene = Scene())
        scene->OnDiscard(record.data, record.length);
}

void CZiPaiNotify::OnCardShown(const NotifyRecord& record)
{
    if (!record.Has(0, kCardShownSize))
        return Refuse(kNoteCardShown, record);
    if (TableScene* scene = Scene())
        scene->OnCardShown(record.data, record.length);
}

void CZiPaiNotify::OnPass(const NotifyRecord& record)
{
    if (TableScene* scene = Scene())
        scene->OnPass(record.data, record.length);
}

void CZiPaiNotify::OnPeng(const NotifyRecord& record)
{
    if (!record.Has(0, kPengSize))
        return Refuse(kNotePeng, record);
    if (TableScene* scene = Scene())
        scene->OnPeng(record.data, record.length);
}

void CZiPaiNotify::OnChi(const NotifyRecord& record)
{
    if (!record.Has(0, kChiSize))
        return Refuse(kNoteChi, record);
    if (TableScene* scene = Scene())
        scene->OnChi(record.data, record.length);
}

// Serves two ids; the id goes to the log and to the scene so that they can be told apart.
void CZiPaiNotify::OnSao(int id, const NotifyRecord& record)
{
    if (!record.Has(0, kSaoSize))
        return Refuse(id, record);
    if (TableScene* scene = Scene())
        scene->OnSao(id, record.data, record.length);
}

void CZiPaiNotify::OnHandResync(const NotifyRecord& record)
{
    // Word 8 counts the card words behind the 12-byte head: 20 cards need 12 + 80 = 92 bytes. The
    // range test comes before 4 * count is formed, so a huge count cannot overflow it.
    const std::int32_t count = record.Word(8);
    if (!record.Has(0, kResyncHeadSize) || count < 0 || count > kCardListSize ||
        !record.Has(kResyncHeadSize, 4 * count))
        return Refuse(kNoteHandResync, record);
    if (TableScene* scene = Scene())
        scene->OnHandResync(record.data, record.length);
}

void CZiPaiNotify::OnGameMessage(const NotifyRecord& record)
{
    GameMessage message{};
    const int headSize = static_cast<int>(offsetof(GameMessage, payload));
    std::uint16_t n = 0;
    // A body that ends before byte 38 leaves n at 0, and the size check that follows decides.
    if (record.Has(kMessageLengthAt, 2))
        std::memcpy(&n, record.data + kMessageLengthAt, 2);
    // As sent: the head, the payload and two bytes behind it.
    if (n > kGameMessagePayloadMax || !record.Has(0, kGameMessageHeadSize + n))
        return Refuse(kNoteGameMessage, record);
    // n was bounded before it sizes this copy. The two bytes behind the payload are left out, and
    // the unused part of the payload stays 0.
    std::memcpy(&message, record.data, static_cast<std::size_t>(headSize + n));
    if (TableScene* scene = Scene())
        scene->OnSystemNotice(message);
}

void CZiPaiNotify::OnWatchAsk(const NotifyRecord& record)
{
    CZiPaiApp* app = GetZiPaiApp();
    if (!app || !record.Has(0, kWatchAskSize))
        return Refuse(kNoteWatchAsk, record);
    const int asker = record.Word(0);
    // Refused ones stay unanswered.
    if (app->GetRejectWatch() || app->IsUnwelcomeUser(asker))
        return;
    CGameFrameWnd* frame = GetMainFrame();
    // A player view of another class gives null here, and the request then passes without a
    // notice.
    if (auto* players = frame ? dynamic_cast<CGamePlayerView*>(frame->GetPlayerView()) : nullptr)
        players->ShowPopupNotice(asker);
}

void CZiPaiNotify::OnWatchPermission(const NotifyRecord& record)
{
    CZiPaiApp* app = GetZiPaiApp();
    if (!app || !record.Has(0, kAnswerSize))
        return Refuse(kNoteWatchPermission, record);
    const AnswerRecord answer = ReadAnswer(record);
    // A refusal leaves the flag as it was; the chat pane is given the answer either way.
    if (answer.yes)
        app->GetDataStore()->SetWatchFlag(1);
    if (GameChatPaneHooks* chat = ChatPane())
        chat->ShowWatchPermission(answer);
}

void CZiPaiNotify::OnExitAsk(const NotifyRecord& record)
{
    ExitAskRecord ask;
    // Read fills a local copy, so the reason can be terminated below without touching the body.
    if (!record.Read(0, &ask))
        return Refuse(kNoteExitAsk, record);
    ask.reason[kExitReasonSize - 1] = 0;  // the reason ends inside its field
    const int asker = ask.header.userId;
    if (GamePlayerPaneHooks* players = PlayerPane())
        players->ShowExitAsk(asker, ask.reason);
    CGameApp::AddChatText(FormatText(" <c=%d>%s请求退出 \r\n", kNoticeColour, UserName(asker).c_str()).c_str());
}

void CZiPaiNotify::OnExitReply(const NotifyRecord& record)
{
    if (!record.Has(0, kAnswerSize))
        return Refuse(kNoteExitReply, record);
    const AnswerRecord answer = ReadAnswer(record);
    // The line names the answering user, the verdict and then the user who asked. Each name is the
    // c_str of a temporary that lives until the statement ends; a pointer kept beyond it would
    // dangle.
    CGameApp::AddChatText(FormatText(" <c=%d>%s%s%s的退出请求 \r\n", kNoticeColour,
                                     UserName(answer.header.userId).c_str(), answer.yes ? "答应" : "拒绝",
                                     UserName(answer.askingUserId).c_str())
                              .c_str());
}

void CZiPaiNotify::OnPlayersUpdate(const NotifyRecord& record) { CGameNotify::OnPlayersUpdate(record); }

void CZiPaiNotify::OnServerClosed(const NotifyRecord& record)
{
    CGameNotify::OnServerClosed(record);
    CZiPaiApp* app = GetZiPaiApp();
    const std::int32_t chair = record.Word(4);
    // A refused body shows no box and leaves the window open.
    if (!app || !record.Has(0, kLeftTableSize) || chair < 0 || chair >= kSeatCount)
        return Refuse(kNoteServerClosed, record);
    CWnd* main = AfxGetMainWnd();
    if (main)
        main->SetForegroundWindow();
    const std::string name = app->GetSeatDisplayName(chair);
    // A non-zero word 8 selects the forced-exit text with its penalty. Changes arrive negative and
    // are shown positive: word 24 = -500 and word 20 = -3 read as 500两,3分.
    const std::string text =
        record.Word(8) ? FormatText("%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                                    Lost(record.Word(24)), Lost(record.Word(20)))
                       : FormatText("%s 已经离开，游戏结束。", name.c_str());
    app->ShowTimedBox(text.c_str(), kBoxSeconds, kBoxStyle);
    // Asked for again because the window may have gone while the box was up. The close is posted,
    // not sent, so this handler returns before the window handles it.
    if ((main = AfxGetMainWnd()) != nullptr)
        main->PostMessage(WM_CLOSE);
}

void CZiPaiNotify::OnChatText(const NotifyRecord& record)
{
    // Without a scene only the voice is missing; the framework has already had the text.
    CGameNotify::OnChatText(record);
    if (TableScene* scene = Scene())
        scene->PlayPhraseVoice(record.data, record.length);
}

void CZiPaiNotify::OnTableChat(const NotifyRecord& record)
{
    CGameNotify::OnTableChat(record);
    if (TableScene* scene = Scene())
        scene->PlayPhraseVoice2(record.data, record.length);
}
