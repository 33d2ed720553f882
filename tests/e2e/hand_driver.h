// Plays hands through the programs' test control as their players would:
// when its own turn to discard comes, each program gets a click on the card
// the server tests' scripted player would discard; a hu offered is taken,
// any other claim passed; at the turn-up step the program clicks a wall
// card; the settlement box's OK is clicked once the test has looked at it.
// Several programs are stepped in turn from the test's thread, each step a
// few short questions, everything bounded by a deadline in real time.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/table_harness.h"
#include "tests/tools/game_server_player.h"

namespace e2e {

// A whole hand in real time, under the sanitizers too: its clocks, the
// programs' animations, the automatic players' pauses.
constexpr int kHandMs = 90000;

struct CardAt {
    int index = -1, id = -1, x = 0, y = 0;
};

// The cards of a "hand" ("id,x,y") or "cards" ("index,id,x,y") answer.
inline std::vector<CardAt> ParseCards(const std::string& answer, bool withIndex)
{
    std::istringstream in(answer);
    std::string word;
    in >> word;
    std::vector<CardAt> cards;
    for (std::string item; in >> item;) {
        CardAt c;
        const bool read = withIndex ? std::sscanf(item.c_str(), "%d,%d,%d,%d", &c.index, &c.id, &c.x, &c.y) == 4
                                    : std::sscanf(item.c_str(), "%d,%d,%d", &c.id, &c.x, &c.y) == 3;
        if (read)
            cards.push_back(c);
    }
    return cards;
}

// A reading taken again and again that has stayed the same a while (two
// readings may fall within one of the program's frames while it moves).
class Steady {
public:
    bool Update(const std::string& now)
    {
        if (now != last_) {
            last_ = now;
            since_ = Clock::now();
            return false;
        }
        return Clock::now() - since_ >= std::chrono::milliseconds(150);
    }
    void Reset() { last_.clear(); }
    const std::string& Last() const { return last_; }

private:
    std::string last_;
    Clock::time_point since_{};
};

// What the driver saw of one program in a hand.
struct HandLog {
    std::vector<int> wallCounts;  // each new value of the wall counter
    int openCardsAtRest = 0;      // open cards seen lying still
    std::vector<std::string> haloMissing;  // of those, the ones without the halo on them
    int discards = 0;             // own discards clicked
    int passes = 0;               // claims passed
    int hus = 0;                  // hus taken
    int fanXinClicks = 0;         // wall cards clicked at the turn-up step
    bool ended = false;           // the hand's end was seen (and its OK clicked)
    bool startBack = false;       // then the start button came back
};

class HandDriver {
public:
    // Called once per program at the hand's end: while its settlement box
    // stands, before OK, or while the drawn hand's mark stands.
    using Checkpoint = std::function<void(int chair)>;

    HandDriver(TableHarness& table, std::vector<int> chairs) : table_(table), chairs_(std::move(chairs)) {}

    // Presses every program's start button once it takes clicks.
    ::testing::AssertionResult PressStart(int timeoutMs = kWaitMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (int chair : chairs_) {
            const std::string ready = "table 5 chair " + std::to_string(chair) + " ready";
            if (table_.Server().WaitFor(ready, 0))
                continue;  // its player pressed it already
            TableHarness::Place start = table_.Where(chair, "start");
            while (!(start.shown && start.clickable) && Clock::now() < end) {
                Pause();
                start = table_.Where(chair, "start");
            }
            if (!(start.shown && start.clickable))
                return ::testing::AssertionFailure() << "chair " << chair << " shows no start button";
            table_.Ask(chair, Click(start.x, start.y));
            if (!table_.Server().WaitFor(ready, MsLeft(end)))
                return ::testing::AssertionFailure() << "chair " << chair << " did not get ready\n" << table_.Dump();
        }
        return ::testing::AssertionSuccess();
    }

    // Plays every program's hand to its end, the checkpoint there and the
    // start button back; false when the deadline came first.
    ::testing::AssertionResult PlayHand(const Checkpoint& atEnd, int timeoutMs = kHandMs)
    {
        for (int chair : chairs_)
            state_[chair] = ProgramState{};
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            bool all = true;
            for (int chair : chairs_) {
                if (!state_[chair].log.startBack)
                    Step(chair, atEnd);
                all = all && state_[chair].log.startBack;
            }
            if (all)
                return ::testing::AssertionSuccess();
            if (Clock::now() >= end)
                return ::testing::AssertionFailure() << "the hand did not end on every program in time\n"
                                                     << Trace() << table_.Dump();
            Pause();
        }
    }

    const HandLog& Log(int chair) { return state_[chair].log; }

    // Called in the middle of the hand when an open card lies still with
    // the halo on it once the wall is down to wallAtMost cards, until it
    // says it took what it wanted, once per program.
    using MidHand = std::function<bool(int chair)>;
    void AtMidHand(MidHand midHand, int wallAtMost)
    {
        midHand_ = std::move(midHand);
        midWall_ = wallAtMost;
    }

    // The scripted player's discard: the lowest id of a kind held once,
    // else twice; -1 when every kind is held three times or more.
    static int LooseCard(const std::vector<CardAt>& hand)
    {
        std::set<int> ids;
        for (const CardAt& c : hand)
            ids.insert(c.id);
        return gstest::LooseCard(ids);
    }

private:
    struct ProgramState {
        HandLog log;
        Steady hand;                 // the "hand" answers
        Steady open;                 // the "cards 5" answers
        Steady end;                  // the OK button's or the drawn mark's place
        std::string counted;         // the open card last counted
        bool midHandSeen = false;
        std::string lastPhase;
        std::string lastAction;      // the last click, not repeated at once
        Clock::time_point lastActionAt{};
    };

    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
    static std::string Click(int x, int y) { return "click " + std::to_string(x) + " " + std::to_string(y); }
    static std::string Geometry(const TableHarness::Place& p)
    {
        return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.width) + " " +
               std::to_string(p.height);
    }

    // A click, unless the same one went a moment ago and the program has
    // not answered it yet (it may be busy with the card's flight).
    bool Act(int chair, const std::string& action, int x, int y)
    {
        ProgramState& s = state_[chair];
        const auto now = Clock::now();
        if (action == s.lastAction && now - s.lastActionAt < std::chrono::milliseconds(500))
            return false;
        s.lastAction = action;
        s.lastActionAt = now;
        table_.Ask(chair, Click(x, y));
        return true;
    }

    void Step(int chair, const Checkpoint& atEnd)
    {
        ProgramState& s = state_[chair];
        const std::string phaseAnswer = table_.Ask(chair, "phase");
        s.lastPhase = phaseAnswer;
        int phase = -1, seat = -1;
        std::sscanf(phaseAnswer.c_str(), "phase %d seat %d", &phase, &seat);
        NoteWall(chair);

        // The hand's end: the settlement box come to rest with its OK (a hu)
        // or the drawn hand's mark at its size; the checkpoint, then OK.
        // The hand is over for the driver once the start button is back.
        if (s.log.ended) {
            const TableHarness::Place start = table_.Where(chair, "start");
            const TableHarness::Place ok = table_.Where(chair, "ok");
            if (start.shown && start.clickable)
                s.log.startBack = true;
            else if (ok.shown && ok.clickable)
                Act(chair, "ok", ok.x, ok.y);  // the first click came too early
            return;
        }
        const TableHarness::Place ok = table_.Where(chair, "ok");
        const TableHarness::Place drawn = table_.Where(chair, "drawn");
        const TableHarness::Place& end = ok.shown && ok.clickable ? ok : drawn;
        // The box slides in from above the pane.
        const auto onPane = [&] {
            const TableHarness::Place box = table_.Where(chair, "settlement");
            return box.shown && box.y - box.height / 2 >= 0;
        };
        if (end.shown && (&end == &ok ? onPane() : true)) {
            if (s.end.Update(Geometry(end))) {
                if (atEnd)
                    atEnd(chair);
                s.log.ended = true;
                if (&end == &ok)
                    Act(chair, "ok", ok.x, ok.y);
            }
            return;
        }
        s.end.Reset();

        if (phase == kPhaseFanXin) {
            const std::vector<CardAt> wall = ParseCards(table_.Ask(chair, "cards 7"), true);
            if (!wall.empty() && Act(chair, "fanxin", wall.front().x, wall.front().y))
                ++s.log.fanXinClicks;
            return;
        }

        const TableHarness::Place hu = table_.Where(chair, "hu");
        if (hu.shown && hu.clickable) {
            if (Act(chair, "hu", hu.x, hu.y))
                ++s.log.hus;
            return;
        }
        const TableHarness::Place pass = table_.Where(chair, "pass");
        if (pass.shown && pass.clickable) {
            if (Act(chair, "pass", pass.x, pass.y))
                ++s.log.passes;
            return;
        }

        if (phase == kPhaseCardOpen)
            NoteOpenCard(chair);
        const std::string handAnswer = table_.Ask(chair, "hand");
        const bool steady = s.hand.Update(handAnswer);
        // The own turn to discard, once the clock stands at the seat (the
        // deal is over) and the hand has stayed the same a while (a meld's
        // cards may still be on their way out of it). The same card again
        // only when it stayed in the hand: the program ignores a click while
        // cards move, and may answer between its request and the reply.
        const bool ownTurn = phase == kPhaseDiscard && seat == chair;
        if (ownTurn && steady && table_.Where(chair, "clock").shown) {
            const std::vector<CardAt> hand = ParseCards(handAnswer, false);
            const int pick = LooseCard(hand);
            const std::string action = "discard " + std::to_string(pick);
            for (const CardAt& c : hand)
                if (c.id == pick && (action != s.lastAction || Clock::now() - s.lastActionAt > kClickAgain)) {
                    table_.Ask(chair, Click(c.x, c.y));
                    s.log.discards += action != s.lastAction;
                    s.lastAction = action;
                    s.lastActionAt = Clock::now();
                }
        }
    }

    void NoteWall(int chair)
    {
        const TableHarness::Place wall = table_.Where(chair, "wall");
        std::vector<int>& counts = state_[chair].log.wallCounts;
        if (wall.shown && (counts.empty() || counts.back() != wall.value))
            counts.push_back(wall.value);
    }

    // An open card that has lain still a while has the halo on it.
    void NoteOpenCard(int chair)
    {
        ProgramState& s = state_[chair];
        const std::string answer = table_.Ask(chair, "cards 5");
        const bool still = s.open.Update(answer);
        const bool counted = s.counted == answer;
        const std::vector<CardAt> open = ParseCards(answer, true);
        if (!still || counted || open.size() != 1)
            return;
        // The halo and the card as one moment shows them, the card still
        // open for claims (a claim hides the halo while its stamp runs).
        const TableHarness::Place halo = table_.Where(chair, "halo");
        if (table_.Ask(chair, "cards 5") != answer || table_.Ask(chair, "phase").rfind("phase 2 ", 0) != 0)
            return;
        s.counted = answer;
        ++s.log.openCardsAtRest;
        // The halo's centre on the card (a card is 32 pixels wide and 100 high).
        const bool on = halo.shown && std::abs(halo.x - open[0].x) <= 16 && std::abs(halo.y - open[0].y) <= 50;
        if (!on) {
            s.log.haloMissing.push_back(answer + " / " + table_.Ask(chair, "where halo"));
            return;
        }
        const std::vector<int>& wall = s.log.wallCounts;
        if (midHand_ && !s.midHandSeen && !wall.empty() && wall.back() <= midWall_)
            s.midHandSeen = midHand_(chair);
    }

    std::string Trace()
    {
        std::ostringstream out;
        for (int chair : chairs_) {
            const ProgramState& s = state_[chair];
            out << "chair " << chair << ": " << s.lastPhase << ", last click " << s.lastAction << ", " << s.hand.Last()
                << "\n";
        }
        return out.str();
    }

    static constexpr auto kClickAgain = std::chrono::milliseconds(700);
    static constexpr int kPhaseDiscard = 1;
    static constexpr int kPhaseCardOpen = 2;
    static constexpr int kPhaseFanXin = 9;

    TableHarness& table_;
    std::vector<int> chairs_;
    std::map<int, ProgramState> state_;
    MidHand midHand_;
    int midWall_ = 0;
};

}  // namespace e2e
