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
constexpr std::size_t kMaxResolveHost = 127;

volatile LONG g_socketIdCounter = 0;

constexpr int kReplySpins = 4000;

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

// The framing layer's deliveries, bound to one connection.
struct SocketEngine::Sink : FrameSink {
    Sink(SocketEngine& e, SocketConnection& c) : engine(e), connection(c) {}
    void DeliverMessage(const BYTE* bytes, unsigned length) override { engine.DeliverMessage(bytes, length); }
    void DeliverReply(const BYTE* bytes, unsigned length) override
    {
        engine.DeliverReply(connection, bytes, length);
    }
    SocketEngine& engine;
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

int SocketEngine::Create(int socket, HWND ownerWindow, DWORD ownerThread, int awaitGreeting, const BYTE* greeting,
                         int greetingLength, DWORD greetingTimeoutMs, const char* host, int port, int connectTimeout,
                         bool attach)
{
    ownerWindow_ = ownerWindow;
    ownerThread_ = ownerThread;
    awaitGreeting_ = awaitGreeting;
    linkDown_ = false;
    quitEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    readyEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    socket_ = socket;
    SetSocketId(InterlockedIncrement(&g_socketIdCounter));
    const int one = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    if (!SetNonBlocking(socket_) || (!attach && !ConnectSocket(host, port, connectTimeout)) ||
        !AddConnection(host, port)) {
        Close();
        return 0;
    }
    if (!awaitGreeting && greeting && greetingLength > 0 && !SendRaw(greeting, greetingLength)) {
        Close();
        return 0;
    }
    socketThread_ = platform::StartThread([this] { ThreadMain(); }, &socketThreadId_);
    if (!socketThread_) {
        Close();
        return 0;
    }
    // The thread either runs its loop (ready) or gives up (ends).
    HANDLE started[2] = {readyEvent_, socketThread_};
    if (WaitForMultipleObjects(2, started, FALSE, INFINITE) != WAIT_OBJECT_0) {
        Close();
        return 0;
    }
    if (awaitGreeting)
        return WaitGreeting(greetingTimeoutMs, host, port);
    return 1;
}

int SocketEngine::ConnectSocket(const char* host, int port, int timeoutSeconds)
{
    sockaddr_in address{};
    if (!ResolveAddress(host, port, &address))
        return 0;
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return 1;
    if (errno != EINPROGRESS)
        return 0;
    // The time-out is real time: the network does not follow a test's clock.
    int leftMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0;
    pollfd p{socket_, POLLOUT, 0};
    int rc;
    while ((rc = ::poll(&p, 1, leftMs)) < 0 && errno == EINTR) {
    }
    if (rc != 1)
        return 0;
    int error = 0;
    socklen_t len = sizeof error;
    return getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 ? 1 : 0;
}

void SocketEngine::Close()
{
    if (quitEvent_)
        SetEvent(quitEvent_);
    if (socketThread_) {
        // Joined before anything it uses goes away.
        PostThreadMessage(socketThreadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(socketThread_, INFINITE);
        CloseHandleIf(&socketThread_);
        socketThreadId_ = 0;
    }
    CancelAll();
    // Requests on other threads leave at once on the quit event; the
    // connections they hold stay alive until they do, and the socket is
    // closed only then, so that none of them sends on a reused descriptor.
    for (int i = 0; i < 30 && busy_ > 0; ++i)
        Sleep(100);
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = kInvalidSocket;
    }
    SetSocketId(0);
    RemoveAllConnections();
    busy_ = 0;
    CloseHandleIf(&readyEvent_);
    CloseHandleIf(&quitEvent_);
    bytesReceived_ = 0;
    readEvents_ = 0;
    ownerWindow_ = nullptr;
    ownerThread_ = 0;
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

int SocketEngine::GetSocket() const { return socket_; }
LONG SocketEngine::GetSocketId() const { return socketId_.load(); }
void SocketEngine::SetSocketId(LONG id) { socketId_.store(id); }
int SocketEngine::IsConnected() const { return IsSocketConnected(socket_); }
LONG SocketEngine::BytesReceived() const { return bytesReceived_.load(); }
LONG SocketEngine::ReadEvents() const { return readEvents_.load(); }

int SocketEngine::SetCodec(const BYTE* key, int keyBits, int cipherFlags, int compressFlags)
{
    key_ = key;
    keyBits_ = keyBits;
    cipherFlags_ = cipherFlags;
    compressFlags_ = compressFlags;
    return 1;
}

int SocketEngine::FilterReceived(SocketConnection*, const BYTE*, int) { return 0; }

int SocketEngine::SendBuffer(const BYTE* data, unsigned n)
{
    unsigned sent = 0;
    while (sent < n) {
        ssize_t r = ::send(socket_, data + sent, n - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += unsigned(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(socket_, quitEvent_))
            continue;
        break;
    }
    return int(sent);
}

int SocketEngine::SendRaw(const BYTE* data, int n)
{
    if (socket_ < 0 || n < 0 || (n && !data))
        return 0;
    ByteBuffer block;
    const BYTE word[4] = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
    block.Append(word, 4);
    if (n)
        block.Append(data, unsigned(n));
    return SendBuffer(block.GetAt(0), block.GetLength()) == int(block.GetLength()) ? 1 : 0;
}

int SocketEngine::WaitGreeting(DWORD milliseconds, const char* host, int port)
{
    auto connection = FindConnection(host, port);
    if (!connection)
        connection = FirstConnection();
    if (!connection)
        return 0;
    HANDLE waits[2] = {quitEvent_, connection->replyEvent};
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
        explicit Busy(std::atomic<LONG>& c) : counter(c) { ++counter; }
        ~Busy() { --counter; }
        std::atomic<LONG>& counter;
    } busy(busy_);

    if (!context || !request)
        return 0;
    auto connection = FindConnection(host, port);
    if (!connection)
        connection = FirstConnection();
    if (!connection || connection->cancelled || socket_ < 0 || !quitEvent_)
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
        if (!SendPieces(socket_, quitEvent_, pieces.data(), pieces.size()))
            return 0;
    } else {
        ByteBuffer& frames = connection->frames;
        if (!connection->framing.ComposeFrames(connection->chunks, replyExpected, withCrc, &frames, &serial))
            return 0;
        if (frames.GetLength() && SendBuffer(frames.GetAt(0), frames.GetLength()) != int(frames.GetLength()))
            return 0;
    }
    sending.reset();
    if (!replyExpected)
        return 1;

    // A reply over loopback comes within microseconds: look for it briefly
    // before going to sleep on the event, which costs a wake-up.
    for (int spin = 0; spin < kReplySpins && connection->replyPosted.load(std::memory_order_acquire) != serial;
         ++spin)
        CpuRelax();
    HANDLE waits[2] = {quitEvent_, connection->replyEvent};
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

void SocketEngine::ThreadMain()
{
    platform::EnsureMessageQueue();
    socketWindow_ = platform::CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    watch_ = platform::WatchDescriptor(socket_, POLLIN, [this](short revents) { OnSocketReady(revents); });
    if (!socketWindow_ || watch_ <= 0) {
        if (socketWindow_)
            DestroyWindow(socketWindow_);
        socketWindow_ = nullptr;
        return;
    }
    SetEvent(readyEvent_);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    if (watch_ > 0)
        platform::RemoveWatch(watch_);
    watch_ = 0;
    DestroyWindow(socketWindow_);
    socketWindow_ = nullptr;
}

void SocketEngine::OnSocketReady(short /*revents*/)
{
    if (linkDown_)
        return;
    ++readEvents_;
    bool closed = false;
    bool failed = false;
    auto connection = FirstConnection();
    if (!receiveBuffer_)
        receiveBuffer_.reset(new (std::nothrow) BYTE[kReceiveSize]);
    BYTE* buffer = receiveBuffer_.get();
    if (!buffer)
        return;  // the level-triggered watch comes back
    const bool greetingRead = awaitGreeting_ != 0;
    FeedResult result = FeedResult::Ok;
    for (;;) {
        ssize_t r = ::recv(socket_, buffer, kReceiveSize, MSG_DONTWAIT);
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
        bytesReceived_ += LONG(r);
        if (!connection || FilterReceived(connection.get(), buffer, int(r)))
            continue;
        if (greetingRead)
            continue;  // the peer's greeting and whatever came with it
        Sink sink(*this, *connection);
        FrameOrigin origin{DWORD(socket_), DWORD(GetSocketId())};
        FeedResult step = connection->framing.Feed(buffer, unsigned(r), origin, sink);
        if (step == FeedResult::Broken)
            result = step;
    }
    if (greetingRead && connection) {
        awaitGreeting_ = 0;
        connection->framing.DropReceived();
        SetEvent(connection->replyEvent);
    }
    if (result == FeedResult::Broken)
        NotifyError();
    if (failed || closed) {
        // Reported once; the level-triggered watch would repeat it for ever.
        linkDown_ = true;
        platform::RemoveWatch(watch_);
        watch_ = 0;
        if (failed)
            NotifyError();
        else
            NotifyClosed();
    }
}

void SocketEngine::DeliverMessage(const BYTE* bytes, unsigned length)
{
    MessageContext* context = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, int(length), &context, &record, key_, keyBits_, cipherFlags_, compressFlags_,
                       int(maximumChunk_)))
        return;
    Post(context, record);
}

void SocketEngine::DeliverReply(SocketConnection& connection, const BYTE* bytes, unsigned length)
{
    MessageContext* context = nullptr;
    MessageRecord* record = nullptr;
    if (!DecodeMessage(bytes, int(length), &context, &record, key_, keyBits_, cipherFlags_, compressFlags_,
                       int(maximumChunk_)))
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

void SocketEngine::NotifyError() { Notify(kMessageIdError); }
void SocketEngine::NotifyClosed() { Notify(kMessageIdClosed); }

void SocketEngine::Notify(DWORD messageId)
{
    if (!ownerWindow_ && !ownerThread_)
        return;
    auto* context = new (std::nothrow) MessageContext{};
    auto* record = new (std::nothrow) MessageRecord{};
    if (!context || !record) {
        delete context;
        delete record;
        return;
    }
    context->socket = DWORD(socket_);
    context->socketId = DWORD(GetSocketId());
    record->head[1] = messageId;
    Post(context, record);
}

void SocketEngine::Post(MessageContext* context, MessageRecord* record)
{
    BOOL posted = FALSE;
    const auto w = reinterpret_cast<WPARAM>(context);
    const auto l = reinterpret_cast<LPARAM>(record);
    if (ownerWindow_)
        posted = PostMessage(ownerWindow_, WM_NET_NOTIFY, w, l);
    else if (ownerThread_)
        posted = PostThreadMessage(ownerThread_, WM_NET_NOTIFY, w, l);
    if (!posted)
        FreeDecodedMessage(context, record);
}
