// A stand-in for the platform's lobby program, enough for a client to reach
// its table: it starts the client with a launch string, keeps a window
// alive for it, takes its registration and answers with the enter data
// (kind 1, enciphered under the shared key), answers signature requests,
// sends kinds 4, 6 and 7 on request, takes the leave record, and logs every
// message and record it gets in a transcript that tests read. It can vanish
// (its window goes) on request. No display.
//
// The lobby's window lives on a thread of its own with a message loop. Its
// process must share its windows (platform::ShareWindowsWithOtherProcesses,
// before its first window) for a client in another process to reach it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tools/lobby/lobby_records.h"
#include "tools/transcript_log.h"

namespace lobby {

struct LobbyOptions {
    std::string program;      // the client's executable; none: start no client
    std::string workingDir;   // the client's, empty: ours
    std::string serverHost = "127.0.0.1";
    int serverPort = 21300;
    std::int32_t gameId = 77;
    std::int32_t roomId = 300;
    std::int32_t userId = 1001;
    std::int32_t tableNo = 5;
    std::int32_t chair = 1;
    std::int32_t lookerOn = 0;
    std::string gameName = "大字牌";
    std::string userName = "自己";
    std::vector<LobbyUser> others;  // the table's other players and lookers-on
    RoomSettings room;
    LobbyKey key;                   // the shared key; the library's default unless set
    std::string signature = "sig-0123456789";
    LobbyOptions();
};

class StandInLobby {
public:
    explicit StandInLobby(LobbyOptions options = LobbyOptions());
    ~StandInLobby();
    StandInLobby(const StandInLobby&) = delete;
    StandInLobby& operator=(const StandInLobby&) = delete;

    // Makes the window, then starts the client; false when either fails.
    bool Start();
    // The client is killed when it still runs; the window goes.
    void Stop();

    HWND Window() const { return window_; }
    std::string LaunchString() const;

    // To the registered client frame (on the lobby's thread): a looker-on
    // joined, a player left through the lobby, a message for the game. True
    // when the client took the record.
    bool SendLookerOnJoined(const LobbyUser& user);
    bool SendPlayerQuit(std::int32_t userId, std::int32_t chair);
    bool SendLobbyMessage(const LobbyUser& user);
    // The window goes; the client finds it gone.
    void Vanish();

    std::vector<std::string> Transcript() const;
    // Waits, at most timeoutMs of real time, for a transcript line holding text.
    bool WaitFor(const std::string& text, int timeoutMs = 10000) const;
    // Waits for the client's end (real time); its exit status, -1 on time-out.
    int WaitForClient(int timeoutMs = 20000);

private:
    struct Command;
    void Run();
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnRegister(HWND frame, LPARAM tableNo);
    void OnCopyData(HWND sender, const COPYDATASTRUCT* copy);
    void OnSign(HWND answerWindow, std::uint32_t requestId);
    bool SendRecord(HWND to, DWORD kind, const Bytes& plain);
    // Runs on the lobby's thread and waits for it there.
    bool OnLobbyThread(const std::function<bool()>& work);
    bool StartClient();
    void Log(const std::string& line);

    LobbyOptions options_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;
    HWND frame_ = nullptr;   // lobby thread
    pid_t client_ = -1;
    int clientStatus_ = -1;

    std::mutex workLock_;  // what other threads hand the lobby's thread
    std::deque<std::shared_ptr<Command>> work_;

    TranscriptLog transcript_;
};

}  // namespace lobby
