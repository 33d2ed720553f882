// Who the server's automatic players are at the platform: the user id and
// name each takes at its chair, as a lobby that lists the table's players
// names them too.
#pragma once
#include <string>

namespace gameserver {

// Far above the platform's own users.
constexpr int BotUserId(int tableNo, int chair)
{
    constexpr int kBotUserBase = 1900000000;
    constexpr int kChairsPerTable = 3;
    return kBotUserBase + tableNo % 1000000 * kChairsPerTable + chair;
}

// "机器人" and the chair's number from 1 (GBK).
inline std::string BotUserName(int chair) { return "机器人" + std::to_string(chair + 1); }

}  // namespace gameserver
