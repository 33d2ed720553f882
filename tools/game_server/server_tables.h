// The stand-in server's tables: each one a table of our rules library with
// three chairs, its seated players and lookers-on, and what the server knows
// of each user (the seat entry the client sent when it entered).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/user_records.h"
#include "tools/game_server/server_wire.h"

class ZiPaiRules;

namespace gameserver {

constexpr int kTableChairs = 3;
constexpr int kMaxLookersPerTable = 64;

// Reply codes of the enter request.
constexpr std::uint32_t kEnteredLooking = 200500;
constexpr std::uint32_t kEnteredSeated = 200510;
constexpr std::uint32_t kEnterNotReady = 210010;
constexpr std::uint32_t kEnterNoLookerRoom = 210020;
constexpr std::uint32_t kEnterBadChair = 210060;
constexpr std::uint32_t kEnterTaken = 210070;

struct TableMember {
    SeatEntry entry{};
    int client = 0;
    bool looker = false;
};

class ServerTables {
public:
    struct Table {
        int tableNo = 0;
        std::unique_ptr<ZiPaiRules> rules;
        std::map<int, TableMember> members;  // by user id
        bool handRunning = false;
        Table();
        ~Table();
    };

    // Builds each table's rules object; null gives the client's rules.
    using RulesFactory = std::function<std::unique_ptr<ZiPaiRules>()>;
    explicit ServerTables(RulesFactory makeRules = nullptr);

    // The table, made on first use.
    Table& Get(int tableNo);
    // An enter reply code; on success the user is a member of the table.
    std::uint32_t Enter(int tableNo, const SeatEntry& entry, bool looker, int client);
    // Removes the user; false when it was not at the table.
    bool Leave(int tableNo, int userId, TableMember* was);
    // The chairs in order, a zero entry for a free one.
    std::vector<SeatEntry> Seats(int tableNo);
    std::vector<int> Clients(int tableNo);
    const TableMember* Member(int tableNo, int userId);
    bool HandRunning(int tableNo);
    void StartHand(int tableNo);
    // The table state record of a running hand as the chair sees it; empty otherwise.
    Bytes TableState(int tableNo, int chair, bool looker);

private:
    RulesFactory makeRules_;
    std::map<int, Table> tables_;
};

}  // namespace gameserver
