// The server's automatic player of a seat: on the rules library's claim
// options and win evaluation it takes a hu whenever it is offered one, else
// a four, a peng or a chi that leaves it a card to discard, else passes; it
// discards a card that breaks no three and draws when the turn is its own.
// Its moves are the same requests a client sends, checked the same way.
#pragma once
#include <cstdint>
#include <optional>

#include "tools/game_server/game_records.h"
#include "tools/game_server/game_table.h"

namespace gameserver {

struct BotRequest {
    std::uint32_t id = 0;
    Bytes body;
};

// What the seat sends now, if it has a move in the hand.
std::optional<BotRequest> ChooseBotRequest(ZiPaiRules& rules, const GameTable& table, int chair, int userId,
                                           int tableNo);

}  // namespace gameserver
