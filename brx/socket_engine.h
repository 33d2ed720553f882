// The library's TCP client: one socket, a socket thread that receives,
// reassembles and decodes frames, a map of peer connections with their
// framing state, and the codec settings of what it sends. Requests block
// their caller until the reply or a time-out; every other incoming message is
// posted to the owner as WM_NET_NOTIFY (wParam MessageContext*, lParam
// MessageRecord*, both the receiver's to free with FreeDecodedMessage). A lost
// connection or a broken stream arrives the same way as a made-up record with
// message id 1 (closed) or 2 (error).
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "brx/frame.h"
#include "brx/message_record.h"
#include "platform/base/sync.h"
#include "platform/base/win_types.h"

struct sockaddr_in;

constexpr UINT WM_NET_NOTIFY = WM_USER + 1001;  // 2025
constexpr int kInvalidSocket = -1;

// Message windows need no class on this platform; kept for the start-up
// sequence, which registers it before any engine connects.
int RegisterSocketWindowClass();
void UnregisterSocketWindowClass();

// IPv4 only; an empty host gives the any address. False for a host of more
// than 127 characters or one that does not resolve.
int ResolveAddress(const char* host, int port, sockaddr_in* out);
int IsSocketConnected(int socket);

struct SocketConnection;

class SocketEngine {
public:
    SocketEngine(const BYTE* key, int keyBits, int cipherFlags, int compressFlags, int alwaysCrc, int maximumChunk);
    virtual ~SocketEngine();
    SocketEngine(const SocketEngine&) = delete;
    SocketEngine& operator=(const SocketEngine&) = delete;

    // Connects (connectTimeout in seconds), sends the greeting as one
    // length-prefixed block unless the peer is to speak first, starts the
    // socket thread. Returns 1, or 0 with the engine idle again.
    virtual int Connect(const char* host, int port, int connectTimeout, HWND ownerWindow, DWORD ownerThread,
                        int awaitGreeting, const BYTE* greeting, int greetingLength, DWORD greetingTimeoutMs,
                        int socketKind);
    // Takes over a connected socket (it becomes the engine's to close, also on failure).
    virtual int Attach(int socket, HWND ownerWindow, DWORD ownerThread, int awaitGreeting, const BYTE* greeting,
                       int greetingLength, DWORD greetingTimeoutMs, const char* host, int port, int connectTimeout);
    // Ends the socket thread (and waits for it), closes the socket, ends any
    // waiting request and removes the connections. Harmless when idle.
    virtual void Close();

    // Sends one message; when its context expects a reply, waits up to
    // timeoutMs for the reply with the same serial, which then belongs to the
    // caller (free its data with FreeMessageData). cipherFlags and
    // compressFlags 0 mean the engine's own.
    virtual int SendRequest(const MessageContext* context, const MessageRecord* request, MessageRecord* reply,
                            int* timedOut, DWORD timeoutMs, int cipherFlags, int compressFlags, int crcFlag,
                            const char* host = nullptr, int port = 0);

    virtual int GetSocket() const;
    virtual LONG GetSocketId() const;
    virtual void SetSocketId(LONG id);
    virtual int IsConnected() const;
    // The key is not copied: it must outlive the engine. Set before Connect.
    virtual int SetCodec(const BYTE* key, int keyBits, int cipherFlags, int compressFlags);

    // Totals since the connection was made.
    LONG BytesReceived() const;
    LONG ReadEvents() const;

protected:
    // Nonzero keeps received bytes out of the connection's receive buffer.
    virtual int FilterReceived(SocketConnection* connection, const BYTE* bytes, int count);
    // How SendRequest waits for its reply: WaitForMultipleObjects (any of
    // them). An owner whose thread must keep something alive meanwhile
    // (a status window) waits its own way, with the same result.
    virtual DWORD WaitForReply(DWORD count, const HANDLE* handles, DWORD milliseconds);

private:
    struct Sink;
    int Create(int socket, HWND ownerWindow, DWORD ownerThread, int awaitGreeting, const BYTE* greeting,
               int greetingLength, DWORD greetingTimeoutMs, const char* host, int port, int connectTimeout,
               bool attach);
    int ConnectSocket(const char* host, int port, int timeoutSeconds);
    int AddConnection(const char* host, int port);
    std::shared_ptr<SocketConnection> FindConnection(const char* host, int port);
    std::shared_ptr<SocketConnection> FirstConnection();
    void CancelAll();
    void RemoveAllConnections();
    int SendRaw(const BYTE* data, int n);
    int SendBuffer(const BYTE* data, unsigned n);
    int WaitGreeting(DWORD milliseconds, const char* host, int port);

    // Socket thread.
    void ThreadMain();
    void OnSocketReady(short revents);
    void DeliverMessage(const BYTE* bytes, unsigned length);
    void DeliverReply(SocketConnection& connection, const BYTE* bytes, unsigned length);
    void NotifyError();
    void NotifyClosed();
    void Notify(DWORD messageId);
    void Post(MessageContext* context, MessageRecord* record);

    int socket_ = kInvalidSocket;
    std::atomic<LONG> socketId_{0};
    const BYTE* key_;
    int keyBits_;
    int cipherFlags_;
    int compressFlags_;
    int alwaysCrc_;
    unsigned maximumChunk_;
    int awaitGreeting_ = 0;
    HWND ownerWindow_ = nullptr;
    DWORD ownerThread_ = 0;
    HANDLE socketThread_ = nullptr;
    DWORD socketThreadId_ = 0;
    HANDLE quitEvent_ = nullptr;
    HANDLE readyEvent_ = nullptr;
    HWND socketWindow_ = nullptr;
    int watch_ = 0;
    bool linkDown_ = false;  // socket thread: closed or reset reported, watch removed
    std::unique_ptr<BYTE[]> receiveBuffer_;  // socket thread's reads
    std::atomic<LONG> bytesReceived_{0};
    std::atomic<LONG> readEvents_{0};
    CRITICAL_SECTION engineLock_;
    std::map<std::string, std::shared_ptr<SocketConnection>> connections_;
    std::atomic<LONG> busy_{0};
};
