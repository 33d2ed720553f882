/*
 * Runs a window on its own thread and a client process beside it. Start waits for the window, then
 * spawns the client with the window's number in its launch string; the client's registration
 * stores its frame and posts a thread message that makes the loop send the enter data. Calls from
 * other threads are queued as commands under a lock and run by that same loop, so the frame and
 * the record sending stay on one thread. Stop ends the loop first, then kills and reaps the
 * client.
 */
#include "tools/lobby/lobby.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "brx/packet_codec.h"
#include "platform/base/sync.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_channel.h"

extern char** environ;

namespace lobby {

namespace {

constexpr UINT kSendTimeoutMs = 5000;
// These three are posted to the thread, not to the window, so Run handles them itself and
// OnMessage does not see them.
constexpr UINT kWork = WM_APP + 1;         // thread message: run the queued work
constexpr UINT kSendEnterData = WM_APP + 2;  // thread message: after a registration
constexpr UINT kQuit = WM_APP + 3;
constexpr int kWorkWaitMs = 15000;

std::string Handle(HWND h) { return std::to_string(reinterpret_cast<std::uintptr_t>(h)); }

}  // namespace

// One queued call: the loop runs work and passes its result through done to the waiting caller.
struct StandInLobby::Command {
    std::function<bool()> work;
    std::promise<bool> done;
};

LobbyOptions::LobbyOptions() { std::memcpy(key.data(), kDefaultCodecKey, key.size()); }

StandInLobby::StandInLobby(LobbyOptions options) : options_(std::move(options)) {}

StandInLobby::~StandInLobby() { Stop(); }

std::string StandInLobby::LaunchString() const
{
    char text[512];
    // The field order is fixed, fifteen fields in all. With the default options and window 42 the
    // text begins 77|host|300|42|0|1001|5|1|0|0| and goes on with the game name. The window must
    // exist by now, or its field is 0; text beyond 511 bytes is cut.
    std::snprintf(text, sizeof text, "%d|%s|%d|%lu|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d", options_.gameId,
                  options_.serverHost.c_str(), options_.roomId,
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(window_)), 0, options_.userId,
                  options_.tableNo, options_.chair, options_.lookerOn, 0, options_.gameName.c_str(),
                  options_.serverPort, options_.room.roomOptions, options_.room.clientOptions, 0);
    return text;
}

bool StandInLobby::Start()
{
    std::promise<HWND> made;
    auto window = made.get_future();
    thread_ = platform::StartThread(
        [this, &made] {
            HWND h = platform::CreateWindowHandle(
                [this](HWND, UINT message, WPARAM w, LPARAM l) { return OnMessage(message, w, l); });
            // The messages that OnMessage handles are let through the window's filter; a new case
            // there needs its message in this list too.
            for (UINT m : {kRegister, kForward, kUserInfo, kSign, WM_COPYDATA})
                ChangeWindowMessageFilterEx(h, m, MSGFLT_ALLOW, nullptr);
            // Set after the filters, so that the client is not started before the window can take
            // its messages. A null handle is passed on as well: Start then returns false, and the
            // loop runs until Stop.
            made.set_value(h);
            Run();
        },
        &threadId_);
    if (!thread_)
        return false;
    window_ = window.get();
    if (!window_)
        return false;
    Log("window " + Handle(window_));
    return options_.program.empty() || StartClient();
}

void StandInLobby::Run()
{
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        // Window messages go to OnMessage; the thread messages have no window and are handled
        // below.
        if (msg.hwnd) {
            DispatchMessage(&msg);
            continue;
        }
        if (msg.message == kQuit)
            break;
        // The lobby's own user goes first in its list, and each user lands among players or
        // lookers by its lookerOn value.
        if (msg.message == kSendEnterData && frame_) {
            std::vector<LobbyUser> players, lookers;
            LobbyUser own{options_.userId, options_.chair, options_.userName, options_.lookerOn, options_.tableNo};
            (options_.lookerOn ? lookers : players).push_back(own);
            for (const LobbyUser& u : options_.others)
                (u.lookerOn ? lookers : players).push_back(u);
            SendRecord(frame_, kKindEnterData, EnterDataBytes(options_.room, options_.tableNo, players, lookers));
        }
        if (msg.message == kWork) {
            std::deque<std::shared_ptr<Command>> work;
            {
                std::lock_guard<std::mutex> guard(workLock_);
                // The whole queue is taken at once, so the work runs without the lock. If two
                // callers queue before the loop wakes, the first kWork runs both commands and the
                // second finds the queue empty.
                work.swap(work_);
            }
            for (auto& command : work)
                command->done.set_value(command->work());
        }
    }
    // Vanish may have destroyed the window already. A window must be destroyed by the thread that
    // made it, hence here and not in Stop.
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
}

void StandInLobby::Stop()
{
    if (thread_) {
        ::PostThreadMessage(threadId_, kQuit, 0, 0);
        // The thread uses this object's members, so it must have ended before they go. A second
        // Stop finds thread_ null and skips this.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    {
        std::lock_guard<std::mutex> guard(workLock_);
        work_.clear();
    }
    // The test matters: client_ is -1 when there is no client, and kill with -1 would signal every
    // process it can reach.
    if (client_ > 0) {
        ::kill(client_, SIGKILL);
        WaitForClient(kWorkWaitMs);
    }
}

// Must not be called on the lobby's own thread: it would wait for work that only the blocked loop
// can run. False can also mean a time-out, after which the work may still run later.
bool StandInLobby::OnLobbyThread(const std::function<bool()>& work)
{
    // Shared, because after a time-out the queue may still hold the command when this call has
    // returned.
    auto command = std::make_shared<Command>();
    command->work = work;
    auto done = command->done.get_future();
    {
        std::lock_guard<std::mutex> guard(workLock_);
        work_.push_back(command);
    }
    if (!::PostThreadMessage(threadId_, kWork, 0, 0))
        return false;
    if (done.wait_for(std::chrono::milliseconds(kWorkWaitMs)) != std::future_status::ready)
        return false;
    return done.get();
}

LRESULT StandInLobby::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kRegister:
        OnRegister(reinterpret_cast<HWND>(wParam), lParam);
        return 1;
    case kForward:
        Log("forward frame " + Handle(reinterpret_cast<HWND>(wParam)) + " word " + std::to_string(lParam));
        return 0;
    case kUserInfo:
        Log("userinfo frame " + Handle(reinterpret_cast<HWND>(wParam)) + " user " + std::to_string(lParam));
        return 0;
    case kSign:
        OnSign(reinterpret_cast<HWND>(wParam), static_cast<std::uint32_t>(lParam));
        return 0;
    case WM_COPYDATA:
        OnCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return 1;
    default:
        return 0;
    }
}

void StandInLobby::OnRegister(HWND frame, LPARAM tableNo)
{
    frame_ = frame;
    Log("register frame " + Handle(frame) + " table " + std::to_string(tableNo));
    // The enter data goes once the client's registration has returned.
    ::PostThreadMessage(threadId_, kSendEnterData, 0, 0);
}

void StandInLobby::OnCopyData(HWND sender, const COPYDATASTRUCT* copy)
{
    if (!copy)
        return;
    const auto* data = static_cast<const BYTE*>(copy->lpData);
    const DWORD kind = static_cast<DWORD>(copy->dwData);
    LeaveRecord r;
    // The leave record is read as it arrives, without deciphering, unlike the records sent from
    // here. One that is too short falls through to the general log line.
    if ((kind == kKindLeave || kind == kKindLeaveLost) && ReadLeaveRecord(data, copy->cbData, &r)) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "leave kind %u from %s frame %u user %d table %d chair %d looker %d lost %d game %d",
                      static_cast<unsigned>(kind), Handle(sender).c_str(), r.frame, r.userId, r.tableNo, r.chair,
                      r.lookerOn, r.lostDuringHand, r.gameId);
        Log(line);
        return;
    }
    Log("record kind " + std::to_string(kind) + " from " + Handle(sender) + " " + std::to_string(copy->cbData) +
        " bytes");
}

void StandInLobby::OnSign(HWND answerWindow, std::uint32_t requestId)
{
    Log("sign request " + std::to_string(requestId) + " from " + Handle(answerWindow));
    SendRecord(answerWindow, kKindSignAnswer, SignAnswerBytes(options_.userId, options_.signature, requestId));
}

bool StandInLobby::SendRecord(HWND to, DWORD kind, const Bytes& plain)
{
    // The wire form is padded to whole 16-byte blocks, while the log gives the plain size: 20
    // bytes are logged as 20 and sent as 32.
    Bytes wire = Encipher(options_.key, plain);
    COPYDATASTRUCT copy{kind, static_cast<DWORD>(wire.size()), wire.data()};
    DWORD_PTR result = 0;
    // The send blocks until the receiver has handled the record or the time is up, so the local
    // buffer lives long enough. The receiver's own result is not looked at.
    const BOOL sent = SendMessageTimeout(to, WM_COPYDATA, reinterpret_cast<WPARAM>(window_),
                                         reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, kSendTimeoutMs, &result);
    Log("sent kind " + std::to_string(kind) + " " + std::to_string(plain.size()) + " bytes to " + Handle(to) +
        (sent ? " -> taken" : " -> failed"));
    return sent != FALSE;
}

bool StandInLobby::SendLookerOnJoined(const LobbyUser& user)
{
    // The user is captured by value, since the work may run after a timed-out caller has gone.
    // Without a registered frame the answer is false.
    return OnLobbyThread([this, user] { return frame_ && SendRecord(frame_, kKindLookerOnJoined, UserRecordBytes(user)); });
}

bool StandInLobby::SendPlayerQuit(std::int32_t userId, std::int32_t chair)
{
    return OnLobbyThread([this, userId, chair] {
        const auto self = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window_));
        return frame_ && SendRecord(frame_, kKindPlayerQuit, PlayerQuitBytes(self, userId, options_.tableNo, chair));
    });
}

bool StandInLobby::SendLobbyMessage(const LobbyUser& user)
{
    return OnLobbyThread([this, user] { return frame_ && SendRecord(frame_, kKindLobbyMessage, UserRecordBytes(user)); });
}

void StandInLobby::Vanish()
{
    // The loop goes on after its window is gone, so later commands still run and Stop still works.
    OnLobbyThread([this] {
        const BOOL gone = DestroyWindow(window_);
        Log("vanished");
        return gone != FALSE;
    });
}

bool StandInLobby::StartClient()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the folder of the new process only; ours stays as it is.
    if (!options_.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options_.workingDir.c_str());
    std::string program = options_.program, launch = LaunchString();
    // The launch string is the client's whole command line, one argument: no shell reads it.
    char* argv[] = {program.data(), launch.data(), nullptr};
    const int failed = posix_spawn(&client_, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself and does not report through errno. The process
    // id is not defined after a failure, so it is reset.
    if (failed) {
        client_ = -1;
        Log("client not started: " + std::string(std::strerror(failed)));
        return false;
    }
    Log("start " + launch);
    return true;
}

int StandInLobby::WaitForClient(int timeoutMs)
{
    // Once the client has been reaped its saved status is returned again; it is -1 if none ever
    // ran.
    if (client_ <= 0)
        return clientStatus_;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(client_, &status, WNOHANG);
        if (got == client_) {
            client_ = -1;
            // An exit code is kept as it is, and a death by signal becomes 128 plus its number:
            // SIGKILL, 9, gives 137.
            clientStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            Log("client exited " + std::to_string(clientStatus_));
            return clientStatus_;
        }
        // The test comes after waitpid, so a time-out of 0 still makes one check. A waitpid error
        // ends the wait at once.
        if (got < 0 || std::chrono::steady_clock::now() >= end)
            return -1;
        // A process of its own: only real time moves it.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void StandInLobby::Log(const std::string& line) { transcript_.Add(line); }

std::vector<std::string> StandInLobby::Transcript() const { return transcript_.Lines(); }

bool StandInLobby::WaitFor(const std::string& text, int timeoutMs) const { return transcript_.WaitFor(text, timeoutMs); }

}  // namespace lobby
