// The dispatch of the server's notifications and the handlers that change
// the people at the table: seats taken and left, lookers-on leaving, random
// and moved tables, levels, silver, clothes, membership and seat names.
#include "framework/game_notify.h"

#include <cstddef>
#include <cstring>

#include "brx/log.h"
#include "framework/game_notify_panes.h"
#include "framework/text_format.h"
#include "platform/gui/app.h"

using namespace notify_detail;

namespace {

constexpr int kRandomIdsAt = 12;
constexpr int kRandomEntriesAt = 64;
constexpr int kMoveEntriesAt = 68;
constexpr int kUpdateEntriesAt = 20;
constexpr int kUpdateEntrySize = 52;
constexpr int kUpdateTitleSize = 32;
constexpr int kPeopleAtTable = kSeatCount + kLookerCount;

// Handlers use a chair as a seat index without a further test, so it must pass here first. With 8
// seats, 7 passes and 8 or -1 does not.
bool ValidChair(std::int32_t chair) { return chair >= 0 && chair < kSeatCount; }

// n seat entries of a seat notification: 0 to 8 of them, all in the body,
// each at a chair of the table.
bool SeatEntriesFit(const NotifyRecord& record, std::int32_t n, int entriesAt)
{
    // n is bounded before the multiplication, so a huge count cannot overflow the byte length.
    // Zero is a valid count.
    if (n < 0 || n > kSeatCount || !record.Has(entriesAt, n * int(sizeof(SeatEntry))))
        return false;
    // One bad chair refuses the whole record, before any seat has been written.
    for (int i = 0; i < n; ++i)
        if (!ValidChair(record.Word(entriesAt + i * int(sizeof(SeatEntry)) + int(offsetof(SeatEntry, chair)))))
            return false;
    return true;
}

void Refuse(int id, const NotifyRecord& record)
{
    LogPrintf("notification %d ignored: %d bytes do not hold what it announces", id, record.length);
}

}  // namespace

// The cast goes across from CWnd to the hooks a pane may also derive from. A null pane, or one
// without the hooks, gives null, and the callers then skip it.
ChatPaneHooks* ChatHooksOf(CWnd* pane) { return dynamic_cast<ChatPaneHooks*>(pane); }

PlayerPaneHooks* PlayerHooksOf(CWnd* pane) { return dynamic_cast<PlayerPaneHooks*>(pane); }

CGameFrameWnd* CGameNotify::GetMainFrame()
{
    CWinThread* thread = AfxGetThread();
    return thread ? dynamic_cast<CGameFrameWnd*>(thread->m_pMainWnd) : nullptr;
}

void CGameNotify::OnNotify(int id, const BYTE* data, int length)
{
    // A null body or a negative length becomes an empty record, which a handler that needs a body
    // can reject by its length. The caller frees the data afterwards, so a handler must copy what
    // it keeps.
    const NotifyRecord record{data, data && length > 0 ? length : 0};
    switch (id) {
    case kNotePlayerCalled: OnPlayerCalled(record); break;
    case kNoteChatText: OnChatText(record); break;
    case kNoteServerClosed: OnServerClosed(record); break;
    case kNoteUserLeftTable: OnUserLeftTable(record); break;
    case kNoteUserSatDown: OnUserSatDown(record); break;
    case kNoteLookerOnLeft: OnLookerOnLeft(record); break;
    case kNoteLobbyForward: OnLobbyForward(record); break;
    case kNoteRandomTable: OnRandomTable(record); break;
    case kNotePlayersUpdate: OnPlayersUpdate(record); break;
    case kNoteSilverShort: OnSilverShort(record); break;
    case kNoteScoreShort: OnScoreShort(record); break;
    case kNoteScoreOverLimit: OnScoreOverLimit(record); break;
    case kNoteUserHandLimit: OnUserHandLimit(record); break;
    case kNoteTableHandLimit: OnTableHandLimit(record); break;
    case kNoteOutsideOpenHours: OnOutsideOpenHours(record); break;
    case kNoteTableEndText: OnTableEndText(record); break;
    case kNoteTableChat: OnTableChat(record); break;
    case kNoteFinalResults: OnFinalResults(record); break;
    case kNoteSilverChanged: OnSilverChanged(record); break;
    case kNoteClothesChanged: OnClothesChanged(record); break;
    case kNoteMemberChanged: OnMemberChanged(record); break;
    case kNoteTableChanged: OnTableChanged(record); break;
    case kNoteScoreAmulet: OnScoreAmulet(record); break;
    case kNoteSeatNames: OnSeatNames(record); break;
    case kNoteTableNotice: OnTableNotice(record); break;
    default: break;
    }
}

void CGameNotify::OnServerClosed(const NotifyRecord&)
{
    // Once this is cleared, neither a player's quit through the lobby nor a close timer already
    // running ends the client.
    if (CGameFrameWnd* frame = GetMainFrame())
        frame->SetAutoClose(0);
    if (CGameTableView* table = TablePane())
        table->OnServerClosed();
    if (CGameApp* app = GetGameApp()) {
        app->SetStatusText(nullptr, 0);
        app->CloseConnection();
    }
}

void CGameNotify::OnUserSatDown(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    // Seats stay fixed while a hand runs; a notification that comes then is dropped, not kept for
    // later.
    if (!app || app->IsHandRunning())
        return;
    SeatEntry entry;
    if (!record.Read(0, &entry) || !ValidChair(entry.chair))
        return Refuse(kNoteUserSatDown, record);
    // The record is zeroed before it is filled, so nothing of the chair's last user stays behind.
    // The portrait load comes before the panes are told, as they may draw the user at once.
    UserRecord* seat = app->GetSeatRecord(entry.chair);
    std::memset(seat, 0, sizeof *seat);
    app->FillUserFromSeatEntry(seat, entry);
    app->LoadUserPortrait(entry.portrait);
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnUserSatDown(*seat);
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnUserSatDown(*seat);
    if (CGameTableView* table = TablePane())
        table->OnUserSatDown(*seat);
}

void CGameNotify::OnUserLeftTable(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app || app->IsHandRunning())
        return;
    if (!record.Has(0, 32))
        return Refuse(kNoteUserLeftTable, record);
    const std::int32_t chair = record.Word(4);
    UserRecord* user = app->FindUser(record.Word(0));
    // User, chair and table must all agree with the stored record. A late notification about a
    // user who has since changed table or chair is ignored and cannot empty the new seat.
    if (!user || user->tableNo != record.Word(28) || user->chair != chair)
        return;
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnUserLeftTable(*user);
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnUserLeftTable(*user);
    if (CGameTableView* table = TablePane())
        table->OnUserLeftTable(*user);
    if (app->IsLookerOn() && app->GetChairNo() == chair)
        Notice(FormatText("%s 已经离开，旁观结束。", app->GetSeatDisplayName(chair).c_str()));
    // Cleared last, because the panes are handed this very record and the notice needs the seat's
    // name.
    std::memset(user, 0, sizeof *user);
}

void CGameNotify::OnLookerOnLeft(const NotifyRecord& record)
{
    // A looker-on may leave during a hand, so this handler, unlike those for seats taken and left,
    // has no test for one.
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    if (!record.Has(0, 4))
        return Refuse(kNoteLookerOnLeft, record);
    UserRecord* user = app->FindUser(record.Word(0));
    if (!user)
        return;
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnLookerOnLeft(*user);
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnLookerOnLeft(*user);
    // The place is free whether or not a player list took it back.
    std::memset(user, 0, sizeof *user);
}

void CGameNotify::OnRandomTable(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    const std::int32_t n = record.Word(8);
    // The count is at byte 8 and the entries start at 64. Everything is checked before the first
    // write, so a refused record leaves the old seats in place.
    if (!record.Has(0, kRandomIdsAt) || !SeatEntriesFit(record, n, kRandomEntriesAt))
        return Refuse(kNoteRandomTable, record);
    app->SetSeatsFromRandom(record.data, record.length);
    app->LoadSeatPortraits();
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnRandomTable();
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnRandomTable();
    if (CGameTableView* table = TablePane())
        table->OnRandomTable();
    // What follows the last entry goes to the extra hook: with 3 entries, from byte 64 + 3 *
    // sizeof(SeatEntry). SeatEntriesFit has shown that this offset lies within the body.
    OnRandomTableExtra(record.From(kRandomEntriesAt + n * int(sizeof(SeatEntry))));
}

void CGameNotify::OnTableChanged(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app || app->IsHandRunning())
        return;
    const std::int32_t n = record.Word(16);
    // Here the count is at byte 16 and the entries start at 68; the checks are those of a random
    // table.
    if (!record.Has(0, 20) || !SeatEntriesFit(record, n, kMoveEntriesAt))
        return Refuse(kNoteTableChanged, record);
    app->SetSeatsFromMove(record.data, record.length);
    app->LoadSeatPortraits();
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnTableChanged(record);
    if (CGameTableView* table = TablePane())
        table->OnTableChanged(record);
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnTableChanged(record);
}

void CGameNotify::OnPlayersUpdate(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    const std::int32_t n = record.Word(0);
    // The count may reach kPeopleAtTable, as lookers-on can be updated too. Three entries need 20
    // + 3 * 52 = 176 bytes, and the last starts at 124.
    if (!record.Has(0, 4) || n < 0 || n > kPeopleAtTable || !record.Has(kUpdateEntriesAt, n * kUpdateEntrySize))
        return Refuse(kNotePlayersUpdate, record);
    for (int i = 0; i < n; ++i) {
        const int at = kUpdateEntriesAt + i * kUpdateEntrySize;
        UserRecord* user = app->FindUser(record.Word(at));
        if (!user)
            continue;
        user->score = record.Word(at + 8);
        user->silver = record.Word(at + 12);
        user->level = record.Word(at + 16);
        // Limited on both sides: by the target's size and by the field's 32 bytes, which end the
        // 52-byte entry, so that a title without a terminator does not run into the next one.
        CopyGbkText(user->levelTitle, sizeof user->levelTitle, reinterpret_cast<const char*>(record.data + at + 20),
                    kUpdateTitleSize);
    }
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnPlayersUpdate(record);
}

void CGameNotify::OnSilverChanged(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    if (!record.Has(0, 12))
        return Refuse(kNoteSilverChanged, record);
    const std::int32_t chair = record.Word(4);
    // A change of 0 or an empty chair is nothing to show. The stored silver is not altered here;
    // the panes get the record as it came.
    if (!ValidChair(chair) || record.Word(8) == 0 || app->GetSeatRecord(chair)->userId == 0)
        return;
    if (PlayerPaneHooks* player = PlayerPane())
        player->OnSilverChanged(record);
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnSilverChanged(record);
    if (CGameTableView* table = TablePane())
        table->OnSilverChanged(record);
}

namespace {

// A seat's clothes or membership: when the record changed the user's, the
// table, player and chat panes are told, in this order.
void SeatValueChanged(int id, const NotifyRecord& record, int (CGameApp::*apply)(const SeatValueRecord&),
                      void (CGameTableView::*tableHook)(const NotifyRecord&),
                      void (PlayerPaneHooks::*playerHook)(const NotifyRecord&),
                      void (ChatPaneHooks::*chatHook)(const NotifyRecord&))
{
    CGameApp* app = GetGameApp();
    SeatValueRecord value;
    if (!app)
        return;
    if (!record.Read(0, &value))
        return Refuse(id, record);
    // The setter runs first, so the stored user already has the new value when the panes are told.
    // A zero result ends the matter without a log line.
    if (!(app->*apply)(value))
        return;
    if (CGameTableView* table = TablePane())
        (table->*tableHook)(record);
    if (PlayerPaneHooks* player = PlayerPane())
        (player->*playerHook)(record);
    if (ChatPaneHooks* chat = ChatPane())
        (chat->*chatHook)(record);
}

}  // namespace

void CGameNotify::OnClothesChanged(const NotifyRecord& record)
{
    SeatValueChanged(kNoteClothesChanged, record, &CGameApp::SetUserClothes, &CGameTableView::OnClothesChanged,
                     &PlayerPaneHooks::OnClothesChanged, &ChatPaneHooks::OnClothesChanged);
}

void CGameNotify::OnMemberChanged(const NotifyRecord& record)
{
    SeatValueChanged(kNoteMemberChanged, record, &CGameApp::SetUserMember, &CGameTableView::OnMemberChanged,
                     &PlayerPaneHooks::OnMemberChanged, &ChatPaneHooks::OnMemberChanged);
}

void CGameNotify::OnSeatNames(const NotifyRecord& record)
{
    CGameApp* app = GetGameApp();
    if (!app)
        return;
    // An entry for every seat is required, empty seats included; a shorter body changes no name.
    if (!record.Has(0, kSeatCount * int(sizeof(SeatNameEntry))))
        return Refuse(kNoteSeatNames, record);
    app->SetSeatNames(record.data, record.length);
    if (ChatPaneHooks* chat = ChatPane())
        chat->OnSeatNames();
    if (CGameTableView* table = TablePane())
        table->OnSeatNames();
}
