/*
 * Turns the game's moves, questions and messages into fixed records and sends them over the
 * framework's connection. Every sender here ends in Send, which calls Request, frees the reply and
 * reduces the outcome to a code. Request adds the game's recovery when a move gets no answer. Some
 * senders return the reply code itself and others 1 or 0, so a caller must know which it has
 * called.
 */
#include "client/zipai_connection.h"

#include <algorithm>
#include <cstring>

#include "client/zipai_app.h"
#include "engine/foundation/engine_log.h"
#include "framework/gbk_text.h"

namespace {

constexpr int kGameRequestSeconds = 5;

}  // namespace

CZiPaiConnection::CZiPaiConnection() : CGameConnection(nullptr, 0, 0, 0) {}
CZiPaiConnection::~CZiPaiConnection() = default;

CZiPaiApp* CZiPaiConnection::ZiPaiApp() { return dynamic_cast<CZiPaiApp*>(GetApp()); }

// Used for the records built in this class; the move senders pass on the caller's record with
// whatever header it holds. Without an application the header is all zeros.
RequestHeader CZiPaiConnection::MakeIdentity()
{
    CGameApp* app = GetApp();
    if (!app)
        return RequestHeader{};
    return RequestHeader{app->GetUserId(), app->GetRoomId(), app->GetTableNo(), app->GetChairNo()};
}

// Request draws the line at the same kLastFrameworkRequest, so a new game request needs an id
// above it to get both this time limit and the recovery.
int CZiPaiConnection::GetRequestTimeout(int requestId)
{
    return requestId > kLastFrameworkRequest ? kGameRequestSeconds : CGameConnection::GetRequestTimeout(requestId);
}

// When a game request with an expected reply returns 0, the recovery has already run inside this
// call. The table may have been laid out anew or the program may be closing, so callers must not
// go on with table state they read before it.
int CZiPaiConnection::Request(std::string& text, int requestId, int* length, const void* data, int* replyCode,
                              BYTE** replyData, int replyExpected)
{
    const int result = CGameConnection::Request(text, requestId, length, data, replyCode, replyData, replyExpected);
    if (requestId <= kLastFrameworkRequest || result)
        return result;
    // A move that found no answer leaves this client's table in doubt: the
    // recovery lays it out again from the server's state or closes the
    // program. A one-way request that could not go out only says so.
    if (replyExpected) {
        if (CZiPaiApp* app = ZiPaiApp())
            app->OnNetworkFailure(0);
    }
    return 0;
}

// The flag says whether a reply is expected, and with it whether a failure starts the recovery.
// The length goes in as the record's size and comes back as the reply's.
int CZiPaiConnection::Send(std::string& text, int requestId, const void* record, int size, int flag, int* code,
                           BYTE* replyOut, int replyOutSize)
{
    text.clear();
    int length = size;
    int replyCode = 0;
    BYTE* reply = nullptr;
    const int result = Request(text, requestId, &length, record, &replyCode, &reply, flag);
    if (replyOut) {
        // Clearing first gives a short reply a defined tail: 8 bytes into a 20-byte buffer leave
        // 12 zeros. A longer reply is cut to the buffer, and a failed request leaves only zeros.
        std::memset(replyOut, 0, static_cast<std::size_t>(replyOutSize));
        if (result && reply && length > 0)
            std::memcpy(replyOut, reply, static_cast<std::size_t>(std::min(length, replyOutSize)));
    }
    // The reply buffer is released here on success and failure alike, so callers only ever see the
    // copy.
    FreeReplyData(reply);
    // A failed request overrides any reply code, which lets callers that look only at the code
    // notice it.
    if (code)
        *code = result ? replyCode : kReplyRequestFailed;
    return result;
}

int CZiPaiConnection::SendMove(std::string& text, const MoveRequest& request)
{
    // Only the cards in use are sent: a count of 3 makes the length kMoveHeadSize + 12. The clamp
    // keeps a negative or too large count from giving a length outside the record's card room.
    const int count = std::clamp(request.count, 0, kMoveCardRoom);
    int code = 0;
    Send(text, kReqMove, &request, kMoveHeadSize + 4 * count, 1, &code);
    return code;
}

// The answer lands in a local buffer first, so the caller's buffer changes only when the code is
// kReplyOk. A null reply is allowed when just the outcome matters.
int CZiPaiConnection::SendDraw(std::string& text, const DrawRequest& request, BYTE reply[kDrawReplySize])
{
    int code = 0;
    BYTE data[kDrawReplySize];
    Send(text, kReqDraw, &request, sizeof request, 1, &code, data, sizeof data);
    if (code != kReplyOk)
        return 0;
    if (reply)
        std::memcpy(reply, data, sizeof data);
    return 1;
}

// Returns 1 for kReplyWaitingForSeats as well as kReplyOk; a caller that must tell them apart
// needs the code.
int CZiPaiConnection::SendPeng(std::string& text, const PengRequest& request, int* code)
{
    int c = 0;
    Send(text, kReqPeng, &request, sizeof request, 1, &c);
    if (code)
        *code = c;
    return c == kReplyOk || c == kReplyWaitingForSeats ? 1 : 0;
}

// One-way: the result tells only whether the request went out, and a failure does not start the
// recovery.
int CZiPaiConnection::SendPass(std::string& text, const PassRequest& request)
{
    return Send(text, kReqPass, &request, sizeof request, 0, nullptr);
}

int CZiPaiConnection::SendChi(std::string& text, const ChiRequest& request, int* code)
{
    int c = 0;
    Send(text, kReqChi, &request, sizeof request, 1, &c);
    if (code)
        *code = c;
    return c == kReplyOk || c == kReplyWaitingForSeats ? 1 : 0;
}

// Unlike SendPeng and SendChi, only kReplyOk counts as success here. The request id alone tells
// the different four moves apart, as they share one record.
int CZiPaiConnection::SendFourMove(std::string& text, int requestId, const FourRequest& request, int /*unused*/,
                                   int* code)
{
    int c = 0;
    Send(text, requestId, &request, sizeof request, 1, &c);
    if (code)
        *code = c;
    return c == kReplyOk ? 1 : 0;
}

// Returns the raw reply code, or kReplyRequestFailed when the request itself failed; it must not
// be read as a yes or no.
int CZiPaiConnection::SendHu(std::string& text, const HuRequest& request)
{
    int code = 0;
    Send(text, kReqHu, &request, sizeof request, 1, &code);
    return code;
}

int CZiPaiConnection::SendWatchAsk()
{
    WatchAskRequest record{};
    record.header = MakeIdentity();
    std::string text;
    return Send(text, kReqWatchAsk, &record, sizeof record, 0, nullptr);
}

// Permission to watch and the reply to an exit request share this record and differ only in the
// request id.
int CZiPaiConnection::SendAnswer(int requestId, int askingUserId, int yes)
{
    AnswerRecord record{};
    record.header = MakeIdentity();
    record.askingUserId = askingUserId;
    record.yes = yes;
    std::string text;
    return Send(text, requestId, &record, sizeof record, 0, nullptr);
}

int CZiPaiConnection::SendWatchPermission(int lookerUserId, int allow)
{
    return SendAnswer(kReqWatchPermission, lookerUserId, allow);
}

// The flag is both stored in the record and used as the reply-expected flag, so a nonzero value
// makes a failed message start the recovery.
int CZiPaiConnection::SendMessageRecord(int requestId, int target, int subCode, int length, const void* payload,
                                        int flag)
{
    GameMessage record{};
    record.header = MakeIdentity();
    record.target = target;
    CGameApp* app = GetApp();
    record.gameId = app ? app->GetGameId() : 0;
    record.subCode = subCode;
    record.failureFlag = flag;
    // A null payload counts as length 0 whatever the caller passed, and so does a negative length.
    // Anything over kGameMessagePayloadMax is logged and cut, not refused.
    int n = payload ? std::max(length, 0) : 0;
    if (n > kGameMessagePayloadMax) {
        WriteGameLog("%s", "警告，数据发送超长!");
        n = kGameMessagePayloadMax;
    }
    record.length = static_cast<std::uint16_t>(n);
    if (n)
        std::memcpy(record.payload, payload, static_cast<std::size_t>(n));
    std::string text;
    int code = 0;
    // Only the head and the used part of the payload go out: a 4-byte chair number makes
    // kGameMessageHeadSize + 4.
    Send(text, requestId, &record, kGameMessageHeadSize + n, flag, &code);
    return code;
}

int CZiPaiConnection::SendGameMessage(int target, int subCode, int length, const void* payload, int flag)
{
    return SendMessageRecord(kReqGameMessage, target, subCode, length, payload, flag);
}

int CZiPaiConnection::SendServerMessage(int subCode, int length, const void* payload, int flag)
{
    return SendMessageRecord(kReqServerMessage, -1, subCode, length, payload, flag);
}

int CZiPaiConnection::SendExitAsk(const char* reason)
{
    ExitAskRecord record{};
    record.header = MakeIdentity();
    // The copy is bounded by the field's size; a null reason leaves the field zeroed, and the
    // record goes out at full size either way.
    if (reason)
        CopyGbkText(record.reason, sizeof record.reason, reason);
    std::string text;
    return Send(text, kReqExitAsk, &record, sizeof record, 0, nullptr);
}

int CZiPaiConnection::SendExitReply(int askingUserId, int agree) { return SendAnswer(kReqExitReply, askingUserId, agree); }
