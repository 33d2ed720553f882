#include "brx/socket_engine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "brx/packet_codec.h"
#include "platform/base/clock.h"
#include "platform/core/message_queue.h"

// One connection record per peer: its framing state and the last reply.
struct SocketConnection {
    explicit SocketConnection(unsigned maximumChunk) : framing(maximumChunk)
    {
        InitializeCriticalSection(&replyLock);
        InitializeCriticalSection(&sendLock);
        replyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    }
    ~SocketConnection()
    {
        FreeMessageData(&reply);
        CloseHandle(replyEvent);
        DeleteCriticalSection(&sendLock);
        DeleteCriticalSection(&replyLock);
    }
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    volatile LONG cancelled = 0;
    HANDLE replyEvent;
    CRITICAL_SECTION replyLock;  // guards reply and replySerial
    MessageRecord reply{};
    LONG replySerial = 0;        // serial of the request that reply answers
    std::atomic<LONG> replyPosted{0};  // replySerial, readable without the lock
    FramingState framing;
    // One message goes out whole before the next; its buffers are kept, so
    // that large messages do not fetch fresh memory every time.
    CRITICAL_SECTION sendLock;
    ByteBuffer body;
    ByteBuffer chunks;
    ByteBuffer frames;
    // The uncompressed path: the encoded body, the frame heads around it and
    // the pieces that go out as one gathered send.
    std::unique_ptr<BYTE[]> encoded;
    unsigned encodedCapacity = 0;
    ByteBuffer heads;
    std::vector<iovec> pieces;
};

namespace {

// Room for a whole large message's frames in one read: they are cut where
// they lie, and fewer reads mean fewer calls into the system.
constexpr unsigned kReceiveSize = 128 * 1024;
constexpr DWORD kWritableWaitMs = 1000;
constexpr unsigned kMaxKeyHost = 31;
// How long Close waits for the socket thread, and for requests to leave.
constexpr DWORD kThreadEndWaitMs = 200;
constexpr int kRequestsWaitMs = 3000;
constexpr std::size_t kMaxResolveHost = 127;

volatile LONG g_socketIdCounter = 0;

// A reply over loopback may come within a few microseconds: look for it that
// long before going to sleep on the event, which costs a wake-up.
constexpr auto kReplySpin = std::chrono::microseconds(4);

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

class Lock {
public:
    explicit Lock(CRITICAL_SECTION* s) : s_(s) { EnterCriticalSection(s_); }
    ~Lock() { LeaveCriticalSection(s_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION* s_;
};

bool MakeKey(const char* host, int port, std::string* key)
{
    const char* h = host ? host : "";
    if (std::strlen(h) > kMaxKeyHost)
        return false;
    char text[64];
    std::snprintf(text, sizeof text, "%s:%d", h, port);
    *key = text;
    return true;
}

bool SetNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits up to kWritableWaitMs for room to send, in slices so that the quit
// event can end the wait. False: no room, or quitting.
bool WaitWritable(int fd, HANDLE quitEvent)
{
    for (DWORD waited = 0; waited < kWritableWaitMs; waited += 50) {
        if (WaitForSingleObject(quitEvent, 0) == WAIT_OBJECT_0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) == 1 && (p.revents & POLLOUT))
            return true;
    }
    return false;
}

// Sends every piece in order; false when the socket fails, stays full or the
// engine quits.
bool SendPieces(int fd, HANDLE quitEvent, iovec* pieces, std::size_t count)
{
    constexpr std::size_t kMaxPieces = 1024;  // IOV_MAX on Linux
    while (count) {
        msghdr m{};
        m.msg_iov = pieces;
        m.msg_iovlen = count < kMaxPieces ? count : kMaxPieces;
        ssize_t r = ::sendmsg(fd, &m, MSG_NOSIGNAL);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd, quitEvent))
                continue;
            return false;
        }
        auto sent = std::size_t(r);
        while (count && sent >= pieces->iov_len) {
            sent -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count) {
            pieces->iov_base = static_cast<BYTE*>(pieces->iov_base) + sent;
            pieces->iov_len -= sent;
        }
    }
    return true;
}

void CloseHandleIf(HANDLE* h)
{
    if (*h) {
        CloseHandle(*h);
        *h = nullptr;
    }
}

}  // namespace

int RegisterSocketWindowClass() { return 1; }
void UnregisterSocketWindowClass() {}

int ResolveAddress(const char* host, int port, sockaddr_in* out)
{
    if (!out)
        return 0;
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    const char* h = host ? host : "";
    if (*h == 0) {
        out->sin_addr.s_addr = htonl(INADDR_ANY);
        return 1;
    }
    if (std::strlen(h) > kMaxResolveHost) {
        errno = EINVAL;
        return 0;
    }
    if (inet_pton(AF_INET, h, &out->sin_addr) == 1)
        return 1;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(h, nullptr, &hints, &found) != 0 || !found) {
        errno = EINVAL;
        return 0;
    }
    out->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return 1;
}

int IsSocketConnected(int socket)
{
    if (socket < 0)
        return 0;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    return getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &len) == 0 ? 1 : 0;
}

// What the socket thread works with, shared by the engine, the thread and
// every request in progress: whoever lets go last closes the descriptor and
// the events, so that Close never frees what a thread still uses.
struct SocketEngine::Link {
    Link(int socket, HWND window, DWORD thread, LONG id) : fd(socket), ownerWindow(window), ownerThread(thread), socketId(id)
    {
        quitEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        readyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    }
    ~Link()
    {
        if (fd >= 0)
            ::close(fd);
        CloseHandle(readyEvent);
        CloseHandle(quitEvent);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Quitting() const { return quitting.load(std::memory_order_acquire); }

    const int fd;
    HANDLE quitEvent;   // set by Close: waits of requests and sends end
    HANDLE readyEvent;  // set when the socket thread's loop runs
    std::atomic<bool> quitting{false};
    const HWND ownerWindow;
    const DWORD ownerThread;
    const LONG socketId;  // as the contexts of this connection carry it
    // How received messages are decoded (the key bytes are the owner's).
    const BYTE* key = nullptr;
    int keyBits = 0;
    int cipherFlags = 0;
    int compressFlags = 0;
    unsigned maximumChunk = kMaxChunk;
    // The engine, for its receive hook, until Close lets the thread go.
    std::mutex engineGuard;
    SocketEngine* engine = nullptr;
    std::atomic<LONG> bytesReceived{0};
    std::atomic<LONG> readEvents{0};
    // Socket thread only.
    std::shared_ptr<SocketConnection> connection;  // the one a TCP read feeds
    bool awaitGreeting = false;
    bool linkDown = false;  // closed or reset reported, watch removed
    int watch = 0;
    HWND window = nullptr;
    std::unique_ptr<BYTE[]> receiveBuffer;
};

// The framing layer's deliveries, bound to one connection.
struct SocketEngine::Sink : FrameSink {
    Sink(Link& l, SocketConnection& c) : link(l), connection(c) {}
    void DeliverMessage(const BYTE* bytes, unsigned length) override
    {
        SocketEngine::DeliverMessage(link, bytes, length);
    }
    void DeliverReply(const BYTE* bytes, unsigned length) override
    {
        SocketEngine::DeliverReply(link, connection, bytes, length);
    }
    bool Quitting() const override { return link.Quitting(); }
    Link& link;
    SocketConnection& connection;
};

SocketEngine::SocketEngine(const BYTE* key, int keyBits, int cipherFlags, int compressFlags, int alwaysCrc,
                           int maximumChunk)
    : key_(key),
      keyBits_(keyBits),
      cipherFlags_(cipherFlags),
      compressFlags_(compressFlags),
      alwaysCrc_(alwaysCrc),
      maximumChunk_(maximumChunk <= 0 || unsigned(maximumChunk) > kMaxChunk ? kMaxChunk : unsigned(maximumChunk))
{
    InitializeCriticalSection(&engineLock_);
}

SocketEngine::~SocketEngine()
{
    Close();
    DeleteCriticalSection(&engineLock_);
}

int SocketEngine::Connect(const char* host, int port, int connectTimeout, HWND ownerWindow, DWORD ownerThread,
                          int awaitGreeting, const BYTE* greeting, int greetingLength, DWORD greetingTimeoutMs,
                          int /*socketKind*/)
{
    Close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return 0;
    return Create(fd, ownerWindow, ownerThread, awaitGreeting, greeting, greetingLength, greetingTimeoutMs, host, port,
                  connectTimeout, false);
}

int SocketEngine::Attach(int socket, HWND ownerWindow, DWORD ownerThread, int awaitGreeting, const BYTE* greeting,
                         int greetingLength, DWORD greetingTimeoutMs, const char* host, int port, int connectTimeout)
{
    Close();
    if (socket < 0)
        return 0;
    return Create(socket, ownerWindow, ownerThread, awaitGreeting, greeting, greetingLength, greetingTimeoutMs, host,
                  port, connectTimeout, true);
}

std::shared_ptr<SocketEngine::Link> SocketEngine::CurrentLink() const
{
    Lock lock(&engineLock_);
    return link_;
}

int SocketEngine::Create(int socket, HWND ownerWindow, DWORD ownerThread, int awaitGreeting, const BYTE* greeting,
                         int greetingLength, DWORD greetingTimeoutMs, const char* host, int port, int connectTimeout,
                         bool attach)
{
    SetSocketId(InterlockedIncrement(&g_socketIdCounter));
    auto link = std::make_shared<Link>(socket, ownerWindow, ownerThread, GetSocketId());
    link->key = key_;
    link->keyBits = keyBits_;
    link->cipherFlags = cipherFlags_;
    link->compressFlags = compressFlags_;
    link->maximumChunk = maximumChunk_;
    link->awaitGreeting = awaitGreeting != 0;
    link->engine = this;
    {
        Lock lock(&engineLock_);
        link_ = link;
    }
    const int one = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    if (!SetNonBlocking(socket) || !ConnectSocket(host, port, connectTimeout, attach ? 1 : 0) ||
        !AddConnection(host, port)) {
        Close();
        return 0;
    }
    if (!awaitGreeting && greeting && greetingLength > 0 && !SendRaw(*link, greeting, greetingLength)) {
        Close();
        return 0;
    }
    link->connection = FirstConnection();
    socketThread_ = platform::StartThread([link] { ThreadMain(link); }, &socketThreadId_);
    if (!socketThread_) {
        Close();
        return 0;
    }
    // The thread either runs its loop (ready) or gives up (ends).
    HANDLE started[2] = {link->readyEvent, socketThread_};
    if (WaitForMultipleObjects(2, started, FALSE, INFINITE) != WAIT_OBJECT_0) {
        Close();
        return 0;
    }
    if (awaitGreeting)
        return WaitGreeting(*link, greetingTimeoutMs, host, port);
    return 1;
}

int SocketEngine::BindSocket(const char* host, int port)
{
    const int fd = GetSocket();
    sockaddr_in address{};
    if (fd < 0 || !ResolveAddress(host, port, &address))
        return 0;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 1 : 0;
}

int SocketEngine::ConnectSocket(const char* host, int port, int timeoutSeconds, int attach)
{
    if (attach)
        return 1;
    const int fd = GetSocket();
    sockaddr_in address{};
    if (fd < 0 || !ResolveAddress(host, port, &address))
        return 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return 1;
    if (errno != EINPROGRESS)
        return 0;
    // The time-out is real time: the network does not follow a test's clock.
    int leftMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0;
    pollfd p{fd, POLLOUT, 0};
    int rc;
    while ((rc = ::poll(&p, 1, leftMs)) < 0 && errno == EINTR) {
    }
    if (rc != 1)
        return 0;
    int error = 0;
    socklen_t len = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 ? 1 : 0;
}

void SocketEngine::Close()
{
    std::shared_ptr<Link> link;
    {
        Lock lock(&engineLock_);
        link.swap(link_);
    }
    if (link) {
        // Everything waiting on this connection ends now; the peer sees the
        // connection end even while the descriptor is still in use.
        link->quitting.store(true, std::memory_order_release);
        SetEvent(link->quitEvent);
        ::shutdown(link->fd, SHUT_RDWR);
    }
    if (socketThread_) {
        PostThreadMessage(socketThreadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(socketThread_, kThreadEndWaitMs);
        CloseHandleIf(&socketThread_);
        socketThreadId_ = 0;
    }
    if (link) {
        // A thread still busy (decoding a large message) goes on without the
        // engine: it holds the link, and no longer the engine's hooks.
        std::lock_guard<std::mutex> guard(link->engineGuard);
        link->engine = nullptr;
    }
    CancelAll();
    WaitForRequests();
    SetSocketId(0);
    RemoveAllConnections();
}

void SocketEngine::WaitForRequests()
{
    // They leave at once on the quit event; the bound is only a safety net.
    std::unique_lock<std::mutex> lock(busyLock_);
    idle_.wait_for(lock, std::chrono::milliseconds(kRequestsWaitMs), [this] { return busy_ == 0; });
}

int SocketEngine::AddConnection(const char* host, int port)
{
    std::string key;
    if (!MakeKey(host, port, &key))
        return 0;
    auto connection = std::make_shared<SocketConnection>(maximumChunk_);
    Lock lock(&engineLock_);
    connections_[key] = std::move(connection);
    return 1;
}

std::shared_ptr<SocketConnection> SocketEngine::FindConnection(const char* host, int port)
{
    std::string key;
    if (!MakeKey(host, port, &key))
        return nullptr;
    Lock lock(&engineLock_);
    auto it = connections_.find(key);
    return it == connections_.end() ? nullptr : it->second;
}

std::shared_ptr<SocketConnection> SocketEngine::FirstConnection()
{
    Lock lock(&engineLock_);
    return connections_.empty() ? nullptr : connections_.begin()->second;
}

void SocketEngine::CancelAll()
{
    Lock lock(&engineLock_);
    for (auto& entry : connections_)
        InterlockedIncrement(&entry.second->cancelled);
}

void SocketEngine::RemoveAllConnections()
{
    Lock lock(&engineLock_);
    connections_.clear();
}

int SocketEngine::GetSocket() const
{
    Lock lock(&engineLock_);
    return link_ ? link_->fd : kInvalidSocket;
}

LONG SocketEngine::GetSocketId() const { return socketId_.load(); }
void SocketEngine::SetSocketId(LONG id) { socketId_.store(id); }
int SocketEngine::IsConnected() const { return IsSocketConnected(GetSocket()); }

LONG SocketEngine::BytesReceived() const
{
    const auto link = CurrentLink();
    return link ? link->bytesReceived.load() : 0;
}

LONG SocketEngine::ReadEvents() const
{
    const auto link = CurrentLink();
    return link ? link->readEvents.load() : 0;
}

int SocketEngine::SetCodec(const BYTE* key, int keyBits, int cipherFlags, int compressFlags)
{
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressFlags_ = compressFlags;
    return 1;
}

int SocketEngine::FilterReceived(SocketConnection*, const BYTE*, int) { return 0; }

int SocketEngine::SendBuffer(const Link& link, const BYTE* data, unsigned n)
{
    unsigned sent = 0;
    while (sent < n) {
        ssize_t r = ::send(link.fd, data + sent, n - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += unsigned(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(link.fd, link.quitEvent))
            continue;
        break;
    }
    return int(sent);
}

int SocketEngine::SendRaw(const Link& link, const BYTE* data, int n)
{
    if (n < 0 || (n && !data))
        return 0;
    ByteBuffer block;
    const BYTE word[4] = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
    block.Append(word, 4);
    if (n)
        block.Append(data, unsigned(n));
    return SendBuffer(link, block.GetAt(0), block.GetLength()) == int(block.GetLength()) ? 1 : 0;
}

int SocketEngine::WaitGreeting(const Link& link, DWORD milliseconds, const char* host, int port)
{
    auto connection = FindConnection(host, port);
    if (!connection)
        connection = FirstConnection();
    if (!connection)
        return 0;
    HANDLE waits[2] = {link.quitEvent, connection->replyEvent};
    if (WaitForMultipleObjects(2, waits, FALSE, milliseconds) != WAIT_OBJECT_0 + 1)
        return 0;
    ResetEvent(connection->replyEvent);
    return 1;
}

int SocketEngine::SendRequest(const MessageContext* context, const MessageRecord* request, MessageRecord* reply,
                              int* timedOut, DWORD timeoutMs, int cipherFlags, int compressFlags, int crcFlag,
                              const char* host, int port)
{
    struct Busy {
        explicit Busy(SocketEngine& e) : engine(e)
        {
            std::lock_guard<std::mutex> lock(engine.busyLock_);
            ++engine.busy_;
        }
        ~Busy()
        {
            std::lock_guard<std::mutex> lock(engine.busyLock_);
            if (--engine.busy_ == 0)
                engine.idle_.notify_all();
        }
        SocketEngine& engine;
    } busy(*this);

    if (!context || !request)
        return 0;
    // The link keeps the descriptor and the events alive for this request,
    // whatever Close does meanwhile.
    const std::shared_ptr<Link> link = CurrentLink();
    auto connection = FindConnection(host, port);
    if (!connection)
        connection = FirstConnection();
    if (!link || !connection || connection->cancelled || link->Quitting())
        return 0;
    if (timedOut)
        *timedOut = 0;
    const bool replyExpected = context->replyExpected != 0;
    if (replyExpected && !reply)
        return 0;
    // A length the data cannot back would go out as a body the peer cannot
    // read (or be read from a null block).
    if (request->length < 0 || (request->length > 0 && !request->data))
        return 0;

    std::optional<Lock> sending(std::in_place, &connection->sendLock);
    const int cipher = cipherFlags ? cipherFlags : cipherFlags_;
    const int compress = compressFlags ? compressFlags : compressFlags_;
    const bool withCrc = crcFlag == 1 || alwaysCrc_;
    // Without compression the body is encoded in one pass and goes out from
    // where it lies, between the frame heads.
    const unsigned dataLength = request->length > 0 ? unsigned(request->length) : 0;
    const unsigned encodedSize = compress == 0 ? EncodedBodySize(dataLength, cipher) : 0;
    if (encodedSize) {
        if (connection->encodedCapacity < encodedSize) {
            connection->encoded.reset(new (std::nothrow) BYTE[encodedSize]);
            connection->encodedCapacity = connection->encoded ? encodedSize : 0;
            if (!connection->encoded)
                return 0;
        }
        if (!EncodeMessageBody(*request, key_, keyBits_, cipher, connection->encoded.get()))
            return 0;
    } else {
        WriteMessageBody(*request, &connection->body);
        PacketCodec codec(key_, keyBits_, cipher, compress);
        if (!codec.Transform(&connection->body, kCodecEncode))
            return 0;
        ComposeChunks(&connection->body, &connection->chunks, maximumChunk_);
        connection->frames.Clear();
    }

    if (replyExpected) {
        // A reply that arrived for an earlier request is of no use now.
        Lock lock(&connection->replyLock);
        FreeMessageData(&connection->reply);
        connection->replySerial = 0;
        connection->replyPosted.store(0, std::memory_order_relaxed);
        ResetEvent(connection->replyEvent);
    }
    // The time-out runs from before the send, so that a reply (or a clock
    // step) that comes while the frames go out is not missed.
    const DWORD start = GetTickCount();
    LONG serial = 0;
    if (encodedSize) {
        const BYTE* body = connection->encoded.get();
        const unsigned count = connection->framing.ComposeFrameHeads(body, encodedSize, replyExpected, withCrc,
                                                                     &connection->heads, &serial);
        std::vector<iovec>& pieces = connection->pieces;
        pieces.resize(2 * std::size_t(count));
        for (unsigned i = 0; i < count; ++i) {
            const unsigned at = i * maximumChunk_;
            const unsigned n = encodedSize - at > maximumChunk_ ? maximumChunk_ : encodedSize - at;
            pieces[2 * i] = iovec{connection->heads.GetAt(i * kFrameHeadSize), kFrameHeadSize};
            pieces[2 * i + 1] = iovec{const_cast<BYTE*>(body + at), n};
        }
        if (!SendPieces(link->fd, link->quitEvent, pieces.data(), pieces.size()))
            return 0;
    } else {
        ByteBuffer& frames = connection->frames;
        if (!connection->framing.ComposeFrames(connection->chunks, replyExpected, withCrc, &frames, &serial))
            return 0;
        if (frames.GetLength() &&
            SendBuffer(*link, frames.GetAt(0), frames.GetLength()) != int(frames.GetLength()))
            return 0;
    }
    sending.reset();
    if (!replyExpected)
        return 1;

    const auto spinEnd = std::chrono::steady_clock::now() + kReplySpin;
    while (connection->replyPosted.load(std::memory_order_acquire) != serial &&
           std::chrono::steady_clock::now() < spinEnd)
        CpuRelax();
    HANDLE waits[2] = {link->quitEvent, connection->replyEvent};
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        const DWORD left = passed >= timeoutMs ? 0 : timeoutMs - passed;
        if (WaitForReply(2, waits, left) != WAIT_OBJECT_0 + 1)
            break;
        Lock lock(&connection->replyLock);
        if (connection->replySerial == serial) {
            *reply = connection->reply;  // the data block becomes the caller's
            connection->reply = MessageRecord{};
            connection->replySerial = 0;
            connection->replyPosted.store(0, std::memory_order_relaxed);
            ResetEvent(connection->replyEvent);
            return 1;
        }
        // Someone else's reply: not ours to take; wait on.
        ResetEvent(connection->replyEvent);
    }
    if (timedOut)
        *timedOut = 1;
    return 0;
}

DWORD SocketEngine::WaitForReply(DWORD count, const HANDLE* handles, DWORD milliseconds)
{
    return WaitForMultipleObjects(count, handles, FALSE, milliseconds);
}

void SocketEngine::ThreadMain(const std::shared_ptr<Link>& shared)
{
    Link& link = *shared;
    platform::EnsureMessageQueue();
    link.window = platform::CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    link.watch = platform::WatchDescriptor(link.fd, POLLIN, [&link](short) { OnSocketReady(link); });
    if (!link.window || link.watch <= 0) {
        if (link.watch > 0)
            platform::RemoveWatch(link.watch);
        if (link.window)
            DestroyWindow(link.window);
        link.window = nullptr;
        return;
    }
    SetEvent(link.readyEvent);
    MSG msg;
    while (!link.Quitting() && GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    if (link.watch > 0)
        platform::RemoveWatch(link.watch);
    link.watch = 0;
    DestroyWindow(link.window);
    link.window = nullptr;
}

void SocketEngine::OnSocketReady(Link& link)
{
    if (link.linkDown || link.Quitting())
        return;
    ++link.readEvents;
    bool closed = false;
    bool failed = false;
    SocketConnection* connection = link.connection.get();
    if (!link.receiveBuffer)
        link.receiveBuffer.reset(new (std::nothrow) BYTE[kReceiveSize]);
    BYTE* buffer = link.receiveBuffer.get();
    if (!buffer)
        return;  // the level-triggered watch comes back
    const bool greetingRead = link.awaitGreeting;
    FeedResult result = FeedResult::Ok;
    // Between reads (and, inside the framing, between frames) the quit flag
    // is looked at, so that a closing engine is let go soon.
    while (!link.Quitting()) {
        ssize_t r = ::recv(link.fd, buffer, kReceiveSize, MSG_DONTWAIT);
        if (r == 0) {
            closed = true;
            break;
        }
        if (r < 0) {
            if (errno == EINTR)
                continue;
            failed = errno != EAGAIN && errno != EWOULDBLOCK;
            break;
        }
        link.bytesReceived += LONG(r);
        if (!connection)
            continue;
        {
            std::lock_guard<std::mutex> guard(link.engineGuard);
            if (!link.engine || link.engine->FilterReceived(connection, buffer, int(r)))
                continue;
        }
        if (greetingRead)
            continue;  // the peer's greeting and whatever came with it
        Sink sink(link, *connection);
        FrameOrigin origin{DWORD(link.fd), DWORD(link.socketId)};
        FeedResult step = connection->framing.Feed(buffer, unsigned(r), origin, sink);
        if (step == FeedResult::Broken)
            result = step;
    }
    if (link.Quitting())
        return;  // a closing engine reports nothing more
    if (greetingRead && connection) {
        link.awaitGreeting = false;
        connection->framing.DropReceived();
        SetEvent(connection->replyEvent);
    }
    if (result == FeedResult::Broken)
        Notify(link, kMessageIdError);
    if (failed || closed) {
        // Reported once; the level-triggered watch would repeat it for ever.
        link.linkDown = true;
        platform::RemoveWatch(link.watch);
        link.watch = 0;
        Notify(link, failed ? kMessageIdError : kMessageIdClosed);
    }
}

void SocketEngine::Post(Link& link, MessageContext* context, MessageRecord* record)
{
    BOOL posted = FALSE;
    const auto w = reinterpret_cast<WPARAM>(context);
    const auto l = reinterpret_cast<LPARAM>(record);
    // After Close nothing of this connection reaches the owner.
    if (!link.Quitting()) {
        if (link.ownerWindow)
            posted = PostMessage(link.ownerWindow, WM_NET_NOTIFY, w, l);
        else if (link.ownerThread)
            posted = PostThreadMessage(link.ownerThread, WM_NET_NOTIFY, w, l);
    }
    if (!posted)
        FreeDecodedMessage(context, record);
}

void SocketEngine::DeliverMessage(Link& link, const BYTE* bytes, unsigned length)
{
    MessageContext* context = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, int(length), &context, &record, link.key, link.keyBits, link.cipherFlags,
                       link.compressFlags, int(link.maximumChunk)))
        return;
    Post(link, context, record);
}

void SocketEngine::DeliverReply(Link& link, SocketConnection& connection, const BYTE* bytes, unsigned length)
{
    MessageContext* context = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, int(length), &context, &record, link.key, link.keyBits, link.cipherFlags,
                       link.compressFlags, int(link.maximumChunk)))
        return;  // the requester times out
    {
        Lock lock(&connection.replyLock);
        FreeMessageData(&connection.reply);
        connection.reply = *record;
        connection.replySerial = LONG(context->serial);
        connection.replyPosted.store(connection.replySerial, std::memory_order_release);
        SetEvent(connection.replyEvent);
    }
    delete record;  // its data now belongs to the connection's reply
    delete context;
}

// The made-up record of a lost connection (closed) or a broken stream (error).
void SocketEngine::Notify(Link& link, DWORD messageId)
{
    if (!link.ownerWindow && !link.ownerThread)
        return;
    auto* context = new (std::nothrow) MessageContext{};
    auto* record = new (std::nothrow) MessageRecord{};
    if (!context || !record) {
        delete context;
        delete record;
        return;
    }
    context->socket = DWORD(link.fd);
    context->socketId = DWORD(link.socketId);
    record->head[1] = messageId;
    Post(link, context, record);
}
