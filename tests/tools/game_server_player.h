// A scripted player of one seat, against the server's automatic players or
// other scripted players, with a model of the whole table built from the
// fixed deck and the notifications: who holds which card, whose move is
// next, which wall card comes up next.
// Every record and notification it receives is checked field by field
// against that model; it discards a loose card when its turn comes, draws
// when the card before was settled, passes every claim and takes a hu when
// it is told to (and a peng, when told to take those too).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/game_server_client.h"

namespace gstest {

constexpr int kTable = 5;
constexpr int kSeats = 3;
constexpr int kDeck = 80;
constexpr int kFirstWallPosition = 61;
constexpr int kTurnSeconds = 30;

inline int KindOf(int id)
{
    return (id / 40) * 10 + id % 10 + 1;
}

inline int NextSeat(int seat)
{
    return (seat + 2) % 3;
}

// A loose card to discard: the lowest id of a kind held once, else twice;
// -1 when every kind is held three times or more.
inline int LooseCard(const std::set<int>& hand)
{
    for (int held = 1; held <= 2; ++held)
        for (int id : hand)
            if (std::count_if(hand.begin(), hand.end(), [&](int other) { return KindOf(other) == KindOf(id); }) == held)
                return id;
    return -1;
}

struct FixedDeck {
    std::vector<int> ids;  // by wall position
    int banker = 0;
};

// The rules library's test-deck file for the deck.
inline void WriteDeckFile(const std::string& path, const FixedDeck& deck)
{
    std::string total;
    for (int id : deck.ids)
        total += std::to_string(id) + "|";
    std::ofstream(path) << "[Card]\nMade=1\nTotal=" << total << "\nBanker=" << deck.banker << "\n";
}

// The positions each seat is dealt: rounds of three from the banker in turn
// order, then the banker's 21st card at 60.
inline std::vector<int> DealtPositions(int banker, int seat)
{
    std::vector<int> positions;
    for (int p = 0; p < 60; ++p) {
        int s = banker;
        for (int k = 0; k < p % 3; ++k)
            s = NextSeat(s);
        if (s == seat)
            positions.push_back(p);
    }
    if (seat == banker)
        positions.push_back(60);
    return positions;
}

// Moments at which a test may send requests of its own; each gets the
// player, whose model and client it may use.
class ScriptedPlayer;
struct PlayerHooks {
    std::function<void(ScriptedPlayer&)> beforeDiscard;  // the own turn to discard
    std::function<void(ScriptedPlayer&)> afterDiscard;   // the own discard was accepted
    // An offer with own options; false: leave it unanswered.
    std::function<bool(ScriptedPlayer&)> beforeAnswer;
    std::function<void(ScriptedPlayer&)> afterAnswer;
};

struct HandResult {
    Bytes deal;        // the 211040 record
    Bytes end;         // the 211080 record
    int ownClaims = 0; // offers the player answered (a pass, a hu)
    int draws = 0;     // wall cards turned up in the hand
    int melds = 0;     // claims and automatic melds of any seat
    int ownMelds = 0;  // drawn cards that made a meld with their seat's own cards
};

class ScriptedPlayer {
public:
    ScriptedPlayer(WireClient& client, const FixedDeck& deck, int chair, const int userIds[kSeats], bool takeHu,
                   PlayerHooks hooks = {})
        : c_(client), deck_(deck), own_(chair), takeHu_(takeHu), hooks_(std::move(hooks))
    {
        std::copy(userIds, userIds + kSeats, users_);
    }

    // Plays from the ready to the hand's end; the deck's banker deals the
    // first hand, a later one names its own.
    HandResult Play(int handNumber = 1)
    {
        HandResult result;
        handNumber_ = handNumber;
        c_.Post(kReqSendStart, Head(32, users_[own_], kTable, own_));
        for (int steps = 0; steps < 2000; ++steps) {
            std::optional<Message> m = c_.Next();
            if (!m) {
                ADD_FAILURE() << "no notification after step " << steps;
                return result;
            }
            SCOPED_TRACE("notification " + std::to_string(m->id) + " at step " + std::to_string(steps));
            switch (m->id) {
            case 201160: OnReady(*m); break;
            case 211040: OnDeal(*m); break;
            case 221170: OnDiscard(*m, result); break;
            case 229160: OnShown(*m, result); break;
            case 229165: OnPassed(*m); break;
            case 229185:
            case 229190:
            case 229195:
            case 229199: OnClaim(*m, result); break;
            case 211080:
                OnEnd(*m);
                result.deal = deal_;
                result.end = m->data;
                return result;
            default: break;
            }
            if (::testing::Test::HasFatalFailure())
                return result;
        }
        ADD_FAILURE() << "the hand did not end";
        return result;
    }

    // From now on the player takes every peng it is offered (a hu first).
    void TakePengs() { takePeng_ = true; }

    // The model, for hooks and checks.
    const std::set<int>& Hand(int seat) const { return hands_[seat]; }
    int wallNext() const { return wallNext_; }
    int banker() const { return banker_; }
    int offerSeat() const { return offerSeat_; }
    int offerCard() const { return offerCard_; }
    int Options(int seat) const { return options_[seat]; }
    int chair() const { return own_; }
    int user(int seat) const { return users_[seat]; }
    int lastDiscard() const { return sentDiscard_; }
    const FixedDeck& deck() const { return deck_; }
    const Bytes& deal() const { return deal_; }
    WireClient& client() { return c_; }

    // An own request that must be refused.
    void ExpectRefused(std::uint32_t id, const Bytes& body, const std::string& what)
    {
        const std::optional<Message> reply = c_.Request(id, body);
        ASSERT_TRUE(reply.has_value()) << what;
        EXPECT_EQ(reply->id, 1010u) << what;
    }

private:
    enum class Due { Nothing, Discard, Draw };

    void OnReady(const Message& m)
    {
        ASSERT_EQ(m.data.size(), 32u);
        const int chair = WordAt(m.data, 12);
        ASSERT_TRUE(chair >= 0 && chair < kSeats);
        EXPECT_EQ(WordAt(m.data, 0), users_[chair]);
        EXPECT_EQ(WordAt(m.data, 8), kTable);
    }

    void OnDeal(const Message& m)
    {
        ASSERT_EQ(m.data.size(), 476u);
        const int banker = WordAt(m.data, 44);
        ASSERT_TRUE(banker >= 0 && banker < kSeats);
        if (handNumber_ == 1) {
            EXPECT_EQ(banker, deck_.banker);
        }
        banker_ = banker;
        EXPECT_EQ(WordAt(m.data, 32), handNumber_);          // hand number
        EXPECT_EQ(WordAt(m.data, 52), banker);                // seat to act
        EXPECT_EQ(WordAt(m.data, 56), 0x101);                 // playing, the banker discards
        EXPECT_EQ(WordAt(m.data, 72), kTurnSeconds);          // turn clock
        EXPECT_EQ(WordAt(m.data, 156), kTurnSeconds);         // claim clock
        for (int s = 0; s < kSeats; ++s) {
            EXPECT_EQ(WordAt(m.data, 196 + 4 * s), s == banker ? 21 : 20) << "cards of seat " << s;
            EXPECT_EQ(WordAt(m.data, 340 + 4 * s), 0) << "opening flags of seat " << s;
            EXPECT_EQ(WordAt(m.data, 352 + 4 * s), -1) << "replacement card of seat " << s;
        }
        wallNext_ = kFirstWallPosition;
        for (int s = 0; s < kSeats; ++s) {
            hands_[s].clear();
            for (int p : DealtPositions(banker, s))
                hands_[s].insert(deck_.ids[static_cast<std::size_t>(p)]);
        }
        deal_ = m.data;
        const std::vector<int> positions = DealtPositions(banker, own_);
        for (std::size_t i = 0; i < 32; ++i) {
            const int want = i < positions.size() ? deck_.ids[static_cast<std::size_t>(positions[i])] : -1;
            EXPECT_EQ(WordAt(m.data, 208 + 4 * i), want) << "own card " << i;
        }
        EXPECT_EQ(WordAt(m.data, 336), deck_.ids[60]);  // the banker's 21st card, shown to all
        due_ = Due::Discard;
        turn_ = banker;
        Act();
    }

    void CheckOptions(const Bytes& data, std::size_t at, int offering, bool shown)
    {
        for (int s = 0; s < kSeats; ++s) {
            const int w = WordAt(data, at + 4 * static_cast<std::size_t>(s));
            options_[s] = w;
            EXPECT_EQ(w & ~0x70F, 0) << "option bits of seat " << s;
            EXPECT_EQ(w != 0, (w & 0x4) != 0) << "seat " << s << " may act exactly when it has an option";
            if (!shown && s == offering) {
                EXPECT_EQ(w, 0) << "the discarding seat claims nothing";
            }
            if (w & 0x1) {
                EXPECT_TRUE(s == NextSeat(offering) || (shown && s == offering)) << "chi only for the next seat";
            }
            if ((w & 0x2) && s == own_) {
                const int kind = KindOf(offerCard_);
                EXPECT_EQ(std::count_if(hands_[s].begin(), hands_[s].end(), [&](int id) { return KindOf(id) == kind; }), 2)
                    << "peng offered on a kind held twice";
            }
        }
    }

    void OnDiscard(const Message& m, HandResult& result)
    {
        ASSERT_EQ(m.data.size(), 108u);
        ASSERT_EQ(due_, Due::Discard);
        const int seat = WordAt(m.data, 4);
        const int card = WordAt(m.data, 84);
        EXPECT_EQ(seat, turn_);
        EXPECT_EQ(WordAt(m.data, 0), users_[seat]);
        if (seat == own_) {
            EXPECT_EQ(card, sentDiscard_);
        }
        ASSERT_EQ(hands_[seat].count(card), 1u) << "seat " << seat << " discards " << card << " it does not hold";
        hands_[seat].erase(card);
        offerSeat_ = seat;
        offerCard_ = card;
        CheckOptions(m.data, 24, seat, false);
        OpenOffer(result);
    }

    void OnShown(const Message& m, HandResult& result)
    {
        ASSERT_EQ(m.data.size(), 56u);
        ASSERT_EQ(due_, Due::Draw);
        const int seat = WordAt(m.data, 0);
        const int card = WordAt(m.data, 4);
        EXPECT_EQ(seat, turn_);
        ASSERT_LT(wallNext_, kDeck);
        EXPECT_EQ(card, deck_.ids[static_cast<std::size_t>(wallNext_)]) << "wall position " << wallNext_;
        ++wallNext_;
        ++result.draws;
        if (seat == own_) {
            EXPECT_EQ(m.data, drawReply_) << "the draw's reply carries the shown card's record";
        }
        const int own = WordAt(m.data, 12 + 4 * seat);
        if (own & 0xF0) {
            // The card made a meld with the seat's own cards at once.
            ++result.melds;
            ++result.ownMelds;
            for (int s = 0; s < kSeats; ++s)
                if (s != seat) {
                    EXPECT_EQ(WordAt(m.data, 12 + 4 * s), 0);
                }
            for (std::size_t i = 0; i < 4; ++i) {
                const int id = WordAt(m.data, 24 + 4 * i);
                if (id >= 0 && id != card && !(own & 0x80)) {
                    EXPECT_EQ(hands_[seat].erase(id), 1u) << "meld card " << id << " was in the hand";
                }
            }
            AfterMeld(seat, own);
            return;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(WordAt(m.data, 24 + 4 * i), -1);
        }
        offerSeat_ = seat;
        offerCard_ = card;
        CheckOptions(m.data, 12, seat, true);
        OpenOffer(result);
    }

    void OpenOffer(HandResult& result)
    {
        offerOpen_ = std::any_of(std::begin(options_), std::end(options_), [](int w) { return w != 0; });
        due_ = Due::Draw;
        turn_ = NextSeat(offerSeat_);
        if (options_[own_] != 0) {
            ++result.ownClaims;
            if (!hooks_.beforeAnswer || hooks_.beforeAnswer(*this)) {
                Answer();
                if (hooks_.afterAnswer)
                    hooks_.afterAnswer(*this);
            }
        }
        if (!offerOpen_)
            Act();  // nobody may claim: on to the draw
    }

    void Answer()
    {
        const bool hu = takeHu_ && (options_[own_] & 0x8);
        const bool peng = !hu && takePeng_ && (options_[own_] & 0x2);
        Bytes body = Head(hu ? 48 : peng ? 64 : 40, users_[own_], kTable, own_);
        PutWord(body, 16, offerSeat_);
        PutWord(body, 20, offerCard_);
        if (peng) {
            std::size_t at = 24;
            for (int id : hands_[own_])
                if (KindOf(id) == KindOf(offerCard_) && at <= 28) {
                    PutWord(body, at, id);
                    at += 4;
                }
        }
        const std::optional<Message> reply = c_.Request(hu ? 229080 : peng ? 229025 : 229005, body);
        ASSERT_TRUE(reply.has_value());
        // A claim that outranks the answer may have gone ahead meanwhile: the
        // answer is refused, and that claim's notification follows. A peng
        // may also wait for the seats that could still outrank it.
        late_ = reply->id == 1010u;
        EXPECT_TRUE(reply->id == 10u || late_ || (peng && reply->id == 210050u))
            << (hu ? "hu" : peng ? "peng" : "pass") << " on " << offerCard_ << ": " << reply->id;
    }

    void OnPassed(const Message& m)
    {
        ASSERT_EQ(m.data.size(), 8u);
        EXPECT_TRUE(offerOpen_) << "settled an offer nobody could claim";
        EXPECT_FALSE(late_) << "the refused answer was not outranked";
        EXPECT_EQ(WordAt(m.data, 0), offerSeat_);
        EXPECT_EQ(WordAt(m.data, 4), offerCard_);
        offerOpen_ = false;
        Act();
    }

    void OnClaim(const Message& m, HandResult& result)
    {
        ++result.melds;
        late_ = false;
        const int seat = WordAt(m.data, 12);
        ASSERT_TRUE(seat >= 0 && seat < kSeats);
        EXPECT_TRUE(offerOpen_);
        EXPECT_NE(options_[seat], 0) << "a claim by a seat that was offered nothing";
        EXPECT_EQ(WordAt(m.data, 0), users_[seat]);
        EXPECT_EQ(WordAt(m.data, 16), offerSeat_);
        EXPECT_EQ(WordAt(m.data, 20), offerCard_);
        std::vector<int> fromHand;
        int flags = 0;
        switch (m.id) {
        case 229185:
            ASSERT_EQ(m.data.size(), 64u);
            EXPECT_TRUE(options_[seat] & 0x2);
            fromHand = {WordAt(m.data, 24), WordAt(m.data, 28)};
            break;
        case 229190: {
            ASSERT_EQ(m.data.size(), 84u);
            EXPECT_TRUE(options_[seat] & 0x1);
            fromHand = {WordAt(m.data, 24), WordAt(m.data, 28)};
            const int further = WordAt(m.data, 60);
            ASSERT_TRUE(further >= 0 && further <= 2);
            for (int j = 0; j < further; ++j)
                for (std::size_t i = 0; i < 3; ++i)
                    fromHand.push_back(WordAt(m.data, 36 + 12 * static_cast<std::size_t>(j) + 4 * i));
            break;
        }
        case 229195:
            ASSERT_EQ(m.data.size(), 64u);
            EXPECT_TRUE(options_[seat] & 0x200);
            fromHand = {WordAt(m.data, 24), WordAt(m.data, 28), WordAt(m.data, 32)};
            flags = WordAt(m.data, 36);
            break;
        default:
            ASSERT_EQ(m.data.size(), 64u);
            EXPECT_TRUE(options_[seat] & 0x500);
            flags = WordAt(m.data, 36);
            break;
        }
        for (int id : fromHand) {
            EXPECT_EQ(KindOf(id) == KindOf(offerCard_) || m.id == 229190, true);
            EXPECT_EQ(hands_[seat].erase(id), 1u) << "seat " << seat << " claims with " << id << " it does not hold";
        }
        offerOpen_ = false;
        AfterMeld(seat, flags);
    }

    // After a meld the seat discards, or with 0x800 the next seat draws.
    void AfterMeld(int seat, int flags)
    {
        if (flags & 0x800) {
            due_ = Due::Draw;
            turn_ = NextSeat(seat);
        } else {
            due_ = Due::Discard;
            turn_ = seat;
        }
        Act();
    }

    void OnEnd(const Message& m)
    {
        ASSERT_EQ(m.data.size(), 1544u);
        const int outcome = WordAt(m.data, 0);
        for (int s = 0; s < kSeats; ++s) {
            EXPECT_EQ(WordAt(m.data, 832 + 4 * s), static_cast<int>(hands_[s].size())) << "cards left to seat " << s;
            std::vector<int> listed;
            for (std::size_t i = 0; i < 32; ++i) {
                const int id = WordAt(m.data, 844 + 128 * static_cast<std::size_t>(s) + 4 * i);
                if (id < 0)
                    break;
                listed.push_back(id);
            }
            EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), hands_[s]) << "hand of seat " << s;
        }
        int changes = 0;
        for (int s = 0; s < kSeats; ++s)
            changes += WordAt(m.data, 288 + 4 * s);
        EXPECT_EQ(changes, 0) << "the score changes of a hand sum to zero";
        if (outcome == 2) {
            for (std::size_t i = 0; i < 20; ++i) {
                EXPECT_EQ(WordAt(m.data, 1228 + 4 * i), -1) << "undrawn card " << i << " of a drawn hand";
            }
            EXPECT_EQ(WordAt(m.data, 1308), 0);
            for (std::size_t at = 1348; at < 1544; at += 4) {
                EXPECT_EQ(WordAt(m.data, at), 0) << "winner block word at " << at;
            }
            for (int s = 0; s < kSeats; ++s) {
                EXPECT_EQ(WordAt(m.data, 288 + 4 * s), 0);
            }
            return;
        }
        EXPECT_NE(outcome & 0x700000, 0) << "a hu names its situation";
        const int winner = WordAt(m.data, 680);
        ASSERT_TRUE(winner >= 0 && winner < kSeats);
        EXPECT_EQ(WordAt(m.data, 1348), winner);
        for (int s = 0; s < kSeats; ++s) {
            EXPECT_EQ(WordAt(m.data, 660 + 4 * s), s == winner ? 1 : 0) << "hu mark of seat " << s;
        }
        EXPECT_EQ(WordAt(m.data, 1348 + 176), WordAt(m.data, 644 + 4 * winner)) << "the winner block's win score";
        EXPECT_GT(WordAt(m.data, 288 + 4 * winner), 0);
        const int undrawn = kDeck - wallNext_;
        EXPECT_EQ(WordAt(m.data, 1308), undrawn);
        for (int i = 0; i < 20; ++i) {
            const int want = i < undrawn ? deck_.ids[static_cast<std::size_t>(wallNext_ + i)] : -1;
            EXPECT_EQ(WordAt(m.data, 1228 + 4 * static_cast<std::size_t>(i)), want) << "undrawn card " << i;
        }
        if (outcome & 0x100000) {
            EXPECT_EQ(WordAt(m.data, 676), offerSeat_) << "the discarding seat loses";
        }
    }

    // The player's own move when it is due.
    void Act()
    {
        if (turn_ != own_ || ::testing::Test::HasFailure())
            return;
        if (due_ == Due::Discard)
            Discard();
        else if (due_ == Due::Draw && !offerOpen_ && wallNext_ < kDeck)
            Draw();  // with the wall used up the hand's end comes instead
    }

    void Discard()
    {
        if (hooks_.beforeDiscard)
            hooks_.beforeDiscard(*this);
        const int pick = LooseCard(hands_[own_]);
        ASSERT_GE(pick, 0);
        Bytes body = Head(108, users_[own_], kTable, own_);
        PutWord(body, 20, kTable);
        PutWord(body, 24, own_);
        PutWord(body, 28, users_[own_]);
        PutWord(body, 80, 1);
        PutWord(body, 100, 1);
        PutWord(body, 104, pick);
        sentDiscard_ = pick;
        const std::optional<Message> reply = c_.Request(221080, body);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->id, 10u) << "discard of " << pick;
        EXPECT_TRUE(reply->data.empty());
        if (hooks_.afterDiscard)
            hooks_.afterDiscard(*this);
    }

    void Draw()
    {
        Bytes body = Head(96, users_[own_], kTable, own_);
        PutWord(body, 20, kTable);
        PutWord(body, 24, own_);
        PutWord(body, 28, users_[own_]);
        const std::optional<Message> reply = c_.Request(229000, body);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->id, 10u);
        EXPECT_EQ(reply->data.size(), 56u);
        drawReply_ = reply->data;
    }

    WireClient& c_;
    FixedDeck deck_;
    int own_;
    bool takeHu_;
    bool takePeng_ = false;
    PlayerHooks hooks_;
    int handNumber_ = 1;
    int banker_ = -1;
    Bytes deal_;
    int users_[kSeats] = {};
    std::set<int> hands_[kSeats];
    int wallNext_ = kFirstWallPosition;
    Due due_ = Due::Nothing;
    int turn_ = -1;
    int offerSeat_ = -1;
    int offerCard_ = -1;
    bool offerOpen_ = false;
    int options_[kSeats] = {};
    int sentDiscard_ = -1;
    bool late_ = false;
    Bytes drawReply_;
};

}  // namespace gstest
