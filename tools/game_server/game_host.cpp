/*
 * Connects the seats' requests, departures and time-outs to each table's GameTable and sends what
 * the table produces to its members. These paths collect Outgoing messages, pass them to Dispatch,
 * and then let Plan refresh the table's running flag and its bots' next moves. Tick carries out
 * due bot moves and table deadlines in time order, and WaitLimitMs tells the caller how long it
 * may sleep until the next one. A bot's plan carries the table's serial and counts only while that
 * serial still matches. Tables are created on first use, and all of them share one send queue.
 */
#include "tools/game_server/game_host.h"

#include <algorithm>

#include "framework/request_records.h"
#include "platform/base/clock.h"
#include "tools/game_server/bot_users.h"
#include "tools/game_server/game_seat_bot.h"
#include "tools/game_server/server_wire.h"
#include "tools/game_server/server_tables.h"

namespace gameserver {

namespace {

constexpr int kBotScore = 1000;
constexpr int kBotSilver = 10000;
// Moves of automatic players that may chain within one tick before the
// server looks at its connections again.
constexpr int kMostBotMovesPerTick = 256;
constexpr int kLongestWaitMs = 60000;
// The highest index in the 0..79 numbering that a turned-card message carries.
constexpr std::int32_t kLastTableCard = 79;

Bytes WordBytes(std::int32_t value)
{
    Bytes b(4);
    PutWord(b, 0, value);
    return b;
}

// The signed difference stays right when the 32-bit tick count wraps: now 5 and at 0xFFFFFFFB
// differ by 10, so the time is due. It holds only while the two times lie less than 2^31 ms, about
// 24 days, apart.
bool Due(DWORD now, DWORD at)
{
    return static_cast<LONG>(now - at) >= 0;
}

}  // namespace

// tables_ is kept as a reference, so the ServerTables object must outlive the host.
GameHost::GameHost(ServerTables& tables, GameOptions options, Send send, GameTable::Logger log)
    : tables_(tables), options_(std::move(options)), send_(std::move(send)), log_(std::move(log))
{
}

GameHost::~GameHost() = default;

void GameHost::Log(const std::string& line)
{
    if (log_)
        log_(line);
}

// Creates the game on first use from the table's own rules. The map holds pointers, so a returned
// reference stays valid when other tables are added.
GameTable& GameHost::Table(int tableNo)
{
    auto it = games_.find(tableNo);
    if (it == games_.end())
        it = games_.emplace(tableNo, std::make_unique<GameTable>(*tables_.Get(tableNo).rules, tableNo, log_)).first;
    return *it->second;
}

void GameHost::SeatBots()
{
    for (const BotSeat& seat : options_.bots) {
        if (seat.tableNo < 0 || seat.chair < 0 || seat.chair >= kTableChairs)
            continue;
        SeatEntry entry{};
        entry.userId = BotUserId(seat.tableNo, seat.chair);
        entry.tableNo = seat.tableNo;
        entry.chair = seat.chair;
        entry.score = kBotScore;
        entry.silver = kBotSilver;
        std::snprintf(entry.name, sizeof entry.name, "%s", BotUserName(seat.chair).c_str());
        const std::uint32_t code = tables_.Enter(seat.tableNo, entry, false, 0);
        Log("bot user " + std::to_string(entry.userId) + " table " + std::to_string(seat.tableNo) + " chair " +
            std::to_string(seat.chair) + " -> " + std::to_string(code));
        // Only a bot that really got its chair is remembered; a refused one is logged and never
        // planned.
        if (code != kEnteredSeated)
            continue;
        Bot bot;
        bot.tableNo = seat.tableNo;
        bot.chair = seat.chair;
        bot.userId = entry.userId;
        bots_.push_back(bot);
    }
    // Planning waits until every bot is seated, because BotMayGetReady counts the bots at the
    // table and would find too few after the first. A table with several bots is planned several
    // times, which is harmless since an unchanged move keeps its time.
    for (const Bot& bot : std::vector<Bot>(bots_))
        Plan(bot.tableNo, GetTickCount());
}

void GameHost::OnRequest(const GameSeat& seat, std::uint32_t id, const Bytes& body, const Reply& reply)
{
    // Moves are timed from the request, not from after its messages went
    // out (a test's clock may have moved on by then).
    const DWORD now = GetTickCount();
    const bool seated = seat.tableNo >= 0 && seat.chair >= 0 && seat.chair < kTableChairs && !seat.looker;
    if (!seated) {
        // A ready gets no reply, here or below; any other request from a looker or an unseated
        // client is told that it failed.
        if (id != static_cast<std::uint32_t>(kReqSendStart))
            reply(kReplyRequestFailed, {});
        return;
    }
    GameTable& table = Table(seat.tableNo);
    std::vector<Outgoing> out;
    if (id == static_cast<std::uint32_t>(kReqSendStart)) {
        table.Ready(seat.chair, seat.userId, WordAt(body, 4), &out);
    } else if (id == kReqGameMessage || id == kReqServerMessage) {
        OnGameMessage(seat, id, body, reply, &out);
    } else {
        const GameReply answer = table.Request(seat.chair, seat.userId, id, body, &out);
        reply(answer.code, answer.data);
    }
    Dispatch(seat.tableNo, out);
    Plan(seat.tableNo, now);
}

// The identity in the body must match the seat the connection entered as, so a client cannot speak
// for another chair. A game message goes to everyone at the table, its sender included; of the
// server messages only the online list has an effect beyond the acceptance.
void GameHost::OnGameMessage(const GameSeat& seat, std::uint32_t id, const Bytes& body, const Reply& reply,
                             std::vector<Outgoing>* out)
{
    SeatRequest message;
    if (!ParseSeatRequest(id, body, &message) || message.userId != seat.userId || message.chair != seat.chair) {
        reply(kReplyRequestFailed, {});
        return;
    }
    reply(kReplyAccepted, {});
    Log("table " + std::to_string(seat.tableNo) + " chair " + std::to_string(seat.chair) + " game message " +
        std::to_string(message.subCode) + " length " + std::to_string(message.payload.size()));
    if (id == kReqGameMessage) {
        out->push_back(Outgoing{Audience::Everyone, -1, kNoteGameMessage,
                                RelayedGameMessage(body, seat.userId, seat.tableNo, seat.chair)});
        return;
    }
    if (message.subCode == kMessageOnlineList) {
        // Every seat with a player is online: a connection that goes leaves its seat.
        const std::vector<SeatEntry> seats = tables_.Seats(seat.tableNo);
        int online[kZiPaiSeats] = {};
        for (int c = 0; c < kZiPaiSeats; ++c)
            online[c] = seats[static_cast<std::size_t>(c)].userId != 0 ? 1 : 0;
        out->push_back(Outgoing{Audience::Player, seat.chair, kNoteGameMessage, OnlineListMessage(seat.tableNo, online)});
    }
}

void GameHost::OnLeft(const GameSeat& seat)
{
    // Lookers hold no chair in the hand, so their leaving changes nothing for it.
    if (seat.looker || seat.tableNo < 0)
        return;
    const DWORD now = GetTickCount();
    std::vector<Outgoing> out;
    Table(seat.tableNo).SeatLeft(seat.chair, seat.userId, &out);
    Dispatch(seat.tableNo, out);
    Plan(seat.tableNo, now);
}

// Returns client numbers rather than references to members, so Dispatch can go on sending even if
// a failed send changes the membership.
std::vector<int> GameHost::Recipients(int tableNo, const Outgoing& message)
{
    std::vector<int> clients;
    for (const auto& [userId, member] : tables_.Get(tableNo).members) {
        if (member.client == 0)
            continue;  // an automatic player reads the table itself
        // For chair 1, Audience::Player matches the member there whose looker flag is false, and
        // LookersOf those whose flag is true.
        const bool chosen = message.to == Audience::Everyone ||
                            (member.entry.chair == message.chair &&
                             member.looker == (message.to == Audience::LookersOf));
        if (chosen)
            clients.push_back(member.client);
    }
    return clients;
}

// Moves the messages into one queue and leaves out empty. A nested call only appends; the
// outermost call does the sending, so messages go out in the order they were queued.
void GameHost::Dispatch(int tableNo, std::vector<Outgoing>& out)
{
    for (Outgoing& message : out)
        queue_.emplace_back(tableNo, std::move(message));
    out.clear();
    // A send that fails closes its connection, whose leave may add messages:
    // they wait in the queue for this loop.
    if (dispatching_)
        return;
    dispatching_ = true;
    while (!queue_.empty()) {
        const std::pair<int, Outgoing> next = std::move(queue_.front());
        queue_.pop_front();
        // Recipients are looked up at the moment of sending, so a message that waited in the queue
        // follows the membership as it is by then.
        for (int client : Recipients(next.first, next.second))
            send_(client, next.second.id, next.second.data);
    }
    dispatching_ = false;
}

// One ready client is enough, even if another seated client is not ready yet. A bot beside an
// empty chair with no client ready must wait. botsOnly is set on every call.
bool GameHost::BotMayGetReady(int tableNo, const GameTable& table, bool* botsOnly)
{
    // Beside clients the automatic players follow a client's ready; on their
    // own they start once every chair is theirs.
    int bots = 0;
    bool clientReady = false;
    for (const auto& [userId, member] : tables_.Get(tableNo).members) {
        if (member.looker)
            continue;
        if (member.client == 0)
            ++bots;
        else
            clientReady = clientReady || table.IsReady(member.entry.chair);
    }
    *botsOnly = bots == kTableChairs;
    return clientReady || *botsOnly;
}

// Works out each bot's next move afresh from the table's state: the turn-up or the ready while no
// hand runs, a chosen request otherwise. A bot with nothing to do leaves with pending false.
void GameHost::Plan(int tableNo, DWORD now)
{
    GameTable& table = Table(tableNo);
    ServerTables::Table& seats = tables_.Get(tableNo);
    seats.handRunning = table.phase() != HandPhase::Idle;
    for (Bot& bot : bots_) {
        if (bot.tableNo != tableNo)
            continue;
        const Bot previous = bot;
        bot.pending = false;
        int delay = options_.botMoveMs;
        // Tested before the ready, so a winning bot names its wall card first and gets ready only
        // in a later plan.
        if (table.phase() == HandPhase::Idle && table.turnUpSeat() == bot.chair) {
            // As the winner's client does once its turn-up clock runs out:
            // the last of the cards the clients lay out.
            bot.ready = false;
            bot.id = kReqGameMessage;
            bot.body = SeatGameMessage(bot.userId, tableNo, bot.chair, kMessageToAllSeats, kMessageTurnedCard,
                                       WordBytes(kLastTableCard));
            delay = options_.botTurnUpMs;
        } else if (table.phase() == HandPhase::Idle) {
            bool botsOnly = false;
            if (table.IsReady(bot.chair) || !BotMayGetReady(tableNo, table, &botsOnly))
                continue;
            // With bots alone the first hand starts at once and later ones after botReadyMs;
            // beside a client the ready takes the usual botMoveMs.
            if (botsOnly)
                delay = table.handsPlayed() > 0 ? options_.botReadyMs : 0;
            // id and body keep their old values here; Act does not read them for a ready.
            bot.ready = true;
        } else {
            std::optional<BotRequest> move = ChooseBotRequest(*seats.rules, table, bot.chair, bot.userId, tableNo);
            if (!move)
                continue;
            bot.ready = false;
            bot.id = move->id;
            bot.body = std::move(move->body);
        }
        // A move planned before keeps its time: the player answers the
        // event that called for it, not every later change of the table.
        const bool same = previous.pending && previous.ready == bot.ready && previous.id == bot.id &&
                          previous.body == bot.body;
        bot.pending = true;
        // With a delay of 1000, a move planned at 1000 is due at 2000. Planned again unchanged at
        // 1500 it stays at 2000, while a different move would be due at 2500.
        bot.at = same ? previous.at : now + static_cast<DWORD>(std::max(delay, 0));
        // A deal at 10000 with dealShowMs 5000 pushes a move due at 11000 back to 15000. A ready
        // is exempt.
        const DWORD shown = table.dealtAt() + static_cast<DWORD>(std::max(options_.dealShowMs, 0));
        if (!bot.ready && !Due(bot.at, shown))
            bot.at = shown;
        // Stamped even when the move is unchanged, since Tick would otherwise skip the plan as one
        // made for an older state.
        bot.serial = table.serial();
    }
}

// The reference points into bots_, which only SeatBots grows, so it stays valid through the
// Dispatch and Plan below.
void GameHost::Act(Bot& bot, DWORD now)
{
    // Cleared first, because the refused request below returns without planning and Tick would
    // otherwise pick the same move again.
    bot.pending = false;
    GameTable& table = Table(bot.tableNo);
    std::vector<Outgoing> out;
    if (bot.ready) {
        table.Ready(bot.chair, bot.userId, 0, &out);
    } else if (bot.id == kReqGameMessage) {
        Log("bot user " + std::to_string(bot.userId) + " game message " + std::to_string(kMessageTurnedCard));
        out.push_back(Outgoing{Audience::Everyone, -1, kNoteGameMessage,
                               RelayedGameMessage(bot.body, bot.userId, bot.tableNo, bot.chair)});
        table.TurnedUp();
    } else {
        const GameReply reply = table.Request(bot.chair, bot.userId, bot.id, bot.body, &out);
        Log("bot user " + std::to_string(bot.userId) + " request " + std::to_string(bot.id) + " -> " +
            std::to_string(reply.code));
        if (reply.code == kReplyRequestFailed)
            return;  // not planned again for the same table: it would only be refused again
    }
    Dispatch(bot.tableNo, out);
    Plan(bot.tableNo, now);
}

// Each pass carries out one item and then searches again, since that item may have changed what is
// due. Time-outs count toward the limit as well, and what remains waits for the next call.
void GameHost::Tick(DWORD now)
{
    // What is due, in the order it fell due: an automatic player's answer
    // that came before a claim window's end is in time.
    for (int moves = 0; moves < kMostBotMovesPerTick; ++moves) {
        Bot* bot = nullptr;
        // Plans whose serial no longer matches the table are passed over. Among equal times the
        // bot seated first is taken.
        for (Bot& b : bots_)
            if (b.pending && Due(now, b.at) && b.serial == Table(b.tableNo).serial() &&
                (!bot || static_cast<LONG>(b.at - bot->at) < 0))
                bot = &b;
        GameTable* table = nullptr;
        int tableNo = 0;
        DWORD tableDue = 0;
        for (auto& [no, game] : games_) {
            DWORD due = 0;
            if (game->NextDue(&due) && Due(now, due) && (!table || static_cast<LONG>(due - tableDue) < 0)) {
                table = game.get();
                tableNo = no;
                tableDue = due;
            }
        }
        // A tie goes to the bot: a move due at 5000 is made before a deadline at 5000 closes the
        // window.
        if (bot && (!table || static_cast<LONG>(bot->at - tableDue) <= 0)) {
            Act(*bot, now);
        } else if (table) {
            std::vector<Outgoing> out;
            table->Tick(now, &out);
            Dispatch(tableNo, out);
            Plan(tableNo, now);
        } else {
            break;
        }
    }
}

// Uses the same conditions as Tick, so stale plans do not wake the server for nothing.
int GameHost::WaitLimitMs(DWORD now) const
{
    bool any = false;
    DWORD earliest = 0;
    // any marks whether earliest is set, because 0 is itself a possible tick value.
    const auto consider = [&](DWORD at) {
        if (!any || static_cast<LONG>(at - earliest) < 0)
            earliest = at;
        any = true;
    };
    for (const auto& [tableNo, table] : games_) {
        DWORD due = 0;
        if (table->NextDue(&due))
            consider(due);
    }
    for (const Bot& bot : bots_) {
        // Looked up with find because Table would create a missing game, which this const method
        // must not do.
        const auto game = games_.find(bot.tableNo);
        if (bot.pending && game != games_.end() && game->second->serial() == bot.serial)
            consider(bot.at);
    }
    if (!any)
        return -1;
    // Tested before the manual clock, so overdue work gives 0 under either clock.
    if (Due(now, earliest))
        return 0;
    if (platform::ManualClockActive())
        return -1;
    // Not due means the difference is positive. A deadline 90000 ms away gives 60000, after which
    // the caller simply asks again.
    return static_cast<int>(std::min<DWORD>(earliest - now, kLongestWaitMs));
}

}  // namespace gameserver
