// The framework's link to the game server: a socket engine that connects
// once, directly or through the proxy the lobby's settings name, sends the
// greeting and then carries synchronous requests with per-request time-outs
// and reply texts. Server notifications go from the socket thread to the
// communication thread, not through this class. Used from the
// user-interface thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "brx/packet_codec.h"
#include "brx/proxy_socket.h"
#include "brx/socket_engine.h"
#include "framework/request_records.h"
#include "framework/user_records.h"

class CGameApp;

struct RequestStatistics {
    std::uint32_t totalMs = 0;
    std::uint32_t replies = 0;
    std::uint32_t longestMs = 0;
};

struct ProxySettings {
    int useProxy = 0;
    int port = 1080;
    int kind = kProxySocks5;
    char host[32] = {};
    char user[32] = {};
    char password[32] = {};
};

// The greeting that opens every connection, sent with its terminating zero.
extern const char kGreeting[];
constexpr int kGreetingSize = 21;

// Reply data from Request belongs to the caller: free it with this.
void FreeReplyData(BYTE* data);
struct ReplyDataDeleter {
    void operator()(BYTE* data) const { FreeReplyData(data); }
};
using ReplyData = std::unique_ptr<BYTE, ReplyDataDeleter>;

// A reply as the framework's requests read it: the code, the data (freed
// with the reply) and its length.
struct ServerReply {
    int code = 0;
    int length = 0;
    ReplyData data;
    // Word index of the data, when the data holds it.
    bool Word(int index, std::int32_t* out) const;
};

class CGameConnection : public SocketEngine {
public:
    // The codec is set later by SetupCodec; the game passes nulls.
    CGameConnection(const BYTE* key, int keyBits, int cipherFlags, int compressFlags);
    ~CGameConnection() override;

    virtual int SetupCodec();
    virtual int Disconnect();
    virtual int Connect(const char* serverName, const char* host, int port, int* proxyFailed);
    virtual std::string GetProxyHost() const { return m_proxy.host; }
    virtual void SetNotifyThread(DWORD threadId) { m_notifyThread = threadId; }
    virtual void ReadProxySettings(const char* iniPath);
    // Sends the request and, when replyExpected, waits for its reply; see the
    // .cpp for the result, the codes and the texts.
    virtual int Request(std::string& text, int requestId, int* length, const void* data, int* replyCode,
                        BYTE** replyData, int replyExpected);
    virtual int GetRequestTimeout(int requestId);
    virtual void GetReplyText(std::string& text, int replyCode);
    virtual CGameApp* GetApp();

    // --- The framework's requests.
    virtual int QueryHandRunning();
    virtual int QueryTableState();
    virtual int CheckVersion(std::string& text, int* serverMajor, int* serverMinor);
    virtual int Enter(std::string& text);
    virtual int SendStart(std::string& text);
    virtual int LeaveTable(int userId, int chair);
    virtual int AskLeave(std::string& text, int userId, int chair);
    virtual int SendChat(const char* chatText);
    virtual int SendTableChat(const char* chatText);
    virtual int CallPlayer(int userId);
    virtual int SendValue(int value);
    virtual int SendNetStats();
    virtual int FillEnterRecord(EnterRecord* record);
    virtual int FillEnterExtension(SeatEntry* entry);
    virtual int OnEnterData(const BYTE* data, int length);
    virtual int StartGame(std::string& text);
    virtual int ChangeTable(std::string& text);
    virtual int JoinRandomTable(std::string& text);
    virtual int OpenSafeBox(std::string& text, BYTE result[kSafeBoxResultSize]);
    virtual int SaveSilver(std::string& text, int* amount, int* replyCode);
    virtual int TakeSilver(std::string& text, int amount, int protection);
    virtual int QuerySafeBox(std::string& text, BYTE result[kSafeBoxQuerySize], int* replyCode);
    virtual void GetSafeBoxReplyText(std::string& text, int replyCode);
    virtual void GetAccountReplyText(std::string& text, int replyCode);
    virtual int QueryWelfareConfig(std::string& text, int value, WelfareConfig* config);
    virtual int ClaimWelfare(std::string& text, int value, int place, int* amount);

    const ProxySettings& GetProxySettings() const { return m_proxy; }
    const RequestStatistics& GetStatistics() const { return m_statistics; }
    int GetConnectedPort() const { return m_serverPort; }
    std::string GetConnectedHost() const { return m_serverHost; }

protected:
    DWORD WaitForReply(DWORD count, const HANDLE* handles, DWORD milliseconds) override;

private:
    int Exchange(std::string& text, int requestId, const void* record, int size, ServerReply* reply,
                 int replyExpected = 1);
    int SendHeaderRequest(std::string& text, int requestId, ServerReply* reply, int replyExpected = 1);
    int SendChatRecord(int requestId, const char* chatText);
    int SafeBoxExchange(std::string& text, int requestId, BYTE* result, int size, int* replyCode);
    int OnStartReply(const ServerReply& reply);
    RequestHeader MakeHeader();

    int m_serverPort = 0;
    char m_serverName[32] = {};
    char m_serverHost[32] = {};
    ProxySettings m_proxy;
    DWORD m_notifyThread = 0;
    BlockingProxySocket m_proxySocket;
    RequestStatistics m_statistics;
    BYTE m_codecKey[kCodecKeySize] = {};
};
