/*
 * Runs a poll loop on one thread that turns socket bytes into messages, messages into calls on the
 * tables and the game host, and their results into reply and notification frames. Bytes pass from
 * Receive through the framing and ArrivalSink to Handle, which picks the test overrides or a
 * built-in handler. Clients, tables and game belong to that thread once it runs; other threads
 * reach them by posting a command, or set the overrides under lock_. A closed client stays in the
 * map, marked, until the end of the loop's pass, so references to it hold until then.
 */
#include "tools/game_server/game_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "framework/request_records.h"
#include "platform/base/clock.h"
#include "tools/game_server/clock_wake.h"
#include "tools/game_server/game_host.h"
#include "tools/game_server/game_rules.h"
#include "tools/game_server/server_tables.h"

namespace gameserver {

namespace {

// The longest single wait for a full socket to drain. It is spent on the server thread, so the
// other connections wait with it.
constexpr int kSendWaitMs = 5000;
constexpr char kExpectedGreeting[] = "Hello! Table Lounge.";
constexpr std::uint32_t kReplyAlreadyThere = 1001;  // the connection has entered already

// Copies the record's memory as it lies, padding and host byte order included, so it suits plain
// records without pointers.
template <class Record>
Bytes BytesOf(const Record& record)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

// The text ends at the first zero, after most bytes or at the end of the data, whichever comes
// first. With 50 bytes of data, offset 48 and a larger most, n is 2. The check on offset comes
// first because the unsigned subtraction would wrap for an offset past the end.
std::string TextField(const Bytes& data, std::size_t offset, std::size_t most)
{
    if (offset >= data.size())
        return {};
    const std::size_t n = std::min(most, data.size() - offset);
    const char* p = reinterpret_cast<const char*>(data.data() + offset);
    const void* zero = std::memchr(p, 0, n);
    return std::string(p, zero ? static_cast<const char*>(zero) - p : n);
}

}  // namespace

ServerOptions::ServerOptions() { std::memcpy(key.data(), kDefaultCodecKey, key.size()); }

// One connection, used on the server thread. Its id, not its address, is what held replies, the
// poll list and the game host's callback keep, since the connection may be gone when they come
// back to it.
struct GameServer::Client {
    explicit Client(int id, int fd) : id(id), fd(fd), framing(kMaxChunk) {}
    int id;
    int fd;
    bool greeted = false;
    Bytes greeting;  // what came of it so far
    FramingState framing;
    // Filled by ArrivalSink during a Feed and swapped out before the messages are handled.
    std::vector<ClientMessage> arrived;
    bool closed = false;
    // Who the connection entered as.
    int userId = 0;
    // -1 while the connection is at no table; the handlers test this, not userId, which keeps its
    // value after a leave.
    int tableNo = -1;
    int chair = -1;
    bool looker = false;
};

// The tables come first because the game host is built on them. The host sends through a callback
// that looks the client up by id and drops the notification if that connection has closed.
GameServer::GameServer(ServerOptions options)
    : options_(options),
      tables_(std::make_unique<ServerTables>([deck = options.game.deckFile] { return CreateServerRules(deck); }))
{
    game_ = std::make_unique<GameHost>(
        *tables_, options_.game,
        [this](int id, std::uint32_t notification, const Bytes& data) {
            auto it = clients_.find(id);
            if (it != clients_.end() && !it->second->closed)
                SendNotification(*it->second, notification, data);
        },
        [this](const std::string& line) { Log(line); });
}

GameServer::~GameServer() { Stop(); }

// Opens the listener, then the wake descriptor, then the thread, which polls both. A failed bind,
// listen or name query closes the socket and puts listener_ back to -1, so Stop has nothing left
// to close.
bool GameServer::Start(int port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return false;
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    // getsockname writes the bound address back, which is how port_ gets its real value when port
    // 0 asked the system to choose.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    clockWake_ = std::make_unique<ClockWake>(wake_);
    Log("listening on 127.0.0.1:" + std::to_string(port_));
    // Done before the thread exists, because afterwards the tables and the game are that thread's
    // alone.
    game_->SeatBots();
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The flag is set by a command, so the server thread itself sees it change and finishes its pass
// before the join returns. From then on this thread may touch the clients. A second call, such as
// the destructor's after an explicit Stop, finds nothing left to close.
void GameServer::Stop()
{
    if (thread_.joinable()) {
        Post([this] { stopping_ = true; });
        thread_.join();
    }
    // Goes before wake_ is closed, since it was given that descriptor.
    clockWake_.reset();
    // Closes the sockets directly, not through CloseClient, so no leave notifications go out
    // during shutdown.
    for (auto& [id, client] : clients_)
        if (client->fd >= 0)
            ::close(client->fd);
    clients_.clear();
    if (listener_ >= 0)
        ::close(listener_);
    if (wake_ >= 0)
        ::close(wake_);
    listener_ = wake_ = -1;
}

// Adds one to the eventfd's counter, which ends the poll. Several wakes before the next read merge
// into one, which is enough because a pass takes the whole command queue. Without a descriptor it
// does nothing.
void GameServer::Wake()
{
    std::uint64_t one = 1;
    if (wake_ >= 0)
        (void)::write(wake_, &one, sizeof one);
}

// The command runs on the server thread, in order of posting. It is queued before the wake, so the
// pass that the wake starts finds it.
void GameServer::Post(std::function<void()> command)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        commands_.push_back(std::move(command));
    }
    Wake();
}

void GameServer::Log(const std::string& line) { transcript_.Add(line); }

std::vector<std::string> GameServer::Transcript() const { return transcript_.Lines(); }

bool GameServer::WaitFor(const std::string& text, int timeoutMs) const { return transcript_.WaitFor(text, timeoutMs); }

int GameServer::Connections() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

// Needs no command: Handle looks the table up under the same lock, so the change holds from the
// next request it looks up. A second call for an id replaces the first.
void GameServer::SetReply(std::uint32_t requestId, std::uint32_t code, Bytes data)
{
    std::lock_guard<std::mutex> guard(lock_);
    canned_[requestId] = {code, std::move(data)};
}

void GameServer::ClearReply(std::uint32_t requestId)
{
    std::lock_guard<std::mutex> guard(lock_);
    canned_.erase(requestId);
}

void GameServer::HoldReplies(std::uint32_t requestId)
{
    std::lock_guard<std::mutex> guard(lock_);
    held_.insert(requestId);
}

// Runs as a command because sending belongs to the server thread, so the replies may still be
// unsent when this returns.
void GameServer::ReleaseHeld()
{
    Post([this] {
        std::vector<Held> held;
        {
            // The list and the held ids are emptied under one lock. A reply made later is
            // therefore sent at once and cannot land in a list that has already been taken.
            std::lock_guard<std::mutex> guard(lock_);
            held.swap(heldReplies_);
            held_.clear();
        }
        for (Held& h : held) {
            auto it = clients_.find(h.client);
            if (it == clients_.end() || it->second->closed)
                continue;
            // Builds the frames itself instead of calling Reply, which wants the original message;
            // the serial kept in Held is enough to match the reply to its request.
            ByteBuffer frames;
            if (AppendReplyFrames(h.serial, h.code, h.data, options_.key.data(), &frames))
                SendBytes(*it->second, frames.GetAt(0), frames.GetLength());
            Log("released reply " + std::to_string(h.code) + " serial " + std::to_string(h.serial));
        }
    });
}

void GameServer::DropOn(std::uint32_t requestId)
{
    std::lock_guard<std::mutex> guard(lock_);
    dropOn_.insert(requestId);
}

void GameServer::DropUser(int userId)
{
    Post([this, userId] {
        // CloseClient marks the client and leaves the map as it is, so the loop may go on over it.
        // Matching is by the last user entered, even one who has since left the table.
        for (auto& [cid, client] : clients_)
            if (!client->closed && client->userId == userId)
                CloseClient(*client, "dropped by the server");
    });
}

void GameServer::Notify(int tableNo, std::uint32_t id, Bytes data)
{
    Post([this, tableNo, id, data = std::move(data)] {
        for (auto& [cid, client] : clients_)
            if (!client->closed && (tableNo < 0 || client->tableNo == tableNo))
                SendNotification(*client, id, data);
    });
}

void GameServer::StartHand(int tableNo)
{
    Post([this, tableNo] {
        tables_->StartHand(tableNo);
        Log("hand started at table " + std::to_string(tableNo));
    });
}

// A pass waits, runs the posted commands, accepts, reads, ticks the game and then removes closed
// clients. The wait is limited by the game host, so its timed work gets its turn when no socket
// stirs.
void GameServer::Run()
{
    while (!stopping_) {
        std::vector<pollfd> fds{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        // Runs parallel to fds. Two zeros stand for the wake and listener entries, so the first
        // client is at index 2 in both.
        std::vector<int> ids{0, 0};
        for (auto& [id, client] : clients_) {
            fds.push_back({client->fd, POLLIN, 0});
            ids.push_back(id);
        }
        // An interrupted wait goes on with the pass; another failure ends the loop.
        if (::poll(fds.data(), fds.size(), game_->WaitLimitMs(GetTickCount())) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            // Reading sets the eventfd's counter back to zero; otherwise the next poll would
            // return at once, again and again.
            std::uint64_t n;
            (void)::read(wake_, &n, sizeof n);
        }
        // The queue is taken out under the lock and run without it. A command may take lock_
        // itself, as the one from ReleaseHeld does, and would block for good if it were still held
        // here.
        std::deque<std::function<void()>> commands;
        {
            std::lock_guard<std::mutex> guard(lock_);
            commands.swap(commands_);
        }
        for (auto& command : commands)
            command();
        if (fds[1].revents)
            Accept();
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Looked up again by id, because a command or an earlier client's message may have
            // closed this one since the poll. A client accepted in this pass is not in fds and is
            // first read in the next.
            auto it = clients_.find(ids[i]);
            if (fds[i].revents && it != clients_.end() && !it->second->closed)
                Receive(*it->second);
        }
        game_->Tick(GetTickCount());
        // The one place in the loop where clients leave the map. Erasing one earlier would leave
        // the references held by Receive, Handle and the sending methods dangling.
        for (auto it = clients_.begin(); it != clients_.end();)
            it = it->second->closed ? clients_.erase(it) : std::next(it);
    }
}

// Takes one connection a pass; others waiting keep the listener readable, so the next poll returns
// for them. The socket must be non-blocking, since Receive reads until there is nothing left and
// would otherwise stall the thread.
void GameServer::Accept()
{
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int id = nextClient_++;
    clients_[id] = std::make_unique<Client>(id, fd);
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++connections_;
    }
    Log("client " + std::to_string(id) + " connected");
}

// Marks the client closed and leaves the object in place for callers further up the stack. A
// repeated call returns at once, so the connection count falls once for a connection.
void GameServer::CloseClient(Client& client, const char* why)
{
    if (client.closed)
        return;
    // Comes first, while the user and table are still known, so the rest of the table hears of a
    // cut line just as it hears of a leave request.
    if (client.tableNo >= 0 && client.userId)
        Leave(client, "connection closed");
    ::close(client.fd);
    client.fd = -1;
    client.closed = true;
    {
        std::lock_guard<std::mutex> guard(lock_);
        --connections_;
    }
    Log("client " + std::to_string(client.id) + " closed: " + why);
}

namespace {

// Collects decoded messages instead of handling them, so that no handler runs inside the framing's
// Feed. A message that fails to decode sets bad, and so does a reply, which a client does not send
// here.
class ArrivalSink : public FrameSink {
public:
    ArrivalSink(const BYTE* key, std::vector<ClientMessage>& arrived, bool& bad)
        : key_(key), arrived_(arrived), bad_(bad)
    {
    }
    void DeliverMessage(const BYTE* bytes, unsigned length) override
    {
        ClientMessage message;
        if (DecodeClientMessage(bytes, length, key_, &message))
            arrived_.push_back(std::move(message));
        else
            bad_ = true;
    }
    void DeliverReply(const BYTE*, unsigned) override { bad_ = true; }

private:
    const BYTE* key_;
    std::vector<ClientMessage>& arrived_;
    bool& bad_;
};

}  // namespace

// Reads until the socket is empty or the connection closes. One read may hold part of the
// greeting, or its end with frames behind it, so bytes and left move past what the greeting takes
// and the rest goes to the framing.
void GameServer::Receive(Client& client)
{
    BYTE buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n == 0) {
            CloseClient(client, "by the client");
            return;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                CloseClient(client, "reset");
            break;
        }
        const BYTE* bytes = buffer;
        unsigned left = static_cast<unsigned>(n);
        if (!client.greeted) {
            // A length word and the text; the frames follow it.
            while (left && client.greeting.size() < 4) {
                client.greeting.push_back(*bytes++);
                --left;
            }
            if (client.greeting.size() < 4)
                continue;
            const std::uint32_t want = static_cast<std::uint32_t>(WordAt(client.greeting, 0));
            // Checked before the text is gathered, so the greeting buffer stays bounded. The word
            // is taken as unsigned, which makes a negative length a huge one and refuses it too.
            if (want > kMaxGreeting) {
                CloseClient(client, "greeting too long");
                return;
            }
            while (left && client.greeting.size() < 4 + want) {
                client.greeting.push_back(*bytes++);
                --left;
            }
            if (client.greeting.size() < 4 + want)
                continue;
            const std::string text(client.greeting.begin() + 4, client.greeting.end());
            // sizeof counts the closing zero, so the text must carry it: 20 characters and the
            // zero give a length word of 21, and the whole greeting takes 25 bytes.
            if (text != std::string(kExpectedGreeting, sizeof kExpectedGreeting)) {
                CloseClient(client, "wrong greeting");
                return;
            }
            client.greeted = true;
            Log("client " + std::to_string(client.id) + " greeting " + kExpectedGreeting);
        }
        if (!left)
            continue;
        bool bad = false;
        ArrivalSink sink(options_.key.data(), client.arrived, bad);
        const FeedResult fed = client.framing.Feed(bytes, left, FrameOrigin{}, sink);
        // Moved to a local list so that client.arrived is empty for the next read while these are
        // handled.
        std::vector<ClientMessage> arrived;
        arrived.swap(client.arrived);
        for (const ClientMessage& message : arrived) {
            Handle(client, message);
            // A handler may have closed the connection, by a drop or a failed send; its descriptor
            // is then -1 and the remaining messages are discarded.
            if (client.closed)
                return;
        }
        // Tested after the handling, so messages decoded before the break still get their answers.
        if (fed != FeedResult::Ok || bad) {
            CloseClient(client, "broken stream");
            return;
        }
    }
}

// Sends the bytes in as many steps as the socket takes. On failure it closes the client and
// returns false, so callers write no transcript line for it, and code further up must look at
// client.closed before going on.
bool GameServer::SendBytes(Client& client, const BYTE* bytes, unsigned n)
{
    unsigned sent = 0;
    while (sent < n && !client.closed) {
        // Without MSG_NOSIGNAL a write to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default.
        const ssize_t r = ::send(client.fd, bytes + sent, n - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += static_cast<unsigned>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        pollfd p{client.fd, POLLOUT, 0};
        // A full socket is waited for and tried again; a wait that runs out counts as a failed
        // send and closes the connection.
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ::poll(&p, 1, kSendWaitMs) == 1)
            continue;
        CloseClient(client, "send failed");
        return false;
    }
    return sent == n;
}

// Does nothing for a one-way request, so handlers may call it without asking first. Canned and
// built-in replies both pass through here, so holding applies to either.
void GameServer::Reply(Client& client, const ClientMessage& message, std::uint32_t code, const Bytes& data)
{
    if (!message.replyExpected)
        return;
    {
        // The test and the queueing share one lock, so ReleaseHeld cannot come between them and
        // leave this reply behind. What is kept is the client's id, since the connection may go
        // before the release.
        std::lock_guard<std::mutex> guard(lock_);
        if (held_.count(message.id)) {
            heldReplies_.push_back(Held{client.id, message.serial, code, data});
            transcript_.Add("held reply " + std::to_string(code) + " to " + std::to_string(message.id));
            return;
        }
    }
    ByteBuffer frames;
    if (!AppendReplyFrames(message.serial, code, data, options_.key.data(), &frames))
        return;
    if (SendBytes(client, frames.GetAt(0), frames.GetLength()))
        Log("reply " + std::to_string(code) + " to " + std::to_string(message.id) + " length " +
            std::to_string(data.size()));
}

// Unlike a reply, a notification has no request serial and is framed with the connection's own
// framing state, so its frames are built for one client and cannot be shared across a table.
void GameServer::SendNotification(Client& client, std::uint32_t id, const Bytes& data)
{
    ByteBuffer frames;
    if (AppendNotificationFrames(client.framing, id, data, options_.key.data(), &frames) &&
        SendBytes(client, frames.GetAt(0), frames.GetLength()))
        Log("notify client " + std::to_string(client.id) + " " + std::to_string(id) + " length " +
            std::to_string(data.size()));
}

// Client ids start at 1, so exceptClient -1 leaves nobody out.
void GameServer::SendToTable(int tableNo, std::uint32_t id, const Bytes& data, int exceptClient)
{
    for (int cid : tables_->Clients(tableNo)) {
        auto it = clients_.find(cid);
        if (cid != exceptClient && it != clients_.end() && !it->second->closed)
            SendNotification(*it->second, id, data);
    }
}

// Logs the request, then tries the drop list, then the canned replies, then the built-in handlers.
// The log line comes first, so the transcript shows a request even when it costs the connection.
void GameServer::Handle(Client& client, const ClientMessage& message)
{
    Log("client " + std::to_string(client.id) + " request " + std::to_string(message.id) + " length " +
        std::to_string(message.data.size()) + (message.replyExpected ? " awaits" : " one-way"));
    bool drop = false;
    std::pair<std::uint32_t, Bytes> canned;
    bool hasCanned = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        drop = dropOn_.count(message.id) != 0;
        auto it = canned_.find(message.id);
        if (it != canned_.end()) {
            // Copied out because Reply takes lock_ itself and must be called without it.
            canned = it->second;
            hasCanned = true;
        }
    }
    if (drop) {
        CloseClient(client, "dropped on request");
        return;
    }
    // A canned reply replaces the handling as well as the answer: with one set for kReqEnter, a
    // client gets its code but takes no place at a table.
    if (hasCanned) {
        Reply(client, message, canned.first, canned.second);
        return;
    }
    switch (message.id) {
    case kReqVersion: OnVersion(client, message); break;
    case kReqEnter: OnEnter(client, message); break;
    case kReqLeave: OnLeave(client, message); break;
    case kReqAskLeave: OnAskLeave(client, message); break;
    case kReqHandRunning: OnHandRunning(client, message); break;
    case kReqTableState: OnTableState(client, message); break;
    case kReqChat: OnChat(client, message); break;
    case kReqTableChat: OnTableChat(client, message); break;
    case kReqCallPlayer: OnCallPlayer(client, message); break;
    case kReqExitAsk:
    case kReqExitReply: OnExitMessage(client, message); break;
    case kReqStartGame: Reply(client, message, kReplyOk, {}); break;
    case kReqSendStart: OnGame(client, message); break;
    case kReqNetStats:
        Log("net stats user " + std::to_string(WordAt(message.data, 0)) + " average " +
            std::to_string(WordAt(message.data, 4)) + " longest " + std::to_string(WordAt(message.data, 8)));
        break;
    case kReqValue:
        Log("noted " + std::to_string(message.id) + " from user " + std::to_string(WordAt(message.data, 0)));
        break;
    default:
        if (IsGameRequest(message.id))
            OnGame(client, message);
        else
            Reply(client, message, 10000, {});  // not supported
        break;
    }
}

// The two version words fill the first 8 bytes; the rest of the reply stays zero.
void GameServer::OnVersion(Client& client, const ClientMessage& message)
{
    Bytes version(kVersionReplySize, 0);
    PutWord(version, 0, options_.versionMajor);
    PutWord(version, 4, options_.versionMinor);
    Reply(client, message, kReplyOk, version);
}

// Checks the request, takes the place in the tables and then answers with the table as it stands.
// The client's own fields are set after the tables accept it, so a refused connection can ask
// again.
void GameServer::OnEnter(Client& client, const ClientMessage& message)
{
    // User 0 is refused because userId 0 marks a connection nobody has entered on, and CloseClient
    // would skip its leave.
    if (message.data.size() < sizeof(EnterRecord) || WordAt(message.data, 0) == 0) {
        Reply(client, message, 210008, {});  // not a user the server can take
        return;
    }
    if (client.tableNo >= 0) {
        // One place a connection: a second would leave the first one's seat
        // taken by nobody once the connection goes.
        Reply(client, message, kReplyAlreadyThere, {});
        return;
    }
    EnterRecord record;
    std::memcpy(&record, message.data.data(), sizeof record);
    SeatEntry entry{};
    // The seat entry is an optional extension behind the record; without it the entry starts as
    // zeros.
    if (message.data.size() >= sizeof record + sizeof entry)
        std::memcpy(&entry, message.data.data() + sizeof record, sizeof entry);
    // What the record says wins over the extension.
    entry.userId = record.userId;
    entry.flags = record.flags;
    entry.tableNo = record.tableNo;
    entry.chair = record.chair;
    // The name comes from the request's entry, else from the options, else from the id: user 7
    // becomes "user7". snprintf cuts a long name to the field and ends it with a zero.
    if (!entry.name[0]) {
        const auto known = options_.userNames.find(record.userId);
        if (known != options_.userNames.end())
            std::snprintf(entry.name, sizeof entry.name, "%s", known->second.c_str());
        else
            std::snprintf(entry.name, sizeof entry.name, "user%d", record.userId);
    }
    const bool looker = record.lookerOn != 0;
    const std::uint32_t code = tables_->Enter(record.tableNo, entry, looker, client.id);
    Log("enter user " + std::to_string(record.userId) + " table " + std::to_string(record.tableNo) + " chair " +
        std::to_string(record.chair) + (looker ? " looking on" : " seated") + " -> " + std::to_string(code));
    if (code != kEnteredSeated && code != kEnteredLooking) {
        Reply(client, message, code, {});
        return;
    }
    client.userId = record.userId;
    client.tableNo = record.tableNo;
    client.chair = record.chair;
    client.looker = looker;
    const Bytes state = tables_->TableState(record.tableNo, record.chair, looker);
    // A looker gets the state without the seat list, and the table is not notified.
    if (looker) {
        Reply(client, message, code, state);
        return;
    }
    // The seats by chair, then the running hand's state.
    const std::vector<SeatEntry> seats = tables_->Seats(record.tableNo);
    // The reply is a 60-byte head, the seat entries and then the state. The count at byte 8 tells
    // where the state starts: with 3 seats, at 60 plus 3 times the size of SeatEntry.
    Bytes reply(60, 0);
    PutWord(reply, 4, record.tableNo);
    PutWord(reply, 8, static_cast<std::int32_t>(seats.size()));
    for (const SeatEntry& seat : seats) {
        const Bytes b = BytesOf(seat);
        reply.insert(reply.end(), b.begin(), b.end());
    }
    reply.insert(reply.end(), state.begin(), state.end());
    Reply(client, message, code, reply);
    SendToTable(record.tableNo, 211011, BytesOf(tables_->Member(record.tableNo, record.userId)->entry), client.id);
}

// Shared by the leave request and the closing of a connection. The tables hand back the member's
// record in was, because the notifications need the chair and role after the member is gone. If
// the tables do not find the user, nothing is sent.
void GameServer::Leave(Client& client, const char* how)
{
    TableMember was;
    const int tableNo = client.tableNo;
    if (!tables_->Leave(tableNo, client.userId, &was))
        return;
    Log("leave user " + std::to_string(client.userId) + " table " + std::to_string(tableNo) + " chair " +
        std::to_string(was.entry.chair) + " (" + how + ")");
    // Cleared before the notifications go out, so a later CloseClient does not leave a second time
    // and the connection may enter again.
    client.tableNo = -1;
    if (was.looker) {
        Bytes left(16, 0);
        PutWord(left, 0, was.entry.userId);
        SendToTable(tableNo, 211020, left, client.id);
    } else {
        Bytes left(32, 0);
        PutWord(left, 0, was.entry.userId);
        PutWord(left, 4, was.entry.chair);
        PutWord(left, 28, tableNo);
        SendToTable(tableNo, 211010, left, client.id);
    }
    game_->OnLeft(GameSeat{client.id, was.entry.userId, tableNo, was.entry.chair, was.looker});
}

void GameServer::OnLeave(Client& client, const ClientMessage& message)
{
    // Only the connection's own user leaves through it.
    if (message.data.size() < sizeof(LeaveRecord) || WordAt(message.data, 0) != client.userId)
        return;
    Leave(client, "leave request");
}

// Answers the question and changes nothing. A seated player in a running hand is told to keep
// playing; a looker, or a connection at no table, may go.
void GameServer::OnAskLeave(Client& client, const ClientMessage& message)
{
    const bool playing = client.tableNo >= 0 && !client.looker && tables_->HandRunning(client.tableNo);
    Reply(client, message, playing ? kReplyKeepPlaying : kReplyOk, {});
}

// The room options go out with either code. Lookers count here too, unlike in OnAskLeave.
void GameServer::OnHandRunning(Client& client, const ClientMessage& message)
{
    Bytes options(4, 0);
    PutWord(options, 0, options_.roomOptions);
    const bool running = client.tableNo >= 0 && tables_->HandRunning(client.tableNo);
    Reply(client, message, running ? kReplyHandRunning : kReplyOk, options);
}

// At no table the code is still kReplyOk, with no data.
void GameServer::OnTableState(Client& client, const ClientMessage& message)
{
    Bytes state;
    if (client.tableNo >= 0)
        state = tables_->TableState(client.tableNo, client.chair, client.looker);
    Reply(client, message, kReplyOk, state);
}

void GameServer::OnChat(Client& client, const ClientMessage& message)
{
    if (message.data.size() < sizeof(ChatRecord))
        return;
    // Logged before the table check, so a line from a connection at no table shows in the
    // transcript though nobody receives it.
    Log("chat from " + std::to_string(client.userId) + ": " + TextField(message.data, 48, kChatTextMax + 1));
    if (client.tableNo < 0)
        return;
    Bytes relayed = message.data;
    PutWord(relayed, 0, client.userId);  // the sender is who the connection entered as
    SendToTable(client.tableNo, kReqChat, relayed, client.id);
}

// Builds a new record instead of relaying the request, and sends it to the sender as well, where
// OnChat leaves the sender out.
void GameServer::OnTableChat(Client& client, const ClientMessage& message)
{
    if (client.tableNo < 0 || message.data.size() < sizeof(ChatRecord))
        return;
    const std::string text = TextField(message.data, 48, kChatTextMax + 1);
    Bytes chat(128, 0);
    PutWord(chat, 0, client.userId);
    PutWord(chat, 8, 2);  // a player's line
    // At most 91 bytes are copied, to places 36 to 126, so byte 127 stays zero and ends even a cut
    // text.
    std::memcpy(chat.data() + 36, text.data(), std::min<std::size_t>(text.size(), 127 - 36));
    Log("table chat from " + std::to_string(client.userId) + ": " + text);
    SendToTable(client.tableNo, 211200, chat, -1);
}

// Goes unchanged to everyone else at the table, not just to the player called; the word at 16 is
// read for the log alone.
void GameServer::OnCallPlayer(Client& client, const ClientMessage& message)
{
    if (client.tableNo < 0 || message.data.size() < sizeof(CallPlayerRecord))
        return;
    Log("call from " + std::to_string(client.userId) + " to " + std::to_string(WordAt(message.data, 16)));
    SendToTable(client.tableNo, kReqCallPlayer, message.data, client.id);
}

// A request to leave the running hand, or an answer to one, goes to the
// table's other members as it came, but only from a seated player under
// the identity the connection entered with.
void GameServer::OnExitMessage(Client& client, const ClientMessage& message)
{
    const std::size_t size = message.id == kReqExitAsk ? kExitAskSize : kExitReplySize;
    // The size test stands first, so the words are read from a message long enough to hold them.
    const bool own = message.data.size() >= size && WordAt(message.data, 0) == client.userId &&
                     WordAt(message.data, 8) == client.tableNo && WordAt(message.data, 12) == client.chair;
    if (client.tableNo < 0 || client.looker || !own) {
        Log("refused " + std::to_string(message.id) + " from user " + std::to_string(client.userId));
        return;
    }
    Log("relayed " + std::to_string(message.id) + " from user " + std::to_string(client.userId));
    // Cut to the record's size, so bytes behind it are not passed on.
    SendToTable(client.tableNo, message.id, Bytes(message.data.begin(), message.data.begin() + size), client.id);
}

// The seat is taken from what the connection entered as, not from the message, and has table -1
// before an enter. The callback holds client and message by reference, so it may be called during
// OnRequest but not kept for later.
void GameServer::OnGame(Client& client, const ClientMessage& message)
{
    const GameSeat seat{client.id, client.userId, client.tableNo, client.chair, client.looker};
    game_->OnRequest(seat, message.id, message.data,
                     [&](std::uint32_t code, const Bytes& data) { Reply(client, message, code, data); });
}

}  // namespace gameserver
