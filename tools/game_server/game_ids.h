// The game's requests, notifications and reply codes as the stand-in server
// speaks them, beside the framework's (framework/request_records.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace gameserver {

// Requests of a seat.
constexpr std::uint32_t kReqDiscard = 221080;
constexpr std::uint32_t kReqDraw = 229000;
constexpr std::uint32_t kReqPass = 229005;
constexpr std::uint32_t kReqPeng = 229025;
constexpr std::uint32_t kReqChi = 229030;
constexpr std::uint32_t kReqFourFromHand = 229045;  // three held cards and the open card
constexpr std::uint32_t kReqFourOnMeld = 229049;    // a shown three and the open card
constexpr std::uint32_t kReqHu = 229080;
constexpr std::uint32_t kReqGameMessage = 229500;    // relayed to the table, one-way
constexpr std::uint32_t kReqServerMessage = 229510;  // to the server only, one-way
constexpr std::uint32_t kReqExitAsk = 400006;        // a player asks the others to let it leave; relayed
constexpr std::uint32_t kReqExitReply = 400007;      // another player's answer; relayed
constexpr std::size_t kExitAskSize = 80;
constexpr std::size_t kExitReplySize = 40;

// Notifications.
constexpr std::uint32_t kNoteSeatReady = 201160;
constexpr std::uint32_t kNoteTableClosed = 211000;  // a player left and the table's game is over
constexpr std::uint32_t kNoteHandStart = 211040;
constexpr std::uint32_t kNoteHandEnd = 211080;
constexpr std::uint32_t kNoteDiscard = 221170;
constexpr std::uint32_t kNoteCardShown = 229160;
constexpr std::uint32_t kNotePassed = 229165;  // the claims on the open card were settled without a move
constexpr std::uint32_t kNotePeng = 229185;
constexpr std::uint32_t kNoteChi = 229190;
constexpr std::uint32_t kNoteFourFromHand = 229195;
constexpr std::uint32_t kNoteFourOnMeld = 229199;
constexpr std::uint32_t kNoteGameMessage = 229500;

// Reply codes of the game's requests.
constexpr std::uint32_t kReplyAccepted = 10;
constexpr std::uint32_t kReplyWaiting = 210050;  // the claim waits for the other seats' decisions
constexpr std::uint32_t kReplyRequestFailed = 1010;    // out of turn, twice, or against the rules

// Game-message sub-codes the server answers itself.
constexpr std::int32_t kMessageOnlineList = 19840334;
// The winner's word to the table: the index (0..79, as the clients number
// their cards) of the undrawn wall card it turned up.
constexpr std::int32_t kMessageTurnedCard = 19840327;
constexpr std::int32_t kMessageToAllSeats = -2;

inline bool IsGameRequest(std::uint32_t id)
{
    switch (id) {
    case kReqDiscard:
    case kReqDraw:
    case kReqPass:
    case kReqPeng:
    case kReqChi:
    case kReqFourFromHand:
    case kReqFourOnMeld:
    case kReqHu:
    case kReqGameMessage:
    case kReqServerMessage:
        return true;
    default:
        return false;
    }
}

}  // namespace gameserver
