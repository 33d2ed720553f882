/*
 * Reads seat requests into SeatRequest and builds the bodies of requests, relays and notifications
 * by putting words at fixed offsets. ParseSeatRequest takes the identity head and then chooses by
 * id: discards and game messages carry their own count, while the other known requests have one
 * exact size and are read as a claim record. Parsing checks lengths and counts only; whether the
 * identity fits the sender is for the caller to compare. The request builders write the layouts
 * the parsers read, so both must change together.
 */
#include "tools/game_server/game_records.h"

#include <algorithm>
#include <cstring>

#include "tools/game_server/game_ids.h"

namespace gameserver {

namespace {

constexpr std::size_t kClaimRecordSize = sizeof(ZiPaiClaimRecord);
constexpr std::size_t kGameMessageLengthAt = 36;
// The payload starts two bytes before the end of the 40-byte head, yet the body is 40 + n long.
// With 12 payload bytes it measures 52, the payload fills 38..49 and two bytes trail.
constexpr std::size_t kGameMessagePayloadAt = 38;

// The size each request must have; 0 for those whose size depends on a count.
std::size_t FixedSize(std::uint32_t id)
{
    // Unknown ids give 0 too, which makes ParseSeatRequest refuse them.
    switch (id) {
    case kReqDraw: return kDrawSize;
    case kReqPass: return kPassSize;
    case kReqPeng: return kPengSize;
    case kReqChi: return kChiSize;
    case kReqFourFromHand:
    case kReqFourOnMeld: return kFourSize;
    case kReqHu: return kHuSize;
    default: return 0;
    }
}

bool ParseDiscard(const Bytes& body, SeatRequest* out)
{
    // At least 108 bytes guarantee that the count at 100 and the first card at 104 can be read.
    if (body.size() < kDiscardHeadSize + 4)
        return false;
    const std::int32_t n = WordAt(body, 100);
    // The range test comes before the cast, so a negative count never turns into a huge size. Two
    // cards need exactly 112 bytes.
    if (n < 1 || n > kMostDiscardCards || body.size() != kDiscardHeadSize + 4 * static_cast<std::size_t>(n))
        return false;
    out->card = WordAt(body, kDiscardHeadSize);  // the client sends one card
    return true;
}

bool ParseGameMessage(const Bytes& body, SeatRequest* out)
{
    if (body.size() < kGameMessageHeadSize)
        return false;
    // Two bytes, low one first: 0x2C 0x01 gives 300, which is over the limit of 256 and refused.
    const std::size_t n = body[kGameMessageLengthAt] | std::size_t{body[kGameMessageLengthAt + 1]} << 8;
    if (n > kMostGameMessagePayload || body.size() != kGameMessageHeadSize + n)
        return false;
    out->target = WordAt(body, 16);
    out->subCode = WordAt(body, 24);
    out->payload.assign(body.begin() + kGameMessagePayloadAt, body.begin() + kGameMessagePayloadAt + n);
    return true;
}

}  // namespace

// out is reset first but may be partly filled when the result is false, so it is to be read only
// after true.
bool ParseSeatRequest(std::uint32_t id, const Bytes& body, SeatRequest* out)
{
    *out = SeatRequest{};
    out->id = id;
    // The identity words at 0 and 12 need 16 bytes.
    if (body.size() < 16)
        return false;
    out->userId = WordAt(body, 0);
    out->chair = WordAt(body, 12);
    if (id == kReqDiscard)
        return ParseDiscard(body, out);
    if (id == kReqGameMessage || id == kReqServerMessage)
        return ParseGameMessage(body, out);
    const std::size_t size = FixedSize(id);
    if (size == 0 || body.size() != size)
        return false;
    // The claim record's places the body does not reach stay empty.
    std::int32_t ints[kClaimRecordSize / 4];
    std::fill(std::begin(ints), std::end(ints), -1);
    // Word 15 is byte 60, the number of further combinations. A 40-byte pass does not reach it,
    // and the -1 fill would be a wrong count.
    ints[15] = 0;  // no further combinations
    // An 84-byte chi is cut to the record's size; a 48-byte hu fills twelve words and leaves the
    // rest as set above.
    std::memcpy(ints, body.data(), std::min(body.size(), kClaimRecordSize));
    std::memcpy(&out->claim, ints, kClaimRecordSize);
    // A pass names no cards and a hu only the first. ClaimRequestBody sends zeros in the other
    // places, which would otherwise read as card 0.
    if (id == kReqPass || id == kReqHu)
        std::fill(std::begin(out->claim.listed) + (id == kReqHu ? 1 : 0), std::end(out->claim.listed), -1);
    return true;
}

namespace {

// A request's identity head, and its repeat at 20..28 in a discard and a draw.
Bytes MoveHead(std::size_t size, int userId, int tableNo, int chair)
{
    Bytes r(size, 0);
    PutWord(r, 0, userId);
    PutWord(r, 8, tableNo);
    PutWord(r, 12, chair);
    PutWord(r, 20, tableNo);
    PutWord(r, 24, chair);
    PutWord(r, 28, userId);
    return r;
}

}  // namespace

Bytes DiscardRequestBody(int userId, int tableNo, int chair, int card)
{
    Bytes r = MoveHead(kDiscardHeadSize + 4, userId, tableNo, chair);
    PutWord(r, 80, 1);
    // The card count that ParseDiscard checks against the body's length.
    PutWord(r, 100, 1);
    PutWord(r, kDiscardHeadSize, card);
    return r;
}

Bytes DrawRequestBody(int userId, int tableNo, int chair)
{
    return MoveHead(kDrawSize, userId, tableNo, chair);
}

// The claim supplies the words from 12 on; the head words at 0, 4 and 8 are then written over it.
Bytes ClaimRequestBody(std::uint32_t id, int userId, int tableNo, const ZiPaiClaimRecord& claim)
{
    const std::size_t size = FixedSize(id);
    Bytes r = ClaimRecordBody(claim, size);
    PutWord(r, 0, userId);
    PutWord(r, 4, 0);
    PutWord(r, 8, tableNo);
    // Past the cards each request names only zeros follow, but for a chi's
    // further combinations, a peng's -1 and a four's move word.
    std::size_t cardsEnd = 36;
    if (id == kReqPass)
        cardsEnd = 24;
    else if (id == kReqHu)
        cardsEnd = 28;
    else if (id == kReqChi)
        cardsEnd = size;
    else if (id == kReqFourOnMeld)
        cardsEnd = 40;
    // For a hu this clears 28..44, for a pass 24..36; a chi has cardsEnd equal to its size and
    // keeps everything.
    for (std::size_t offset = cardsEnd; offset < size; offset += 4)
        PutWord(r, offset, 0);
    // Offset 32 lies below the peng's cardsEnd of 36, so the loop leaves it and it must be set
    // here, whatever the claim held.
    if (id == kReqPeng)
        PutWord(r, 32, -1);
    return r;
}

Bytes ReadyRecord(int userId, int roomId, int tableNo, int chair)
{
    Bytes r(32, 0);
    PutWord(r, 0, userId);
    PutWord(r, 4, roomId);
    PutWord(r, 8, tableNo);
    PutWord(r, 12, chair);
    return r;
}

Bytes DiscardRecord(int userId, int tableNo, int seat, const int options[3], int card)
{
    // As long as a one-card discard request, but the card goes to 84 instead of 104.
    Bytes r(kDiscardHeadSize + 4, 0);
    PutWord(r, 0, userId);
    PutWord(r, 4, seat);
    PutWord(r, 8, tableNo);
    for (int s = 0; s < 3; ++s)
        PutWord(r, 24 + 4 * static_cast<std::size_t>(s), options[s]);
    PutWord(r, 84, card);
    return r;
}

Bytes ShownCardRecord(int seat, int card, const int options[3], const int meldCards[4])
{
    Bytes r(kDrawReplySize, 0);
    PutWord(r, 0, seat);
    PutWord(r, 4, card);
    for (int s = 0; s < 3; ++s)
        PutWord(r, 12 + 4 * static_cast<std::size_t>(s), options[s]);
    for (int i = 0; i < 4; ++i)
        PutWord(r, 24 + 4 * static_cast<std::size_t>(i), meldCards[i]);
    return r;
}

Bytes PassedRecord(int seat, int card)
{
    Bytes r(8, 0);
    PutWord(r, 0, seat);
    PutWord(r, 4, card);
    return r;
}

Bytes ClaimRecordBody(const ZiPaiClaimRecord& claim, std::size_t size)
{
    // The buffer is never smaller than the record, so the copy fits even for a 48-byte hu, which
    // is cut afterwards. A chi's 84 bytes end in 20 zeros.
    Bytes r(std::max(size, kClaimRecordSize), 0);
    std::memcpy(r.data(), &claim, kClaimRecordSize);
    r.resize(size);
    return r;
}

Bytes FourRecord(const ZiPaiClaimRecord& claim, const int three[3], int flags)
{
    Bytes r = ClaimRecordBody(claim, kFourSize);
    for (int i = 0; i < 3; ++i)
        PutWord(r, 24 + 4 * static_cast<std::size_t>(i), three[i]);
    for (std::size_t offset = 36; offset < kFourSize; offset += 4)
        PutWord(r, offset, 0);
    // Written after the loop, which clears everything from 36 on.
    PutWord(r, 36, flags);
    return r;
}

Bytes TableClosedRecord(int userId, int chair, int tableNo)
{
    Bytes r(32, 0);
    PutWord(r, 0, userId);
    PutWord(r, 4, chair);
    PutWord(r, 28, tableNo);
    return r;
}

// The sender's words are overwritten with the seat the server knows; the rest passes unchanged.
// The body must already hold the 16-byte head, which OnGameMessage ensures by parsing it first.
Bytes RelayedGameMessage(const Bytes& body, int userId, int tableNo, int chair)
{
    Bytes r = body;
    PutWord(r, 0, userId);
    PutWord(r, 8, tableNo);
    PutWord(r, 12, chair);
    return r;
}

Bytes SeatGameMessage(int userId, int tableNo, int chair, std::int32_t target, std::int32_t subCode,
                      const Bytes& payload)
{
    // A longer payload is cut to 256 bytes, so the result still passes ParseGameMessage. A
    // one-word payload gives 44 bytes.
    const std::size_t n = std::min(payload.size(), kMostGameMessagePayload);
    Bytes r(kGameMessageHeadSize + n, 0);
    PutWord(r, 0, userId);
    PutWord(r, 8, tableNo);
    PutWord(r, 12, chair);
    PutWord(r, 16, target);
    PutWord(r, 24, subCode);
    r[kGameMessageLengthAt] = static_cast<std::uint8_t>(n & 0xff);
    r[kGameMessageLengthAt + 1] = static_cast<std::uint8_t>(n >> 8);
    std::copy(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n), r.begin() + kGameMessagePayloadAt);
    return r;
}

Bytes OnlineListMessage(int tableNo, const int online[3])
{
    constexpr std::size_t n = 12;
    Bytes r(kGameMessageHeadSize + n, 0);
    PutWord(r, 8, tableNo);
    PutWord(r, 12, -1);
    PutWord(r, 16, -1);
    PutWord(r, 24, kMessageOnlineList);
    // 12 fits in the low byte, and the high one is already 0.
    r[kGameMessageLengthAt] = static_cast<std::uint8_t>(n);
    for (int s = 0; s < 3; ++s)
        std::memcpy(r.data() + kGameMessagePayloadAt + 4 * static_cast<std::size_t>(s), &online[s], 4);
    return r;
}

}  // namespace gameserver
