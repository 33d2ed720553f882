/*
 * Opens TCP connections straight to a target or through a SOCKS4, SOCKS4a, SOCKS5 or HTTP CONNECT
 * proxy. ProxyHandshake does no socket I/O: Start queues the first request, Feed consumes answers
 * and may queue the next request, and TakeOutput hands the bytes over. ProxySocket owns the
 * nonblocking descriptor and sends those bytes through pending_, driven by OnWritable and
 * OnReceive as the descriptor becomes ready. Send and Receive pass data once ready_ is set.
 * BlockingProxySocket runs the same steps from a descriptor watch while pumping the thread's
 * messages.
 */
#include "brx/proxy_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "brx/socket_engine.h"
#include "platform/base/clock.h"
#include "platform/core/message_queue.h"

namespace {

// Bounds the HTTP answer up to its blank line, so a proxy that keeps sending headers is given up
// at byte 8193 instead of growing answer_ without end.
constexpr unsigned kMaxHttpAnswer = 8192;

// Accepts 1 to 255 bytes; the upper limit lets QueueSocks5Connect store the length in one byte.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.size() > 255)
        return false;
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 names, compare above
    // the space; as negative chars they would be refused.
    for (unsigned char c : name)
        if (c <= ' ' || c == 0x7F)
            return false;  // would change the request it goes into
    return true;
}

// The address is in network order, as in sin_addr, so it goes into in_addr without swapping.
std::string DottedAddress(DWORD address)
{
    in_addr a{};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// High byte first, whatever the host's byte order: port 8080 (0x1F90) gives 0x1F, 0x90.
void PutPort(std::string& out, WORD port)
{
    out.push_back(char(port >> 8));
    out.push_back(char(port & 0xFF));
}

// The value already lies in memory in wire order, so its four bytes are copied as they are. The
// explicit length keeps zero bytes, which a C string append would stop at.
void PutAddress(std::string& out, DWORD networkOrder)
{
    const BYTE* b = reinterpret_cast<const BYTE*>(&networkOrder);
    out.append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace

// Each 3 bytes become 4 characters of 6 bits, and a short last group is padded with '='. "Man"
// gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ=="; empty input gives an empty string.
std::string Base64Encode(const void* bytes, std::size_t n)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const BYTE* p = static_cast<const BYTE*>(bytes);
    std::string out;
    // Rounds up to whole groups: 4 input bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        DWORD v = DWORD(p[i]) << 16 | DWORD(p[i + 1]) << 8 | p[i + 2];
        // v holds 24 bits at most, so the top 6 need no mask.
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (n - i == 1) {
        DWORD v = DWORD(p[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (n - i == 2) {
        DWORD v = DWORD(p[i]) << 16 | DWORD(p[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Resets the state of any earlier run, then queues the first request for the given kind. On false,
// error_ holds the reason and nothing is left to send. The address is in network order, the port
// in host order; address 0 means that the proxy must resolve the name.
bool ProxyHandshake::Start(int kind, const std::string& name, DWORD address, WORD port, bool useCredentials,
                           const std::string& user, const std::string& password, int command)
{
    // Any command other than BIND is treated as CONNECT.
    command_ = command == kProxyBind ? kProxyBind : kProxyConnect;
    secondAnswer_ = false;
    boundAddress_ = 0;
    boundPort_ = 0;
    // BIND counts as addressed even with address 0, so it needs no name; a CONNECT without an
    // address depends on the name and must pass SafeName.
    const bool byAddress = address != 0 || command_ == kProxyBind;
    kind_ = kind;
    name_ = name;
    address_ = address;
    port_ = port;
    useCredentials_ = useCredentials;
    user_ = user;
    password_ = password;
    output_.clear();
    answer_.clear();
    error_ = kProxyOk;
    if (!byAddress && !SafeName(name)) {
        Fail(kProxyRefused);
        return false;
    }
    switch (kind) {
    case kProxySocks4:
    case kProxySocks4a:
        // Plain SOCKS4 has no field for a name, so the caller has to resolve it first.
        if (!byAddress && kind == kProxySocks4) {
            Fail(kProxyUnresolved);
            return false;
        }
        // The braces build the string from a list of chars, which keeps zero bytes that a string
        // literal would end at.
        output_ = {4, char(command_)};
        PutPort(output_, port);
        if (byAddress) {
            PutAddress(output_, address);
            // Ends the user id field, which is left empty.
            output_.push_back(0);
        } else {
            output_.append({0, 0, 0, 1, 0});
            output_ += name;
            output_.push_back(0);
        }
        step_ = Step::Socks4Reply;
        answerSize_ = 8;
        return true;
    case kProxySocks5:
        // Version, number of methods, then the methods: 2 is user name and password, 0 is no
        // authentication. With credentials both are offered and the proxy picks; Feed handles its
        // choice.
        output_ = useCredentials ? std::string{5, 2, 2, 0} : std::string{5, 1, 0};
        step_ = Step::Socks5Method;
        answerSize_ = 2;
        return true;
    case kProxyHttp: {
        if (command_ == kProxyBind) {
            Fail(kProxyRefused);
            return false;
        }
        // A name is preferred even when an address is known, which leaves its resolution to the
        // proxy.
        const std::string target = (!name.empty() ? name : DottedAddress(address)) + ":" + std::to_string(port);
        // The check near the top is skipped when an address was given, yet the name still goes
        // into the request text, so it is tested here too.
        if (!name.empty() && !SafeName(name)) {
            Fail(kProxyRefused);
            return false;
        }
        output_ = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
        if (useCredentials) {
            const std::string pair = user + ":" + password;
            const std::string token = Base64Encode(pair.data(), pair.size());
            output_ += "Authorization: Basic " + token + "\r\n";
            output_ += "Proxy-Authorization: Basic " + token + "\r\n";
        }
        output_ += "\r\n";
        step_ = Step::HttpAnswer;
        answerSize_ = 1;
        return true;
    }
    default:
        Fail(kProxyRefused);
        return false;
    }
}

// Swapping leaves output_ empty, so each request is handed out once.
std::string ProxyHandshake::TakeOutput()
{
    std::string out;
    out.swap(output_);
    return out;
}

// The most bytes Feed will take now. Reading no more than this leaves whatever follows the proxy's
// answer in the socket for Receive.
unsigned ProxyHandshake::Wanted() const
{
    if (!running())
        return 0;
    // The length of an HTTP answer is unknown until its blank line, so it is read byte by byte; a
    // larger read could swallow the first tunnel data.
    if (step_ == Step::HttpAnswer)
        return 1;
    return answerSize_ > answer_.size() ? unsigned(answerSize_ - answer_.size()) : 0;
}

// Returns the handshake to idle and drops queued output, so nothing more is sent after a refusal.
// The result lets Feed fail and return in one statement.
ProxyHandshake::Result ProxyHandshake::Fail(int error)
{
    error_ = error;
    step_ = Step::Idle;
    output_.clear();
    answer_.clear();
    return Result::Failed;
}

// Queues the SOCKS5 request proper, once the proxy has accepted a method or the credentials.
// Address type 1 is IPv4; type 3 is a name preceded by its length byte, which fits because Start
// limited the name to 255.
void ProxyHandshake::QueueSocks5Connect()
{
    output_ = {5, char(command_), 0};
    if (address_ || command_ == kProxyBind) {
        output_.push_back(1);
        PutAddress(output_, address_);
    } else {
        output_.push_back(3);
        output_.push_back(char(name_.size()));
        output_ += name_;
    }
    PutPort(output_, port_);
    step_ = Step::Socks5ConnectHead;
    answer_.clear();
    // Five bytes reach just past the address type to the first address byte, which for a name is
    // its length. That is enough to work out the size of the whole answer.
    answerSize_ = 5;
}

// Handles a granted request. CONNECT is finished after one answer, BIND after two: the first
// returns Bound and sets up the wait for the second, which returns Done.
ProxyHandshake::Result ProxyHandshake::Answered(DWORD address, WORD port)
{
    answer_.clear();
    if (command_ == kProxyConnect || secondAnswer_) {
        step_ = Step::Done;
        return Result::Done;
    }
    // BIND: this was where the proxy listens; the same answer comes again
    // once the awaited connection has reached it.
    secondAnswer_ = true;
    boundAddress_ = address;
    boundPort_ = port;
    if (step_ == Step::Socks4Reply) {
        answerSize_ = 8;
    } else {
        step_ = Step::Socks5ConnectHead;
        answerSize_ = 5;
    }
    return Result::Bound;
}

// Adds received bytes to answer_ and advances once the current step has its full answer. The
// caller passes at most Wanted() bytes; more is a failure. After Continue there may be new output
// to take.
ProxyHandshake::Result ProxyHandshake::Feed(const BYTE* data, unsigned n)
{
    if (!running())
        return Fail(kProxyRefused);
    if (n > Wanted())
        return Fail(kProxyRefused);
    answer_.append(reinterpret_cast<const char*>(data), n);

    if (step_ == Step::HttpAnswer) {
        if (answer_.size() > kMaxHttpAnswer)
            return Fail(kProxyRefused);
        const std::string lead = "HTTP/";
        // Compares as many bytes as have arrived, up to five, so "HTT" passes for now while a
        // wrong byte fails at once.
        if (answer_.compare(0, std::min(answer_.size(), lead.size()), lead, 0,
                            std::min(answer_.size(), lead.size())) != 0)
            return Fail(kProxyRefused);
        const auto lineEnd = answer_.find("\r\n");
        if (lineEnd != std::string::npos) {
            const auto blank = answer_.find(' ');
            // The status must begin with 2: in "HTTP/1.1 200 OK" the first space is at 8 and
            // answer_[9] is '2'. A 407 fails as soon as its first line ends, without waiting for
            // the other headers.
            if (blank == std::string::npos || blank > lineEnd || blank + 1 >= lineEnd || answer_[blank + 1] != '2')
                return Fail(kProxyRefused);
        }
        if (answer_.size() >= 4 && answer_.compare(answer_.size() - 4, 4, "\r\n\r\n") == 0) {
            step_ = Step::Done;
            answer_.clear();
            return Result::Done;
        }
        return Result::Continue;
    }
    if (answer_.size() < answerSize_)
        return Result::Continue;

    // This points into answer_, so values must be read out of it before a step clears that string.
    const auto* a = reinterpret_cast<const BYTE*>(answer_.data());
    switch (step_) {
    case Step::Socks4Reply: {
        // A SOCKS4 answer starts with 0, and code 90 means granted; the port follows at offset 2
        // and the address at offset 4.
        if (a[0] != 0 || a[1] != 90)
            return Fail(kProxyRefused);
        DWORD address;
        std::memcpy(&address, a + 4, 4);
        return Answered(address, WORD(a[2] << 8 | a[3]));
    }
    case Step::Socks5Method:
        if (a[0] != 5)
            return Fail(kProxyBadVersion);
        if (a[1] == 0) {
            QueueSocks5Connect();
            return Result::Continue;
        }
        if (a[1] != 2)
            return Fail(kProxyBadMethod);
        // Covers a proxy that picks the password method although it was not offered.
        if (!useCredentials_)
            return Fail(kProxyNeedsCredentials);
        if (user_.size() > 255 || password_.size() > 255)
            return Fail(kProxyAuthFailed);  // one length byte each
        output_ = {1, char(user_.size())};
        output_ += user_;
        output_.push_back(char(password_.size()));
        output_ += password_;
        step_ = Step::Socks5Auth;
        answer_.clear();
        answerSize_ = 2;
        return Result::Continue;
    case Step::Socks5Auth:
        if (a[1] != 0)
            return Fail(kProxyAuthFailed);
        QueueSocks5Connect();
        return Result::Continue;
    case Step::Socks5ConnectHead:
        if (a[0] != 5 || a[1] != 0)
            return Fail(kProxyRefused);
        switch (a[3]) {
        case 1:
            // Four bytes before the address, 4 of address and 2 of port. answer_ keeps the 5
            // already read, so Wanted() becomes 5.
            answerSize_ = 10;
            break;
        case 3:
            // Four leading bytes, the length byte, the name and 2 bytes of port: a 9-byte name
            // gives 16.
            answerSize_ = 7 + unsigned(a[4]);
            break;
        case 4:
            answerSize_ = 22;  // an IPv6 address and the port
            break;
        default:
            return Fail(kProxyRefused);
        }
        step_ = Step::Socks5ConnectRest;
        return Result::Continue;
    case Step::Socks5ConnectRest: {
        // For a name or an IPv6 address this stays 0, which OnReceive replaces with the proxy's
        // own address when the command is BIND.
        DWORD address = 0;
        if (a[3] == 1)
            std::memcpy(&address, a + 4, 4);
        return Answered(address, WORD(a[answerSize_ - 2] << 8 | a[answerSize_ - 1]));
    }
    default:
        return Fail(kProxyRefused);
    }
}

ProxySocket::ProxySocket() = default;

ProxySocket::~ProxySocket() { Close(); }

void ProxySocket::SetProxyType(int kind) { kind_ = kind; }

// Clears useCredentials_, so credentials from an earlier setup are not used with this proxy.
// SetProxyWithAuth therefore sets the flag after calling here.
void ProxySocket::SetProxy(int kind, const std::string& host, int port)
{
    kind_ = kind;
    proxyHost_ = host;
    proxyPort_ = port;
    useCredentials_ = false;
}

void ProxySocket::SetProxyWithAuth(int kind, const std::string& host, int port, const std::string& user,
                                   const std::string& password)
{
    SetProxy(kind, host, port);
    user_ = user;
    password_ = password;
    useCredentials_ = true;
}

void ProxySocket::ResetConnect()
{
    error_ = kProxyOk;
    ready_ = false;
    connecting_ = false;
    pending_.clear();
}

// Returns 1 when the attempt has started, which does not yet mean that the tunnel is ready; 0
// leaves the reason in error_. A host that does not resolve locally can still go to a SOCKS4a,
// SOCKS5 or HTTP proxy by name.
int ProxySocket::ConnectHost(const char* host, unsigned port)
{
    ResetConnect();
    if (kind_ < kProxyDirect || kind_ > kProxyHttp || !host || port > 0xFFFF) {
        error_ = kProxyNotStarted;
        return 0;
    }
    sockaddr_in target{};
    const bool resolved = ResolveAddress(host, int(port), &target) != 0 && *host;
    if (!resolved && kind_ == kProxySocks4) {
        error_ = kProxyUnresolved;
        errno = EINVAL;
        return 0;
    }
    if (!resolved && kind_ == kProxyDirect) {
        error_ = kProxyNotStarted;
        return 0;
    }
    // A dotted address is passed as a number with an empty name; other text is kept as a name for
    // the proxy.
    const std::string name = inet_addr(host) == INADDR_NONE ? host : "";
    return Begin(name, resolved ? target.sin_addr.s_addr : 0, target);
}

int ProxySocket::ConnectAddr(const sockaddr* address, int length)
{
    ResetConnect();
    if (kind_ < kProxyDirect || kind_ > kProxyHttp || !address || length < int(sizeof(sockaddr_in)) ||
        address->sa_family != AF_INET) {
        error_ = kProxyNotStarted;
        return 0;
    }
    sockaddr_in target{};
    // Copied because a sockaddr pointer need not be aligned for sockaddr_in; the length check
    // above makes the read fit.
    std::memcpy(&target, address, sizeof target);
    return Begin("", target.sin_addr.s_addr, target);
}

// Common end of both connect calls. The handshake is started before any connection, so a target it
// refuses costs no network traffic. The peer is the target itself when direct, otherwise the
// proxy.
int ProxySocket::Begin(const std::string& name, DWORD address, const sockaddr_in& target)
{
    // Started now; the first request goes out once the proxy answers the connect.
    if (kind_ != kProxyDirect && !handshake_.Start(kind_, name, address, ntohs(target.sin_port), useCredentials_,
                                                   user_, password_)) {
        error_ = handshake_.error();
        return 0;
    }
    pending_ = handshake_.TakeOutput();
    sockaddr_in peer{};
    if (kind_ == kProxyDirect)
        peer = target;
    else if (!ResolveAddress(proxyHost_.c_str(), proxyPort_, &peer) || proxyHost_.empty()) {
        error_ = kProxyNotStarted;
        return 0;
    }
    return StartProxyConnection(peer);
}

// Uses the descriptor already held, if there is one, or else creates a nonblocking one. Returns 1
// when connected or still connecting.
int ProxySocket::StartProxyConnection(const sockaddr_in& peer)
{
    if (socket_ < 0) {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
        if (socket_ < 0) {
            error_ = kProxyNotStarted;
            return 0;
        }
    }
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
        // A connect that completes at once takes the same path as a delayed one. That path may
        // already fail while sending the first request, hence the look at error_.
        OnConnect(0);
        return error_ == kProxyOk ? 1 : 0;
    }
    if (errno != EINPROGRESS) {
        Fail(kProxyNotStarted);
        return 0;
    }
    connecting_ = true;
    return 1;
}

// Asks the proxy to listen on this side's behalf for a connection from targetAddress. OnProxyBound
// later reports where it listens, and OnAccept that the peer has arrived. A direct socket is
// refused here and an HTTP proxy in Start.
int ProxySocket::RequestBind(DWORD targetAddress)
{
    ResetConnect();
    if (kind_ == kProxyDirect ||
        !handshake_.Start(kind_, "", targetAddress, 0, useCredentials_, user_, password_, kProxyBind)) {
        error_ = kind_ == kProxyDirect ? kProxyNotStarted : handshake_.error();
        return 0;
    }
    pending_ = handshake_.TakeOutput();
    sockaddr_in peer{};
    if (proxyHost_.empty() || !ResolveAddress(proxyHost_.c_str(), proxyPort_, &peer)) {
        error_ = kProxyNotStarted;
        return 0;
    }
    return StartProxyConnection(peer);
}

int ProxySocket::Listen() { return socket_ >= 0 && ::listen(socket_, 5) == 0 ? 1 : 0; }

// Hands a new connection to other, whose previous descriptor is closed only after one has been
// obtained. Through a proxy this socket gives up its own descriptor, so one BIND yields one
// connection; a direct listener stays open.
int ProxySocket::AcceptConnection(ProxySocket& other)
{
    if (&other == this || socket_ < 0)
        return 0;
    int fd = -1;
    if (kind_ != kProxyDirect) {
        if (!ready_)
            return 0;
        fd = Detach();  // the proxy's connection now carries the peer
    } else {
        // The flags are given again because on Linux an accepted socket does not inherit
        // nonblocking mode from its listener.
        fd = ::accept4(socket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return 0;
    }
    other.Close();
    other.socket_ = fd;
    other.ready_ = true;
    return 1;
}

// The descriptor is closed and the state cleared before OnProxyError runs, so the handler already
// sees a closed socket. Callers return right after this.
void ProxySocket::Fail(int error)
{
    error_ = error;
    connecting_ = false;
    pending_.clear();
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    OnProxyError(handshake_.command());
}

void ProxySocket::OnConnect(int socketError)
{
    connecting_ = false;
    if (socketError != 0) {
        // Refused or unreachable: nothing will ever answer, so say so now.
        Fail(kProxyNotStarted);
        return;
    }
    if (kind_ == kProxyDirect) {
        ready_ = true;
        OnTunnelReady();
        return;
    }
    Flush();
}

// Sends as much of pending_ as the socket takes and keeps the unsent tail. MSG_NOSIGNAL turns a
// broken connection into an error return instead of SIGPIPE.
void ProxySocket::Flush()
{
    while (!pending_.empty() && socket_ >= 0) {
        ssize_t r = ::send(socket_, pending_.data(), pending_.size(), MSG_NOSIGNAL);
        if (r > 0) {
            pending_.erase(0, std::size_t(r));
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;  // the rest goes when the socket is writable
        Fail(kProxyRefused);
        return;
    }
}

void ProxySocket::OnWritable()
{
    if (connecting_) {
        int error = 0;
        socklen_t len = sizeof error;
        // Writable only means that the connect has ended; SO_ERROR tells whether it succeeded.
        if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
            error = errno;
        OnConnect(error);
        return;
    }
    Flush();
}

void ProxySocket::OnReceive()
{
    // No answer is read while part of a request is still unsent. The conditions are tested again
    // each round because Flush or a handler may have closed the socket.
    while (socket_ >= 0 && handshake_.running() && pending_.empty()) {
        BYTE buffer[512];
        unsigned wanted = handshake_.Wanted();
        if (wanted > sizeof buffer)
            wanted = sizeof buffer;
        ssize_t r = ::recv(socket_, buffer, wanted, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // A zero return means the proxy closed the connection before the handshake was complete.
        if (r <= 0) {
            Fail(kProxyRefused);
            return;
        }
        switch (handshake_.Feed(buffer, unsigned(r))) {
        case ProxyHandshake::Result::Failed:
            Fail(handshake_.error());
            return;
        case ProxyHandshake::Result::Bound: {
            DWORD address = handshake_.boundAddress();
            if (address == 0) {
                // The proxy listens on its own address.
                sockaddr_in proxy{};
                socklen_t len = sizeof proxy;
                if (getpeername(socket_, reinterpret_cast<sockaddr*>(&proxy), &len) != 0) {
                    Fail(kProxyRefused);
                    return;
                }
                address = proxy.sin_addr.s_addr;
            }
            // The loop goes on after this, since the second BIND answer may already be waiting.
            OnProxyBound(address, handshake_.boundPort());
            break;
        }
        case ProxyHandshake::Result::Done:
            ready_ = true;
            if (handshake_.command() == kProxyBind)
                OnAccept();
            else
                OnTunnelReady();
            // Leaves at once, so that bytes after the last answer stay in the socket for Receive.
            return;
        case ProxyHandshake::Result::Continue:
            pending_ = handshake_.TakeOutput();
            Flush();
            break;
        }
    }
}

int ProxySocket::Send(const void* data, int n)
{
    // Before the tunnel is ready this looks like a socket that would block, which keeps the
    // caller's data out of the handshake.
    if (!ready_ || socket_ < 0) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return int(::send(socket_, data, std::size_t(n), MSG_NOSIGNAL));
}

int ProxySocket::Receive(void* data, int n)
{
    if (!ready_ || socket_ < 0) {
        errno = EWOULDBLOCK;
        return -1;
    }
    return int(::recv(socket_, data, std::size_t(n), 0));
}

// Drops unsent handshake bytes and calls no handler. It may be repeated, since the descriptor
// becomes -1.
void ProxySocket::Close()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    connecting_ = false;
    ready_ = false;
    pending_.clear();
}

// Ownership of the descriptor passes to the caller, who must close it; -1 means there was none.
int ProxySocket::Detach()
{
    int fd = socket_;
    socket_ = -1;
    ready_ = false;
    return fd;
}

// Connects and waits until the tunnel is ready, returning 1, or 0 after a failure, a timeout or
// WM_QUIT. The descriptor remains nonblocking afterwards. The user name and password count only
// for SOCKS5 and HTTP, and only when the user name is not empty.
int BlockingProxySocket::BlockingConnect(const char* host, unsigned port, int kind, const std::string& proxyHost,
                                         int proxyPort, const std::string& user, const std::string& password,
                                         int timeoutSeconds, int /*unusedFlag*/)
{
    if (kind == kProxySocks4 || kind == kProxySocks4a)
        SetProxy(kind, proxyHost, proxyPort);
    else if (kind == kProxySocks5 || kind == kProxyHttp) {
        if (!user.empty())
            SetProxyWithAuth(kind, proxyHost, proxyPort, user, password);
        else
            SetProxy(kind, proxyHost, proxyPort);
    } else if (kind == kProxyDirect)
        SetProxyType(kProxyDirect);
    else
        return 0;
    // An old descriptor would otherwise be reused by StartProxyConnection.
    Close();
    if (!ConnectHost(host, port))
        return 0;
    // The handshake steps run from a watch on the socket, inside the
    // thread's message wait, so that its messages are handled meanwhile.
    platform::EnsureMessageQueue();
    // Its destructor removes the watch on every return path, which matters because the watch's
    // callback refers to locals of this function.
    struct Wait {
        int watch = 0;
        // Set by every step: a wait that ran the step itself (a Qt thread
        // takes its watches inside the wait) ends with it.
        HANDLE stepped = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        void Unwatch()
        {
            if (watch > 0)
                platform::RemoveWatch(watch);
            watch = 0;
        }
        ~Wait()
        {
            Unwatch();
            if (stepped)
                CloseHandle(stepped);
        }
    } wait;
    // Output is watched only while there is something to send: a connected socket is almost
    // constantly writable and would wake the wait without need.
    auto wanted = [this] { return short(connecting() || hasOutput() ? POLLOUT : POLLIN); };
    auto step = [this, &wait, wanted](short revents) {
        if (connecting() || (revents & POLLOUT))
            OnWritable();
        else
            OnReceive();
        // Once the tunnel is ready, its data belongs to the caller, so the watch must not read on.
        if (socket() < 0 || tunnelReady())
            wait.Unwatch();  // done with, or closed by a failed handshake
        else
            platform::ChangeWatch(wait.watch, wanted());
        SetEvent(wait.stepped);
    };
    if (socket() >= 0 && !tunnelReady())
        wait.watch = platform::WatchDescriptor(socket(), wanted(), step);
    const DWORD start = GetTickCount();
    // A timeout of zero or less gives limit 0: the messages already queued are handled once, then
    // the attempt ends unless the tunnel is ready.
    const DWORD limit = timeoutSeconds > 0 ? DWORD(timeoutSeconds) * 1000 : 0;
    for (;;) {
        MSG msg;
        // Both states are tested before each message, because dispatching one may run a handshake
        // step that finishes or closes the socket.
        while (!tunnelReady() && socket() >= 0 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                wait.Unwatch();
                Close();
                return 0;
            }
            DispatchMessage(&msg);
        }
        if (tunnelReady())
            return 1;
        if (socket() < 0)
            return 0;  // failed and closed
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x100 is
        // 0x200, or 512 ms.
        const DWORD passed = GetTickCount() - start;
        if (passed >= limit || wait.watch <= 0 || !wait.stepped) {
            wait.Unwatch();
            Close();
            return 0;
        }
        // limit - passed cannot wrap, as the test above has left when passed reached limit.
        MsgWaitForMultipleObjects(1, &wait.stepped, FALSE, limit - passed, 0);
    }
}
