// Window messages between processes, against a peer process: windows that
// are windows until their process goes, sends and posts with their results,
// the largest copy-data record, a peer that never answers, messages from
// another process on the thread that owns the window, records that name a
// sender window of another process, the window's message filter, and
// handles of two processes that never stand for each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_channel.h"
#include "tests/support/clock_steps.h"
#include "tests/support/window_peer/window_peer_messages.h"

extern char** environ;

namespace {

// Before the first window of this program.
const bool g_shared = platform::ShareWindowsWithOtherProcesses();

// A peer process that lives at most kPeerLifeMs of real time: then it is
// killed, which ends every send and wait on it, so that no case can hang on
// a peer that stopped answering.
class Peer {
public:
    static constexpr int kPeerLifeMs = 60000;

    explicit Peer(std::vector<std::string> args)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), WINDOW_PEER_PATH);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, WINDOW_PEER_PATH, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
        // Signals through the descriptor reach this process only, also once
        // its id is free again.
        if (pid_ > 0)
            pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(watchdogLock_);
            if (!watchdogWake_.wait_for(lock, std::chrono::milliseconds(kPeerLifeMs), [this] { return ended_; }))
                Signal(SIGKILL);
        });
    }
    ~Peer()
    {
        Kill();
        {
            std::lock_guard<std::mutex> lock(watchdogLock_);
            ended_ = true;
        }
        watchdogWake_.notify_all();
        if (watchdog_.joinable())
            watchdog_.join();
        if (out_ >= 0)
            ::close(out_);
        if (pidfd_ >= 0)
            ::close(pidfd_);
    }
    // The next line it prints, "" after timeoutMs of real time.
    std::string ReadLine(int timeoutMs = 5000)
    {
        for (;;) {
            const auto end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            char chunk[256];
            if (::poll(&p, 1, timeoutMs) != 1)
                return {};
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffered_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    HWND Window()
    {
        if (!window_)
            window_ = reinterpret_cast<HWND>(std::strtoul(ReadLine().c_str(), nullptr, 10));
        return window_;
    }
    // Its exit status; bounded by its life.
    int Wait()
    {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_)
            pid_ = -1;
        return status;
    }
    void Kill()
    {
        if (pid_ > 0) {
            Signal(SIGKILL);
            Wait();
        }
    }

private:
    void Signal(int signal) const
    {
        if (pidfd_ >= 0)
            (void)::syscall(SYS_pidfd_send_signal, pidfd_, signal, nullptr, 0);
    }

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int out_ = -1;
    std::string buffered_;
    HWND window_ = nullptr;
    std::mutex watchdogLock_;
    std::condition_variable watchdogWake_;
    bool ended_ = false;
    std::thread watchdog_;
};

unsigned SlotOf(HWND h) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(h) >> 21) & 1023u; }

// A window of this process that adds its words, as the peer's does.
HWND AddingWindow()
{
    HWND h = platform::CreateWindowHandle([](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
        return message == peer::kAdd ? static_cast<LRESULT>(w) + l : 0;
    });
    ChangeWindowMessageFilterEx(h, peer::kAdd, MSGFLT_ALLOW, nullptr);
    return h;
}

class WindowChannel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(g_shared); }
    void TearDown() override
    {
        platform::UseSystemClock();
        while (platform::PumpMessages() > 0) {
        }
    }
};

TEST_F(WindowChannel, TheFolderAndTheSocketAreTheUsersAlone)
{
    HWND own = AddingWindow();
    const std::string folder = platform::WindowChannelFolder();
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    const std::string socket = folder + "/" + std::to_string(SlotOf(own)) + ".sock";
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(SlotOf(own), 0u);
    DestroyWindow(own);
}

TEST_F(WindowChannel, APeersWindowIsAWindowUntilItsProcessGoes)
{
    Peer peer({"answer"});
    HWND window = peer.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    peer.Kill();
    EXPECT_FALSE(IsWindow(window));
    DWORD_PTR result = 0;
    EXPECT_FALSE(SendMessageTimeout(window, peer::kAdd, 1, 2, SMTO_NORMAL, 1000, &result));
    EXPECT_FALSE(PostMessage(window, peer::kNote, 1, 2));

    Peer ended({"exit"});
    HWND gone = ended.Window();
    ended.Wait();
    EXPECT_FALSE(IsWindow(gone));
}

TEST_F(WindowChannel, SendsAndPostsReachThePeerThroughItsFilter)
{
    Peer peer({"answer"});
    HWND window = peer.Window();
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeout(window, peer::kAdd, 20, 22, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(SendMessage(window, peer::kAdd, 1, -3), -2);
    ASSERT_TRUE(PostMessage(window, peer::kNote, 4, 5));
    EXPECT_EQ(peer.ReadLine(), "note 4 5");

    // What the window did not allow, and what can only be sent, do not cross.
    EXPECT_FALSE(SendMessageTimeout(window, peer::kNotAllowed, 1, 2, SMTO_NORMAL, 5000, &result));
    EXPECT_FALSE(PostMessage(window, peer::kNotAllowed, 1, 2));
    COPYDATASTRUCT copy{1, 0, nullptr};
    EXPECT_FALSE(PostMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)));
    HWND own = AddingWindow();
    EXPECT_FALSE(ChangeWindowMessageFilterEx(own, WM_DESTROY, MSGFLT_ALLOW, nullptr));

    // The peer's handler sends back to us while we wait for it.
    ASSERT_TRUE(SendMessageTimeout(window, peer::kCallBack, reinterpret_cast<WPARAM>(own), 0, SMTO_NORMAL, 5000,
                                   &result));
    EXPECT_EQ(result, 108u);
    SendMessage(window, peer::kQuit, 0, 0);
    EXPECT_EQ(peer.Wait(), 0);
    DestroyWindow(own);
}

TEST_F(WindowChannel, CopyDataUpToTheLargestSizeArrivesWhole)
{
    Peer peer({"answer"});
    HWND window = peer.Window();
    HWND own = AddingWindow();
    for (std::size_t size : {std::size_t{0}, std::size_t{188}, std::size_t{platform::kMaxCopyDataBytes}}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 131 + 7);
        COPYDATASTRUCT copy{14, static_cast<DWORD>(size), size ? bytes.data() : nullptr};
        DWORD_PTR result = 0;
        ASSERT_TRUE(SendMessageTimeout(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                                       reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, 10000, &result));
        EXPECT_EQ(result, peer::Hash(14, bytes.data(), size));
    }
    std::vector<unsigned char> tooLarge(platform::kMaxCopyDataBytes + 1);
    COPYDATASTRUCT copy{14, static_cast<DWORD>(tooLarge.size()), tooLarge.data()};
    DWORD_PTR result = 0;
    EXPECT_FALSE(SendMessageTimeout(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own),
                                    reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, 10000, &result));
    DestroyWindow(own);
}

TEST_F(WindowChannel, ASendToAPeerThatDoesNotAnswerEndsAtItsTimeOut)
{
    Peer peer({"silent"});
    HWND window = peer.Window();
    ASSERT_TRUE(IsWindow(window));  // its process answers for it, its thread does not
    platform::UseManualClock(1000);
    std::atomic<bool> done{false};
    DWORD advanced = 0;
    std::thread stepper([&] { advanced = testclock::StepUntil(done, 50); });
    DWORD_PTR result = 0;
    const BOOL sent = SendMessageTimeout(window, peer::kAdd, 1, 2, SMTO_NORMAL, 500, &result);
    done = true;
    stepper.join();
    EXPECT_FALSE(sent);
    EXPECT_GE(advanced, 500u);
}

TEST_F(WindowChannel, MessagesFromAPeerArriveOnTheThreadThatOwnsTheWindow)
{
    std::atomic<HWND> window{nullptr};
    std::vector<std::string> seen;
    DWORD owner = 0;
    HANDLE thread = platform::StartThread(
        [&] {
            const DWORD me = GetCurrentThreadId();
            HWND h = platform::CreateWindowHandle([&, me](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
                if (GetCurrentThreadId() != me)
                    seen.push_back("wrong thread");
                if (message == peer::kAdd)
                    return static_cast<LRESULT>(w) + l;
                if (message == peer::kNote)
                    seen.push_back("note " + std::to_string(w) + " " + std::to_string(l));
                if (message == WM_COPYDATA) {
                    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(l);
                    seen.push_back("record " + std::to_string(copy->cbData));
                    return static_cast<LRESULT>(peer::Hash(copy->dwData, copy->lpData, copy->cbData));
                }
                if (message == WM_CLOSE)
                    PostQuitMessage(0);
                return 0;
            });
            for (UINT m : {peer::kAdd, peer::kNote, WM_COPYDATA})
                ChangeWindowMessageFilterEx(h, m, MSGFLT_ALLOW, nullptr);
            window = h;
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0) > 0)
                DispatchMessage(&msg);
            DestroyWindow(h);
        },
        &owner);
    ASSERT_NE(thread, nullptr);
    while (!window.load())
        std::this_thread::yield();
    const std::string handle = std::to_string(reinterpret_cast<std::uintptr_t>(window.load()));
    Peer peer({"send", handle});
    ASSERT_NE(peer.Window(), nullptr);
    const char record[] = "record";
    // The record that names our own window as its sender is refused: it is not the peer's.
    EXPECT_EQ(peer.ReadLine(), "sent 1 5 posted 1 forged 0 own 1 " +
                                   std::to_string(peer::Hash(9, record, sizeof record)));
    EXPECT_EQ(peer.Wait(), 0);
    PostMessage(window.load(), WM_CLOSE, 0, 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // A sent record may overtake a posted note, as sent messages go first.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"note 4 5", "record 7"}));
}

TEST_F(WindowChannel, HandlesOfTwoProcessesNeverStandForEachOther)
{
    Peer peer({"answer"});
    HWND theirs = peer.Window();
    HWND ours = AddingWindow();
    ASSERT_NE(SlotOf(theirs), SlotOf(ours));
    // The peer's first window and one of ours may share a serial: the slots tell them apart.
    const std::uintptr_t serialMask = (1u << 21) - 1;
    HWND ourTwin = reinterpret_cast<HWND>((reinterpret_cast<std::uintptr_t>(ours) & ~serialMask) |
                                          (reinterpret_cast<std::uintptr_t>(theirs) & serialMask));
    HWND theirTwin = reinterpret_cast<HWND>((reinterpret_cast<std::uintptr_t>(theirs) & ~serialMask) |
                                            (reinterpret_cast<std::uintptr_t>(ours) & serialMask));
    DWORD_PTR result = 0;
    EXPECT_EQ(IsWindow(ourTwin) != FALSE, ourTwin == ours);
    EXPECT_FALSE(IsWindow(theirTwin) && theirTwin != theirs);
    // A handle without a slot is nobody's in a process that shares.
    HWND noSlot = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(ours) & serialMask);
    EXPECT_FALSE(IsWindow(noSlot));
    EXPECT_FALSE(SendMessageTimeout(noSlot, peer::kAdd, 1, 1, SMTO_NORMAL, 1000, &result));
    ASSERT_TRUE(SendMessageTimeout(ours, peer::kAdd, 1, 1, SMTO_NORMAL, 1000, &result));
    EXPECT_EQ(result, 2u);
    DestroyWindow(ours);
}

TEST_F(WindowChannel, AProcessThatMadeAWindowFirstCannotShareLater)
{
    Peer late({"late"});
    EXPECT_EQ(late.ReadLine(), "0");
    EXPECT_TRUE(platform::ShareWindowsWithOtherProcesses());  // this one shares already
}

}  // namespace
