// A stand-in game server at the framework's level, on 127.0.0.1: it takes
// the client's greeting, answers the version check, lets users enter and
// leave its tables (each one a table of our rules library), answers the
// leave and close questions, relays chat and table chat, sends the seat
// notifications, and writes a transcript that tests read. No display.
//
// One thread serves every connection. Tests drive it in-process: canned
// replies for a request id, replies held back until released, a connection
// dropped when a request arrives, notifications sent on demand.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "brx/packet_codec.h"
#include "tools/game_server/game_options.h"
#include "tools/game_server/server_wire.h"
#include "tools/transcript_log.h"

namespace gameserver {

struct ServerOptions {
    int versionMajor = 3;
    int versionMinor = 0;
    std::int32_t roomOptions = 0;  // word 0 of the reply to 201130
    // The platform's users by id, as its account records name them: a user
    // whose enter request brings no seat entry has the name given here
    // (else "user" and the id).
    std::map<std::int32_t, std::string> userNames;
    std::array<BYTE, kCodecKeySize> key{};
    GameOptions game;
    ServerOptions();
};

class ServerTables;
class GameHost;
class ClockWake;

class GameServer {
public:
    explicit GameServer(ServerOptions options = ServerOptions());
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one) and starts serving.
    bool Start(int port = 0);
    void Stop();
    int port() const { return port_; }

    // Tests. Every call is safe from any thread.
    // The reply to a request id from now on, in place of the built-in one.
    void SetReply(std::uint32_t requestId, std::uint32_t code, Bytes data = {});
    void ClearReply(std::uint32_t requestId);
    // Replies to the id wait until ReleaseHeld.
    void HoldReplies(std::uint32_t requestId);
    void ReleaseHeld();
    // The connection that sends this request id is closed on its arrival.
    void DropOn(std::uint32_t requestId);
    // The user's connection is closed now, as a cut line would close it.
    void DropUser(int userId);
    // To every connection at the table (every connection for table -1).
    void Notify(int tableNo, std::uint32_t id, Bytes data);
    // Deals a hand at the table, so that entering carries its state.
    void StartHand(int tableNo);

    std::vector<std::string> Transcript() const;
    // Waits, at most timeoutMs of real time, until a transcript line
    // contains text; true when one does.
    bool WaitFor(const std::string& text, int timeoutMs = 5000) const;
    int Connections() const;

private:
    struct Client;
    struct Held {
        int client;
        std::int32_t serial;
        std::uint32_t code;
        Bytes data;
    };

    void Run();
    void Wake();
    void Accept();
    void Receive(Client& client);
    void Handle(Client& client, const ClientMessage& message);
    void Reply(Client& client, const ClientMessage& message, std::uint32_t code, const Bytes& data);
    void SendNotification(Client& client, std::uint32_t id, const Bytes& data);
    void SendToTable(int tableNo, std::uint32_t id, const Bytes& data, int exceptClient);
    bool SendBytes(Client& client, const BYTE* bytes, unsigned n);
    void CloseClient(Client& client, const char* why);
    void Log(const std::string& line);
    void Post(std::function<void()> command);

    // The built-in handling of each request.
    void OnVersion(Client& client, const ClientMessage& message);
    void OnEnter(Client& client, const ClientMessage& message);
    void OnLeave(Client& client, const ClientMessage& message);
    void OnAskLeave(Client& client, const ClientMessage& message);
    void OnHandRunning(Client& client, const ClientMessage& message);
    void OnTableState(Client& client, const ClientMessage& message);
    void OnChat(Client& client, const ClientMessage& message);
    void OnTableChat(Client& client, const ClientMessage& message);
    void OnCallPlayer(Client& client, const ClientMessage& message);
    void OnExitMessage(Client& client, const ClientMessage& message);
    void OnGame(Client& client, const ClientMessage& message);
    void Leave(Client& client, const char* how);

    ServerOptions options_;
    int listener_ = -1;
    int wake_ = -1;
    int port_ = 0;
    std::thread thread_;
    bool stopping_ = false;  // server thread

    std::map<int, std::unique_ptr<Client>> clients_;  // server thread
    int nextClient_ = 1;
    std::unique_ptr<ServerTables> tables_;            // server thread
    std::unique_ptr<GameHost> game_;                  // server thread
    std::unique_ptr<ClockWake> clockWake_;

    TranscriptLog transcript_;

    mutable std::mutex lock_;  // guards everything below
    std::map<std::uint32_t, std::pair<std::uint32_t, Bytes>> canned_;
    std::set<std::uint32_t> held_;
    std::set<std::uint32_t> dropOn_;
    std::vector<Held> heldReplies_;
    std::deque<std::function<void()>> commands_;
    int connections_ = 0;
};

}  // namespace gameserver
