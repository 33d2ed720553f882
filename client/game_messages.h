// The game messages the clients of a table and the server exchange (229500
// relayed to the seats, 229510 to the server): what the scene does with
// each sub-code it receives, the online check, the looker-on's request to
// see a player's cards, and the voices of the canned chat phrases.
// User-interface thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/base/win_types.h"

// Who sent a message: a seat of the table, or the server (any other chair).
constexpr int kSenderServer = -1;
int MessageSender(int32_t headerChair);

// The online check is answered at most once a second per sender: a client
// or server that repeats it gets no flood of answers.
constexpr DWORD kOnlineAnswerInterval = 1000;

class OnlineAnswerLimit {
public:
    // Whether an answer to this sender (a seat, or kSenderServer) may go now;
    // when it may, now is kept as the sender's last answer.
    bool Allow(int sender, DWORD now);

private:
    static constexpr int kSenders = 4;  // three seats and the server
    std::array<DWORD, kSenders> m_last{};
    std::array<bool, kSenders> m_answered{};
};

// The voice file of the first canned phrase that occurs in a chat text
// (the phrase followed by ".mp3"); empty when none does.
std::string PhraseVoiceFile(const std::string& text);

class TableScene;
// The chat command "/check online": the check now, the online list asked
// for five seconds later.
void CheckOnline(TableScene& scene);
