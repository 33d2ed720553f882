// Window messages between processes on Unix domain sockets: the slot a
// sharing process holds, its service thread that takes other processes'
// messages and queues them for the windows' own threads, and the sending
// side. One connection carries one request and its answer.
#include "platform/core/window_channel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/base/clock.h"
#include "platform/core/queue_state.h"
#include "platform/core/window_channel_client.h"

namespace platform::detail {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint32_t kMagic = 0x4D444E57;  // "WNDM"
constexpr std::uint16_t kVersion = 1;
constexpr unsigned kSlotCount = kMaxWindowSlot;  // slots 1..1023

enum Op : std::uint16_t { kOpIsWindow = 1, kOpPost = 2, kOpSend = 3 };
enum Status : std::uint32_t { kHandled = 0, kNoWindow = 1, kRefused = 2, kDropped = 3 };

struct Request {
    std::uint32_t magic;
    std::uint16_t version;
    std::uint16_t op;
    std::uint32_t target;
    std::uint32_t senderSlot;
    std::uint32_t message;
    std::uint32_t dataLength;  // WM_COPYDATA's bytes, which follow
    std::uint64_t wParam;
    std::uint64_t lParam;      // WM_COPYDATA: the record's kind
};
static_assert(sizeof(Request) == 40);

struct Reply {
    std::uint32_t magic;
    std::uint32_t status;
    std::int64_t result;
};
static_assert(sizeof(Reply) == 16);

// Posts and window checks are answered by the peer's service thread at once;
// this bounds them when the peer is stopped.
constexpr int kAnswerMs = 2000;
// A peer that does not finish its request in this time is dropped.
constexpr int kRequestReadMs = 5000;
constexpr int kMostConnections = 64;

std::string SlotFile(const std::string& folder, unsigned slot, const char* suffix)
{
    return folder + "/" + std::to_string(slot) + suffix;
}

bool FitsSocketPath(const std::string& path) { return path.size() < sizeof(sockaddr_un::sun_path); }

sockaddr_un SocketAddress(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// The folder is ours, a real folder, and nobody else may enter it.
bool PrivateFolder(const std::string& path, bool create)
{
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool PeerIsOurUser(int fd, pid_t* pid)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || cred.uid != ::geteuid())
        return false;
    if (pid)
        *pid = cred.pid;
    return true;
}

int OpenOwnFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The process that holds a slot now (0 when nobody does).
pid_t SlotHolder(const std::string& folder, unsigned slot)
{
    const int fd = OpenOwnFile(SlotFile(folder, slot, ".lock"), O_RDONLY);
    if (fd < 0)
        return 0;
    pid_t pid = 0;
    // A lock we can take is one its holder no longer has.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        char text[16] = {};
        if (::pread(fd, text, sizeof text - 1, 0) > 0)
            pid = static_cast<pid_t>(std::strtol(text, nullptr, 10));
    }
    ::close(fd);
    return pid;
}

void DrainWake(Queue& queue) { queue.wake->Clear(); }

// --- The sending side.

// How long a request may take: by GetTickCount for a send (which follows the
// manual clock), by real time for the rest.
class Deadline {
public:
    static Deadline Ticks(UINT timeoutMs)
    {
        Deadline d;
        d.ticks_ = true;
        d.start_ = GetTickCount();
        d.timeoutMs_ = timeoutMs;
        return d;
    }
    static Deadline Real(int ms)
    {
        Deadline d;
        d.end_ = SteadyClock::now() + std::chrono::milliseconds(ms);
        return d;
    }
    // False once it passed; otherwise the poll time-out now (-1: none).
    bool Left(int* ms) const
    {
        if (!ticks_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - SteadyClock::now()).count();
            *ms = static_cast<int>(std::max<long long>(left, 0));
            return left > 0;
        }
        if (timeoutMs_ == INFINITE) {
            *ms = -1;
            return true;
        }
        const DWORD passed = GetTickCount() - start_;
        if (passed >= timeoutMs_)
            return false;
        *ms = platform::ManualClockActive() ? -1 : static_cast<int>(timeoutMs_ - passed);
        return true;
    }

private:
    bool ticks_ = false;
    DWORD start_ = 0;
    UINT timeoutMs_ = 0;
    SteadyClock::time_point end_;
};

int ConnectToSlot(unsigned slot)
{
    const std::string path = SlotFile(WindowChannelFolder(), slot, ".sock");
    if (!FitsSocketPath(path))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Bounds the connect itself when the peer's backlog is full.
    timeval wait{kAnswerMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const sockaddr_un address = SocketAddress(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !PeerIsOurUser(fd, nullptr) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

unsigned OwnSlot()
{
    State& s = Global();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.windowSlot;
}

// Sends the request (and its bytes) and reads the answer. With a queue, the
// caller's own windows take what others send them meanwhile.
bool Exchange(unsigned slot, const Request& request, const void* data, Reply* reply, const Deadline& deadline,
              Queue* queue)
{
    const int fd = ConnectToSlot(slot);
    if (fd < 0)
        return false;
    std::vector<BYTE> out(sizeof request + request.dataLength);
    std::memcpy(out.data(), &request, sizeof request);
    if (request.dataLength)
        std::memcpy(out.data() + sizeof request, data, request.dataLength);
    std::size_t sent = 0, got = 0;
    BYTE in[sizeof(Reply)];
    bool ok = false;
    for (;;) {
        if (queue)
            HandleSentMessages(*queue);
        int ms = 0;
        if (!deadline.Left(&ms))
            break;
        pollfd fds[2] = {{fd, static_cast<short>(sent < out.size() ? POLLOUT : POLLIN), 0},
                         {queue ? queue->wakeFd : -1, POLLIN, 0}};
        if (::poll(fds, queue ? 2 : 1, ms) < 0 && errno != EINTR)
            break;
        if (queue && fds[1].revents)
            DrainWake(*queue);
        if (fds[0].revents & POLLOUT) {
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            if (n > 0)
                sent += static_cast<std::size_t>(n);
        } else if (fds[0].revents & POLLIN) {
            const ssize_t n = ::recv(fd, in + got, sizeof in - got, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                break;  // the peer went (or dropped the request) before answering
            if (n > 0)
                got += static_cast<std::size_t>(n);
            if (got == sizeof in) {
                std::memcpy(reply, in, sizeof in);
                ok = reply->magic == kMagic;
                break;
            }
        } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            break;
        }
    }
    ::close(fd);
    return ok;
}

Request MakeRequest(Op op, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Request r{};
    r.magic = kMagic;
    r.version = kVersion;
    r.op = op;
    r.target = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    r.senderSlot = OwnSlot();
    r.message = message;
    r.wParam = wParam;
    r.lParam = static_cast<std::uint64_t>(lParam);
    return r;
}

unsigned SlotOf(HWND hwnd) { return HandleSlot(reinterpret_cast<std::uintptr_t>(hwnd)); }

// --- The receiving side.

struct CopyBlock {
    COPYDATASTRUCT copy{};
    std::vector<BYTE> data;
};

// The connection a sent message answers on, once its handler ran.
struct LateAnswer {
    int fd;
    explicit LateAnswer(int f) : fd(f) {}
    ~LateAnswer() { ::close(fd); }
    LateAnswer(const LateAnswer&) = delete;
    LateAnswer& operator=(const LateAnswer&) = delete;
    void Send(std::uint32_t status, LRESULT result) const
    {
        const Reply reply{kMagic, status, static_cast<std::int64_t>(result)};
        // The sender may have given up meanwhile: then nobody reads it.
        (void)::send(fd, &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
};

class Service {
public:
    Service(std::string folder, unsigned slot, int lockFd, int listenFd)
        : folder_(std::move(folder)), slot_(slot), lockFd_(lockFd), listenFd_(listenFd)
    {
        if (::pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0)
            stop_[0] = stop_[1] = -1;
    }
    bool Start()
    {
        if (stop_[0] < 0)
            return false;
        thread_ = std::thread([this] { Run(); });
        return true;
    }
    void Stop()
    {
        if (thread_.joinable()) {
            const char byte = 1;
            (void)::write(stop_[1], &byte, 1);
            thread_.join();
        }
        for (Connection& c : connections_)
            ::close(c.fd);
        connections_.clear();
        ::close(listenFd_);
        ::unlink(SlotFile(folder_, slot_, ".sock").c_str());
        for (int fd : stop_)
            if (fd >= 0)
                ::close(fd);
        ::close(lockFd_);  // the slot is free again
    }

private:
    struct Connection {
        int fd;
        pid_t pid;
        SteadyClock::time_point deadline;
        std::vector<BYTE> bytes;
        std::size_t expected = sizeof(Request);
    };

    void Run();
    void Accept();
    // True when the connection is done with (answered or handed on).
    bool Read(Connection& c);
    void Handle(Connection& c);
    void Answer(Connection& c, std::uint32_t status, LRESULT result = 0)
    {
        const Reply reply{kMagic, status, static_cast<std::int64_t>(result)};
        (void)::send(c.fd, &reply, sizeof reply, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(c.fd);
    }

    std::string folder_;
    unsigned slot_;
    int lockFd_;
    int listenFd_;
    int stop_[2] = {-1, -1};
    std::thread thread_;
    std::vector<Connection> connections_;
};

void Service::Run()
{
    for (;;) {
        std::vector<pollfd> fds{{stop_[0], POLLIN, 0}};
        const bool room = static_cast<int>(connections_.size()) < kMostConnections;
        fds.push_back({room ? listenFd_ : -1, POLLIN, 0});
        int wait = -1;
        const auto now = SteadyClock::now();
        for (const Connection& c : connections_) {
            fds.push_back({c.fd, POLLIN, 0});
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count();
            const int ms = static_cast<int>(std::max<long long>(left, 0)) + 1;
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
        if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        std::vector<Connection> kept;
        const auto later = SteadyClock::now();
        for (std::size_t i = 0; i < connections_.size(); ++i) {
            Connection& c = connections_[i];
            if (fds[i + 2].revents ? Read(c) : false)
                continue;
            if (later >= c.deadline) {
                ::close(c.fd);  // it never finished its request
                continue;
            }
            kept.push_back(std::move(c));
        }
        connections_ = std::move(kept);
        if (fds[1].revents)
            Accept();
    }
}

void Service::Accept()
{
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        pid_t pid = 0;
        if (static_cast<int>(connections_.size()) >= kMostConnections || !PeerIsOurUser(fd, &pid)) {
            ::close(fd);
            continue;
        }
        connections_.push_back(
            Connection{fd, pid, SteadyClock::now() + std::chrono::milliseconds(kRequestReadMs), {}, sizeof(Request)});
    }
}

bool Service::Read(Connection& c)
{
    for (;;) {
        const std::size_t have = c.bytes.size();
        c.bytes.resize(c.expected);
        const ssize_t n = ::recv(c.fd, c.bytes.data() + have, c.expected - have, 0);
        c.bytes.resize(have + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            ::close(c.fd);
            return true;
        }
        if (n < 0)
            return false;
        if (c.bytes.size() < c.expected)
            continue;
        if (c.expected == sizeof(Request)) {
            Request r;
            std::memcpy(&r, c.bytes.data(), sizeof r);
            if (r.magic != kMagic || r.version != kVersion || r.dataLength > kMaxCopyDataBytes) {
                Answer(c, kRefused);
                return true;
            }
            c.expected += r.dataLength;
            if (r.dataLength)
                continue;
        }
        Handle(c);
        return true;
    }
}

void Service::Handle(Connection& c)
{
    Request r;
    std::memcpy(&r, c.bytes.data(), sizeof r);
    HWND target = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(r.target));
    // The sender speaks for a slot only when it holds that slot.
    if (r.senderSlot != 0 && (r.senderSlot > kSlotCount || SlotHolder(folder_, r.senderSlot) != c.pid))
        return Answer(c, kRefused);
    if (!IsHandleShaped(r.target) || HandleSlot(r.target) != slot_)
        return Answer(c, kNoWindow);
    const bool copy = r.message == WM_COPYDATA;
    switch (r.op) {
    case kOpIsWindow:
        return Answer(c, ::IsWindow(target) ? kHandled : kNoWindow);
    case kOpPost: {
        if (copy || r.dataLength)
            return Answer(c, kRefused);
        const Delivery d = DeliverFromOtherProcess(target, r.message, static_cast<WPARAM>(r.wParam),
                                                   static_cast<LPARAM>(r.lParam), false, nullptr, nullptr);
        return Answer(c, d == Delivery::Queued ? kHandled : d == Delivery::NoWindow ? kNoWindow : kRefused);
    }
    case kOpSend: {
        if (!copy && r.dataLength)
            return Answer(c, kRefused);
        // A record names its sender's window: it must be one of the sender's.
        if (copy && r.wParam != 0 && (r.senderSlot == 0 || HandleSlot(r.wParam) != r.senderSlot))
            return Answer(c, kRefused);
        std::shared_ptr<CopyBlock> block;
        LPARAM lParam = static_cast<LPARAM>(r.lParam);
        if (copy) {
            block = std::make_shared<CopyBlock>();
            block->data.assign(c.bytes.begin() + sizeof r, c.bytes.end());
            block->copy.dwData = static_cast<DWORD_PTR>(r.lParam);
            block->copy.cbData = r.dataLength;
            block->copy.lpData = block->data.empty() ? nullptr : block->data.data();
            lParam = reinterpret_cast<LPARAM>(&block->copy);
        }
        auto answer = std::make_shared<LateAnswer>(c.fd);
        const Delivery d = DeliverFromOtherProcess(
            target, r.message, static_cast<WPARAM>(r.wParam), lParam, true, block,
            [answer](bool handled, LRESULT result) { answer->Send(handled ? kHandled : kDropped, result); });
        if (d != Delivery::Queued)
            answer->Send(d == Delivery::NoWindow ? kNoWindow : kRefused, 0);
        return;  // the answer closes the connection
    }
    default:
        return Answer(c, kRefused);
    }
}

// --- This process's slot.

std::mutex g_shareLock;
Service* g_service = nullptr;

void StopService()
{
    std::lock_guard<std::mutex> guard(g_shareLock);
    if (g_service)
        g_service->Stop();
}

// Takes the first free slot after the last one taken (so that a slot comes
// back only after the others had their turn) and writes our pid into it.
int TakeSlot(const std::string& folder, unsigned* slot)
{
    const int guardFd = OpenOwnFile(folder + "/slots", O_RDWR | O_CREAT);
    if (guardFd < 0 || ::flock(guardFd, LOCK_EX) != 0) {
        if (guardFd >= 0)
            ::close(guardFd);
        return -1;
    }
    std::uint32_t start = 1;
    if (::pread(guardFd, &start, sizeof start, 0) != sizeof start || start < 1 || start > kSlotCount)
        start = 1;
    int taken = -1;
    for (unsigned i = 0; i < kSlotCount && taken < 0; ++i) {
        const unsigned candidate = 1 + (start - 1 + i) % kSlotCount;
        const int fd = OpenOwnFile(SlotFile(folder, candidate, ".lock"), O_RDWR | O_CREAT);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid());
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.c_str(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
            ::close(fd);
            continue;
        }
        taken = fd;
        *slot = candidate;
        const std::uint32_t next = candidate % kSlotCount + 1;
        (void)::pwrite(guardFd, &next, sizeof next, 0);
    }
    ::close(guardFd);
    return taken;
}

int Listen(const std::string& path)
{
    if (!FitsSocketPath(path))
        return -1;
    ::unlink(path.c_str());  // left by a holder of the slot that died
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const sockaddr_un address = SocketAddress(path);
    // The socket file is the user's alone from its creation on.
    if (::fchmod(fd, 0600) != 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kMostConnections) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

BOOL RemoteIsWindow(HWND hwnd)
{
    Reply reply{};
    if (!Exchange(SlotOf(hwnd), MakeRequest(kOpIsWindow, hwnd, 0, 0, 0), nullptr, &reply, Deadline::Real(kAnswerMs),
                  nullptr))
        return FALSE;
    return reply.status == kHandled ? TRUE : FALSE;
}

BOOL RemotePostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
        return FALSE;  // a record is only ever sent
    Reply reply{};
    if (!Exchange(SlotOf(hwnd), MakeRequest(kOpPost, hwnd, message, wParam, lParam), nullptr, &reply,
                  Deadline::Real(kAnswerMs), nullptr))
        return FALSE;
    return reply.status == kHandled ? TRUE : FALSE;
}

BOOL RemoteSendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs, LRESULT* result)
{
    Request request = MakeRequest(kOpSend, hwnd, message, wParam, lParam);
    const void* data = nullptr;
    if (message == WM_COPYDATA) {
        const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!copy || copy->cbData > kMaxCopyDataBytes || (copy->cbData && !copy->lpData))
            return FALSE;
        request.lParam = copy->dwData;
        request.dataLength = copy->cbData;
        data = copy->lpData;
    }
    auto me = CurrentQueue();
    Reply reply{};
    if (!Exchange(SlotOf(hwnd), request, data, &reply, Deadline::Ticks(timeoutMs), me.get()) ||
        reply.status != kHandled)
        return FALSE;
    *result = static_cast<LRESULT>(reply.result);
    return TRUE;
}

}  // namespace platform::detail

namespace platform {

std::string WindowChannelFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && detail::PrivateFolder(runtime, false))
        return std::string(runtime) + "/wndmsg";
    return "/tmp/wndmsg-" + std::to_string(::geteuid());
}

bool SharesWindows()
{
    std::lock_guard<std::mutex> guard(detail::g_shareLock);
    return detail::g_service != nullptr;
}

bool ShareWindowsWithOtherProcesses()
{
    using namespace detail;
    std::lock_guard<std::mutex> guard(g_shareLock);
    if (g_service)
        return true;
    auto noWindowYet = [] {
        State& s = Global();
        std::lock_guard<std::mutex> lock(s.lock);
        return s.windows.empty() && s.nextWindow == kFirstHandleSerial;
    };
    if (!noWindowYet())
        return false;
    const std::string folder = WindowChannelFolder();
    if (!PrivateFolder(folder, true))
        return false;
    unsigned slot = 0;
    const int lockFd = TakeSlot(folder, &slot);
    if (lockFd < 0)
        return false;
    const int listenFd = Listen(SlotFile(folder, slot, ".sock"));
    if (listenFd < 0) {
        ::close(lockFd);
        return false;
    }
    auto* service = new Service(folder, slot, lockFd, listenFd);
    bool committed = service->Start();
    if (committed) {
        State& s = Global();
        std::lock_guard<std::mutex> lock(s.lock);
        committed = s.windows.empty() && s.nextWindow == kFirstHandleSerial;
        if (committed)
            s.windowSlot = slot;
    }
    if (!committed) {
        service->Stop();
        delete service;
        return false;
    }
    g_service = service;  // lives until the process ends
    std::atexit(StopService);
    return true;
}

}  // namespace platform
