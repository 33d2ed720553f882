// The rules object of one of the server's tables: the client's Zi Pai table
// with the deck and the first banker from the rules library's test-deck file
// when the server's options name one (section "Card": "Made", "Total" and
// "Banker"). Without "Made" the file records each shuffled deck and banker
// instead, so that a hand can be dealt again.
#pragma once
#include <memory>
#include <string>

#include "rules/zipai_rules.h"

namespace gameserver {

class ServerRules : public ZiPaiRules {
public:
    // An empty path: shuffled decks and a random first banker.
    explicit ServerRules(const std::string& deckFile);

    int Shuffle() override;
    int ChooseFirstBanker() override;
};

std::unique_ptr<ZiPaiRules> CreateServerRules(const std::string& deckFile);

}  // namespace gameserver
