// The framework's requests to the game server: each fills its record, sends
// it with its request id and reads the reply, never past the reply's end.
#include <cstdio>
#include <cstring>

#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "framework/gbk_text.h"
#include "framework/text_format.h"

namespace {

CGameTableView* TablePane()
{
    CGameFrameWnd* frame = GetGameFrame();
    return frame ? frame->GetTableView() : nullptr;
}

}  // namespace

// Without an application object the header is all zeros, and the callers send it as it is.
RequestHeader CGameConnection::MakeHeader()
{
    CGameApp* app = GetApp();
    if (!app)
        return RequestHeader{};
    return RequestHeader{app->GetUserId(), app->GetRoomId(), app->GetTableNo(), app->GetChairNo()};
}

// Reads the 32-bit word at a zero-based index, in the machine's byte order. The whole word must
// lie inside the reply: index 1 needs 8 bytes, so a length of 7 fails and leaves out unchanged.
// The copy goes through memcpy because the reply bytes need not be aligned for an int.
bool ServerReply::Word(int index, std::int32_t* out) const
{
    if (!data || length < 0 || (index + 1) * 4 > length)
        return false;
    std::memcpy(out, data.get() + index * 4, 4);
    return true;
}

// The common path of the requests here. The length field does two jobs: it goes in holding the
// size of the request and is read afterwards as the length of the reply. It therefore says nothing
// by itself about received data, which is why readers also test the data pointer. The callers take
// a result of 0 as failure.
int CGameConnection::Exchange(std::string& text, int requestId, const void* record, int size, ServerReply* reply,
                              int replyExpected)
{
    reply->length = size;
    BYTE* data = nullptr;
    const int result = Request(text, requestId, &reply->length, record, &reply->code, &data, replyExpected);
    // The reply object takes ownership of the returned buffer, so callers may return at any point
    // without freeing it.
    reply->data.reset(data);
    return result;
}

// A request of the header padded to 32 bytes.
int CGameConnection::SendHeaderRequest(std::string& text, int requestId, ServerReply* reply, int replyExpected)
{
    PaddedHeaderRecord record{};
    record.header = MakeHeader();
    return Exchange(text, requestId, &record, sizeof record, reply, replyExpected);
}

// Returns 1 only for the code that reports a running hand; a failed exchange and any other code
// both give 0.
int CGameConnection::QueryHandRunning()
{
    std::string text;
    ServerReply reply;
    if (!SendHeaderRequest(text, kReqHandRunning, &reply))
        return 0;
    // The first word of the reply carries the room options. They are stored whatever the reply
    // code is, so this query also refreshes the application's state.
    std::int32_t options = 0;
    CGameApp* app = GetApp();
    if (app && reply.Word(0, &options))
        app->SetRoomOptions(options);
    return reply.code == kReplyHandRunning ? 1 : 0;
}

// Copies the state into the game's buffer through OnEnterData, so the result is 1 only if a
// complete state record was taken.
int CGameConnection::QueryTableState()
{
    std::string text;
    ServerReply reply;
    if (!SendHeaderRequest(text, kReqTableState, &reply) || reply.code != kReplyOk || !reply.data)
        return 0;
    return OnEnterData(reply.data.get(), reply.length);
}

// Returns 1 only when both numbers match. Otherwise text holds the reason, and at most one of the
// output numbers is written: the major one for a newer major version, the minor one for a newer
// minor version. The others stay as the caller set them.
int CGameConnection::CheckVersion(std::string& text, int* serverMajor, int* serverMinor)
{
    ServerReply reply;
    std::int32_t major = 0, minor = 0;
    if (!Exchange(text, kReqVersion, nullptr, 0, &reply) || !reply.Word(0, &major) || !reply.Word(1, &minor)) {
        text = "服务器繁忙，请稍候再试。";
        return 0;
    }
    CGameApp* app = GetApp();
    const int clientMajor = app ? app->GetVersionMajor() : 0;
    const int clientMinor = app ? app->GetVersionMinor() : 0;
    if (major == clientMajor && minor == clientMinor)
        return 1;
    // The order of the tests matters. For a client at 3.5, a server at 4.0 must be caught here,
    // because its lower minor number would otherwise match the next branch. A server at 3.4 or 2.9
    // counts as being updated, and 3.6 reaches the last branch.
    if (major > clientMajor) {
        text = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
        if (serverMajor)
            *serverMajor = major;
    } else if (major < clientMajor || minor < clientMinor) {
        text = "服务正在更新中，请稍候再试。";
    } else {
        text = "您的游戏程序需要更新。";
        if (serverMinor)
            *serverMinor = minor;
    }
    return 0;
}

// The record is cleared before the user is looked up, so a failure leaves a user id of 0. Enter
// relies on that instead of the return value.
int CGameConnection::FillEnterRecord(EnterRecord* record)
{
    *record = EnterRecord{};
    CGameApp* app = GetApp();
    const UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
    if (!own)
        return 0;
    record->userId = own->userId;
    record->flags = own->flags;
    record->gameId = app->GetGameId();
    record->roomId = app->GetRoomId();
    record->tableNo = app->GetTableNo();
    record->chair = app->GetChairNo();
    GetMachineId(record->machineId);
    record->lookerOn = app->IsLookerOn();
    record->enterValue = app->GetEnterValue();
    record->enterFlags = app->GetEnterFlags();
    return 1;
}

// Clears the entry first, so an unknown user leaves an empty extension behind.
int CGameConnection::FillEnterExtension(SeatEntry* entry)
{
    *entry = SeatEntry{};
    CGameApp* app = GetApp();
    const UserRecord* own = app ? app->FindUser(app->GetUserId()) : nullptr;
    if (!own)
        return 0;
    app->FillSeatEntryFromUser(entry, *own);
    return 1;
}

int CGameConnection::OnEnterData(const BYTE* data, int length)
{
    // Only a whole state record goes into the game's buffer, which holds one.
    CGameApp* app = GetApp();
    BYTE* buffer = app ? app->GetGameBuffer() : nullptr;
    // The length must match exactly; a shorter or a longer record leaves the buffer as it was.
    if (!data || length != kGameStateSize || !buffer)
        return 0;
    std::memcpy(buffer, data, kGameStateSize);
    return 1;
}

// Builds the record and its extension, sends one or both, and then acts on the reply. Two codes
// count as success: one may bring the table state, the other brings seat data for UpdateSeats. Any
// other code returns 0.
int CGameConnection::Enter(std::string& text)
{
    // The extension directly follows the record, so a single pointer serves both forms of the
    // request and only the size differs. The assertion below fixes the combined layout at 244
    // bytes.
    struct {
        EnterRecord record;
        SeatEntry extension;
    } request{};
    static_assert(sizeof request == 244);
    FillEnterRecord(&request.record);
    FillEnterExtension(&request.extension);
    if (request.record.userId == 0) {
        text = "对象不存在。";
        return 0;
    }
    // The user id is not 0 here, and FillEnterRecord sets it only when the application exists, so
    // the pointer needs no test.
    CGameApp* app = GetApp();
    const int size = app->IsEnterExtended() ? int(sizeof request) : int(sizeof request.record);
    ServerReply reply;
    if (!Exchange(text, kReqEnter, &request, size, &reply))
        return 0;
    if (reply.code == kReplyEntered) {
        if (CGameTableView* pane = TablePane())
            pane->InitAutoLeave();
        // The flag tells the game to lay out a running hand: only when the
        // hand's state was taken, and only for a seated user.
        const int taken = reply.data ? OnEnterData(reply.data.get(), reply.length) : 0;
        app->SetGameInProgress(taken && !app->IsLookerOn() ? 1 : 0);
        return 1;
    }
    if (reply.code == kReplyEnteredSeats) {
        app->UpdateSeats(reply.data.get(), reply.length);
        return 1;
    }
    return 0;
}

// Only the outcome of the exchange is returned; the reply itself is not examined. The 0 is passed
// on as replyExpected.
int CGameConnection::SendStart(std::string& text)
{
    text.clear();
    ServerReply reply;
    return SendHeaderRequest(text, kReqSendStart, &reply, 0);
}

namespace {

// Describes who leaves and who reports it. If user 7 reports the leaving of user 9, userId is 9,
// other is 1 and ownUserId is 7; for user 7's own leaving, other is 0. Both table fields come from
// the application, so the leaver is taken to be at the own table.
LeaveRecord MakeLeave(CGameApp& app, int userId, int chair)
{
    LeaveRecord record{};
    record.userId = userId;
    record.roomId = app.GetRoomId();
    record.tableNo = app.GetTableNo();
    record.chair = chair;
    record.other = userId != app.GetUserId() ? 1 : 0;
    record.ownTableNo = app.GetTableNo();
    record.ownChair = app.GetChairNo();
    record.ownUserId = app.GetUserId();
    GetMachineId(record.machineId);
    return record;
}

}  // namespace

// The error text stays local, so a caller learns of a failure only through the 0.
int CGameConnection::LeaveTable(int userId, int chair)
{
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    const LeaveRecord record = MakeLeave(*app, userId, chair);
    std::string text;
    ServerReply reply;
    return Exchange(text, kReqLeave, &record, sizeof record, &reply, 0);
}

// The result is the reverse of what the name may suggest: 1 means the server objects, with the
// reason in text. A 0 covers both no objection and a failed exchange, so it does not prove that
// the server agreed.
int CGameConnection::AskLeave(std::string& text, int userId, int chair)
{
    text.clear();
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    const LeaveRecord record = MakeLeave(*app, userId, chair);
    ServerReply reply;
    if (!Exchange(text, kReqAskLeave, &record, sizeof record, &reply))
        return 0;
    if (reply.code == kReplyKeepPlaying) {
        text = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
        return 1;
    }
    if (reply.code == kReplyLeaveWait) {
        // The server refuses either way; without its word the wait reads 0.
        std::int32_t seconds = 0;
        reply.Word(0, &seconds);
        text = FormatText("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", seconds);
        return 1;
    }
    return 0;
}

// Both chat requests use the same record and differ only in the request id. The copy is given the
// size of the text field as its limit.
int CGameConnection::SendChatRecord(int requestId, const char* chatText)
{
    ChatRecord record{};
    record.header = MakeHeader();
    GetMachineId(record.machineId);
    CopyGbkText(record.text, sizeof record.text, chatText);
    std::string text;
    ServerReply reply;
    return Exchange(text, requestId, &record, sizeof record, &reply, 0);
}

int CGameConnection::SendChat(const char* chatText) { return SendChatRecord(kReqChat, chatText); }

int CGameConnection::SendTableChat(const char* chatText) { return SendChatRecord(kReqTableChat, chatText); }

int CGameConnection::CallPlayer(int userId)
{
    CGameApp* app = GetApp();
    CallPlayerRecord record{};
    record.header = MakeHeader();
    record.userId = userId;
    // The chair is -1 when there is no application to look it up.
    record.chair = app ? app->GetUserChair(userId) : -1;
    std::string text;
    ServerReply reply;
    return Exchange(text, kReqCallPlayer, &record, sizeof record, &reply, 0);
}

int CGameConnection::SendValue(int value)
{
    ValueRecord record{};
    record.header = MakeHeader();
    record.value = value;
    std::string text;
    ServerReply reply;
    return Exchange(text, kReqValue, &record, sizeof record, &reply, 0);
}

// Reports the request times gathered since the last call, with the average and the longest each
// capped at 60000 ms. The average is a whole number: 1000 ms over 3 replies gives 333. With no
// replies it is 0, which also avoids a division by zero.
int CGameConnection::SendNetStats()
{
    constexpr std::uint32_t kCapMs = 60000;
    CGameApp* app = GetApp();
    NetStatsRecord record{};
    record.userId = app ? app->GetUserId() : 0;
    const std::uint32_t average = m_statistics.replies ? m_statistics.totalMs / m_statistics.replies : 0;
    record.averageMs = average > kCapMs ? kCapMs : average;
    record.longestMs = m_statistics.longestMs > kCapMs ? kCapMs : m_statistics.longestMs;
    // The counters are cleared before the exchange, so a new period begins even if sending fails,
    // and whatever this exchange adds belongs to the next report.
    m_statistics = RequestStatistics{};
    std::string text;
    ServerReply reply;
    return Exchange(text, kReqNetStats, &record, sizeof record, &reply, 0);
}

// The replies that start a hand (or a seat at a random table) share their
// handling: 10 starts it, the two silver codes prompt.
int CGameConnection::OnStartReply(const ServerReply& reply)
{
    CGameApp* app = GetApp();
    switch (reply.code) {
    case kReplyOk:
        // The start counts as successful even when there is no table pane whose timer could be
        // stopped.
        if (CGameTableView* pane = TablePane())
            pane->StopAutoLeaveTimer();
        return 1;
    // The application gets the raw reply bytes for its prompt. The result is still 0, as for an
    // unknown code, because no hand was started.
    case kReplySilverLow:
        if (app)
            app->OnSilverTooLow(reply.data.get(), reply.length);
        return 0;
    case kReplySilverHigh:
        if (app)
            app->OnSilverTooHigh(reply.data.get(), reply.length);
        return 0;
    default:
        return 0;
    }
}

// A failed exchange gives 0 without reaching OnStartReply, so no prompt appears in that case.
int CGameConnection::StartGame(std::string& text)
{
    text.clear();
    ServerReply reply;
    return SendHeaderRequest(text, kReqStartGame, &reply) ? OnStartReply(reply) : 0;
}

int CGameConnection::ChangeTable(std::string& text)
{
    text.clear();
    CGameApp* app = GetApp();
    ServerReply reply;
    // The conditions are tested from left to right, so nothing is sent for a looker-on.
    if (!app || app->IsLookerOn() || !SendHeaderRequest(text, kReqChangeTable, &reply))
        return 0;
    if (reply.code == kReplyOk)
        return 1;
    if (reply.code == kReplyChangeTooOften) {
        // The line carries chat markup and goes straight into the chat. It also stays in text, so
        // a caller that adds text to the chat would show it twice.
        text = " <z=qf系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
        CGameApp::AddChatText(text.c_str());
    }
    return 0;
}

int CGameConnection::JoinRandomTable(std::string& text)
{
    text.clear();
    CGameApp* app = GetApp();
    // Both room properties are required, and a looker-on is turned away; in these cases nothing is
    // sent and text stays empty.
    if (!app || app->IsLookerOn() || !app->IsRandomTableRoom() || !app->IsAutoLeaveRoom())
        return 0;
    ServerReply reply;
    return SendHeaderRequest(text, kReqRandomTable, &reply) ? OnStartReply(reply) : 0;
}

namespace {

SafeBoxRecord MakeSafeBox(CGameApp& app)
{
    SafeBoxRecord record{};
    record.userId = app.GetUserId();
    record.gameId = app.GetGameId();
    GetMachineId(record.machineId);
    return record;
}

// Shared by both directions of a transfer. The protection field stays 0 here, and TakeSilver sets
// it afterwards.
TransferRecord MakeTransfer(CGameApp& app, int amount, int direction)
{
    TransferRecord record{};
    record.userId = app.GetUserId();
    record.gameId = app.GetGameId();
    record.roomId = app.GetRoomId();
    record.tableNo = app.GetTableNo();
    record.chair = app.GetChairNo();
    record.amount = amount;
    GetMachineId(record.machineId);
    const UserRecord* own = app.FindUser(app.GetUserId());
    // The silver comes from the application's own user record and is 0 if that record is not
    // found.
    record.seatSilver = own ? own->silver : 0;
    record.direction = direction;
    return record;
}

}  // namespace

// A safe-box record whose reply of 10 hands over size bytes.
int CGameConnection::SafeBoxExchange(std::string& text, int requestId, BYTE* result, int size, int* replyCode)
{
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    const SafeBoxRecord record = MakeSafeBox(*app);
    ServerReply reply;
    if (!Exchange(text, requestId, &record, sizeof record, &reply))
        return 0;
    // The code is handed out before success is tested, so the caller also sees the codes of
    // refusals.
    if (replyCode)
        *replyCode = reply.code;
    // Extra bytes beyond size are ignored. A reply of 10 with too few bytes leaves result
    // untouched and falls through to the general failure text.
    if (reply.code == kReplyOk && reply.data && reply.length >= size) {
        std::memcpy(result, reply.data.get(), std::size_t(size));
        return 1;
    }
    GetSafeBoxReplyText(text, reply.code);
    return 0;
}

int CGameConnection::OpenSafeBox(std::string& text, BYTE result[kSafeBoxResultSize])
{
    // This text stands when the request is not made at all, for example for a looker-on.
    text = "保险箱打开失败。";
    CGameApp* app = GetApp();
    if (!app || app->IsLookerOn())
        return 0;
    return SafeBoxExchange(text, kReqSafeBoxOpen, result, kSafeBoxResultSize, nullptr);
}

// A reply code of 0 afterwards means that no exchange succeeded. Unlike OpenSafeBox, this does not
// turn a looker-on away.
int CGameConnection::QuerySafeBox(std::string& text, BYTE result[kSafeBoxQuerySize], int* replyCode)
{
    text.clear();
    if (replyCode)
        *replyCode = 0;
    return SafeBoxExchange(text, kReqSafeBoxQuery, result, kSafeBoxQuerySize, replyCode);
}

// The amount is both input and output: it gives the silver to save and, for one refusal, receives
// the sum that would be allowed. Callers can recognise that case by the reply code.
int CGameConnection::SaveSilver(std::string& text, int* amount, int* replyCode)
{
    text.clear();
    int ownCode = 0, ownAmount = 0;
    // Null pointers are redirected to local variables, so the code below can read and write both
    // without testing. A null amount therefore asks for a transfer of 0.
    replyCode = replyCode ? replyCode : &ownCode;
    amount = amount ? amount : &ownAmount;
    *replyCode = 0;
    CGameApp* app = GetApp();
    if (!app || !app->CanUseSafeBox())
        return 0;
    const TransferRecord record = MakeTransfer(*app, *amount, kTransferToSafeBox);
    ServerReply reply;
    if (!Exchange(text, kReqSilverSave, &record, sizeof record, &reply))
        return 0;
    *replyCode = reply.code;
    // Some refusals carry numbers for their message. If the reply is too short for them, the case
    // breaks out to the general text below instead of showing a made-up 0.
    std::int32_t w0 = 0, w1 = 0;
    const bool one = reply.Word(0, &w0);
    const bool two = one && reply.Word(1, &w1);
    const std::string name = app->GetGameName();
    switch (reply.code) {
    case kReplyOk:
        return 1;
    case 60042: text = FormatText("系统禁止在【%s】里存放银子。", name.c_str()); return 0;
    case 60005: text = "您的划帐数额超过现在拥有的金额。"; return 0;
    case 211422: text = "正在玩的游戏不能划帐。"; return 0;
    case 211421: text = "已经准备的游戏不能划帐。"; return 0;
    case 211424:
        if (!one)
            break;
        text = FormatText("低于房间最低银子限制【%d两】。", w0);
        return 0;
    case 60070:
        if (!one)
            break;
        text = FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", w0);
        return 0;
    case 60071:
        if (!one)
            break;
        text = FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", w0);
        return 0;
    case 60092:
        if (!two)
            break;
        // With words of 5000 and 1000, the message allows 4000 and keeps at least 1000. The amount
        // becomes 4000, but the result is still 0, since nothing was transferred.
        text = FormatText("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)",
                          w0 - w1, w1);
        *amount = w0 - w1;
        return 0;
    default:
        break;
    }
    GetSafeBoxReplyText(text, reply.code);
    return 0;
}

// Moves silver from the safe box into the game. Code 60005 has another wording here than in
// SaveSilver, because the shortage is on the other side.
int CGameConnection::TakeSilver(std::string& text, int amount, int protection)
{
    text.clear();
    CGameApp* app = GetApp();
    if (!app || !app->CanUseSafeBox())
        return 0;
    TransferRecord record = MakeTransfer(*app, amount, kTransferToGame);
    record.protection = protection;
    ServerReply reply;
    if (!Exchange(text, kReqSilverTake, &record, sizeof record, &reply))
        return 0;
    std::int32_t w[4] = {};
    int words = 0;
    // Counts the complete leading words, at most 4: a reply of 10 bytes gives 2. The cases below
    // compare this count with what their message needs.
    while (words < 4 && reply.Word(words, &w[words]))
        ++words;
    const std::string name = app->GetGameName();
    switch (reply.code) {
    case kReplyOk: text = "银子已经成功划入您指定的游戏。"; return 1;
    case 60042: text = FormatText("系统禁止在【%s】里存放银子。", name.c_str()); return 0;
    case 60005: text = "您的保险箱里的银子不够。"; return 0;
    // This code means a wrong protection answer here but an invalid parameter in
    // GetAccountReplyText, so the texts of the two methods cannot simply be merged.
    case 1011: text = "保护密码计算结果错误。"; return 0;
    case 211422: text = "正在玩的游戏不能划帐。"; return 0;
    case 211421: text = "已经准备的游戏不能划帐。"; return 0;
    case 60029: text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; return 0;
    case 211425:
        if (words < 1)
            break;
        text = FormatText("高于房间最高银子限制【%d两】。", w[0]);
        return 0;
    case 60086: {
        if (words < 2)
            break;
        // With 800 used of a limit of 1000, the rest is 200. At 1000 used the rest is 0 and the
        // text for an exhausted limit is chosen.
        const int used = w[0], limit = w[1], rest = limit - used;
        if (rest < 1)
            text = FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。",
                              name.c_str(), limit);
        else
            text = FormatText("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", name.c_str(),
                              limit, rest);
        return 0;
    }
    case 60095: {
        if (words < 4)
            break;
        // Joins two words into a 64-bit number, low word first. The casts to unsigned keep a low
        // word with its top bit set from spreading into the high half: a low word of -1 and a high
        // word of 0 give 4294967295, not -1.
        auto wide = [](std::int32_t low, std::int32_t high) {
            return static_cast<long long>(std::uint64_t(std::uint32_t(low)) | std::uint64_t(std::uint32_t(high)) << 32);
        };
        const long long used = wide(w[0], w[1]), limit = wide(w[2], w[3]), rest = limit - used;
        if (rest <= 0)
            text = FormatText("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。", limit);
        else
            text = FormatText("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。", limit,
                              rest);
        return 0;
    }
    default:
        break;
    }
    GetSafeBoxReplyText(text, reply.code);
    return 0;
}

// Text is replaced for every code, since unknown ones get the general failure message. Callers
// must handle the codes with a wording of their own first.
void CGameConnection::GetSafeBoxReplyText(std::string& text, int replyCode)
{
    switch (replyCode) {
    case 60017: text = "该功能暂不支持。"; break;
    case 60019: text = "非常抱歉，系统正在维护中，请稍候再操作。"; break;
    case 60023: text = "与服务器连接已经断开。"; break;
    case 60027: text = "请求失败，请您重新登录大厅进行身份验证。"; break;
    case 60038: text = "密码位数不正确。"; break;
    case 60039: text = "请先登录游戏大厅。"; break;
    case 60040: text = "对不起，此房间已关闭，请到别的房间。"; break;
    case 60050: text = "该房间暂时关闭，请换一个房间。"; break;
    case 60078: text = "房间未开放。"; break;
    case 60087: text = "服务器繁忙！"; break;
    case 60101: text = "帐户已被禁用，请与管理员联系。"; break;
    default: text = "操作失败！"; break;
    }
}

void CGameConnection::GetAccountReplyText(std::string& text, int replyCode)
{
    switch (replyCode) {
    case 1000: text = "对象不存在。"; break;
    case 1001: text = "对象已存在。"; break;
    case 1010: text = "请求处理失败。"; break;
    case 1011: text = "无效的参数。"; break;
    case 1020: text = "密码错误。"; break;
    case 10000: text = "不支持的请求。"; break;
    case 60017: text = "该功能暂不支持。"; break;
    case 60019: text = "非常抱歉，系统正在维护中，请稍候再操作。"; break;
    case 60021: text = "密码太简单，容易被盗号，请换一个密码。"; break;
    case 60023: text = "与服务器连接已经断开。"; break;
    case 60027: text = "请求失败，请您重新登录大厅进行身份验证。"; break;
    case 60035: text = "没有许可！"; break;
    case 60038: text = "密码位数不正确。"; break;
    case 60039: text = "请先登录游戏大厅。"; break;
    case 60040: text = "对不起，此房间已关闭，请到别的房间。"; break;
    case 60043: text = "用户名位数不正确。"; break;
    case 60050: text = "该房间暂时关闭，请换一个房间。"; break;
    case 60060: text = "身份证号码无效，请准确输入您本人的身份证号码。"; break;
    case 60061: text = "真实姓名无效，请准确输入您本人的真实姓名。"; break;
    case 60078: text = "房间未开放。"; break;
    case 60087: text = "服务器繁忙！"; break;
    case 60101: text = "帐户已被禁用，请与管理员联系。"; break;
    // An unknown code leaves text as the caller passed it, unlike GetSafeBoxReplyText, so a
    // fallback has to be set beforehand.
    default: break;
    }
}

// The caller's block is written only after the code and the length have been checked. A null
// config still tells whether the request succeeded.
int CGameConnection::QueryWelfareConfig(std::string& text, int value, WelfareConfig* config)
{
    text.clear();
    WelfareConfigRequest record{};
    record.header = MakeHeader();
    record.value = value;
    ServerReply reply;
    if (!Exchange(text, kReqWelfareConfig, &record, sizeof record, &reply) || reply.code != kReplyOk ||
        !reply.data || reply.length < kWelfareConfigSize)
        return 0;
    if (config)
        std::memcpy(config->bytes, reply.data.get(), kWelfareConfigSize);
    return 1;
}

int CGameConnection::ClaimWelfare(std::string& text, int value, int place, int* amount)
{
    text.clear();
    int ownAmount = 0;
    amount = amount ? amount : &ownAmount;
    *amount = 0;
    CGameApp* app = GetApp();
    // Only 0 and 1 are accepted as place; other values return 0 without a request.
    if (!app || app->IsLookerOn() || (place != 0 && place != 1))
        return 0;
    WelfareClaimRecord record{};
    record.header = MakeHeader();
    const UserRecord* own = app->FindUser(app->GetUserId());
    // If the own user record is missing, the name stays empty and the claim is still sent.
    if (own)
        CopyGbkText(record.userName, sizeof record.userName, own->name, sizeof own->name);
    record.value = value;
    record.place = place;
    ServerReply reply;
    std::int32_t given = 0;
    // A reply of success without a readable first word counts as a failure, so the amount stays 0
    // whenever the result is 0.
    if (!Exchange(text, kReqWelfareClaim, &record, sizeof record, &reply) || reply.code != kReplyOk ||
        !reply.Word(0, &given))
        return 0;
    *amount = given;
    return 1;
}
