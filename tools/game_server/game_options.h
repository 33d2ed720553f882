// The settings of the server's game: a fixed deck for tests, and the
// automatic players that take seats of their own.
#pragma once
#include <string>
#include <vector>

namespace gameserver {

struct BotSeat {
    int tableNo = 0;
    int chair = 0;
};

struct GameOptions {
    // The rules library's test-deck file (section "Card": "Made", "Total",
    // "Banker"); empty for shuffled decks.
    std::string deckFile;
    std::vector<BotSeat> bots;
    // An automatic player answers after this long (real or manual clock).
    int botMoveMs = 1000;
    // After a deal no automatic player moves before this long: the clients
    // show the deal first (about three seconds), and a move that came sooner
    // would be drawn before the hand's first turn, which then overwrites it.
    int dealShowMs = 5000;
    // At a table without clients the automatic players start the next hand
    // after this long; beside clients they follow the clients' ready.
    int botReadyMs = 5000;
    // An automatic player that won names the wall card it turns up after
    // this long: a client's hu display takes about seven seconds, then its
    // turn-up clock three, and the winner's client speaks when that runs out.
    int botTurnUpMs = 9000;
};

}  // namespace gameserver
