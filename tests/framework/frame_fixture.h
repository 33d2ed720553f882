// What the tests of the notification dispatch and the main frame share: a
// main frame with panes that log every hook call, an application with the
// framework's notification handler and a sound log, a stand-in lobby window
// in this process that keeps what it is sent, and body builders.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "framework/game_table_view.h"
#include "framework/lobby_link.h"
#include "framework/pane_hooks.h"
#include "tests/framework/framework_fixture.h"

namespace fwtest {

using Calls = std::vector<std::string>;

// Hook entries name a user by number alone, which keeps the expected strings in the tests short.
inline std::string Id(const UserRecord& user) { return std::to_string(user.userId); }

// Each override writes one line and does not call the base class, so the table view's own reaction
// stays out of the tests. Lines have the form "table.SatDown 7".
class LogTablePane : public CGameTableView {
public:
    explicit LogTablePane(Calls* log) : CGameTableView(140), log_(log) {}
    // Writes the base class's timer field directly. No timer is started, so a test can set the
    // running state without ticks arriving.
    void SetHandRunning(bool on) { m_secondTimer = on ? kSecondTimerId : 0; }
    void SetAutoLeaveHandle(UINT_PTR handle) { m_autoLeaveTimer = handle; }

    void OnUserSatDown(const UserRecord& u) override { Add("table.SatDown " + Id(u)); }
    void OnUserLeftTable(const UserRecord& u) override { Add("table.LeftTable " + Id(u)); }
    void OnRandomTable() override { Add("table.RandomTable"); }
    // Hooks that get a whole record log only that they were called; what the record held has to be
    // checked elsewhere.
    void OnTableChanged(const NotifyRecord&) override { Add("table.TableChanged"); }
    void OnScoreAmulet(const NotifyRecord&) override { Add("table.ScoreAmulet"); }
    void OnSilverChanged(const NotifyRecord&) override { Add("table.SilverChanged"); }
    void OnSeatNames() override { Add("table.SeatNames"); }
    void OnTableNotice(const NotifyRecord&) override { Add("table.TableNotice"); }
    void OnClothesChanged(const NotifyRecord&) override { Add("table.ClothesChanged"); }
    void OnMemberChanged(const NotifyRecord&) override { Add("table.MemberChanged"); }
    void OnServerClosed() override { Add("table.ServerClosed"); }

private:
    void Add(const std::string& call) { log_->push_back(call); }
    // Not owned. The three panes and the frame share one list, so it shows the order of calls
    // across them, and it must outlive them all.
    Calls* log_;
};

// A CWnd, so that the frame can return it as its chat view, with the hook interface beside it.
class LogChatPane : public CWnd, public ChatPaneHooks {
public:
    explicit LogChatPane(Calls* log) : log_(log) {}
    // The text must not be null, since it is appended to a std::string.
    void OnNoticeText(const char* text) override { Add(std::string("chat.NoticeText ") + text); }
    void OnLookerOnJoined(const UserRecord& u) override { Add("chat.LookerJoined " + Id(u)); }
    void OnLookerOnLeft(const UserRecord& u) override { Add("chat.LookerLeft " + Id(u)); }
    // The first text field of the record is logged too, so a test can tell which line of chat
    // arrived.
    void OnChatText(const NotifyRecord& r) override { Add("chat.ChatText " + r.Text(0)); }
    void OnTableChat(const NotifyRecord& r) override { Add("chat.TableChat " + r.Text(0)); }
    void OnSilverChanged(const NotifyRecord&) override { Add("chat.SilverChanged"); }
    void OnTableChanged(const NotifyRecord&) override { Add("chat.TableChanged"); }
    void OnPlayerCalled(const NotifyRecord&) override { Add("chat.PlayerCalled"); }
    void OnUserSatDown(const UserRecord& u) override { Add("chat.SatDown " + Id(u)); }
    void OnUserLeftTable(const UserRecord& u) override { Add("chat.LeftTable " + Id(u)); }
    void OnRandomTable() override { Add("chat.RandomTable"); }
    void OnScoreAmulet(const NotifyRecord&) override { Add("chat.ScoreAmulet"); }
    void OnSeatNames() override { Add("chat.SeatNames"); }
    void OnClothesChanged(const NotifyRecord&) override { Add("chat.ClothesChanged"); }
    void OnMemberChanged(const NotifyRecord&) override { Add("chat.MemberChanged"); }

private:
    void Add(const std::string& call) { log_->push_back(call); }
    Calls* log_;
};

class LogPlayerPane : public CWnd, public PlayerPaneHooks {
public:
    explicit LogPlayerPane(Calls* log) : log_(log) {}
    void OnLookerOnJoined(const UserRecord& u) override { Add("player.LookerJoined " + Id(u)); }
    // The record is passed by non-const reference and is cleared here. The log line must come
    // first, or it would show user 0. A pane told about the same record after this one would log 0
    // as well, so the log reveals the order in which the panes are told.
    void OnLookerOnLeft(UserRecord& u) override
    {
        Add("player.LookerLeft " + Id(u));
        std::memset(&u, 0, sizeof u);
    }
    void OnUserSatDown(const UserRecord& u) override { Add("player.SatDown " + Id(u)); }
    void OnUserLeftTable(const UserRecord& u) override { Add("player.LeftTable " + Id(u)); }
    void OnPlayersUpdate(const NotifyRecord&) override { Add("player.PlayersUpdate"); }
    void OnRandomTable() override { Add("player.RandomTable"); }
    void OnTableChanged(const NotifyRecord&) override { Add("player.TableChanged"); }
    void OnSilverChanged(const NotifyRecord&) override { Add("player.SilverChanged"); }
    void OnClothesChanged(const NotifyRecord&) override { Add("player.ClothesChanged"); }
    void OnMemberChanged(const NotifyRecord&) override { Add("player.MemberChanged"); }

private:
    void Add(const std::string& call) { log_->push_back(call); }
    Calls* log_;
};

// The game's frame as the tests need it: the three logging panes, and the
// messages it passes to its panes counted.
class TestFrame : public CGameFrameWnd {
public:
    // All three panes get the same list as the frame, which makes one common sequence of their
    // entries.
    explicit TestFrame(Calls* log) : table(log), chat(log), player(log), log_(log) {}
    // With withPanes off, the three getters return null, which lets a test run the dispatch on a
    // frame that has no panes.
    CGameTableView* GetTableView() override { return withPanes ? &table : nullptr; }
    CWnd* GetChatView() override { return withPanes ? &chat : nullptr; }
    CWnd* GetPlayerView() override { return withPanes ? &player : nullptr; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Logged before the base class handles the message, so this line stands ahead of any pane
        // calls the handling sets off.
        if (message == WM_GAME_ENTERED)
            log_->push_back("frame.Entered");
        // A zero wParam carries no record and is not logged, yet the message still goes to the
        // base class. Otherwise wParam must point to a live UserRecord.
        if (message == WM_GAME_LOBBYMSG && wParam)
            log_->push_back("frame.LobbyMessage " + Id(*reinterpret_cast<const UserRecord*>(wParam)));
        return CGameFrameWnd::WindowProc(message, wParam, lParam);
    }
    // Only the length is kept. The bytes are not copied, and the base class is not called.
    void OnLobbyExtraData(const BYTE*, int length) override { log_->push_back("frame.Extra " + std::to_string(length)); }

    bool withPanes = true;
    // The panes are members, so they end with the frame, and the frame deletes itself with its
    // window. Tests must not use them after the frame has closed.
    LogTablePane table;
    LogChatPane chat;
    LogPlayerPane player;

private:
    Calls* log_;
};

class CountingConnection : public CGameConnection {
public:
    CountingConnection() : CGameConnection(nullptr, 0, 0, 0) {}
    // Each call is counted, repeated ones too, and then the real disconnect runs.
    int Disconnect() override
    {
        ++disconnects;
        return CGameConnection::Disconnect();
    }
    int disconnects = 0;
};

// Hands its own connection and handler to the framework through the virtual getters, so tests can
// look into both.
class NotifyApp : public TestApp {
public:
    // A test may set notifier to try a derived handler. The application does not own that object,
    // so it has to live as long as it is in use.
    CGameNotify* GetNotify() override { return notifier ? notifier : &notify; }
    CGameConnection* GetConnection() override { return &counted; }
    // Nothing is played. Sound 5 with flag 1 becomes the entry "5/1".
    void PlaySystemSound(int soundId, int flag) override
    {
        sounds.push_back(std::to_string(soundId) + "/" + std::to_string(flag));
    }

    CountingConnection counted;
    CGameNotify notify;
    CGameNotify* notifier = nullptr;  // a game's handler in place of the base
    std::vector<std::string> sounds;
};

// A window of this process standing in for the lobby's: it keeps the
// messages it gets and the records copied to it.
class LobbyWindow {
public:
    // One message as received. The kind and data stay zero and empty except for WM_COPYDATA, whose
    // lParam pointer is of no use once the send has returned.
    struct Got {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        DWORD kind = 0;
        std::vector<BYTE> data;
    };

    LobbyWindow()
    {
        // The handler captures this, so the object must stay where it was built for as long as its
        // window exists.
        hwnd_ = platform::CreateWindowHandle([this](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            // The window's own end is not recorded, so Vanish adds nothing to the messages a test
            // counts.
            if (message == WM_DESTROY)
                return 0;
            Got got{message, w, l, 0, {}};
            if (message == WM_COPYDATA && l) {
                // The sender's block is only valid while the message is being handled, so its
                // bytes are copied now.
                const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(l);
                got.kind = static_cast<DWORD>(copy->dwData);
                const BYTE* bytes = static_cast<const BYTE*>(copy->lpData);
                got.data.assign(bytes, bytes + copy->cbData);
            }
            messages.push_back(std::move(got));
            // Each recorded message is answered with 1, which for WM_COPYDATA tells the sender
            // that the data was accepted.
            return 1;
        });
    }
    ~LobbyWindow() { Vanish(); }
    // Lets a test play a lobby that has gone away. The handle is cleared, so the destructor's
    // later call does nothing.
    void Vanish()
    {
        if (hwnd_)
            DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
    HWND hwnd() const { return hwnd_; }
    // The handle as the 32-bit number that goes into the launch string; on a 64-bit build the
    // upper half is dropped.
    std::uint32_t Value() const { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd_)); }
    int Count(UINT message) const
    {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Got& g : messages)
            n += g.message == message;
        return n;
    }
    // Searches from the newest back and returns null when there is none. The pointer goes into the
    // messages vector, so it is good only until another message arrives or the list is cleared.
    const Got* Last(UINT message) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->message == message)
                return &*it;
        return nullptr;
    }

    std::vector<Got> messages;

private:
    HWND hwnd_ = nullptr;
};

// Little-endian bodies.
class Body {
public:
    // Starts filled with zeros, so a field that a test does not set reads as 0 or as an empty
    // string.
    explicit Body(std::size_t size = 0) : bytes_(size, 0) {}
    // Copied as bytes, so the offset need not be aligned, and in the machine's own byte order,
    // which gives little-endian bodies on a little-endian host. Word(12, 3) on an empty body makes
    // it 16 bytes long.
    Body& Word(std::size_t offset, std::int32_t value)
    {
        Grow(offset + 4);
        std::memcpy(bytes_.data() + offset, &value, 4);
        return *this;
    }
    // The terminator is not written: the body only grows by one byte, and the zero comes from the
    // fill. Text therefore belongs on bytes not yet used. "abc" at 20 needs 24 bytes, or 23 with
    // terminate off, which makes a string that runs to the very end.
    Body& Text(std::size_t offset, const std::string& text, bool terminate = true)
    {
        Grow(offset + text.size() + (terminate ? 1 : 0));
        std::memcpy(bytes_.data() + offset, text.data(), text.size());
        return *this;
    }
    // Copies the record's memory as it is, padding included, so T must be a plain struct without
    // pointers or owning members.
    template <class T>
    Body& Put(std::size_t offset, const T& record)
    {
        Grow(offset + sizeof record);
        std::memcpy(bytes_.data() + offset, &record, sizeof record);
        return *this;
    }
    // Unlike the growing done by the other calls, this can also shorten, which is how a test makes
    // a body that is cut off.
    Body& Resize(std::size_t size)
    {
        bytes_.resize(size, 0);
        return *this;
    }
    const std::vector<BYTE>& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }

private:
    // Only ever enlarges, so fields can be written in any order without losing earlier ones.
    void Grow(std::size_t size)
    {
        if (bytes_.size() < size)
            bytes_.resize(size, 0);
    }
    std::vector<BYTE> bytes_;
};

inline SeatEntry MakeSeatEntry(int userId, int chair, const char* name, int table = 5)
{
    SeatEntry e{};
    e.userId = userId;
    e.chair = chair;
    e.tableNo = table;
    e.portrait = 3;
    e.silver = 500;
    // The entry starts as zeros and the copy stops one byte short of the field, so a name that is
    // too long is cut but still terminated.
    std::strncpy(e.name, name, sizeof e.name - 1);
    return e;
}

// A looker value other than 0 marks the user as a looker-on. The name is cut and terminated as in
// MakeSeatEntry.
inline UserRecord MakeUser(int userId, int chair, const char* name, int looker = 0, int table = 5)
{
    UserRecord u{};
    u.userId = userId;
    u.chair = chair;
    u.tableNo = table;
    u.lookerOn = looker;
    std::strncpy(u.name, name, sizeof u.name - 1);
    return u;
}

// The lobby's enter data (kind 1) before the cipher.
struct EnterData {
    std::vector<UserRecord> players, lookers;
    // A count can be set apart from the records that follow, so a test can announce 3 players and
    // send 1. The marker is INT32_MIN because 0 and negative counts are values a test may want to
    // send.
    std::int32_t playerCount = INT32_MIN, lookerCount = INT32_MIN;  // INT32_MIN: as many as given
    bool withTitles = false;
    std::string titles;
    std::int32_t clientOptions = 0;
    std::int32_t notifyDelay = 0;
    std::int32_t notifyNumber = 3;
    std::string area = "华东区", room = "新手房", notifyBase;
    std::int32_t tableNo = 5;

    std::vector<BYTE> Bytes() const
    {
        // The fixed part takes 620 bytes and the user records follow it. The offsets here have to
        // match what the receiving code reads.
        Body b(620);
        b.Word(12, notifyNumber).Text(20, area).Text(212, room).Word(280, notifyDelay).Word(292, clientOptions);
        if (!notifyBase.empty())
            b.Text(148, notifyBase);
        b.Word(320, withTitles ? 1 : 0);
        b.Word(444, tableNo);
        // The table number is at 444, the player count at 452 and the looker count at 456.
        b.Word(444 + 8, playerCount == INT32_MIN ? static_cast<std::int32_t>(players.size()) : playerCount);
        b.Word(444 + 12, lookerCount == INT32_MIN ? static_cast<std::int32_t>(lookers.size()) : lookerCount);
        // Moves along as records are added: players from 620 on, lookers right after the last
        // player. It follows the lists and not the announced counts.
        std::size_t at = 620;
        for (const UserRecord& u : players) {
            b.Put(at, u);
            at += sizeof u;
        }
        for (const UserRecord& u : lookers) {
            b.Put(at, u);
            at += sizeof u;
        }
        // The titles take a block of 360 bytes after the last record, padded with zeros. Without
        // any users the data is 620 + 360 = 980 bytes. No terminator is added, so titles of
        // exactly 360 bytes fill the block to its end.
        if (withTitles)
            b.Resize(at + 360).Text(at, titles, false);
        return b.bytes();
    }
};

// The fixture: an application whose launch string names the stand-in lobby
// window, a frame with logging panes as the main window.
class FrameTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        // Set here and not in Start, so that a test can change single fields before Start turns
        // them into the launch string.
        fields = PlayerFields(0);
    }
    void TearDown() override
    {
        // The connection and its thread stop first, so nothing new is sent to a frame that is
        // going away. The frame closes while the application still exists, and the quit message is
        // drained last, after the window's end has posted it.
        if (app) {
            app->CloseConnection();
            app->StopCommThread();
        }
        CloseFrame();
        app.reset();
        DrainQuit();
        FrameworkTest::TearDown();
    }

    // The application, and its frame as the main window.
    void Start(bool createFrame = true)
    {
        fields.lobbyWnd = lobby.Value();
        app = std::make_unique<NotifyApp>();
        app->OverrideModuleDir(programDir);
        app->SetCommandLine(FormatLaunchString(fields));
        ASSERT_EQ(app->ParseLaunchString(), 1);
        // Without a frame, frameWnd stays null, so SendCopy has no window to send to.
        if (!createFrame)
            return;
        // A plain new with no matching delete: the frame deletes itself when its window is
        // destroyed.
        frame = new TestFrame(&calls);
        ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
        // Kept beside the pointer because the frame may delete itself during a test. The handle
        // can still be asked whether the window exists, while the pointer could not be touched.
        frameWnd = frame->m_hWnd;
        app->m_pMainWnd = frame;
    }
    // A fresh application and frame, nothing logged yet.
    void Restart()
    {
        // The logs are cleared only after the old frame and application are gone, since closing
        // them may add entries. The launch fields and the lobby window are kept.
        CloseFrame();
        app.reset();
        calls.clear();
        boxes.clear();
        lobby.messages.clear();
        Start();
    }
    // The frame deletes itself with its window.
    void CloseFrame()
    {
        // A test may already have closed the frame, so the handle decides whether the pointer can
        // still be used.
        if (FrameAlive())
            frame->DestroyWindow();
        frame = nullptr;
        frameWnd = nullptr;
        // Otherwise the application would keep a pointer to the deleted frame.
        if (app)
            app->m_pMainWnd = nullptr;
    }
    bool FrameAlive() const { return frameWnd && IsWindow(frameWnd); }
    // The main window's end asks the thread's loop to end: not the test's.
    static void DrainQuit()
    {
        MSG msg;
        // The filter takes only WM_QUIT and leaves other messages in the queue. Left behind, it
        // would end the next message loop run on this thread.
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // Calls the handler directly, without the connection or the message queue. An empty body is
    // passed as a null pointer with length 0, and the block is freed on return, so a handler must
    // copy what it wants to keep.
    void Notify(int id, const Body& body)
    {
        // A block of exactly the body's size, so that a read past it is caught.
        std::unique_ptr<BYTE[]> block(body.size() ? new BYTE[body.size()] : nullptr);
        if (body.size())
            std::memcpy(block.get(), body.bytes().data(), body.size());
        app->GetNotify()->OnNotify(id, block.get(), static_cast<int>(body.size()));
    }

    // Sends a copy-data record to the frame, enciphered under the lobby key.
    LRESULT SendCopy(DWORD kind, const std::vector<BYTE>& plain, HWND from = nullptr, bool encipher = true)
    {
        std::vector<BYTE> wire = plain;
        if (encipher) {
            // The cipher works on whole blocks of 16 bytes, so the data is padded with zeros: 20
            // bytes become (20 + 15) / 16 * 16 = 32, while 16 stay 16.
            wire.resize((plain.size() + 15) / 16 * 16, 0);
            std::vector<BYTE> out;
            BYTE key[kCodecKeySize];
            // The key is read through the application's own product ini path, so the test and the
            // frame work from the same file.
            ReadLobbyKey(app->GetProductIniPath().c_str(), key);
            EXPECT_TRUE(EncipherLobbyPayload(key, wire.data(), wire.size(), &out));
            wire = out;
        }
        // Both the struct and the bytes are locals. That is enough because SendMessage returns
        // only after the frame has handled the message.
        COPYDATASTRUCT copy{kind, static_cast<DWORD>(wire.size()), wire.data()};
        return ::SendMessage(frameWnd, WM_COPYDATA, reinterpret_cast<WPARAM>(from ? from : lobby.hwnd()),
                             reinterpret_cast<LPARAM>(&copy));
    }

    // Connects the application's connection as start-up does, without the
    // version check.
    bool ConnectApp(int port)
    {
        CGameConnection& c = app->counted;
        c.ReadProxySettings(app->GetRuvoZavuIniPath().c_str());
        c.SetupCodec();
        c.SetNotifyThread(app->GetCommThreadId());
        int proxyFailed = 0;
        return c.Connect("", "127.0.0.1", port, &proxyFailed) == 1;
    }

    // The pointer is dereferenced unchecked, so the chair must be one for which the application
    // has a record; the same goes for the index in Looker.
    UserRecord& Seat(int chair) { return *app->GetSeatRecord(chair); }
    UserRecord& Looker(int index) { return *app->GetLookerRecord(index); }
    // Clears the whole record first, so nothing of an earlier user remains and the name ends in a
    // zero. The table number comes from the application, so this works only after Start.
    void PutUser(UserRecord* record, int userId, int chair, const char* name, int looker = 0)
    {
        std::memset(record, 0, sizeof *record);
        record->userId = userId;
        record->chair = chair;
        record->tableNo = app->GetTableNo();
        record->lookerOn = looker;
        std::strncpy(record->name, name, sizeof record->name - 1);
    }

    LaunchFields fields;
    LobbyWindow lobby;
    Calls calls;
    std::unique_ptr<NotifyApp> app;
    // Not owned here. It is valid only while FrameAlive returns true.
    TestFrame* frame = nullptr;
    HWND frameWnd = nullptr;
};

}  // namespace fwtest
