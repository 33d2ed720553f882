#include "tools/game_server/game_rules.h"

#include <climits>
#include <vector>

namespace gameserver {

ServerRules::ServerRules(const std::string& deckFile)
    // The client's table: three chairs, the 80-card deck, 30-second turns and
    // claim windows, the Zi Pai card callbacks.
    : ZiPaiRules(-1, -1, 1, 3, 0, 0, 3, 80, 4, 32, 0, 21, 10, 21, nullptr, 30, INT_MAX, 2, 400, 0, 100, 30, 100, 0,
                 0, ZiPaiCardCallbacks())
{
    m_testIniPath = deckFile;
}

int ServerRules::Shuffle()
{
    if (m_testIniPath.empty())
        return ZiPaiRules::Shuffle();
    // The hook reads the file's deck into the order, or writes the order there.
    std::vector<int> order;
    ShuffleCards(order, m_deckSize, 0, 0);
    LoadTestDeck(order.data(), static_cast<int>(order.size()));
    BuildDeck(order.data(), static_cast<int>(order.size()));
    return 1;
}

int ServerRules::ChooseFirstBanker()
{
    int banker = ZiPaiRules::ChooseFirstBanker();
    if (m_testIniPath.empty() || m_handCount > 1)
        return banker;
    const int chosen = banker;
    LoadTestValue("Banker", &banker);
    return banker >= 0 && banker < m_chairCount ? banker : chosen;
}

std::unique_ptr<ZiPaiRules> CreateServerRules(const std::string& deckFile)
{
    return std::make_unique<ServerRules>(deckFile);
}

}  // namespace gameserver
