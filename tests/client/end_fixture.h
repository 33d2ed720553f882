// The table at a hand's end and between turns: a dealt hand with the own
// seat to discard, game messages from a chosen sender, the chat the table
// wrote and the server messages the scene sent.
#pragma once
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/foundation/engine_log.h"
#include "tests/client/flow_fixture.h"

namespace endtest {

constexpr int32_t kTurnSeconds = 15;
constexpr int kServer = -1;  // the chair the server's own messages carry

// A deal of twenty own cards (threes of kinds 1 and 2, loose cards besides)
// with the banker to discard first.
inline DealRecord OwnDeal(int banker)
{
    DealRecord deal{};
    deal.start.handCount = 3;
    deal.start.depositUnit = 500;
    deal.start.base = 20;
    deal.start.banker = banker;
    deal.start.turnSeat = banker;
    deal.start.status = 1;
    deal.start.turnSeconds = kTurnSeconds;
    deal.start.actionSeconds = 9;
    std::fill(std::begin(deal.hand), std::end(deal.hand), -1);
    const int32_t hand[20] = {0, 10, 20, 1, 11, 21, 2, 3, 4, 5, 6, 7, 8, 9, 40, 41, 42, 43, 44, 45};
    std::copy(std::begin(hand), std::end(hand), deal.hand);
    deal.bankerExtraCard = 55;
    std::fill(&deal.firstSweptFour[0][0], &deal.firstSweptFour[0][0] + 12, -1);
    std::fill(&deal.secondSweptFour[0][0], &deal.secondSweptFour[0][0] + 12, -1);
    return deal;
}

class EndTest : public flowtest::FlowTest {
protected:
    void DealAndPlay(int banker)
    {
        Notify(211040, flowtest::RecordBytes(OwnDeal(banker)));
        RunFrames(9000);
        game.sent.clear();
    }
    // A game message with these data words, as the server delivers it from that chair.
    void From(int chair, int subCode, std::initializer_list<int32_t> words)
    {
        GameMessage m{};
        m.header.chair = chair;
        m.subCode = subCode;
        m.length = uint16_t(4 * words.size());
        int i = 0;
        for (int32_t w : words)
            std::memcpy(m.payload + 4 * i++, &w, 4);
        Scene().OnSystemNotice(m);
    }
    // The chat lines since the last call.
    std::string Chat()
    {
        std::string all;
        for (const std::string& line : frame->chat.lines)
            all += line;
        frame->chat.lines.clear();
        return all;
    }
    // What this test program's game log holds.
    static std::string LogText()
    {
        std::ifstream in(GameLogPathForToday(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The sub-codes of the game messages sent with that request id.
    std::vector<int> SentSubCodes(int requestId)
    {
        std::vector<int> codes;
        for (const flowtest::SentRequest& r : game.sent)
            if (r.id == requestId)
                codes.push_back(r.Word(24));
        return codes;
    }
};

}  // namespace endtest
