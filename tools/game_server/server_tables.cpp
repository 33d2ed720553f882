/*
 * Keeps the tables in a map by number. Each table pairs a rules object, which knows who sits on
 * which chair, with a member map, which holds the entry each user sent and the client it came
 * from. Enter and Leave must change both sides together, since Seats takes the sitter from the
 * rules and the entry from the members. The other calls reach their table through Get, so even a
 * question about an unknown number creates that table with fresh rules.
 */
#include "tools/game_server/server_tables.h"

#include "rules/client_rules.h"
#include "rules/zipai_rules.h"

namespace gameserver {

// Defined here because the header only forward-declares ZiPaiRules, and unique_ptr needs the full
// type to delete it.
ServerTables::Table::Table() = default;
ServerTables::Table::~Table() = default;

ServerTables::ServerTables(RulesFactory makeRules) : makeRules_(std::move(makeRules)) {}

ServerTables::Table& ServerTables::Get(int tableNo)
{
    Table& table = tables_[tableNo];
    table.tableNo = tableNo;
    if (!table.rules)
        table.rules = makeRules_ ? makeRules_() : CreateClientRules();
    return table;
}

std::uint32_t ServerTables::Enter(int tableNo, const SeatEntry& entry, bool looker, int client)
{
    Table& table = Get(tableNo);
    const int chair = entry.chair;
    if (chair < 0 || chair >= kTableChairs)
        return kEnterBadChair;
    TableUser* sitter = table.rules->ChairUser(chair);
    if (looker) {
        if (!sitter)
            return kEnterNotReady;  // nobody to look on at
        int lookers = 0;
        for (auto& [id, member] : table.members)
            lookers += member.looker ? 1 : 0;
        if (lookers >= kMaxLookersPerTable)
            return kEnterNoLookerRoom;
    } else if (sitter && static_cast<int>(sitter->userId) != entry.userId) {
        // The same user on its own chair is let through, so entering again refreshes its member
        // entry and client.
        return kEnterTaken;
    }
    const DWORD userId = static_cast<DWORD>(entry.userId);
    // A user the rules already know keeps its record there, with its first score and deposit; only
    // the seating and the member entry below are renewed.
    if (!table.rules->FindPlayer(userId) && !table.rules->FindLooker(userId)) {
        auto user = std::make_unique<TableUser>();
        user->userId = userId;
        user->score = entry.score;
        user->deposit = entry.silver;
        user->lookerFlag = looker ? 1 : 0;
        table.rules->AddUser(std::move(user));
    }
    if (looker)
        table.rules->AddLooker(chair, userId);
    else
        table.rules->SeatUser(chair, userId);
    TableMember& member = table.members[entry.userId];
    member.entry = entry;
    member.entry.tableNo = tableNo;
    member.client = client;
    member.looker = looker;
    return looker ? kEnteredLooking : kEnteredSeated;
}

bool ServerTables::Leave(int tableNo, int userId, TableMember* was)
{
    Table& table = Get(tableNo);
    auto it = table.members.find(userId);
    if (it == table.members.end())
        return false;
    // Copied before the erase below, which destroys the entry.
    if (was)
        *was = it->second;
    if (it->second.looker)
        table.rules->RemoveLooker(static_cast<DWORD>(userId), it->second.entry.chair);
    else
        table.rules->RemovePlayer(static_cast<DWORD>(userId), 1);
    table.members.erase(it);
    return true;
}

std::vector<SeatEntry> ServerTables::Seats(int tableNo)
{
    Table& table = Get(tableNo);
    std::vector<SeatEntry> seats(kTableChairs);
    for (int chair = 0; chair < kTableChairs; ++chair) {
        TableUser* sitter = table.rules->ChairUser(chair);
        if (!sitter)
            continue;
        // A sitter without a member entry is shown as a free chair.
        auto it = table.members.find(static_cast<int>(sitter->userId));
        if (it != table.members.end())
            seats[chair] = it->second.entry;
    }
    return seats;
}

std::vector<int> ServerTables::Clients(int tableNo)
{
    std::vector<int> clients;
    for (auto& [id, member] : Get(tableNo).members)
        clients.push_back(member.client);
    return clients;
}

const TableMember* ServerTables::Member(int tableNo, int userId)
{
    Table& table = Get(tableNo);
    auto it = table.members.find(userId);
    // The pointer holds until this user leaves; adding or removing other members does not move a
    // map's entry.
    return it == table.members.end() ? nullptr : &it->second;
}

bool ServerTables::HandRunning(int tableNo) { return Get(tableNo).handRunning; }

void ServerTables::StartHand(int tableNo)
{
    Table& table = Get(tableNo);
    table.rules->StartHand();
    table.rules->MarkPlaying();
    table.handRunning = true;
}

Bytes ServerTables::TableState(int tableNo, int chair, bool looker)
{
    Table& table = Get(tableNo);
    if (!table.handRunning)
        return {};
    Bytes state(static_cast<std::size_t>(table.rules->GetTableStateSize()));
    table.rules->FillTableState(state.data(), static_cast<int>(state.size()), chair, looker ? 1 : 0);
    return state;
}

}  // namespace gameserver
