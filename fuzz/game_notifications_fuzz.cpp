// The game's notification bodies as the server sends them, through the
// client's handler into the data store, a scene that reads every byte it is
// handed, and panes that take what they are told. The first byte picks the
// notification; the rest is its body, in a block of exactly its size.
#include <cstring>
#include <string>
#include <vector>

#include "client/game_pane_hooks.h"
#include "client/table_scene.h"
#include "client/zipai_app.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_qt.h"
#include "platform/gui/message_box.h"

namespace {

// Drives the game's handler with one notification per input and checks what comes out at two ends:
// the scene's callbacks and the data store's buffer. A single application with its windows is
// built on the first call and serves every later one. Seats are filled only then, so the store and
// the seats carry over from input to input, and a finding can depend on the inputs before it. For
// a hand start, the buffer is therefore compared with a copy taken just before the handler ran.
const int kIds[] = {201160, 211040, 211080, 221050, 221160, 221170, 221200, 229160, 229165, 229185,
                    229190, 229195, 229199, 229500, 400006, 400007, 211000, 211030, 201210, 211200};

// Reads what it is handed to the last byte, so that a body handed on with
// the wrong length shows.
class ReadingScene : public TableScene {
public:
    void OnSeatReady(int chair) override { fuzz::Check(chair >= 0 && chair < 3, "ready chair outside the table"); }
    void OnHandStart() override {}
    void OnHandEnd(const HandEndRecord& record) override { Read(&record, sizeof record); }
    // The size given to Need is a minimum: a longer body passes and is read to its real length.
    void OnDiscard(const BYTE* body, int length) override { Need(body, length, 88); }
    void OnHandResync(const BYTE* body, int length) override
    {
        // Has to come first, as the count is taken from bytes 8 to 11.
        Need(body, length, 12);
        std::int32_t n;
        std::memcpy(&n, body + 8, 4);
        // The count is bounded before it is multiplied, so the sum cannot overflow: 3 entries need
        // 24 bytes, the limit of 32 needs 140.
        fuzz::Check(n >= 0 && n <= 32 && 12 + 4 * n <= length, "resync count past its body");
    }
    void OnCardShown(const BYTE* body, int length) override { Need(body, length, 40); }
    // No minimum is asked here, so even an empty body is accepted.
    void OnPass(const BYTE* body, int length) override { Read(body, length); }
    void OnPeng(const BYTE* body, int length) override { Need(body, length, 32); }
    void OnChi(const BYTE* body, int length) override { Need(body, length, 64); }
    void OnSao(int, const BYTE* body, int length) override { Need(body, length, 40); }
    void OnSystemNotice(const GameMessage& message) override
    {
        // Checked before Read, which would otherwise follow an oversized length beyond the
        // payload.
        fuzz::Check(message.length <= kGameMessagePayloadMax, "game message past its cap");
        Read(message.payload, message.length);
    }
    void PlayPhraseVoice(const BYTE* body, int length) override { Read(body, length); }
    void PlayPhraseVoice2(const BYTE* body, int length) override { Read(body, length); }
    void StopClock() override {}
    void SetupHand() override {}
    void ToggleAutoPlay() override {}
    int IsAutoPlayShown() override { return 0; }
    void SetSoundMuted(int) override {}
    void SetSeatVoiceFolder(int, const std::string&, int) override {}

    unsigned sum = 0;

private:
    void Read(const void* data, int length)
    {
        fuzz::Check(length >= 0 && (data || length == 0), "a body without its bytes");
        const auto* p = static_cast<const BYTE*>(data);
        for (int i = 0; i < length; ++i)
            sum += p[i];
    }
    // Tests the length first and then reads all of the body, not just the required part.
    void Need(const BYTE* body, int length, int size)
    {
        fuzz::Check(length >= size, "a body shorter than what the scene reads");
        Read(body, length);
    }
};

class ChatPane : public CWnd, public GameChatPaneHooks {
public:
    void ShowGameStarted(int) override {}
    void ShowWatchPermission(const AnswerRecord&) override {}
    void PostNcDestroy() override {}
};

class PlayerPane : public CWnd, public GamePlayerPaneHooks {
public:
    void ShowExitAsk(int, const char* reason) override
    {
        // The terminator has to lie inside the field, so at most kExitReasonSize - 1 characters
        // pass.
        fuzz::Check(std::strlen(reason) < kExitReasonSize, "exit reason not ended in its field");
    }
    void PostNcDestroy() override {}
};

class Frame : public CGameFrameWnd {
public:
    CGameTableView* GetTableView() override { return &table; }
    CWnd* GetChatView() override { return &chat; }
    CWnd* GetPlayerView() override { return &players; }
    // Goes straight to CFrameWnd and skips the game frame's own step, because World creates the
    // panes itself; OnDestroy skips it likewise, to match.
    int OnCreate(CREATESTRUCT* cs) override { return CFrameWnd::OnCreate(cs); }
    void OnDestroy() override { CFrameWnd::OnDestroy(); }
    class Table : public CGameTableView {
    public:
        Table() : CGameTableView(140) {}
        // Table is a member of the frame, so it must not delete itself when its window goes.
        void PostNcDestroy() override {}
    } table;
    ChatPane chat;
    PlayerPane players;
};

class App : public CZiPaiApp {
public:
    TableScene* GetScene() override { return &scene; }
    ReadingScene scene;
};

struct World {
    App app;
    Frame* frame = new Frame;
    World()
    {
        platform::SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
        // The qualified name calls CFrameWnd's version directly. The frame needs its window before
        // the three panes below, which are created as its children.
        frame->CFrameWnd::Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
        frame->table.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST);
        frame->chat.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 2);
        frame->players.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 3);
        app.m_pMainWnd = frame;
        // Users 1000 to 1002 take chairs 0 to 2, once for the whole run; no later step here puts
        // them back.
        for (int chair = 0; chair < 3; ++chair) {
            UserRecord* seat = app.GetSeatRecord(chair);
            seat->userId = 1000 + chair;
            seat->chair = chair;
            std::strcpy(seat->name, "seat");
        }
    }
};

// Building on first use puts this after the QApplication, which the initializer creates before its
// warm-up call.
World& TheWorld()
{
    static World* world = new World;  // kept to the end, as the program keeps its application
    return *world;
}

}  // namespace

// Byte 14 selects 400006, with the 20 digits as its body. The first literal stands apart so that
// its hex escape does not take in the zeros that follow.
std::string_view fuzz::WarmUpInput()
{
    static const char input[] = "\x0e" "0000" "1111" "2222" "3333" "4444";
    return {input, sizeof input - 1};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& world = TheWorld();
    fuzz::Input in(data, size);
    // Wraps over the 20 ids: byte 20 gives 201160 again, as does an empty input.
    const int id = kIds[in.Byte() % (sizeof kIds / sizeof kIds[0])];
    const std::string_view rest = in.Rest();
    const std::vector<BYTE> body(rest.begin(), rest.end());
    // Null stands for an empty body, so the copy below is skipped and the handler gets length 0.
    BYTE* exact = body.empty() ? nullptr : new BYTE[body.size()];
    if (exact)
        std::memcpy(exact, body.data(), body.size());

    CZiPaiDataStore& store = *world.app.GetDataStore();
    // Copied before the call because the handler may change the buffer in place.
    const std::vector<BYTE> before(store.GetBuffer(), store.GetBuffer() + kGameDataSize);
    world.app.GetNotify()->OnNotify(id, exact, static_cast<int>(body.size()));
    delete[] exact;
    // Bytes 196 to 1243 must be as they were; the stretch from 1244 to 1531 is free to change.
    if (id == 211040) {
        // A hand start leaves the meld list and the exit requests alone.
        fuzz::Check(std::memcmp(before.data() + 196, store.GetBuffer() + 196, 1244 - 196) == 0, "meld list changed");
        // Covers bytes 1532 to 1559.
        fuzz::Check(std::memcmp(before.data() + 1532, store.GetBuffer() + 1532, 28) == 0, "exit requests changed");
    }
    // The window a player's leaving closes stays for the next input.
    MSG message;
    // Takes only the frame's WM_CLOSE messages, and drops them undispatched so that the window is
    // not closed; other messages are left in the queue.
    while (::PeekMessage(&message, world.frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
    return 0;
}
