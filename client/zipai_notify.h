// The game's handler of server notifications: the game's ids go to its own
// handlers, which copy records into the data store before they call the
// table scene; every other id goes to the framework's dispatch. Each
// handler reads only what the body holds and drops a body too short for
// its record. User-interface thread only.
#pragma once
#include "framework/game_notify.h"

// The game's notification ids.
constexpr int kNoteSeatReady = 201160;
constexpr int kNoteHandStart = 211040;
constexpr int kNoteHandEnd = 211080;
constexpr int kNoteWatchAsk = 221050;
constexpr int kNoteWatchPermission = 221160;
constexpr int kNoteDiscard = 221170;
constexpr int kNoteHandResync = 221200;
constexpr int kNoteCardShown = 229160;
constexpr int kNotePass = 229165;
constexpr int kNotePeng = 229185;
constexpr int kNoteChi = 229190;
constexpr int kNoteSao = 229195;
constexpr int kNoteSaoOnMeld = 229199;
constexpr int kNoteGameMessage = 229500;
constexpr int kNoteExitAsk = 400006;
constexpr int kNoteExitReply = 400007;

class CZiPaiNotify : public CGameNotify {
public:
    CZiPaiNotify();
    ~CZiPaiNotify() override;

    void OnNotify(int id, const BYTE* data, int length) override;

    void OnPlayersUpdate(const NotifyRecord& record) override;
    void OnServerClosed(const NotifyRecord& record) override;
    void OnChatText(const NotifyRecord& record) override;
    void OnTableChat(const NotifyRecord& record) override;
    // The framework's, then the seat's name board follows its record.
    void OnUserSatDown(const NotifyRecord& record) override;
    void OnUserLeftTable(const NotifyRecord& record) override;

    virtual void OnSeatReady(const NotifyRecord& record);
    virtual void OnHandStart(const NotifyRecord& record);
    virtual void OnDiscard(const NotifyRecord& record);
    virtual void OnCardShown(const NotifyRecord& record);
    virtual void OnPeng(const NotifyRecord& record);
    virtual void OnPass(const NotifyRecord& record);
    virtual void OnChi(const NotifyRecord& record);
    virtual void OnSao(int id, const NotifyRecord& record);
    virtual void OnWatchAsk(const NotifyRecord& record);
    virtual void OnWatchPermission(const NotifyRecord& record);
    virtual void OnHandResync(const NotifyRecord& record);

    void OnGameMessage(const NotifyRecord& record);
    void OnHandEnd(const NotifyRecord& record);
    void OnExitAsk(const NotifyRecord& record);
    void OnExitReply(const NotifyRecord& record);
};
