// A TCP socket that reaches its target through a proxy: SOCKS4, SOCKS4A,
// SOCKS5 (no authentication, or user name and password) or an HTTP/1.1
// CONNECT tunnel with Basic credentials. The handshake is a state machine
// over a non-blocking socket; its reads never go past the proxy's answer, so
// whatever the target sends behind it stays in the socket for its new owner.
#pragma once
#include <cstddef>
#include <string>

#include <netinet/in.h>

#include "platform/base/win_types.h"

enum ProxyKind {
    kProxyDirect = 0,
    kProxySocks4 = 1,
    kProxySocks4a = 2,
    kProxySocks5 = 3,
    kProxyHttp = 4,
};

// Handshake commands.
constexpr int kProxyConnect = 1;
constexpr int kProxyBind = 2;

// Handshake errors.
enum ProxyError {
    kProxyOk = 0,
    kProxyNotStarted = 1,       // the connection to the proxy did not start (or was refused)
    kProxyRefused = 2,          // refused, malformed answer, failed send or receive
    kProxyBadVersion = 3,       // SOCKS5 method answer without version 5
    kProxyBadMethod = 4,        // SOCKS5 method other than none and user/password
    kProxyAuthFailed = 5,       // SOCKS5 refused the user name and password
    kProxyNeedsCredentials = 6, // SOCKS5 asks for them and none are set
    kProxyUnresolved = 7,       // SOCKS4 needs an address and the target does not resolve
};

// Standard base64 (RFC 4648), no line breaks.
std::string Base64Encode(const void* bytes, std::size_t n);

// The protocol half: what to send, how many bytes of answer to read next,
// and what an answer means. No socket in it.
class ProxyHandshake {
public:
    // Bound: a BIND request has its listening address (boundAddress, 0 when
    // the proxy named none, and boundPort); its second answer follows.
    enum class Result { Continue, Bound, Done, Failed };

    // address in network order (0 when only the name is known), port in host
    // order. HTTP tunnels know no BIND.
    bool Start(int kind, const std::string& name, DWORD address, WORD port, bool useCredentials,
               const std::string& user, const std::string& password, int command = kProxyConnect);
    // Bytes to send now (taken by the caller).
    std::string TakeOutput();
    // How many answer bytes to read next; never more than the answer holds.
    unsigned Wanted() const;
    Result Feed(const BYTE* data, unsigned n);
    int error() const { return error_; }
    int command() const { return command_; }
    DWORD boundAddress() const { return boundAddress_; }
    WORD boundPort() const { return boundPort_; }
    bool running() const { return step_ != Step::Idle && step_ != Step::Done; }

private:
    enum class Step { Idle, Socks4Reply, Socks5Method, Socks5Auth, Socks5ConnectHead, Socks5ConnectRest,
                      HttpAnswer, Done };
    Result Fail(int error);
    void QueueSocks5Connect();
    Result Answered(DWORD address, WORD port);

    int kind_ = kProxyDirect;
    std::string name_;
    DWORD address_ = 0;
    WORD port_ = 0;
    bool useCredentials_ = false;
    std::string user_;
    std::string password_;
    Step step_ = Step::Idle;
    std::string output_;
    std::string answer_;
    unsigned answerSize_ = 0;
    int error_ = kProxyOk;
    int command_ = kProxyConnect;
    bool secondAnswer_ = false;  // BIND: the bound address came, the connection is awaited
    DWORD boundAddress_ = 0;
    WORD boundPort_ = 0;
};

class ProxySocket {
public:
    ProxySocket();
    virtual ~ProxySocket();
    ProxySocket(const ProxySocket&) = delete;
    ProxySocket& operator=(const ProxySocket&) = delete;

    void SetProxyType(int kind);
    void SetProxy(int kind, const std::string& host, int port);
    void SetProxyWithAuth(int kind, const std::string& host, int port, const std::string& user,
                          const std::string& password);

    // Creates a non-blocking socket if there is none and starts connecting to
    // the proxy (kind 0: to the target). Returns nonzero when under way.
    int ConnectHost(const char* host, unsigned port);
    // The same for a target given as an IPv4 address: the proxy is asked for
    // the address, no name travels.
    int ConnectAddr(const sockaddr* address, int length);
    // Asks the proxy to listen for a connection from targetAddress (network
    // order); OnProxyBound tells where, OnAccept when it came. Directly: 0.
    int RequestBind(DWORD targetAddress);
    // Directly: listen(socket, 5).
    int Listen();
    // Through a proxy the other socket takes over this one's descriptor, which
    // now carries the accepted connection; directly, accept().
    int AcceptConnection(ProxySocket& other);

    // Steps of the handshake, as the socket becomes ready.
    void OnConnect(int socketError);
    void OnWritable();
    void OnReceive();

    // While the handshake runs, both fail with EWOULDBLOCK.
    int Send(const void* data, int n);
    int Receive(void* data, int n);

    virtual void Close();
    // Gives up the descriptor (to its new owner, who closes it); -1 when none.
    int Detach();

    int socket() const { return socket_; }
    int error() const { return error_; }
    bool connecting() const { return connecting_; }
    bool tunnelReady() const { return ready_; }
    // True while bytes of a request wait to go out.
    bool hasOutput() const { return !pending_.empty(); }

protected:
    // After a failed handshake (the socket is already closed).
    virtual void OnProxyError(int /*command*/) {}
    // When the tunnel stands.
    virtual void OnTunnelReady() {}
    // BIND: the proxy listens at address (network order) and port.
    virtual void OnProxyBound(DWORD /*address*/, WORD /*port*/) {}
    // BIND: the awaited connection reached the proxy.
    virtual void OnAccept() {}

private:
    void Fail(int error);
    void ResetConnect();
    int Begin(const std::string& name, DWORD address, const sockaddr_in& target);
    void Flush();
    int StartProxyConnection(const sockaddr_in& peer);

    int socket_ = -1;
    int kind_ = kProxyDirect;
    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string user_;
    std::string password_;
    bool useCredentials_ = false;
    ProxyHandshake handshake_;
    std::string pending_;
    bool connecting_ = false;
    bool ready_ = false;
    int error_ = kProxyOk;
};

class BlockingProxySocket : public ProxySocket {
public:
    // Connects through the proxy and waits, at most timeoutSeconds in all (on
    // GetTickCount), until the tunnel stands, handling the calling thread's
    // messages meanwhile; a WM_QUIT ends the wait (and is taken). A user name
    // turns on the credentials for SOCKS5 and HTTP. Returns 1, or 0 with the
    // socket closed.
    int BlockingConnect(const char* host, unsigned port, int kind, const std::string& proxyHost, int proxyPort,
                        const std::string& user, const std::string& password, int timeoutSeconds,
                        int unusedFlag = 0);
};
