// The server's game over all its tables: it hands the seats' ready and game
// requests to each table's hand, sends what the hand produces to the table's
// members (each deal to its own chair and its lookers-on), relays the seats'
// game messages, runs the time-outs and plays the automatic players' seats.
// Everything runs on the server's thread.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "tools/game_server/game_options.h"
#include "tools/game_server/game_table.h"

namespace gameserver {

class ServerTables;

// A connection's request as the host sees it: who it entered as.
struct GameSeat {
    int client = 0;
    int userId = 0;
    int tableNo = -1;
    int chair = -1;
    bool looker = false;
};

class GameHost {
public:
    using Send = std::function<void(int client, std::uint32_t id, const Bytes& data)>;
    using Reply = std::function<void(std::uint32_t code, const Bytes& data)>;

    GameHost(ServerTables& tables, GameOptions options, Send send, GameTable::Logger log);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Seats the automatic players the options name.
    void SeatBots();
    // 201160 and the game's requests; reply runs before anything goes to the table.
    void OnRequest(const GameSeat& seat, std::uint32_t id, const Bytes& body, const Reply& reply);
    // The seat's user has left its table.
    void OnLeft(const GameSeat& seat);
    // Runs the time-outs and the automatic players' moves that are due.
    void Tick(DWORD now);
    // How long the server may wait for input before Tick: -1 without limit
    // (under the manual clock a step of the clock wakes the server instead).
    int WaitLimitMs(DWORD now) const;

private:
    struct Bot {
        int tableNo = 0;
        int chair = 0;
        int userId = 0;
        bool pending = false;  // a move is planned
        DWORD at = 0;
        std::uint64_t serial = 0;  // of the table the move was planned for
        bool ready = false;        // the move is the ready, else a request
        std::uint32_t id = 0;
        Bytes body;
    };

    GameTable& Table(int tableNo);
    void Dispatch(int tableNo, std::vector<Outgoing>& out);
    std::vector<int> Recipients(int tableNo, const Outgoing& message);
    // After a change of the table at now: its running flag and the bots'
    // next moves.
    void Plan(int tableNo, DWORD now);
    bool BotMayGetReady(int tableNo, const GameTable& table, bool* botsOnly);
    void Act(Bot& bot, DWORD now);
    void OnGameMessage(const GameSeat& seat, std::uint32_t id, const Bytes& body, const Reply& reply,
                       std::vector<Outgoing>* out);
    void Log(const std::string& line);

    ServerTables& tables_;
    GameOptions options_;
    Send send_;
    GameTable::Logger log_;
    std::map<int, std::unique_ptr<GameTable>> games_;
    std::vector<Bot> bots_;
    std::deque<std::pair<int, Outgoing>> queue_;
    bool dispatching_ = false;
};

}  // namespace gameserver
