// The game's request bodies as seats send them to a running hand: moves the
// automatic player would make (as they are, or with one word changed), raw
// bodies of every game request, time passing, seats getting ready and
// leaving. Every answer is one of the game's reply codes, every notification
// has its record's size, and a running hand always has a way on: a seat
// that can move, or a time-out that decides.
#include <cstring>
#include <memory>
#include <optional>

#include "fuzz/fuzz_input.h"
#include "platform/base/clock.h"
#include "rules/random_source.h"
#include "tools/game_server/game_rules.h"
#include "tools/game_server/game_seat_bot.h"
#include "tools/game_server/game_table.h"

namespace {

using gameserver::Bytes;
using namespace gameserver;

constexpr int kTableNo = 5;
constexpr std::uint32_t kRequests[] = {kReqDiscard, kReqDraw,         kReqPass,       kReqPeng, kReqChi,
                                       kReqFourFromHand, kReqFourOnMeld, kReqHu};

int UserOf(int chair)
{
    return 1000 + chair;
}

std::size_t NotificationSize(std::uint32_t id)
{
    switch (id) {
    case kNoteSeatReady:
    case kNoteTableClosed: return 32;
    case kNoteHandStart: return sizeof(DealRecord);
    case kNoteHandEnd: return sizeof(HandEndRecord);
    case kNoteDiscard: return 108;
    case kNoteCardShown: return kDrawReplySize;
    case kNotePassed: return 8;
    case kNotePeng:
    case kNoteFourFromHand:
    case kNoteFourOnMeld: return 64;
    case kNoteChi: return 84;
    default: return 0;
    }
}

void CheckOut(const std::vector<Outgoing>& out)
{
    for (const Outgoing& o : out) {
        const std::size_t size = NotificationSize(o.id);
        fuzz::Check(size != 0, "an unknown notification");
        fuzz::Check(o.data.size() == size, "a notification of the wrong size");
    }
}

void CheckReply(std::uint32_t id, const GameReply& reply)
{
    fuzz::Check(reply.code == kReplyAccepted || reply.code == kReplyWaiting || reply.code == kReplyRequestFailed,
                "an unknown reply code");
    const bool drawn = id == kReqDraw && reply.code == kReplyAccepted;
    fuzz::Check(reply.data.size() == (drawn ? kDrawReplySize : 0), "reply data of the wrong size");
}

// What the last notification of a move says of the turn is what the table
// does: a meld marked 0x800 passes the turn on, one without it leaves the
// seat to discard.
void CheckTurnWord(ZiPaiRules& rules, const GameTable& table, const std::vector<Outgoing>& out)
{
    if (out.empty() || table.phase() == HandPhase::Idle)
        return;
    const Outgoing& last = out.back();
    int seat = -1;
    int word = 0;
    if (last.id == kNoteCardShown) {
        std::memcpy(&seat, last.data.data(), 4);
        if (seat < 0 || seat >= kZiPaiSeats)
            return;
        std::memcpy(&word, last.data.data() + 12 + 4 * static_cast<std::size_t>(seat), 4);
        if ((word & 0xF0) == 0)
            return;  // no meld: the card is on offer
    } else if (last.id == kNoteFourFromHand || last.id == kNoteFourOnMeld) {
        std::memcpy(&seat, last.data.data() + 12, 4);
        std::memcpy(&word, last.data.data() + 36, 4);
    } else {
        return;
    }
    const bool discards = table.phase() == HandPhase::Discard && rules.GetTurnChair() == seat;
    fuzz::Check(discards == ((word & kMoveNoDiscard) == 0), "the turn word says otherwise than the table");
}

// A running hand is never stuck: a seat has a move, or time decides.
void CheckWayOn(ZiPaiRules& rules, const GameTable& table)
{
    if (table.phase() == HandPhase::Idle)
        return;
    DWORD due = 0;
    if (table.NextDue(&due))
        return;
    const int turn = rules.GetTurnChair();
    fuzz::Check(turn >= 0 && turn < kZiPaiSeats, "a running hand without a turn seat");
    if (table.phase() == HandPhase::Discard)
        fuzz::Check(rules.HasLooseCard(turn) != 0, "the seat to discard holds nothing it may discard");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    std::vector<int> randoms;
    for (int i = 0, n = in.Byte() % 16 + 1; i < n; ++i)
        randoms.push_back(static_cast<int>(in.Word() & 0x7fffffff));
    SequenceRandomSource source(randoms);
    ScopedRandomSource useSource(source);
    platform::UseManualClock(1000);

    std::unique_ptr<ZiPaiRules> rules = CreateServerRules("");
    for (int c = 0; c < kZiPaiSeats; ++c) {
        auto user = std::make_unique<TableUser>();
        user->userId = static_cast<DWORD>(UserOf(c));
        rules->AddUser(std::move(user));
        rules->SeatUser(c, static_cast<DWORD>(UserOf(c)));
    }
    GameTable table(*rules, kTableNo, nullptr);
    std::vector<Outgoing> out;
    for (int c = 0; c < kZiPaiSeats; ++c)
        table.Ready(c, UserOf(c), 0, &out);
    CheckOut(out);

    for (int steps = 0; in.Left() > 0 && steps < 400; ++steps) {
        out.clear();
        const std::uint8_t op = in.Byte();
        const int chair = op % 3;
        switch ((op / 3) % 6) {
        case 0:  // the automatic player's move
        case 1: {  // the same with one word changed
            std::optional<BotRequest> move = ChooseBotRequest(*rules, table, chair, UserOf(chair), kTableNo);
            if (!move)
                break;
            if ((op / 3) % 6 == 1 && move->body.size() >= 4) {
                const std::size_t at = in.Byte() % (move->body.size() / 4) * 4;
                const std::uint32_t word = in.Word();
                std::memcpy(move->body.data() + at, &word, 4);
            }
            CheckReply(move->id, table.Request(chair, UserOf(chair), move->id, move->body, &out));
            break;
        }
        case 2: {  // a body of the fuzzer's own
            const std::uint32_t id = kRequests[in.Byte() % std::size(kRequests)];
            const std::string_view body = in.Take(in.Byte());
            const Bytes bytes(body.begin(), body.end());
            CheckReply(id, table.Request(chair, UserOf(chair), id, bytes, &out));
            break;
        }
        case 3:  // time passes
            platform::AdvanceManualClock(in.Word() % 40000);
            table.Tick(GetTickCount(), &out);
            break;
        case 4:
            table.Ready(chair, UserOf(chair), 0, &out);
            break;
        default:  // rarely, a seat leaves and comes back
            if (in.Byte() < 16)
                table.SeatLeft(chair, UserOf(chair), &out);
            break;
        }
        CheckOut(out);
        CheckTurnWord(*rules, table, out);
        CheckWayOn(*rules, table);
    }
    platform::UseSystemClock();
    return 0;
}
