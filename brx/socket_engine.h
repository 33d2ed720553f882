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
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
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
    // Ends the socket thread, closes the socket, ends any waiting request and
    // removes the connections; returns within about 200 ms of the thread's
    // time even while it decodes, leaving whatever the thread or a request
    // still uses to them (the descriptor closes when the last one lets go).
    // Harmless when idle.
    virtual void Close();

    // Sends one message; when its context expects a reply, waits up to
    // timeoutMs for the reply with the same serial, which then belongs to the
    // caller (free its data with FreeMessageData). cipherFlags and
    // compressFlags 0 mean the engine's own.
    virtual int SendRequest(const MessageContext* context, const MessageRecord* request, MessageRecord* reply,
                            int* timedOut, DWORD timeoutMs, int cipherFlags, int compressFlags, int crcFlag,
                            const char* host = nullptr, int port = 0);

    // The connection's descriptor, kInvalidSocket when idle; safe to read on
    // any thread.
    virtual int GetSocket() const;
    virtual LONG GetSocketId() const;
    virtual void SetSocketId(LONG id);
    virtual int IsConnected() const;
    // The key is not copied: it must outlive the engine. Set before Connect.
    virtual int SetCodec(const BYTE* key, int keyBits, int cipherFlags, int compressFlags);

    // Binds the socket being connected to a local address and port (from an
    // overridden ConnectSocket); 0 without a socket.
    virtual int BindSocket(const char* host, int port);

    // Totals since the connection was made.
    LONG BytesReceived() const;
    LONG ReadEvents() const;

protected:
    // Nonzero keeps received bytes out of the connection's receive buffer.
    // Runs on the socket thread.
    virtual int FilterReceived(SocketConnection* connection, const BYTE* bytes, int count);
    // Brings the new socket to its peer (time-out in seconds); when attaching
    // it is connected already. A subclass may bind it first (BindSocket).
    virtual int ConnectSocket(const char* host, int port, int timeoutSeconds, int attach);
    // How SendRequest waits for its reply: WaitForMultipleObjects (any of
    // them). An owner whose thread must keep something alive meanwhile
    // (a status window) waits its own way, with the same result.
    virtual DWORD WaitForReply(DWORD count, const HANDLE* handles, DWORD milliseconds);

private:
    struct Link;
    struct Sink;
    int Create(int socket, HWND ownerWindow, DWORD ownerThread, int awaitGreeting, const BYTE* greeting,
               int greetingLength, DWORD greetingTimeoutMs, const char* host, int port, int connectTimeout,
               bool attach);
    std::shared_ptr<Link> CurrentLink() const;
    int AddConnection(const char* host, int port);
    std::shared_ptr<SocketConnection> FindConnection(const char* host, int port);
    std::shared_ptr<SocketConnection> FirstConnection();
    void CancelAll();
    void RemoveAllConnections();
    void WaitForRequests();
    int WaitGreeting(const Link& link, DWORD milliseconds, const char* host, int port);

    static int SendRaw(const Link& link, const BYTE* data, int n);
    static int SendBuffer(const Link& link, const BYTE* data, unsigned n);

    // Socket thread: everything it touches lives in its Link.
    static void ThreadMain(const std::shared_ptr<Link>& link);
    static void OnSocketReady(Link& link);
    static void DeliverMessage(Link& link, const BYTE* bytes, unsigned length);
    static void DeliverReply(Link& link, SocketConnection& connection, const BYTE* bytes, unsigned length);
    static void Notify(Link& link, DWORD messageId);
    static void Post(Link& link, MessageContext* context, MessageRecord* record);

    std::atomic<LONG> socketId_{0};
    const BYTE* key_;
    int keyBits_;
    int cipherFlags_;
    int compressFlags_;
    int alwaysCrc_;
    unsigned maximumChunk_;
    HANDLE socketThread_ = nullptr;  // the owner's thread only
    DWORD socketThreadId_ = 0;
    mutable CRITICAL_SECTION engineLock_;  // guards link_ and the connection map
    std::shared_ptr<Link> link_;
    std::map<std::string, std::shared_ptr<SocketConnection>> connections_;
    // Requests in progress, waited for by Close.
    std::mutex busyLock_;
    std::condition_variable idle_;
    int busy_ = 0;
};
