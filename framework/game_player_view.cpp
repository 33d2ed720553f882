/*
 * Shows the people at the user's table in a report list, refreshes their values and handles
 * painting and clicks. Rows are created in OnUserSatDown alone, and each carries its user id as
 * item data, by which later updates, drawing and clicks find the user. WM_GAME_ENTERED builds the
 * columns before it fills the rows, since cells are written by column name. Most values shown come
 * from the application's user records; the table result and silver handlers write those records
 * first and then refresh the row. In a room with hidden tables a seated player gets only the own
 * row.
 */
#include "framework/game_player_view.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "brx/utilities.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/gbk_text.h"
#include "platform/base/ini_file.h"
#include "platform/gui/gdi.h"

IMPLEMENT_DYNAMIC(CGamePlayerView, CGameFormView)

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS;
// The two layouts hold the same five columns in a different order. Cells are reached by name, so
// order and width may change freely, but a heading must stay equal to its constant below or its
// values are no longer written.
constexpr const char* kSilverRoomColumns = "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|";
constexpr const char* kOtherRoomColumns = "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|";
constexpr const char* kNameColumn = "用户名";
constexpr const char* kLevelColumn = "级别";
constexpr const char* kScoreColumn = "积分";
constexpr const char* kSilverColumn = "银子";
constexpr const char* kWatchedColumn = "旁观对象";

constexpr int kDefaultFriendColour = 8421440;
constexpr int kDefaultKnownColour = 10715996;
constexpr int kDefaultUnwelcomeColour = 3158064;

// Players update (211030): the count, entries of 52 bytes from 20.
constexpr int kUpdateEntriesAt = 20;
constexpr int kUpdateEntrySize = 52;
constexpr int kPeopleAtTable = kSeatCount + kLookerCount;
// The game's table result record.
constexpr int kResultSeatsAt = 8;
// These offsets each start an array indexed by seat, with one 4-byte word a seat: the score of
// seat 2 is at 160 + 8 = 168. The titles at 416 step by kLevelTitleSize instead.
constexpr int kResultScoreAt = 160;
constexpr int kResultSilverAt = 192;
constexpr int kResultScoreChangeAt = 288;
constexpr int kResultSilverChangeAt = 320;
constexpr int kResultLevelAt = 384;
constexpr int kResultTitleAt = 416;
// Silver record (211420): the user, the seat in word 1, the silver at 16.
constexpr int kSilverSeatAt = 4;
constexpr int kSilverNowAt = 16;

// Passing through 32 unsigned bits keeps a negative id from being sign-extended in a 64-bit build.
// Storing and searching must both use this form, and RowUser reverses it.
DWORD_PTR RowData(int userId) { return static_cast<DWORD_PTR>(static_cast<std::uint32_t>(userId)); }

// A text field of a record, cut on a character boundary to leave room for
// its terminator.
std::string FieldCut(const char* field, std::size_t size)
{
    return std::string(field, GbkPrefixLength(field, size, size - 1));
}

// Sums of the record wrap as the server's 32-bit words do.
int WrappingSum(std::int32_t a, std::int32_t b)
{
    // Unsigned addition is defined on overflow where signed addition is not: 2147483647 + 1 gives
    // -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A seated player of a room that hides the tables sees only the own row.
bool SeesOnlyOwnRow(CGameApp& app) { return app.IsHiddenTableRoom() && !app.IsLookerOn(); }

}  // namespace

CGamePlayerView::CGamePlayerView(UINT templateId) : CGameFormView(templateId) {}

CGamePlayerView::~CGamePlayerView() = default;

// --- Creation and layout.

int CGamePlayerView::OnCreate(CREATESTRUCT* cs)
{
    if (CGameFormView::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes the creation of the pane's window fail, so a pane without its list does
    // not come into being.
    if (!CreateList())
        return -1;
    CreateFonts();
    return 0;
}

BOOL CGamePlayerView::CreateList()
{
    // The list starts with an empty rectangle and gets its real size from OnSize.
    if (!m_list.Create(kListStyle, CRect(0, 0, 0, 0), this, kListId))
        return FALSE;
    m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT);
    // Report view takes its row icons from the small image list, so the portraits go there
    // whatever their size.
    if (CGameApp* app = GetApp())
        m_list.SetImageList(app->IsSmallScreen() ? &app->GetSmallPortraitList() : &app->GetPortraitList(),
                            LVSIL_SMALL);
    // The rows are drawn in the pane's fonts (custom drawing); the list
    // itself keeps the system font.
    return TRUE;
}

void CGamePlayerView::CreateFonts()
{
    LOGFONT font{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // The old font is released first, so this method can be called again on fonts that already
    // exist.
    m_normalFont.DeleteObject();
    m_normalFont.CreateFontIndirect(&font);
    // Only the weight differs, so the own row's bold text keeps the face and height of the other
    // rows.
    font.lfWeight = FW_BOLD;
    m_boldFont.DeleteObject();
    m_boldFont.CreateFontIndirect(&font);
}

void CGamePlayerView::OnSize(UINT type, int cx, int cy)
{
    CGameFormView::OnSize(type, cx, cy);
    // A size message can arrive before OnCreate has made the list.
    if (m_list.m_hWnd)
        m_list.MoveWindow(0, 0, cx, cy);
}

void CGamePlayerView::OnInitialUpdate()
{
    CGameFormView::OnInitialUpdate();
    // The form itself does not scroll; the list fills it and scrolls its own rows.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CGameApp* app = GetApp();
    if (!app)
        return;
    const std::string file = app->GetUserDataPath();
    // A key absent from the user's file gives the default colour.
    m_friendColor = GetPrivateProfileInt("PLAYER", "FriendColor", kDefaultFriendColour, file.c_str());
    m_knownColor = GetPrivateProfileInt("PLAYER", "KnowColor", kDefaultKnownColour, file.c_str());
    m_unwelcomeColor = GetPrivateProfileInt("PLAYER", "UnwelcomeColor", kDefaultUnwelcomeColour, file.c_str());
}

void CGamePlayerView::SetupColumns()
{
    CGameApp* app = GetApp();
    m_list.SetColumnSpec(app && app->IsSilverRoom() ? kSilverRoomColumns : kOtherRoomColumns);
    m_list.BuildColumns();
    // OnCustomDraw uses the three relation colours only while this is non-zero. Each entry into a
    // game resets it, so a derived view that wants them must set it after this call.
    m_relationColouring = 0;
}

LRESULT CGamePlayerView::OnGameEntered()
{
    CGameApp* app = GetApp();
    if (!app || !m_list.m_hWnd)
        return 0;
    // Columns come before rows because SetCell drops a value whose column it cannot find.
    SetupColumns();
    m_list.DeleteAllItems();
    // Empty places need no test here: OnUserSatDown skips a record with user id 0 or no name.
    for (int chair = 0; chair < kSeatCount; ++chair)
        OnUserSatDown(*app->GetSeatRecord(chair));
    for (int index = 0; index < kLookerCount; ++index)
        OnUserSatDown(*app->GetLookerRecord(index));
    return 0;
}

// --- Rows.

int CGamePlayerView::RowUser(int row) const
{
    return row >= 0 && row < m_list.GetItemCount() ? static_cast<int>(static_cast<std::uint32_t>(m_list.GetItemData(row)))
                                                   : -1;
}

int CGamePlayerView::FindRow(int userId) const { return m_list.m_hWnd ? m_list.FindItemByData(RowData(userId)) : -1; }

void CGamePlayerView::SetCell(int row, const char* column, const std::string& text)
{
    const int at = m_list.FindColumn(column);
    if (row >= 0 && at >= 0)
        m_list.SetItemText(row, at, text.c_str());
}

std::string CGamePlayerView::GetCell(int row, const char* column) const
{
    const int at = m_list.FindColumn(column);
    return row >= 0 && at >= 0 ? m_list.GetItemText(row, at) : std::string();
}

void CGamePlayerView::ShowValues(int row, const UserRecord& user)
{
    SetCell(row, kLevelColumn, FieldCut(user.levelTitle, sizeof user.levelTitle));
    SetCell(row, kScoreColumn, FormatInt(user.score));
    SetCell(row, kSilverColumn, FormatInt(user.silver));
}

void CGamePlayerView::OnUserSatDown(const UserRecord& user)
{
    CGameApp* app = GetApp();
    if (!app || !m_list.m_hWnd)
        return;
    // In a hidden-table room this keeps the others from getting a row at all, so later lookups by
    // their id find nothing to refresh.
    if (SeesOnlyOwnRow(*app) && user.userId != app->GetUserId())
        return;
    const std::string name = FieldCut(user.name, sizeof user.name);
    if (user.userId == 0 || name.empty())
        return;
    // A user who sits down again or changes chair is first taken out, so nobody has two rows and
    // the new row lands in the right place. The row count below must be read after this.
    if (const int old = FindRow(user.userId); old >= 0)
        m_list.DeleteItem(old);
    // Players by chair, then lookers-on in the order they came.
    int at = m_list.GetItemCount();
    // The new row goes before the first looker-on or higher chair. With rows for chairs 0 and 2
    // and then a looker-on, chair 1 goes in at row 1 and chair 3 at row 2. A row whose user has no
    // chair (-1) and is not looking on is passed over.
    if (!user.lookerOn) {
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            const int other = RowUser(row);
            const int chair = app->GetUserChair(other);
            if (app->IsUserLookerOn(other) || (chair != -1 && chair > user.chair)) {
                at = row;
                break;
            }
        }
    }
    // A looker-on's row has no portrait; -1 stands for no image.
    const int image = user.lookerOn ? -1 : app->GetPortraitIndex(user.portrait);
    const int row = m_list.InsertItem(at, name.c_str(), image);
    if (row < 0)
        return;
    ShowValues(row, user);
    // Until this is set FindRow cannot find the row.
    m_list.SetItemData(row, RowData(user.userId));
    // For a looker-on, chair is the seat being watched, so the name comes from that seat.
    if (user.lookerOn)
        SetCell(row, kWatchedColumn, app->GetSeatUserName(user.chair));
}

void CGamePlayerView::OnLookerOnJoined(const UserRecord& user) { OnUserSatDown(user); }

void CGamePlayerView::OnUserLeftTable(const UserRecord& user)
{
    // Only the row goes. The user set is left alone, unlike when a looker-on leaves.
    if (const int row = FindRow(user.userId); row >= 0)
        m_list.DeleteItem(row);
}

void CGamePlayerView::OnLookerOnLeft(UserRecord& user)
{
    // The row and the user set are both reached by the record's id, so this must run before the
    // record is zeroed below.
    if (const int row = FindRow(user.userId); row >= 0) {
        m_list.DeleteItem(row);
        m_userSet.erase(user.userId);
    }
    // The looker-on's place in the application's table is free again.
    std::memset(&user, 0, sizeof user);
}

// Keeps the columns and puts back the seated players only. Lookers-on get a row again when they
// are next reported to the pane.
void CGamePlayerView::RebuildSeats()
{
    CGameApp* app = GetApp();
    if (!app || !m_list.m_hWnd)
        return;
    m_list.DeleteAllItems();
    for (int chair = 0; chair < kSeatCount; ++chair)
        OnUserSatDown(*app->GetSeatRecord(chair));
}

void CGamePlayerView::OnRandomTable() { RebuildSeats(); }

void CGamePlayerView::OnTableChanged(const NotifyRecord&) { RebuildSeats(); }

// --- Values.

void CGamePlayerView::OnPlayersUpdate(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    // The entries the body holds, no more than the table's people.
    int n = record.Word(0);
    if (n < 0)
        return;
    // Only whole entries count: a body of 130 bytes has 110 behind the header, which holds 2, so a
    // stated count of 5 is cut to 2.
    const int fit = record.length > kUpdateEntriesAt ? (record.length - kUpdateEntriesAt) / kUpdateEntrySize : 0;
    n = std::min({n, fit, kPeopleAtTable});
    const int own = app->GetUserId();
    for (int i = 0; i < n; ++i) {
        const int userId = record.Word(kUpdateEntriesAt + i * kUpdateEntrySize);
        // The entry's index is compared with the own chair, so in a hidden-table room only the
        // entry at that position, carrying the own id, is used.
        if (SeesOnlyOwnRow(*app) && (i != app->GetChairNo() || userId != own))
            continue;
        // Only the id is taken from the entry; the values shown come from the application's
        // record. That record must therefore be brought up to date before the pane is told.
        const UserRecord* user = app->FindUser(userId);
        const int row = FindRow(userId);
        if (user && row >= 0)
            ShowValues(row, *user);
    }
}

void CGamePlayerView::OnSeatResults(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    // A negative count runs no pass of the loop.
    const int count = std::min(record.Word(kResultSeatsAt), kSeatCount);
    for (int seat = 0; seat < count; ++seat) {
        // The seat's title is the last of its fields in the record.
        if (!record.Has(kResultTitleAt + seat * kLevelTitleSize, kLevelTitleSize))
            break;
        UserRecord* user = app->GetSeatRecord(seat);
        if (!user || user->userId == 0)
            continue;
        // This skip stands before the writes, so the other players' records keep their old values
        // too, not just their rows.
        if (SeesOnlyOwnRow(*app) && (seat != app->GetChairNo() || user->userId != app->GetUserId()))
            continue;
        user->level = record.Word(kResultLevelAt + 4 * seat);
        CopyGbkText(user->levelTitle, sizeof user->levelTitle,
                    reinterpret_cast<const char*>(record.data + kResultTitleAt + seat * kLevelTitleSize),
                    kLevelTitleSize);
        // The record carries a base and a change for each seat: 500 and -120 store 380. The same
        // holds for silver.
        user->score = WrappingSum(record.Word(kResultScoreAt + 4 * seat), record.Word(kResultScoreChangeAt + 4 * seat));
        user->silver =
            WrappingSum(record.Word(kResultSilverAt + 4 * seat), record.Word(kResultSilverChangeAt + 4 * seat));
        if (const int row = FindRow(user->userId); row >= 0)
            ShowValues(row, *user);
    }
}

void CGamePlayerView::OnSilverChanged(const NotifyRecord& record)
{
    CGameApp* app = GetApp();
    if (!app)
        return;
    const int userId = record.Word(0);
    UserRecord* seat = app->GetSeatRecord(record.Word(kSilverSeatAt));
    // Seat and user id must agree, so a record about someone no longer in that seat changes
    // nothing.
    if (!seat || seat->userId == 0 || seat->userId != userId || !record.Has(kSilverNowAt, 4))
        return;
    // The record carries the new amount, not a difference, so it replaces the old one.
    seat->silver = record.Word(kSilverNowAt);
    if (const int row = FindRow(userId); row >= 0)
        SetCell(row, kSilverColumn, FormatInt(seat->silver));
}

// --- Drawing and clicks.

LRESULT CGamePlayerView::OnCustomDraw(NMLVCUSTOMDRAW* draw)
{
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    // For an item this value has the same bits as CDRF_NOTIFYSUBITEMDRAW, so the one return asks
    // for the rows first and then for their cells.
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        CGameApp* app = GetApp();
        const int userId = static_cast<int>(static_cast<std::uint32_t>(draw->nmcd.lItemlParam));
        const bool own = app && userId == app->GetUserId();
        ::SelectObject(draw->nmcd.hdc, own ? m_boldFont.m_hObject : m_normalFont.m_hObject);
        // The own row keeps the normal colour. For others the first match wins: a friend who is
        // also a known user gets the friend colour.
        if (m_relationColouring && app && !own) {
            if (app->IsFriendUser(userId))
                draw->clrText = m_friendColor;
            else if (app->IsKnownUser(userId))
                draw->clrText = m_knownColor;
            else if (app->IsUnwelcomeUser(userId))
                draw->clrText = m_unwelcomeColor;
        }
        // Tells the list that another font was selected into its device context, so that it draws
        // the cell with it.
        return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
    }
}

void CGamePlayerView::PutInChat(const std::string& name)
{
    CGameFrameWnd* frame = GetGameFrame();
    CWnd* chat = frame ? frame->GetChatView() : nullptr;
    if (!chat || !chat->m_hWnd)
        return;
    const std::string input = name + ",";
    // The message must be sent, not posted: it carries a pointer to a local string that is gone
    // once this method returns.
    chat->SendMessage(WM_CHAT_SETINPUT, reinterpret_cast<WPARAM>(input.c_str()));
}

void CGamePlayerView::PutNameInChat(int row)
{
    // Also catches the -1 that GetNextItem gives when no row has the focus.
    if (row >= 0 && row < m_list.GetItemCount())
        PutInChat(GetCell(row, kNameColumn));
}

void CGamePlayerView::ShowUserDetails(int row)
{
    CGameApp* app = GetApp();
    CWnd* main = AfxGetMainWnd();
    const int userId = RowUser(row);
    if (!app || userId == -1)
        return;
    ::PostMessage(app->GetLobbyWnd(), WM_LOBBY_USERINFO, reinterpret_cast<WPARAM>(main ? main->m_hWnd : nullptr),
                  static_cast<LPARAM>(userId));
}

BOOL CGamePlayerView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->idFrom != kListId)
        return CGameFormView::OnNotify(wParam, lParam, result);
    switch (header->code) {
    case NM_CUSTOMDRAW:
        // The notification counts as handled even when the caller passes no place for the result.
        if (result)
            *result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        return TRUE;
    case NM_CLICK:
        // The item in the notification only tells whether a row was hit; the row used is the
        // focused one.
        if (reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem >= 0)
            PutNameInChat(m_list.GetNextItem(-1, LVNI_FOCUSED));
        return TRUE;
    // The list reports a single click before a double click, so the name has already gone into the
    // chat input by now.
    case NM_DBLCLK:
        if (reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem >= 0) {
            m_menuRow = m_list.GetNextItem(-1, LVNI_FOCUSED);
            // The id is kept beside the row because row numbers shift when people come and go.
            m_menuUser = RowUser(m_menuRow);
            ShowUserDetails(m_menuRow);
        }
        return TRUE;
    default: return CGameFormView::OnNotify(wParam, lParam, result);
    }
}

LRESULT CGamePlayerView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled here in full; the base class does not see this message.
    if (message == WM_GAME_ENTERED)
        return OnGameEntered();
    return CGameFormView::WindowProc(message, wParam, lParam);
}
