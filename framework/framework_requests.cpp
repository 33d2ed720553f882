// The framework's requests to the game server: each fills its record, sends
// it with its request id and reads the reply, never past the reply's end.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "framework/gbk_text.h"

namespace {

// Word i of a reply, when the reply holds it.
bool ReplyWord(const ReplyData& data, int length, int index, std::int32_t* out)
{
    if (!data || length < 0 || (index + 1) * 4 > length)
        return false;
    std::memcpy(out, data.get() + index * 4, 4);
    return true;
}

CGameTableView* TablePane()
{
    CGameFrameWnd* frame = GetGameFrame();
    return frame ? frame->GetTableView() : nullptr;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

RequestHeader CGameConnection::MakeHeader()
{
    CGameApp* app = GetApp();
    if (!app)
        return RequestHeader{};
    return RequestHeader{app->GetUserId(), app->GetRoomId(), app->GetTableNo(), app->GetChairNo()};
}

// A request of the header padded to 32 bytes.
int CGameConnection::SendHeaderRequest(std::string& text, int requestId, int* replyCode, ReplyData* reply,
                                       int* length, int replyExpected)
{
    PaddedHeaderRecord record{};
    record.header = MakeHeader();
    *length = sizeof record;
    BYTE* data = nullptr;
    int result = Request(text, requestId, length, &record, replyCode, &data, replyExpected);
    reply->reset(data);
    return result;
}

int CGameConnection::QueryHandRunning()
{
    std::string text;
    int code = 0, length = 0;
    ReplyData reply;
    if (!SendHeaderRequest(text, kReqHandRunning, &code, &reply, &length, 1))
        return 0;
    std::int32_t options = 0;
    CGameApp* app = GetApp();
    if (app && ReplyWord(reply, length, 0, &options))
        app->SetRoomOptions(options);
    return code == kReplyHandRunning ? 1 : 0;
}

int CGameConnection::QueryTableState()
{
    std::string text;
    int code = 0, length = 0;
    ReplyData reply;
    if (!SendHeaderRequest(text, kReqTableState, &code, &reply, &length, 1) || code != kReplyOk || !reply)
        return 0;
    return OnEnterData(reply.get(), length);
}

int CGameConnection::CheckVersion(std::string& text, int* serverMajor, int* serverMinor)
{
    int length = 0, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqVersion, &length, nullptr, &code, &data, 1);
    ReplyData reply(data);
    std::int32_t major = 0, minor = 0;
    if (!sent || !ReplyWord(reply, length, 0, &major) || !ReplyWord(reply, length, 1, &minor)) {
        text = "服务器繁忙，请稍候再试。";
        return 0;
    }
    CGameApp* app = GetApp();
    const int clientMajor = app ? app->GetVersionMajor() : 0;
    const int clientMinor = app ? app->GetVersionMinor() : 0;
    if (major == clientMajor && minor == clientMinor)
        return 1;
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
    if (!data || length != kGameStateSize || !buffer)
        return 0;
    std::memcpy(buffer, data, kGameStateSize);
    return 1;
}

int CGameConnection::Enter(std::string& text)
{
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
    CGameApp* app = GetApp();
    int length = app->IsEnterExtended() ? int(sizeof request) : int(sizeof request.record);
    int code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqEnter, &length, &request, &code, &data, 1);
    ReplyData reply(data);
    if (!sent)
        return 0;
    if (code == kReplyEntered) {
        if (CGameTableView* pane = TablePane())
            pane->InitAutoLeave();
        // The flag tells the game to lay out a running hand: only when the
        // hand's state was taken, and only for a seated user.
        const int taken = reply ? OnEnterData(reply.get(), length) : 0;
        app->SetGameInProgress(taken && !app->IsLookerOn() ? 1 : 0);
        return 1;
    }
    if (code == kReplyEnteredSeats) {
        app->UpdateSeats(reply.get(), length);
        return 1;
    }
    return 0;
}

int CGameConnection::SendStart(std::string& text)
{
    text.clear();
    int code = 0, length = 0;
    ReplyData reply;
    return SendHeaderRequest(text, kReqSendStart, &code, &reply, &length, 0);
}

int CGameConnection::LeaveTable(int userId, int chair)
{
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    LeaveRecord record{};
    record.userId = userId;
    record.roomId = app->GetRoomId();
    record.tableNo = app->GetTableNo();
    record.chair = chair;
    record.other = userId != app->GetUserId() ? 1 : 0;
    record.ownTableNo = app->GetTableNo();
    record.ownChair = app->GetChairNo();
    record.ownUserId = app->GetUserId();
    GetMachineId(record.machineId);
    std::string text;
    int length = sizeof record;
    return Request(text, kReqLeave, &length, &record, nullptr, nullptr, 0);
}

int CGameConnection::AskLeave(std::string& text, int userId, int chair)
{
    text.clear();
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    LeaveRecord record{};
    record.userId = userId;
    record.roomId = app->GetRoomId();
    record.tableNo = app->GetTableNo();
    record.chair = chair;
    record.other = userId != app->GetUserId() ? 1 : 0;
    record.ownTableNo = app->GetTableNo();
    record.ownChair = app->GetChairNo();
    record.ownUserId = app->GetUserId();
    GetMachineId(record.machineId);
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqAskLeave, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent)
        return 0;
    if (code == kReplyKeepPlaying) {
        text = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
        return 1;
    }
    if (code == kReplyLeaveWait) {
        // The server refuses either way; without its word the wait reads 0.
        std::int32_t seconds = 0;
        ReplyWord(reply, length, 0, &seconds);
        text = Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", seconds);
        return 1;
    }
    return 0;
}

namespace {

template <class Record>
void FillChat(Record* record, const RequestHeader& header, const char* chatText)
{
    record->header = header;
    GetMachineId(record->machineId);
    CopyGbkText(record->text, sizeof record->text, chatText);
}

}  // namespace

int CGameConnection::SendChat(const char* chatText)
{
    ChatRecord record{};
    FillChat(&record, MakeHeader(), chatText);
    std::string text;
    int length = sizeof record;
    return Request(text, kReqChat, &length, &record, nullptr, nullptr, 0);
}

int CGameConnection::SendTableChat(const char* chatText)
{
    ChatRecord record{};
    FillChat(&record, MakeHeader(), chatText);
    std::string text;
    int length = sizeof record;
    return Request(text, kReqTableChat, &length, &record, nullptr, nullptr, 0);
}

int CGameConnection::CallPlayer(int userId)
{
    CGameApp* app = GetApp();
    CallPlayerRecord record{};
    record.header = MakeHeader();
    record.userId = userId;
    record.chair = app ? app->GetUserChair(userId) : -1;
    std::string text;
    int length = sizeof record;
    return Request(text, kReqCallPlayer, &length, &record, nullptr, nullptr, 0);
}

int CGameConnection::SendValue(int value)
{
    ValueRecord record{};
    record.header = MakeHeader();
    record.value = value;
    std::string text;
    int length = sizeof record;
    return Request(text, kReqValue, &length, &record, nullptr, nullptr, 0);
}

int CGameConnection::SendNetStats()
{
    constexpr std::uint32_t kCapMs = 60000;
    CGameApp* app = GetApp();
    NetStatsRecord record{};
    record.userId = app ? app->GetUserId() : 0;
    const std::uint32_t average = m_statistics.replies ? m_statistics.totalMs / m_statistics.replies : 0;
    record.averageMs = average > kCapMs ? kCapMs : average;
    record.longestMs = m_statistics.longestMs > kCapMs ? kCapMs : m_statistics.longestMs;
    m_statistics = RequestStatistics{};
    std::string text;
    int length = sizeof record;
    return Request(text, kReqNetStats, &length, &record, nullptr, nullptr, 0);
}

int CGameConnection::StartGame(std::string& text)
{
    text.clear();
    int code = 0, length = 0;
    ReplyData reply;
    if (!SendHeaderRequest(text, kReqStartGame, &code, &reply, &length, 1))
        return 0;
    CGameApp* app = GetApp();
    switch (code) {
    case kReplyOk:
        if (CGameTableView* pane = TablePane())
            pane->StopAutoLeaveTimer();
        return 1;
    case kReplySilverLow:
        if (app)
            app->OnSilverTooLow(reply.get(), length);
        return 0;
    case kReplySilverHigh:
        if (app)
            app->OnSilverTooHigh(reply.get(), length);
        return 0;
    default:
        return 0;
    }
}

int CGameConnection::ChangeTable(std::string& text)
{
    text.clear();
    CGameApp* app = GetApp();
    if (!app || app->IsLookerOn())
        return 0;
    int code = 0, length = 0;
    ReplyData reply;
    if (!SendHeaderRequest(text, kReqChangeTable, &code, &reply, &length, 1))
        return 0;
    if (code == kReplyOk)
        return 1;
    if (code == kReplyChangeTooOften) {
        text = " <z=qf系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
        CGameApp::AddChatText(text.c_str());
    }
    return 0;
}

int CGameConnection::JoinRandomTable(std::string& text)
{
    text.clear();
    CGameApp* app = GetApp();
    if (!app || app->IsLookerOn() || !app->IsRandomTableRoom() || !app->IsAutoLeaveRoom())
        return 0;
    int code = 0, length = 0;
    ReplyData reply;
    if (!SendHeaderRequest(text, kReqRandomTable, &code, &reply, &length, 1))
        return 0;
    switch (code) {
    case kReplyOk:
        if (CGameTableView* pane = TablePane())
            pane->StopAutoLeaveTimer();
        return 1;
    case kReplySilverLow:
        app->OnSilverTooLow(reply.get(), length);
        return 0;
    case kReplySilverHigh:
        app->OnSilverTooHigh(reply.get(), length);
        return 0;
    default:
        return 0;
    }
}

int CGameConnection::OpenSafeBox(std::string& text, BYTE result[kSafeBoxResultSize])
{
    text = "保险箱打开失败。";
    CGameApp* app = GetApp();
    if (!app || app->IsLookerOn())
        return 0;
    SafeBoxRecord record{};
    record.userId = app->GetUserId();
    record.gameId = app->GetGameId();
    GetMachineId(record.machineId);
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqSafeBoxOpen, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent)
        return 0;
    if (code == kReplyOk && reply && length >= kSafeBoxResultSize) {
        std::memcpy(result, reply.get(), kSafeBoxResultSize);
        return 1;
    }
    GetSafeBoxReplyText(text, code);
    return 0;
}

int CGameConnection::QuerySafeBox(std::string& text, BYTE result[kSafeBoxQuerySize], int* replyCode)
{
    text.clear();
    int ownCode = 0;
    replyCode = replyCode ? replyCode : &ownCode;
    *replyCode = 0;
    CGameApp* app = GetApp();
    if (!app)
        return 0;
    SafeBoxRecord record{};
    record.userId = app->GetUserId();
    record.gameId = app->GetGameId();
    GetMachineId(record.machineId);
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqSafeBoxQuery, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent)
        return 0;
    *replyCode = code;
    if (code == kReplyOk && reply && length >= kSafeBoxQuerySize) {
        std::memcpy(result, reply.get(), kSafeBoxQuerySize);
        return 1;
    }
    GetSafeBoxReplyText(text, code);
    return 0;
}

namespace {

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
    record.seatSilver = own ? own->silver : 0;
    record.direction = direction;
    return record;
}

}  // namespace

int CGameConnection::SaveSilver(std::string& text, int* amount, int* replyCode)
{
    text.clear();
    int ownCode = 0, ownAmount = 0;
    replyCode = replyCode ? replyCode : &ownCode;
    amount = amount ? amount : &ownAmount;
    *replyCode = 0;
    CGameApp* app = GetApp();
    if (!app || !app->CanUseSafeBox())
        return 0;
    TransferRecord record = MakeTransfer(*app, *amount, kTransferToSafeBox);
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqSilverSave, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent)
        return 0;
    *replyCode = code;
    std::int32_t w0 = 0, w1 = 0;
    const bool one = ReplyWord(reply, length, 0, &w0);
    const bool two = one && ReplyWord(reply, length, 1, &w1);
    const std::string name = app->GetGameName();
    switch (code) {
    case kReplyOk:
        return 1;
    case 60042: text = Format("系统禁止在【%s】里存放银子。", name.c_str()); return 0;
    case 60005: text = "您的划帐数额超过现在拥有的金额。"; return 0;
    case 211422: text = "正在玩的游戏不能划帐。"; return 0;
    case 211421: text = "已经准备的游戏不能划帐。"; return 0;
    case 211424:
        if (!one)
            break;
        text = Format("低于房间最低银子限制【%d两】。", w0);
        return 0;
    case 60070:
        if (!one)
            break;
        text = Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", w0);
        return 0;
    case 60071:
        if (!one)
            break;
        text = Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", w0);
        return 0;
    case 60092:
        if (!two)
            break;
        text = Format("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)",
                      w0 - w1, w1);
        *amount = w0 - w1;
        return 0;
    default:
        break;
    }
    GetSafeBoxReplyText(text, code);
    return 0;
}

int CGameConnection::TakeSilver(std::string& text, int amount, int protection)
{
    text.clear();
    CGameApp* app = GetApp();
    if (!app || !app->CanUseSafeBox())
        return 0;
    TransferRecord record = MakeTransfer(*app, amount, kTransferToGame);
    record.protection = protection;
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqSilverTake, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent)
        return 0;
    std::int32_t w[4] = {};
    int words = 0;
    while (words < 4 && ReplyWord(reply, length, words, &w[words]))
        ++words;
    const std::string name = app->GetGameName();
    switch (code) {
    case kReplyOk: text = "银子已经成功划入您指定的游戏。"; return 1;
    case 60042: text = Format("系统禁止在【%s】里存放银子。", name.c_str()); return 0;
    case 60005: text = "您的保险箱里的银子不够。"; return 0;
    case 1011: text = "保护密码计算结果错误。"; return 0;
    case 211422: text = "正在玩的游戏不能划帐。"; return 0;
    case 211421: text = "已经准备的游戏不能划帐。"; return 0;
    case 60029: text = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"; return 0;
    case 211425:
        if (words < 1)
            break;
        text = Format("高于房间最高银子限制【%d两】。", w[0]);
        return 0;
    case 60086: {
        if (words < 2)
            break;
        const int used = w[0], limit = w[1], rest = limit - used;
        if (rest < 1)
            text = Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。", name.c_str(),
                          limit);
        else
            text = Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", name.c_str(),
                          limit, rest);
        return 0;
    }
    case 60095: {
        if (words < 4)
            break;
        const long long used = static_cast<long long>(std::uint64_t(std::uint32_t(w[0])) |
                                                      std::uint64_t(std::uint32_t(w[1])) << 32);
        const long long limit = static_cast<long long>(std::uint64_t(std::uint32_t(w[2])) |
                                                       std::uint64_t(std::uint32_t(w[3])) << 32);
        const long long rest = limit - used;
        if (rest <= 0)
            text = Format("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。", limit);
        else
            text = Format("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。", limit, rest);
        return 0;
    }
    default:
        break;
    }
    GetSafeBoxReplyText(text, code);
    return 0;
}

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
    default: break;
    }
}

int CGameConnection::QueryWelfareConfig(std::string& text, int value, WelfareConfig* config)
{
    text.clear();
    WelfareConfigRequest record{};
    record.header = MakeHeader();
    record.value = value;
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqWelfareConfig, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent || code != kReplyOk || !reply || length < kWelfareConfigSize)
        return 0;
    if (config)
        std::memcpy(config->bytes, reply.get(), kWelfareConfigSize);
    return 1;
}

int CGameConnection::ClaimWelfare(std::string& text, int value, int place, int* amount)
{
    text.clear();
    int ownAmount = 0;
    amount = amount ? amount : &ownAmount;
    *amount = 0;
    CGameApp* app = GetApp();
    if (!app || app->IsLookerOn() || (place != 0 && place != 1))
        return 0;
    WelfareClaimRecord record{};
    record.header = MakeHeader();
    const UserRecord* own = app->FindUser(app->GetUserId());
    CopyGbkText(record.userName, sizeof record.userName, own ? own->name : "");
    record.value = value;
    record.place = place;
    int length = sizeof record, code = 0;
    BYTE* data = nullptr;
    const int sent = Request(text, kReqWelfareClaim, &length, &record, &code, &data, 1);
    ReplyData reply(data);
    if (!sent || code != kReplyOk)
        return 0;
    std::int32_t given = 0;
    if (!ReplyWord(reply, length, 0, &given))
        return 0;
    *amount = given;
    return 1;
}
