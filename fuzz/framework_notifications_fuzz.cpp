// The framework's notification bodies as the server sends them, through the
// framework's handler into the user records and panes that read every byte
// they are handed. The first byte picks the notification, the second whether
// a hand runs; the rest is the body, in a block of exactly its size.
#include <cstring>
#include <string>
#include <vector>

#include "framework/game_app.h"
#include "framework/game_connection.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_notify.h"
#include "framework/game_table_view.h"
#include "framework/pane_hooks.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_qt.h"
#include "platform/gui/message_box.h"

namespace {

// Feeds one notification per input to a single long-lived set of application, frame and panes. The
// entry point first restores the seats and lookers-on, then passes the body to OnNotify; the pane
// overrides send whatever reaches them through ReadAll or ReadUser. Once the handler has returned
// and the body is freed, the seat records are checked and the message queue is emptied. That reset
// and that emptying are what keep one input's table and posted messages from reaching the next.
const int kIds[] = {201200, 201210, 211000, 211010, 211011, 211020, 211025, 211028, 211030, 211110,
                    211130, 211132, 211134, 211136, 211137, 211138, 211200, 211410, 211420, 211430,
                    211440, 211700, 211900, 211910, 211920, 211999};

// Unsigned, so the running total wraps harmlessly however many inputs add to it.
unsigned g_sum = 0;

void ReadAll(const NotifyRecord& r)
{
    // Tested before the loop: a null pointer is accepted only together with length 0, and a
    // negative length fails here instead of silently skipping the loop.
    fuzz::Check(r.length >= 0 && (r.data || r.length == 0), "a body without its bytes");
    for (int i = 0; i < r.length; ++i)
        g_sum += r.data[i];
    g_sum += static_cast<unsigned>(r.Text(0).size());
}

void ReadUser(const UserRecord& u)
{
    // strnlen stops at the field's end and returns the full size when it finds no zero, so a name
    // one byte shorter than its field is the longest that passes.
    fuzz::Check(strnlen(u.name, sizeof u.name) < sizeof u.name, "name not ended in its field");
    fuzz::Check(strnlen(u.secondName, sizeof u.secondName) < sizeof u.secondName, "second name not ended");
    fuzz::Check(strnlen(u.levelTitle, sizeof u.levelTitle) < sizeof u.levelTitle, "title not ended");
}

class TablePane : public CGameTableView {
public:
    TablePane() : CGameTableView(140) {}
    // Sets only the timer member and starts no timer here, so the choice holds for the input
    // without ticks arriving.
    void SetHandRunning(bool on) { m_secondTimer = on ? kSecondTimerId : 0; }
    void OnUserSatDown(const UserRecord& u) override { ReadUser(u); }
    void OnUserLeftTable(const UserRecord& u) override { ReadUser(u); }
    void OnTableChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnScoreAmulet(const NotifyRecord& r) override { ReadAll(r); }
    void OnSilverChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnTableNotice(const NotifyRecord& r) override { ReadAll(r); }
    void OnClothesChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnMemberChanged(const NotifyRecord& r) override { ReadAll(r); }
    // The pane is a member of Frame, not a heap object of its own; a base that deletes itself
    // here, as MFC views do, would free memory it does not own.
    void PostNcDestroy() override {}
};

class ChatPane : public CWnd, public ChatPaneHooks {
public:
    void OnLookerOnLeft(const UserRecord& u) override { ReadUser(u); }
    void OnChatText(const NotifyRecord& r) override { ReadAll(r); }
    void OnTableChat(const NotifyRecord& r) override { ReadAll(r); }
    void OnSilverChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnTableChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnPlayerCalled(const NotifyRecord& r) override { ReadAll(r); }
    void OnUserSatDown(const UserRecord& u) override { ReadUser(u); }
    void OnUserLeftTable(const UserRecord& u) override { ReadUser(u); }
    void OnScoreAmulet(const NotifyRecord& r) override { ReadAll(r); }
    void OnClothesChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnMemberChanged(const NotifyRecord& r) override { ReadAll(r); }
    void PostNcDestroy() override {}
};

class PlayerPane : public CWnd, public PlayerPaneHooks {
public:
    void OnLookerOnLeft(UserRecord& u) override
    {
        ReadUser(u);
        // The record comes by mutable reference and is wiped, unlike in the chat pane, so ReadUser
        // has to run first and the caller finds zeros afterwards.
        std::memset(&u, 0, sizeof u);
    }
    void OnUserSatDown(const UserRecord& u) override { ReadUser(u); }
    void OnUserLeftTable(const UserRecord& u) override { ReadUser(u); }
    void OnPlayersUpdate(const NotifyRecord& r) override { ReadAll(r); }
    void OnTableChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnSilverChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnClothesChanged(const NotifyRecord& r) override { ReadAll(r); }
    void OnMemberChanged(const NotifyRecord& r) override { ReadAll(r); }
    void PostNcDestroy() override {}
};

class Frame : public CGameFrameWnd {
public:
    // The three getters return members, so the panes live exactly as long as the frame.
    CGameTableView* GetTableView() override { return &table; }
    CWnd* GetChatView() override { return &chat; }
    CWnd* GetPlayerView() override { return &players; }
    TablePane table;
    ChatPane chat;
    PlayerPane players;
};

class App : public CGameApp {
public:
    App() : CGameApp("kwtb", 21300, 3, 0) {}
    CGameNotify* GetNotify() override { return &notify; }
    CGameConnection* GetConnection() override { return &connection; }
    CGameNotify notify;
    CGameConnection connection{nullptr, 0, 0, 0};
};

struct World {
    // Declared before the frame, so the application object exists by the time the frame is
    // constructed.
    App app;
    Frame* frame = new Frame;
    World()
    {
        // Answers a message box at once with IDOK, so no input waits for someone to press a
        // button.
        platform::SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
        frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
        app.m_pMainWnd = frame;
    }
    // The same table before every input: three players and two lookers-on.
    void Reset(bool handRunning)
    {
        // Table 5 has to agree with the tableNo that Put writes; chair 1 is the seat of user 1001.
        app.SetTableNo(5);
        app.SetChairNo(1);
        // Clears all the seats, not just the three filled below, since an earlier input may have
        // seated someone elsewhere.
        for (int i = 0; i < kSeatCount; ++i)
            std::memset(app.GetSeatRecord(i), 0, sizeof(UserRecord));
        for (int i = 0; i < kLookerCount; ++i)
            std::memset(app.GetLookerRecord(i), 0, sizeof(UserRecord));
        for (int chair = 0; chair < 3; ++chair)
            Put(app.GetSeatRecord(chair), 1000 + chair, chair, 0);
        // Lookers-on sit behind chairs 0 and 2, leaving chair 1 with none; ids from 2000 cannot
        // collide with the players' 1000 to 1002.
        Put(app.GetLookerRecord(0), 2000, 0, 1);
        Put(app.GetLookerRecord(1), 2001, 2, 1);
        frame->table.SetHandRunning(handRunning);
        frame->SetAutoClose(1);
    }
    // Writes five fields only and relies on Reset having zeroed the record before.
    void Put(UserRecord* u, int userId, int chair, int looker)
    {
        u->userId = userId;
        u->chair = chair;
        u->tableNo = 5;
        u->lookerOn = looker;
        std::strcpy(u->name, "seat");
    }
};

World& TheWorld()
{
    static World* world = new World;  // kept to the end, as the program keeps its application
    return *world;
}

}  // namespace

// Byte 14 selects 211137 and the zero after it means no running hand, which leaves a 16-byte body
// starting with the little-endian word 3. The literals are split because a hex escape would
// otherwise swallow the digits after it.
std::string_view fuzz::WarmUpInput()
{
    static const char input[] = "\x0e\x00" "\x03\x00\x00\x00" "1111" "2222" "3333";
    return {input, sizeof input - 1};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = TheWorld();
    fuzz::Input in(data, size);
    // Wraps over the 26 ids, so byte 26 picks 201200 again; an empty input reads as 0 and picks it
    // too.
    const int id = kIds[in.Byte() % (sizeof kIds / sizeof kIds[0])];
    world.Reset((in.Byte() & 1) != 0);
    const std::string_view rest = in.Rest();
    // An empty body becomes a null pointer with length 0, a case the handler has to bear as well.
    BYTE* exact = rest.empty() ? nullptr : new BYTE[rest.size()];
    if (exact)
        std::memcpy(exact, rest.data(), rest.size());
    world.app.GetNotify()->OnNotify(id, exact, static_cast<int>(rest.size()));
    // Freed before the checks, so a pointer kept into the body would dangle from here on.
    delete[] exact;
    fuzz::Check(world.app.TableWord(8) >= 0 && world.app.TableWord(8) <= kSeatCount, "more players than chairs");
    for (int i = 0; i < kSeatCount; ++i) {
        const UserRecord& seat = *world.app.GetSeatRecord(i);
        ReadUser(seat);
        // User id 0 marks an empty seat, whose chair number is not looked at.
        fuzz::Check(seat.userId == 0 || (seat.chair >= 0 && seat.chair < kSeatCount), "a seated user at no chair");
    }
    // What the handlers posted (a closing notice, the lobby's word) is not run.
    MSG message;
    // A null window takes messages for any window of this thread; they are removed but never
    // dispatched.
    while (::PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 0;
}
