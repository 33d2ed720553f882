// The server's table notifications turned into calls on the application's
// user records and on the main frame's panes. The game derives its own
// handler, takes its own ids first in OnNotify and passes the rest here.
// Every handler gets the body with its length and reads nothing past it; a
// body too short for the fields a handler reads, or whose counts do not fit
// it, is ignored whole. Runs on the user-interface thread.
#pragma once
#include <string>
#include <vector>

#include "framework/notify_record.h"

class CGameFrameWnd;

class CGameNotify {
public:
    CGameNotify() = default;
    virtual ~CGameNotify() = default;

    // Selects the handler by id; other ids are ignored. The block is the
    // caller's and goes when this returns.
    virtual void OnNotify(int id, const BYTE* data, int length);

    virtual void OnPlayersUpdate(const NotifyRecord& record);    // 211030
    virtual void OnServerClosed(const NotifyRecord& record);     // 211000
    virtual void OnChatText(const NotifyRecord& record);         // 201210
    virtual void OnTableChat(const NotifyRecord& record);        // 211200
    virtual void OnPlayerCalled(const NotifyRecord& record);     // 201200
    virtual void OnLobbyForward(const NotifyRecord& record);     // 211025
    virtual void OnLookerOnLeft(const NotifyRecord& record);     // 211020
    virtual void OnSilverShort(const NotifyRecord& record);      // 211110
    virtual void OnScoreShort(const NotifyRecord& record);       // 211130
    virtual void OnScoreOverLimit(const NotifyRecord& record);   // 211132
    virtual void OnUserHandLimit(const NotifyRecord& record);    // 211134
    virtual void OnTableHandLimit(const NotifyRecord& record);   // 211136
    virtual void OnOutsideOpenHours(const NotifyRecord& record); // 211137
    virtual void OnTableEndText(const NotifyRecord& record);     // 211138
    virtual void OnFinalResults(const NotifyRecord& record);     // 211410
    virtual void OnSilverChanged(const NotifyRecord& record);    // 211420
    virtual void OnTableChanged(const NotifyRecord& record);     // 211700
    virtual void OnScoreAmulet(const NotifyRecord& record);      // 211900
    virtual void OnSeatNames(const NotifyRecord& record);        // 211910
    virtual void OnTableNotice(const NotifyRecord& record);      // 211920
    virtual void OnClothesChanged(const NotifyRecord& record);   // 211430
    virtual void OnMemberChanged(const NotifyRecord& record);    // 211440
    virtual void OnUserSatDown(const NotifyRecord& record);      // 211011
    virtual void OnUserLeftTable(const NotifyRecord& record);    // 211010
    virtual void OnRandomTable(const NotifyRecord& record);      // 211028
    // What 211028 carries behind its seat entries (may be empty).
    virtual void OnRandomTableExtra(const NotifyRecord& /*rest*/) {}

    // The current thread's main window as a game frame, or null.
    static CGameFrameWnd* GetMainFrame();
};

// The final results' text split into the notice's message and its link: the
// link stays only when it is a web page, and is signed only on one of the
// platform's own hosts.
struct FinalResultsNotice {
    std::string message;
    std::string link;
    int sign = 0;
};
FinalResultsNotice SplitFinalResults(const std::string& text, const std::vector<std::string>& platformHosts);

// The notification ids the framework handles.
enum NotifyId : int {
    kNotePlayerCalled = 201200,
    kNoteChatText = 201210,
    kNoteServerClosed = 211000,
    kNoteUserLeftTable = 211010,
    kNoteUserSatDown = 211011,
    kNoteLookerOnLeft = 211020,
    kNoteLobbyForward = 211025,
    kNoteRandomTable = 211028,
    kNotePlayersUpdate = 211030,
    kNoteSilverShort = 211110,
    kNoteScoreShort = 211130,
    kNoteScoreOverLimit = 211132,
    kNoteUserHandLimit = 211134,
    kNoteTableHandLimit = 211136,
    kNoteOutsideOpenHours = 211137,
    kNoteTableEndText = 211138,
    kNoteTableChat = 211200,
    kNoteFinalResults = 211410,
    kNoteSilverChanged = 211420,
    kNoteClothesChanged = 211430,
    kNoteMemberChanged = 211440,
    kNoteTableChanged = 211700,
    kNoteScoreAmulet = 211900,
    kNoteSeatNames = 211910,
    kNoteTableNotice = 211920,
};
