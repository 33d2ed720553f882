// The table scene: the game on screen. What the application object, the
// notification handler and the main frame ask of it. The notification
// handler has checked every body against the fields the scene reads before
// it calls; bodies are the caller's and go when the call returns.
#pragma once
#include <string>

#include "client/game_requests.h"
#include "platform/base/win_types.h"
#include "rules/zipai_state_records.h"

class TableScene {
public:
    virtual ~TableScene() = default;

    // Notifications, after the data store took what they carry.
    virtual void OnSeatReady(int chair) = 0;                      // 201160, chair 0..2
    virtual void OnHandStart() = 0;                               // 211040
    virtual void OnHandEnd(const HandEndRecord& record) = 0;      // 211080
    virtual void OnDiscard(const BYTE* body, int length) = 0;     // 221170
    virtual void OnHandResync(const BYTE* body, int length) = 0;  // 221200
    virtual void OnCardShown(const BYTE* body, int length) = 0;   // 229160
    virtual void OnPass(const BYTE* body, int length) = 0;        // 229165
    virtual void OnPeng(const BYTE* body, int length) = 0;        // 229185
    virtual void OnChi(const BYTE* body, int length) = 0;         // 229190
    virtual void OnSao(int id, const BYTE* body, int length) = 0; // 229195, 229199
    virtual void OnSystemNotice(const GameMessage& message) = 0;  // 229500
    // After the framework showed a chat line (201210) or a table chat line (211200).
    virtual void PlayPhraseVoice(const BYTE* body, int length) = 0;
    virtual void PlayPhraseVoice2(const BYTE* body, int length) = 0;

    // The turn clock, laying a running hand out from the data store, and
    // the automatic player's switch and banner.
    virtual void StopClock() = 0;
    virtual void SetupHand() = 0;
    virtual void ToggleAutoPlay() = 0;
    virtual int IsAutoPlayShown() = 0;

    // The world's sound player muted (nonzero) or not, and a seat's voice
    // folder with the seat's voice kind.
    virtual void SetSoundMuted(int muted) = 0;
    virtual void SetSeatVoiceFolder(int seat, const std::string& folder, int voiceKind) = 0;
};
