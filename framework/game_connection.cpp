/*
 * Opens the server connection and turns each request into a blocking call that yields a result, a
 * reply code, a text for the player and the reply's data. SetupCodec, ReadProxySettings and
 * SetNotifyThread come before Connect, which uses the proxy settings and the thread id as they
 * stand at that moment. Request takes its time limit from GetRequestTimeout and its wording for
 * known codes from GetReplyText; both are virtual, so a derived class can change them. The request
 * statistics build up over the object's life and are not reset by a new connection.
 */
#include "framework/game_connection.h"

#include <cstring>

#include "framework/game_app.h"
#include "framework/gbk_text.h"
#include "framework/key_settings.h"
#include "platform/base/clock.h"
#include "platform/base/ini_file.h"
#include "platform/core/message_queue.h"
#include "platform/gui/wait_window.h"

const char kGreeting[] = "Hello! Table Lounge.";
// Connect sends kGreetingSize bytes, so the count must match the array: 20 characters and the
// terminating zero make 21.
static_assert(sizeof kGreeting == kGreetingSize);

namespace {

constexpr int kConnectSeconds = 10;
constexpr int kAttachSeconds = 5;
constexpr DWORD kGreetingTimeoutMs = 10000;
constexpr int kAesFlags = 0x100;
constexpr int kDefaultTimeoutSeconds = 10;

}  // namespace

void FreeReplyData(BYTE* data)
{
    // Wrapping the pointer in an otherwise empty record lets the message queue's own release
    // function free what it allocated.
    MessageRecord record{};
    record.data = data;
    FreeMessageData(&record);
}

CGameConnection::CGameConnection(const BYTE* key, int keyBits, int cipherFlags, int compressFlags)
    : SocketEngine(key, keyBits, cipherFlags, compressFlags, 1, kMaxChunk)
{
}

CGameConnection::~CGameConnection()
{
    // The socket thread uses the key and the engine: ended before they go.
    Disconnect();
    std::memset(m_codecKey, 0, sizeof m_codecKey);
}

CGameApp* CGameConnection::GetApp() { return GetGameApp(); }

int CGameConnection::SetupCodec()
{
    CGameApp* app = GetApp();
    const std::string ini = app ? app->GetProductIniPath() : std::string();
    ReadCodecKey(ini.c_str(), m_codecKey);
    return SetCodec(m_codecKey, 128, kAesFlags, 0);
}

int CGameConnection::Disconnect()
{
    // Both are closed because the descriptor may sit in either: the proxy socket owns it until
    // Connect detaches it for the engine.
    m_proxySocket.Close();
    Close();
    return 1;
}

// Missing entries give a direct connection, port 1080 and SOCKS5. The strings are cut to their
// buffers, so a host, user or password keeps at most 31 bytes.
void CGameConnection::ReadProxySettings(const char* iniPath)
{
    m_proxy.useProxy = static_cast<int>(GetPrivateProfileInt("PROXY", "Need", 0, iniPath));
    m_proxy.port = static_cast<int>(GetPrivateProfileInt("PROXY", "Port", 1080, iniPath));
    m_proxy.kind = static_cast<int>(GetPrivateProfileInt("PROXY", "Sock", kProxySocks5, iniPath));
    GetPrivateProfileString("PROXY", "Host", "", m_proxy.host, sizeof m_proxy.host, iniPath);
    GetPrivateProfileString("PROXY", "User", "", m_proxy.user, sizeof m_proxy.user, iniPath);
    GetPrivateProfileString("PROXY", "pwd", "", m_proxy.password, sizeof m_proxy.password, iniPath);
}

// proxyFailed is set to 1 only when the connection through the proxy fails and is never cleared
// here, so the caller sets it to 0 first. A failed direct connection or a failed attach shows in
// the result alone.
int CGameConnection::Connect(const char* serverName, const char* host, int port, int* proxyFailed)
{
    CWaitCursor wait;
    // The old connection goes first, so a failed attempt leaves none open.
    Close();
    const BYTE* greeting = reinterpret_cast<const BYTE*>(kGreeting);
    int result = 0;
    if (!m_proxy.useProxy) {
        result = SocketEngine::Connect(host, port, kConnectSeconds, nullptr, m_notifyThread, 0, greeting,
                                       kGreetingSize, kGreetingTimeoutMs, 0);
    } else {
        if (!m_proxySocket.BlockingConnect(host, unsigned(port), m_proxy.kind, m_proxy.host, m_proxy.port,
                                           m_proxy.user, m_proxy.password, kConnectSeconds)) {
            if (proxyFailed)
                *proxyFailed = 1;
            return 0;
        }
        // The descriptor becomes the engine's to close.
        result = Attach(m_proxySocket.Detach(), nullptr, m_notifyThread, 0, greeting, kGreetingSize,
                        kGreetingTimeoutMs, nullptr, 0, kAttachSeconds);
    }
    // The stored server name, host and port change only on success; after a failure they still
    // describe the last server reached.
    if (result) {
        m_serverPort = port;
        CopyGbkText(m_serverName, sizeof m_serverName, serverName);
        CopyGbkText(m_serverHost, sizeof m_serverHost, host);
    }
    return result;
}

int CGameConnection::GetRequestTimeout(int requestId)
{
    switch (requestId) {
    case kReqEnter:
    case kReqWelfareClaim:
    case kReqWelfareConfig:
        return 30;
    case kReqVersion:
        return 15;
    case kReqAskLeave:
    case kReqHandRunning:
        return 5;
    default:
        return kDefaultTimeoutSeconds;
    }
}

// A code that is not listed leaves the text as the caller passed it, so a caller that shows the
// text should clear it beforehand.
void CGameConnection::GetReplyText(std::string& text, int replyCode)
{
    switch (replyCode) {
    case 1000: text = "对象不存在。"; break;
    case 1001: text = "对象已存在。"; break;
    case 1010: text = "请求处理失败。"; break;
    case 10000: text = "不支持的请求。"; break;
    case 210008: text = "用户认证失败。"; break;
    case 210010: text = "游戏还没有准备好,请稍候再旁观。"; break;
    case 210020: text = "没有空余的旁观位置。"; break;
    case 210060:
    case 210070:
    case 210078: text = "进入游戏失败，请重新开始。"; break;
    default: break;
    }
}

// A result of 1 means that the exchange worked, not that the server agreed: the caller must still
// check replyCode. On entry length is the size of data, on return that of the reply; a null length
// sends no data bytes. Data returned through replyData belongs to the caller.
int CGameConnection::Request(std::string& text, int requestId, int* length, const void* data, int* replyCode,
                             BYTE** replyData, int replyExpected)
{
    CWaitCursor wait;
    int ownLength = 0, ownCode = 0;
    BYTE* ownData = nullptr;
    // Null outputs are pointed at locals, so the code below can write through them without
    // testing.
    length = length ? length : &ownLength;
    replyCode = replyCode ? replyCode : &ownCode;
    replyData = replyData ? replyData : &ownData;
    *replyData = nullptr;
    if (!IsConnected()) {
        *replyCode = kReplyNotConnected;
        text = "与服务器连接断开。";
        *length = 0;
        return 0;
    }
    MessageRecord request{};
    request.head[1] = static_cast<DWORD>(requestId);
    request.length = *length;
    request.data = static_cast<unsigned char*>(const_cast<void*>(data));
    MessageContext context{};
    context.socket = static_cast<DWORD>(GetSocket());
    context.replyExpected = replyExpected ? 1 : 0;
    MessageRecord reply{};
    // The limit is in seconds and the engine wants milliseconds: 30 becomes 30000.
    const DWORD timeoutMs = static_cast<DWORD>(GetRequestTimeout(requestId)) * 1000u;
    const DWORD start = GetTickCount();
    int timedOut = 0;
    if (!SendRequest(&context, &request, &reply, &timedOut, timeoutMs, 0, 0, 1)) {
        FreeMessageData(&reply);
        if (timedOut) {
            *replyCode = kReplyTimedOut;
            text = "请求处理超时。";
        } else {
            *replyCode = 0;  // no reply came: nothing went out whole
            text = "请求发送失败。";
        }
        *length = 0;
        return 0;
    }
    // With no reply wanted, success means only that the request was sent, and the statistics leave
    // it out.
    if (!replyExpected) {
        *replyCode = 0;
        *length = 0;
        return 1;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
    // gives 512 ms.
    const DWORD elapsed = GetTickCount() - start;
    m_statistics.replies += 1;
    m_statistics.totalMs += elapsed;
    if (elapsed > m_statistics.longestMs)
        m_statistics.longestMs = elapsed;

    *length = reply.length;
    *replyCode = static_cast<int>(MessageId(reply));
    // Here the body is the server's message to the player, so the call counts as failed and hands
    // out no data, though replyCode keeps the code.
    if (*replyCode == kReplyText) {
        // A text without a terminator: bounded by its length.
        text = FieldText(reinterpret_cast<const char*>(reply.data), reply.data ? std::size_t(reply.length) : 0);
        FreeMessageData(&reply);
        *length = 0;
        return 0;
    }
    *replyData = reply.data;
    // The caller did not ask for the data, so it is freed here; length still tells its size.
    if (replyData == &ownData)
        FreeReplyData(ownData);
    GetReplyText(text, *replyCode);
    return 1;
}

DWORD CGameConnection::WaitForReply(DWORD count, const HANDLE* handles, DWORD milliseconds)
{
    // The status window keeps painting while the user-interface thread waits.
    CWnd* status = platform::GetWaitStatusWindow();
    // The repainting wait is used only when the calling thread owns the status window, since a
    // thread can handle messages only for its own windows.
    if (status && GetWindowThreadProcessId(status->m_hWnd, nullptr) == GetCurrentThreadId())
        return platform::WaitRepaintingStatus(count, handles, milliseconds);
    return SocketEngine::WaitForReply(count, handles, milliseconds);
}
