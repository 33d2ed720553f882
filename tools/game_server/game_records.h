// The bodies of the game's requests as a seat sends them, read with every
// length checked, and the bodies of the notifications the server sends back.
// Words are 32-bit little-endian at fixed byte offsets; bytes not named are 0.
#pragma once
#include <cstdint>
#include <vector>

#include "rules/zipai_rules.h"
#include "tools/game_server/server_wire.h"

namespace gameserver {

constexpr std::size_t kDiscardHeadSize = 104;  // then n card ids
constexpr int kMostDiscardCards = 64;
constexpr std::size_t kDrawSize = 96;
constexpr std::size_t kPassSize = 40;
constexpr std::size_t kPengSize = 64;
constexpr std::size_t kChiSize = 84;
constexpr std::size_t kFourSize = 64;
constexpr std::size_t kHuSize = 48;
constexpr std::size_t kGameMessageHeadSize = 40;  // then n payload bytes from byte 38
constexpr std::size_t kMostGameMessagePayload = 256;
constexpr std::size_t kDrawReplySize = 56;

// One request of a seat, as far as the server reads it.
struct SeatRequest {
    std::uint32_t id = 0;
    std::int32_t userId = 0;  // words 0 and 12 of the identity head
    std::int32_t chair = -1;
    // Claims: bytes 0..63 are laid out as the rules library's claim record
    // (claimant at 12, source 16, card 20, listed cards from 24, a chi's
    // further combinations from 36 with their number at 60, a four's move
    // word at 36).
    ZiPaiClaimRecord claim{};
    std::int32_t card = -1;    // a discard's card
    std::int32_t target = 0;   // game messages
    std::int32_t subCode = 0;  // game messages
    Bytes payload;             // game messages
};

// False for a body whose length is not the request's, or whose counts do
// not fit it.
bool ParseSeatRequest(std::uint32_t id, const Bytes& body, SeatRequest* out);

// Request bodies as a client sends them (the automatic players use them):
// the claim's seat at 12 and its cards as the claim record lays them out.
Bytes DiscardRequestBody(int userId, int tableNo, int chair, int card);
Bytes DrawRequestBody(int userId, int tableNo, int chair);
Bytes ClaimRequestBody(std::uint32_t id, int userId, int tableNo, const ZiPaiClaimRecord& claim);

// 201160 as relayed: the ready seat's identity head, padded to 32 bytes.
Bytes ReadyRecord(int userId, int roomId, int tableNo, int chair);
// 221170: word 4 the discarding seat, words 24..32 the seats' option words,
// word 84 the card.
Bytes DiscardRecord(int userId, int tableNo, int seat, const int options[3], int card);
// 229160, and the 56 bytes of the draw's reply: word 0 the seat whose turn it
// is, 4 the card, 12..20 the option words, 24..36 the cards of an automatic
// meld (-1 none).
Bytes ShownCardRecord(int seat, int card, const int options[3], const int meldCards[4]);
// 229165: the seat that offered the card and the card.
Bytes PassedRecord(int seat, int card);
// 229185 and 229190: the executed claim in its request's layout.
Bytes ClaimRecordBody(const ZiPaiClaimRecord& claim, std::size_t size);
// 229195 and 229199: the claim with the three cards of the seat at 24..32 and
// the flag word at 36 (0x800 the turn goes on, 0x400 a four on an own three).
Bytes FourRecord(const ZiPaiClaimRecord& claim, const int three[3], int flags);
// 211000: the chair that left at 4, no forced quit, no changes.
Bytes TableClosedRecord(int userId, int chair, int tableNo);
// 229500 relayed: the body with the sender's identity put in its head.
Bytes RelayedGameMessage(const Bytes& body, int userId, int tableNo, int chair);
// 229500 from the server: the online list, one word per seat.
Bytes OnlineListMessage(int tableNo, const int online[3]);
// A game message as a seat's client sends it (request 229500 or 229510).
Bytes SeatGameMessage(int userId, int tableNo, int chair, std::int32_t target, std::int32_t subCode,
                      const Bytes& payload);

template <class Record>
Bytes RecordBytes(const Record& record)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(p, p + sizeof record);
}

}  // namespace gameserver
