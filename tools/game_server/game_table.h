// One table's hands as the server runs them on the rules library: the seats'
// ready, the deal, turns, the claims on every open card with their waiting and
// settling, the draw, and the hand's end in a hu or a drawn hand. Every
// request is checked against the rules before it changes anything; what goes
// to the table is handed back as outgoing messages for the host to send after
// the request's reply. A seat that lets its claim window run out passes (or
// makes its four, as a client's own clock would).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/win_types.h"
#include "rules/zipai_rules.h"
#include "tools/game_server/game_ids.h"
#include "tools/game_server/game_records.h"

namespace gameserver {

enum class Audience {
    Everyone,   // every member of the table
    Player,     // the player on the chair
    LookersOf,  // those looking on at the chair
};

struct Outgoing {
    Audience to = Audience::Everyone;
    int chair = -1;
    std::uint32_t id = 0;
    Bytes data;
};

struct GameReply {
    std::uint32_t code = kReplyRequestFailed;
    Bytes data;
};

enum class HandPhase {
    Idle,       // no hand: the seats get ready
    OpeningHu,  // a dealt hand wins; its seat's hu is awaited
    Discard,    // the turn seat discards
    Offer,      // a card lies open to the seats' claims
    Draw,       // the turn seat draws
};

class GameTable {
public:
    using Logger = std::function<void(const std::string&)>;
    GameTable(ZiPaiRules& rules, int tableNo, Logger log);

    HandPhase phase() const { return phase_; }
    int openingSeat() const { return openingSeat_; }
    bool IsReady(int chair) const;
    bool HoldsClaim(int chair) const;
    int handsPlayed() const { return hands_; }
    // The tick of the last deal.
    DWORD dealtAt() const { return dealtAt_; }
    // The winner of the last hand while its turn-up of the undrawn wall
    // cards is still to come; -1 when there is none.
    int turnUpSeat() const { return turnUpSeat_; }
    // That seat has named the card it turned up.
    void TurnedUp() { turnUpSeat_ = -1; ++serial_; }
    // Changes whenever the table does.
    std::uint64_t serial() const { return serial_; }

    // A seated player is ready (with the room its request named); the hand
    // starts when all three are.
    void Ready(int chair, int userId, int roomId, std::vector<Outgoing>* out);
    // One of the seat's game requests, from the user on the chair.
    GameReply Request(int chair, int userId, std::uint32_t id, const Bytes& body, std::vector<Outgoing>* out);
    // Acts for the seats whose time ran out by now.
    void Tick(DWORD now, std::vector<Outgoing>* out);
    // When Tick has something to do next; false when nothing waits for time.
    bool NextDue(DWORD* due) const;
    // A seated player left: a running hand is over for everyone.
    void SeatLeft(int chair, int userId, std::vector<Outgoing>* out);

private:
    struct Held {
        bool on = false;
        std::uint32_t id = 0;
        ZiPaiClaimRecord claim{};
    };

    bool Seat(int chair) const { return chair >= 0 && chair < kZiPaiSeats; }
    int UserOf(int chair);
    void StartHand(std::vector<Outgoing>* out);
    GameReply Discard(int chair, int card, std::vector<Outgoing>* out);
    GameReply Draw(int chair, std::vector<Outgoing>* out);
    GameReply Claim(int chair, const SeatRequest& request, std::vector<Outgoing>* out);
    GameReply Hu(int chair, const ZiPaiClaimRecord& claim, std::vector<Outgoing>* out);
    bool ClaimIsValid(std::uint32_t id, int chair, const ZiPaiClaimRecord& claim);
    bool ClaimMustWait(std::uint32_t id, const ZiPaiClaimRecord& claim);
    void Execute(int chair, std::uint32_t id, const ZiPaiClaimRecord& claim, std::vector<Outgoing>* out);
    // A card was offered: claims open, or straight on to the draw.
    void OpenOffer(std::vector<Outgoing>* out);
    // True when no seat can still outrank the best held claim.
    bool ClaimsSettled();
    // The best held claim goes ahead, or the card goes unclaimed.
    void Settle(std::vector<Outgoing>* out);
    void CloseOffer(std::vector<Outgoing>* out);
    void SettleOpeningHu(std::vector<Outgoing>* out);
    // After a move: the turn seat discards, or the next seat draws.
    void AfterMove(std::vector<Outgoing>* out);
    void EnterDraw(std::vector<Outgoing>* out);
    void EndHand(std::vector<Outgoing>* out);
    void Emit(std::vector<Outgoing>* out, Audience to, int chair, std::uint32_t id, Bytes data);
    void Log(const std::string& line);
    DWORD ClaimWindowMs() const;

    ZiPaiRules& rules_;
    int tableNo_;
    Logger log_;
    HandPhase phase_ = HandPhase::Idle;
    bool ready_[kZiPaiSeats] = {};
    Held held_[kZiPaiSeats];
    int openingSeat_ = -1;
    int turnUpSeat_ = -1;
    DWORD deadline_ = 0;  // of the claim window or the opening hu
    int hands_ = 0;
    DWORD dealtAt_ = 0;
    std::uint64_t serial_ = 0;
};

}  // namespace gameserver
