// What the framework's tests share: an application with a connection and a
// game buffer, the lobby's folder and the platform's ini file under the
// test's working folder, answered message boxes, the stand-in server on a
// free loopback port, and a window that collects what the communication
// thread passes on.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "brx/machine_id.h"
#include "brx/packet_codec.h"
#include "brx/socket_engine.h"
#include "framework/framework_messages.h"
#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/launch_string.h"
#include "platform/base/clock.h"
#include "platform/base/ini_file.h"
#include "platform/base/paths.h"
#include "platform/core/message_queue.h"
#include "platform/gui/message_box.h"
#include "tests/support/clock_steps.h"
#include "tools/game_server/game_server.h"

namespace fwtest {

class TestApp : public CGameApp {
public:
    TestApp() : CGameApp("kwtb", 21300, 3, 0) {}
    CGameConnection* GetConnection() override { return &connection; }
    BYTE* GetGameBuffer() override { return buffer; }
    void SetCommandLine(const std::string& line) { m_lpCmdLine = line; }
    using CGameApp::OverrideModuleDir;

    CGameConnection connection{nullptr, 0, 0, 0};
    BYTE buffer[kGameStateSize] = {};
};

// A fresh folder under the working folder (with a trailing '/').
inline std::string FreshFolder(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::current_path() / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string() + "/";
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Launch fields of a seated player at table 5, chair 1, on the given port.
inline LaunchFields PlayerFields(int port, int userId = 1001, int chair = 1)
{
    LaunchFields f;
    f.gameId = 77;
    std::strcpy(f.serverHost, "127.0.0.1");
    f.roomId = 300;
    f.userId = userId;
    f.tableNo = 5;
    f.chair = chair;
    f.serverPort = port;
    std::strcpy(f.gameName, "大字牌");
    return f;
}

// Moves the clock until done, with a little real time after each step, so
// that a waiter that something else wakes (a reply) runs before the clock
// passes its time-out.
inline void StepPaced(const std::atomic<bool>& done, DWORD step = 100)
{
    testclock::StepUntil([&] { return done.load(); }, step,
                         [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

// Sets up the folders every case starts from: the program's folder, the
// lobby's folder (with an executable file the platform's ini names) and the
// system folder; the manual clock; message boxes answered and recorded.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = FreshFolder("case");
        programDir = FreshFolder("case/program");
        lobbyDir = FreshFolder("case/lobby");
        const std::string system = FreshFolder("case/system");
        platform::SetSystemFolder(system);
        WriteFile(lobbyDir + "lobby.exe", "");
        WritePrivateProfileString("SYSTEM", "ExePath", (lobbyDir + "lobby.exe").c_str(), (system + "mrgk.ini").c_str());
        platform::SetMessageBoxHook([this](const char* text, const char*, UINT) {
            boxes.push_back(text ? text : "");
            return boxAnswer;
        });
        platform::UseManualClock(100000);
    }
    void TearDown() override
    {
        platform::UseSystemClock();
        platform::SetMessageBoxHook(nullptr);
        platform::SetSystemFolder("");
        while (platform::PumpMessages() > 0) {
        }
    }

    // An application whose launch string names the server.
    std::unique_ptr<TestApp> MakeApp(const LaunchFields& fields)
    {
        auto app = std::make_unique<TestApp>();
        app->OverrideModuleDir(programDir);
        app->SetCommandLine(FormatLaunchString(fields));
        EXPECT_EQ(app->ParseLaunchString(), 1);
        return app;
    }

    // The own user in the seat record of its chair (or the first looker-on
    // record), as the lobby's data puts it.
    static void SeatOwnUser(TestApp& app, const char* name = "自己")
    {
        UserRecord* seat = app.IsLookerOn() ? app.GetLookerRecord(0) : app.GetSeatRecord(app.GetChairNo());
        ASSERT_NE(seat, nullptr);
        seat->userId = app.GetUserId();
        seat->chair = app.GetChairNo();
        seat->tableNo = app.GetTableNo();
        seat->lookerOn = app.IsLookerOn();
        seat->silver = 800;
        std::strcpy(seat->name, name);
    }

    // Connects the application's connection as start-up does, without the
    // version check.
    static bool Connect(TestApp& app)
    {
        app.connection.ReadProxySettings(app.GetRuvoZavuIniPath().c_str());
        app.connection.SetupCodec();
        app.connection.SetNotifyThread(app.GetCommThreadId());
        int proxyFailed = 0;
        return app.connection.Connect("", app.GetServerHost().c_str(), app.GetServerPort(), &proxyFailed) == 1;
    }

    std::string root, programDir, lobbyDir;
    std::vector<std::string> boxes;
    int boxAnswer = IDNO;
};

// A window on the calling thread that takes what the communication thread
// passes on and frees the blocks.
class NotifySink {
public:
    struct Note {
        DWORD id;
        std::vector<BYTE> data;
        DWORD socketId;
    };

    NotifySink()
    {
        hwnd_ = platform::CreateWindowHandle([this](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            if (message == WM_NET_NOTIFY) {
                auto* context = reinterpret_cast<MessageContext*>(w);
                auto* record = reinterpret_cast<MessageRecord*>(l);
                Note note{MessageId(*record), {}, context->socketId};
                if (record->data)
                    note.data.assign(record->data, record->data + record->length);
                notes.push_back(std::move(note));
                FreeDecodedMessage(context, record);
            }
            return 0;
        });
    }
    ~NotifySink() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

    // Pumps this thread's messages until a note with the id came, at most
    // timeoutMs of real time.
    const Note* WaitFor(DWORD id, int timeoutMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            platform::PumpMessages();
            for (const Note& n : notes)
                if (n.id == id)
                    return &n;
            if (std::chrono::steady_clock::now() >= end)
                return nullptr;
            // Network input, not time: a short real pause between looks.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<Note> notes;

private:
    HWND hwnd_ = nullptr;
};

}  // namespace fwtest
