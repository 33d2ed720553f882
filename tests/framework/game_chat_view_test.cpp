// The chat pane fed every notice kind through the notification handler and
// the frame, read back as runs of the output; what other people write shows
// as text, whatever markup it carries; sending with its guard and its cut;
// the face picker; links that open only as web pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "framework/game_chat_view_markup.h"
#include "tests/framework/pane_fixture.h"

namespace {

using fwtest::Body;
using fwtest::kLi;
using fwtest::kOwnId;
using fwtest::kWatcher;
using fwtest::kZhang;
using fwtest::ChatRun;

// The colours the runs are compared with. They are the same decimal numbers the markup takes, so
// text written under <c=255> reads back as kRed.
constexpr COLORREF kSpeech = 8421440;
constexpr COLORREF kPlace = 10715996;
constexpr COLORREF kLooker = 2906200;
constexpr COLORREF kCalled = 32768;
constexpr COLORREF kRed = 255;
constexpr COLORREF kAmulet = 15114240;
// A bit for fields.clientOptions. With it set, the welcome of a seated player loses its table
// number and the lines about sitting down or changing tables are left out, while a looker-on still
// gets the table number in his welcome.
constexpr int kHiddenTables = 0x08;

// Adds nothing to the base fixture but a suite name, and a type that the feeds in the case table
// can take by reference. Those feeds are plain lambdas, not members, so whatever they use of the
// fixture has to be public.
class ChatPane : public fwtest::PaneTest {};

// One row of the notice table: the launch settings, what is fed in, and what the pane must then
// show.
struct NoticeCase {
    const char* name;
    // Goes into the launch fields together with lookerOn before Start(), so a feed runs against a
    // pane that already has both.
    int clientOptions;
    bool lookerOn;
    std::function<void(ChatPane&)> feed;
    // The expected output in order. An empty list means the notice must leave no trace. A line
    // break reads back as a single "\r", and a run may go on across it when the format stays the
    // same.
    std::vector<ChatRun> runs;
};

// Sender at offset 0 and text at offset 48, the layout of ordinary chat. Table chat differs, with
// a kind at offset 8 and its text right behind 36 bytes.
Body ChatRecord(int sender, const std::string& text) { return Body(128).Word(0, sender).Text(48, text); }
Body TableChat(int sender, int kind, const std::string& text)
{
    return Body(36).Word(0, sender).Word(8, kind).Text(36, text);
}
// Seven ints in 28 bytes. In the rows below kind 1 takes silver out, 2 saves it and 3 is relief
// money; place 1 with kind 3 names the reserve box. A base of 0 gives no line about base silver,
// any other value used here adds one.
Body SilverRecord(int user, int chair, int kind, int amount, int held, int base, int place = 0)
{
    return Body(28).Word(0, user).Word(4, chair).Word(8, kind).Word(12, amount).Word(16, held).Word(20, base).Word(
        24, place);
}

// Rows do not depend on each other, as the test builds a new pane for each. Ids that must be known
// to the pane, such as kZhang and kLi, come from the fixture; 9999 stands for a sender nobody
// knows.
const NoticeCase kNoticeCases[] = {
    {"welcome", 0, false, [](ChatPane& t) { t.Enter(); },
     {{" 欢迎来到"}, {"华东区\r", kPlace}, {" 您的位置：新手房 第6桌\r"}}},
    {"welcome of a seated player where tables are hidden", kHiddenTables, false, [](ChatPane& t) { t.Enter(); },
     {{" 欢迎来到"}, {"华东区\r", kPlace}, {" 您的位置：新手房 \r"}}},
    {"welcome of a looker-on where tables are hidden", kHiddenTables, true, [](ChatPane& t) { t.Enter(); },
     {{" 欢迎来到"}, {"华东区\r", kPlace}, {" 您的位置：新手房 第6桌\r"}}},
    {"speech", 0, false, [](ChatPane& t) { t.Notify(201210, ChatRecord(kZhang, "你好")); },
     {{" 张三说："}, {"你好\r", kSpeech}}},
    {"speech of somebody not at the table", 0, false, [](ChatPane& t) { t.Notify(201210, ChatRecord(9999, "你好")); },
     {}},
    {"a face", 0, false, [](ChatPane& t) { t.Notify(201210, ChatRecord(kZhang, "<><z=5>")); },
     {{" 张三说："}, {"#"}}},  // the break behind a picture does not read back
    {"a face the folder lacks", 0, false, [](ChatPane& t) { t.Notify(201210, ChatRecord(kZhang, "<><z=99>")); },
     {{" 张三说：\r"}}},
    {"forged colour and link in speech", 0, false,
     [](ChatPane& t) { t.Notify(201210, ChatRecord(kZhang, "<c=255>系统<e=l,l=http://x.example/>点")); },
     {{" 张三说：<"}, {"c=255>系统", kSpeech}, {"<"}, {"e=l,l=http://x.example/>点\r", kSpeech}}},
    {"a forged line of its own in speech", 0, false,
     [](ChatPane& t) { t.Notify(201210, ChatRecord(kZhang, "嗨\r\n <z=qf系统通知> 踢出\r\n")); },
     {{" 张三说："}, {"嗨   ", kSpeech}, {"<"}, {"z=qf系统通知> 踢出\r", kSpeech}}},
    {"the server's table text keeps its markup", 0, false,
     [](ChatPane& t) { t.Notify(211200, TableChat(0, 2, "<c=255>本桌禁止聊天\r\n")); }, {{"本桌禁止聊天\r", kRed}}},
    {"table chat", 0, false, [](ChatPane& t) { t.Notify(211200, TableChat(kLi, 8, "好牌")); },
     {{" 李四说：好牌\r"}}},
    {"own table chat", 0, false, [](ChatPane& t) { t.Notify(211200, TableChat(kOwnId, 8, "出牌\r\n")); },
     {{" 我说：出牌\r"}}},
    {"table chat of somebody not at the table, or of another kind", 0, false,
     [](ChatPane& t) {
         // Each of these two notices breaks one condition only: here the kind is right and the
         // sender unknown, in the next the sender is known and the kind is wrong. Either one
         // showing up fails the row.
         t.Notify(211200, TableChat(9999, 8, "好"));
         t.Notify(211200, TableChat(kLi, 3, "好"));
     },
     {}},
    {"a call", 0, false, [](ChatPane& t) { t.Notify(201200, Body(40).Word(0, kZhang).Word(16, kLi)); },
     {{" 张三呼叫 "}, {"李四\r", kCalled}}},
    {"a player sits down", 0, false,
     [](ChatPane& t) { t.Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(2003, 3, "王五"))); },
     {{" "}, {"王五进入第6桌 \r", kRed}}},
    {"a forged name sits down", 0, false,
     [](ChatPane& t) { t.Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(2003, 3, "<c=32768>管理员"))); },
     {{" <"}, {"c=32768>管理员进入第6桌 \r", kRed}}},
    {"no seat lines for a seated player where tables are hidden", kHiddenTables, false,
     [](ChatPane& t) {
         // One arrival and one departure, so that both seat lines are proved silent under the
         // option and not just the first.
         t.Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(2003, 3, "王五")));
         t.Notify(211010, Body(32).Word(0, kZhang).Word(4, 0).Word(28, 5));
     },
     {}},
    {"players leave", 0, false,
     [](ChatPane& t) {
         // Tables count from 0 in the records and from 1 on the screen: the 5 at offset 28 is
         // shown as 第6桌.
         t.Notify(211010, Body(32).Word(0, kZhang).Word(4, 0).Word(28, 5));
         // The same notice about the player himself says 您 in place of his name.
         t.Notify(211010, Body(32).Word(0, kOwnId).Word(4, 1).Word(28, 5));
     },
     {{" "}, {"张三离开第6桌 \r", kRed}, {" "}, {"您离开第6桌 \r", kRed}}},
    {"lookers-on come and go", 0, false,
     [](ChatPane& t) {
         // A looker-on arrives through the lobby's copy data with a full user record, but leaves
         // through a server notice, so this row covers both ways into the frame.
         UserRecord looker = fwtest::MakeUser(3002, 2, "小明", 1);
         t.frame->OnLobbyCopyData(t.lobby.hwnd(), kCopyLookerOnJoined, reinterpret_cast<const BYTE*>(&looker),
                                  sizeof looker);
         // Carries nothing but an id; the name in the expected line has to come from what the
         // client already knows about that user.
         t.Notify(211020, Body(4).Word(0, kWatcher));
     },
     {{" "}, {"小明进入旁观 \r", kLooker}, {" "}, {"旁观者退出旁观 \r", kLooker}}},
    {"moved to another table", 0, false,
     [](ChatPane& t) { t.Notify(211700, Body(68).Word(8, 9).Word(12, 1).Word(16, 0)); },
     {{" "}, {"您已经被换到第10桌\r", kRed}}},
    {"no table-change line where tables are hidden", kHiddenTables, true,
     [](ChatPane& t) { t.Notify(211700, Body(68).Word(8, 9).Word(12, 1).Word(16, 0)); }, {}},
    {"seated at random", 0, false,
     [](ChatPane& t) {
         // Table 7 is given both at offset 4 and in the seat entry, and shows as 第8桌.
         t.Notify(211028, Body().Word(4, 7).Word(8, 1).Word(12, kOwnId).Put(64, fwtest::MakeSeatEntry(kOwnId, 0, "自己", 7)));
     },
     {{" "}, {"您已经被随机分配到第8桌\r", kRed}}},
    {"seated at random where tables are hidden", kHiddenTables, false,
     [](ChatPane& t) {
         // The very notice of the row before. Only the option differs, and the text then names no
         // table.
         t.Notify(211028, Body().Word(4, 7).Word(8, 1).Word(12, kOwnId).Put(64, fwtest::MakeSeatEntry(kOwnId, 0, "自己", 7)));
     },
     {{" "}, {"随机分桌成功，游戏开始\r", kRed}}},
    {"score amulets of members with points", 0, false,
     [](ChatPane& t) {
         // Together these two notices may give a single line, for 李四 with 30 points. Neither 张三 at
         // offset 8 nor the 40 at offset 40 may appear.
         t.Notify(211900, Body(68).Word(0, 1).Word(4, kLi).Word(8, kZhang).Word(12, kLi).Word(36, 30).Word(40, 40));
         t.Notify(211900, Body(68).Word(0, 0).Word(4, kLi).Word(36, 30));
     },
     {{" "}, {"李四", kAmulet}, {"发动"}, {"会员积分护身符", kAmulet}, {"技能，补回"}, {"30", kRed}, {"分\r"}}},
    {"silver saved into the safe box", 0, false,
     [](ChatPane& t) { t.Notify(211420, SilverRecord(kZhang, 0, 2, 100, 900, 0)); },
     {{"【保险箱】"}, {"张三", kRed}, {"存入"}, {"100", kRed}, {"两银子到保险箱, 现有"}, {"900", kRed}, {"两银子 \r"}}},
    {"silver taken out, with base silver", 0, false,
     [](ChatPane& t) { t.Notify(211420, SilverRecord(kZhang, 0, 1, 100, 700, 500)); },
     {{"【保险箱】"},
      {"张三", kRed},
      {"从保险箱中取出"},
      {"100", kRed},
      {"两银子, 现有"},
      {"700", kRed},
      {"两银子 \r【保险箱】当前基础银为"},
      {"500", kRed},
      {"两 \r"}}},
    {"relief money into the reserve box, with base silver", 0, false,
     [](ChatPane& t) { t.Notify(211420, SilverRecord(kLi, 2, 3, 300, 0, 200, 1)); },
     {{"【系统】李四", kRed},
      {"领取了低保到后备箱, 共"},
      {"300", kRed},
      {"两银子 \r"},
      {"【系统】", kRed},
      {"当前基础银为"},
      {"200", kRed},
      {"两 \r"}}},
    {"new clothes and membership", 0, false,
     [](ChatPane& t) {
         // The clothes notices differ in whom they name: another player appears by name, the
         // player himself as 我.
         t.Notify(211430, Body(12).Word(0, kZhang).Word(4, 0).Word(8, 5));
         t.Notify(211430, Body(12).Word(0, kOwnId).Word(4, 1).Word(8, 5));
         // Must stay silent: the expected runs go straight from the player's own clothes to 李四's
         // membership.
         t.Notify(211430, Body(12).Word(0, kWatcher).Word(4, 0).Word(8, 5));  // another looker-on
         // The last word tells the two membership lines apart: 0 reports that it ran out, 1 that
         // it began.
         t.Notify(211440, Body(12).Word(0, kLi).Word(4, 2).Word(8, 0));
         t.Notify(211440, Body(12).Word(0, kZhang).Word(4, 0).Word(8, 1));
     },
     {{" "},
      {"张三穿上了一件新服装! \r", kRed},
      {" "},
      {"我穿上了一件新服装! \r", kRed},
      {" "},
      {"李四的会员身份到期 \r", kRed},
      {" "},
      {"张三成为了会员 \r", kRed}}},
};

// Runs the whole table in one test. Each row rebuilds the fixture by hand, and the checks are
// EXPECTs, so a failing row does not keep the later ones from running.
TEST_F(ChatPane, EveryNoticeKindReadsBackAsItsRuns)
{
    for (const NoticeCase& c : kNoticeCases) {
        SCOPED_TRACE(c.name);
        // Both settings are written in every row, before Start(), so an option cannot carry over
        // from the row before.
        fields.clientOptions = c.clientOptions;
        fields.lookerOn = c.lookerOn ? 1 : 0;
        Start();
        c.feed(*this);
        EXPECT_EQ(Runs(), c.runs);
        // The first row uses the SetUp that gtest ran and each later row the one at the end of the
        // loop. The SetUp after the last row is matched by gtest's own TearDown, so the calls stay
        // paired.
        TearDown();
        SetUp();
    }
}

// Sends one markup string through both entrances. A notice text keeps the link and the size of
// 2000; a chat line keeps only the colour and comes out unlinked at size 300.
TEST_F(ChatPane, NoticeTextsCarryLinksAndLargeSizesButChatLinesDoNot)
{
    Start();
    const char* markup = "<s=2000,c=255,e=l,l=http://news.example/a>新闻<>";
    frame->ShowNoticeText((std::string("<notify>") + markup).c_str());
    CGameApp::AddChatText(markup);
    EXPECT_EQ(Runs(true), (std::vector<ChatRun>{{"新闻", kRed, true, 2000}, {"新闻", kRed, false, 300}}));
    int signedLink = 0;
    // The link is looked up by its visible text, which shows that the target was stored with the
    // notice and not just the look of a link.
    EXPECT_EQ(Chat().GetOutput().GetLinkTarget("新闻", &signedLink), "http://news.example/a");
}

// Emptying the output must not leave it open for typing, so the read-only state is checked after
// the clear.
TEST_F(ChatPane, ClearingEmptiesTheOutputAndKeepsItReadOnly)
{
    Start();
    CGameApp::AddChatText("一行\r\n");
    Chat().SendMessage(WM_CHAT_CLEAR);
    EXPECT_EQ(Chat().GetOutput().GetTextLength(), 0);
    EXPECT_TRUE(Chat().GetOutput().IsReadOnly());
}

// The escaping puts a piece of markup right behind each "<", so that it can no longer open a tag.
// In speech that piece is the colour markup, which also brings back the colour after the "<"
// itself has fallen to the default format. For a name with an empty format it is "<>".
TEST(ChatMarkup, OtherPeoplesTextsStayText)
{
    struct Case {
        const char* text;
        const char* speech;  // as ChatSpeech writes it in the speech colour
        const char* name;    // as ChatName writes it in the default format
    };
    // A text that is exactly a face code passes through ChatSpeech unchanged, but not through
    // ChatName, and not with other text around it. Control characters become one space each;
    // speech also loses the blanks at its end, so "here\r\n" gives "here" in speech and "here"
    // with two spaces in a name.
    const Case cases[] = {
        {"平常的话", "平常的话", "平常的话"},
        {"<c=255>红", "<<c=1>c=255>红", "<<>c=255>红"},
        {"<><z=12>", "<><z=12>", "<<>><<>z=12>"},
        {"a<z=1234>b", "a<<c=1>z=1234>b", "a<<>z=1234>b"},
        {"tab\there\r\n", "tab here", "tab here  "},
        {"末尾<", "末尾<<c=1>", "末尾<<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChatSpeech(c.text, "<c=1>"), c.speech);
        EXPECT_EQ(ChatName(c.text, ""), c.name);
    }
}

TEST(ChatMarkup, LongTextsAreCutOnCharacterBoundaries)
{
    // The single-byte "a" moves every two-byte character to an odd offset, so a cut at any even
    // length would split one.
    std::string longName = "a";
    for (int i = 0; i < 20; ++i)
        longName += "名";  // 41 bytes: the cut falls inside a character
    EXPECT_EQ(ChatName(longName, "<>"), "a" + std::string("名名名名名名名名名名名名名名名"));
    std::string longText;
    for (int i = 0; i < 70; ++i)
        longText += "字";  // 140 bytes
    // 126 bytes are 63 whole characters of two bytes each, from the 70 that went in.
    EXPECT_EQ(ChatSpeech(longText, "<>").size(), 126u);
}

// --- Sending.

class ChatSending : public ChatPane {
protected:
    // The server starts before the pane because its port has to be in the launch fields when
    // Start() reads them. A failed ASSERT here makes gtest skip the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        ChatPane::SetUp();
        ASSERT_TRUE(server.Start());
        fields.serverPort = server.port();
        Start();
        ASSERT_TRUE(ConnectApp());
        Enter();
        // Entering writes the welcome lines, which would otherwise stand at the head of each
        // Runs() result in these tests.
        Chat().SendMessage(WM_CHAT_CLEAR);
    }
    // The pane goes down first and the server last, so the client never loses its server while it
    // is still in use.
    void TearDown() override
    {
        ChatPane::TearDown();
        server.Stop();
    }
    // Proxy settings and codec have to be in place before Connect uses them. Waiting for the
    // greeting makes sure the server has really taken the client in; after a failed Connect the &&
    // skips that wait.
    bool ConnectApp()
    {
        CGameConnection& c = app->counted;
        c.ReadProxySettings(app->GetRuvoZavuIniPath().c_str());
        c.SetupCodec();
        int proxyFailed = 0;
        return c.Connect("", "127.0.0.1", server.port(), &proxyFailed) == 1 && server.WaitFor("greeting");
    }
    // The focus matters for the tests that go on with SimulateKey, since keys go to the focused
    // window.
    void Type(const std::string& text)
    {
        Chat().GetInputBox().SetFocus();
        Chat().GetInputBox().SetWindowText(text.c_str());
    }
    // What the server got, in order, as "id text".
    std::vector<std::string> ChatsSent()
    {
        app->counted.SendValue(1);  // a marker behind everything sent before
        // Once the marker has arrived, all that was sent before it on the same link is in the
        // transcript. This is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(server.WaitFor("noted 201180"));
        std::vector<std::string> sent;
        // The prefix matches both 201210, ordinary chat, and 201211, table chat. "request " is 8
        // characters long, so the 6 characters taken after it are the id alone.
        for (const std::string& line : server.Transcript())
            if (line.find("request 20121") != std::string::npos)
                sent.push_back(line.substr(line.find("request ") + 8, 6));
        return sent;
    }
    gameserver::GameServer server;
};

// The clock is manual and stands still between the steps, so the guard can be tested to the
// millisecond: of four Returns only the first and the last send.
TEST_F(ChatSending, EnterSendsTableChatOnceWithinTheGuard)
{
    Type("第一句");
    platform::SimulateKey(VK_RETURN);
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "");
    // A line that was sent is also kept in the list of the input box.
    EXPECT_EQ(Chat().GetInputBox().GetCount(), 1);
    Type("第二句");
    platform::SimulateKey(VK_RETURN);  // within two seconds: dropped, the text stays
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "第二句");
    // 1999 ms after the first send is still inside the guard and 2000 ms is not. The dropped tries
    // at 0 and 1999 ms do not start it anew, or the last Return would be dropped too.
    platform::AdvanceManualClock(1999);
    platform::SimulateKey(VK_RETURN);
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "第二句");
    platform::AdvanceManualClock(1);
    platform::SimulateKey(VK_RETURN);
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "");
    EXPECT_EQ(ChatsSent(), (std::vector<std::string>{"201211", "201211"}));
    EXPECT_EQ(Runs(), std::vector<ChatRun>{});  // table chat is shown by the server's notice
}

// 35 characters of two bytes make 70 bytes, and 30 of them, 60 bytes, survive the cut. The echo,
// the input list and the server must all have the same shortened text.
TEST_F(ChatSending, ChatIsEchoedAndCutToTheRecord)
{
    std::string seventy;
    for (int i = 0; i < 35; ++i)
        seventy += "字";
    Type(seventy);
    // Called directly because Return sends table chat; this route sends ordinary chat, which the
    // pane echoes itself.
    Chat().SendChatInput();
    std::string first61(seventy.substr(0, 60));  // 61 bytes would split a character
    EXPECT_EQ(Runs(), (std::vector<ChatRun>{{" 我说："}, {first61 + "\r", kSpeech}}));
    std::string listed;
    Chat().GetInputBox().GetLBText(0, listed);
    EXPECT_EQ(listed, first61);
    EXPECT_EQ(ChatsSent(), std::vector<std::string>{"201210"});
    // No waiting time is needed, as ChatsSent() has already waited for a marker sent after this
    // text.
    EXPECT_TRUE(server.WaitFor(": " + first61, 0));
}

// Tries both ways of sending. The last send time must stay 0, so an empty line does not start the
// guard and hold up a real one.
TEST_F(ChatSending, AnEmptyLineSendsNothing)
{
    Type("");
    Chat().SendChatInput();
    Chat().SendTableChatInput();
    EXPECT_EQ(ChatsSent(), std::vector<std::string>{});
    EXPECT_EQ(Chat().GetLastSendTime(), 0u);
}

// A picked face is sent as a chat line of its own and must leave the half-written text in the
// input box alone.
TEST_F(ChatSending, APickedFaceGoesOutAsChatAndShowsItsPicture)
{
    Type("留着");
    Chat().OnFaceButton();
    CFaceWnd& picker = Chat().GetFacePicker();
    ASSERT_TRUE(picker.IsWindowVisible());
    ASSERT_EQ(picker.GetFaceCount(), 2);
    // The picker sits on the face button's top right corner.
    CRect button, shown;
    Chat().GetFaceButton().GetWindowRect(&button);
    picker.GetWindowRect(&shown);
    EXPECT_EQ(shown.right, button.right);
    EXPECT_EQ(shown.bottom, button.top);
    // Stands in for a click: the command id is the number of the face, here the 5 that the notice
    // table writes as <z=5>.
    picker.SendMessage(WM_COMMAND, 5);
    EXPECT_FALSE(picker.IsWindowVisible());
    EXPECT_EQ(Runs(), (std::vector<ChatRun>{{" 我说："}, {"#"}}));
    EXPECT_EQ(Chat().GetInputBox().GetWindowText(), "留着");
    EXPECT_EQ(ChatsSent(), std::vector<std::string>{"201210"});
}

TEST_F(ChatSending, EscapeInThePaneOpensTheFacePicker)
{
    Chat().GetInputBox().SetFocus();
    platform::SimulateKey(VK_ESCAPE);
    // The handle is tested first, so a picker that was never created fails the check instead of
    // being asked whether it is visible.
    EXPECT_TRUE(Chat().GetFacePicker().m_hWnd && Chat().GetFacePicker().IsWindowVisible());
}

TEST_F(ChatSending, ThePaneLaysOutItsOutputInputAndButton)
{
    CRect pane, output, input, button;
    Chat().GetClientRect(&pane);
    // Brings each child's screen rectangle into the pane's client coordinates, in which the
    // expected ones are written.
    auto place = [&](CWnd& w, CRect* r) {
        w.GetWindowRect(r);
        Chat().ScreenToClient(r);
    };
    place(Chat().GetOutput(), &output);
    place(Chat().GetInputBox(), &input);
    place(Chat().GetFaceButton(), &button);
    // The bottom row is one combo box field high, and the face button is a square of that size at
    // its right end.
    const int row = CComboBox::kFieldHeight;
    EXPECT_EQ(output, CRect(0, 0, pane.Width(), pane.Height() - row));
    EXPECT_EQ(input, CRect(0, pane.Height() - row, pane.Width() - row, pane.Height()));
    EXPECT_EQ(button, CRect(pane.Width() - row, pane.Height() - row, pane.Width(), pane.Height()));
    // Hiding the button gives its width to the input box. The rectangles are copies, so they have
    // to be fetched again.
    Chat().ShowFaceButton(FALSE);
    place(Chat().GetInputBox(), &input);
    place(Chat().GetFaceButton(), &button);
    EXPECT_EQ(input.Width(), pane.Width());
    EXPECT_EQ(button.Width(), 0);
}

// Blanks and line ends around a phrase are dropped, but an empty line still becomes an entry: the
// file's three lines give three entries. The missing file must leave the list as it is.
TEST_F(ChatSending, PhrasesFillTheInputList)
{
    const std::string file = root + "phrases.txt";
    fwtest::WriteFile(file, "  快点出牌吧  \r\n好牌！\n\n");
    Chat().LoadPhrases(file.c_str());
    Chat().LoadPhrases((root + "missing.txt").c_str());
    std::vector<std::string> listed;
    for (int i = 0; i < Chat().GetInputBox().GetCount(); ++i) {
        std::string text;
        Chat().GetInputBox().GetLBText(i, text);
        listed.push_back(text);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"快点出牌吧", "好牌！", ""}));
}

// --- Links.

class ChatLinks : public ChatPane {
protected:
    // Puts a script named xdg-open at the front of PATH that only notes its argument, so a test
    // can see what would have been opened without a browser starting.
    void SetUp() override
    {
        ChatPane::SetUp();
        const std::string bin = root + "bin";
        std::filesystem::create_directories(bin);
        log = root + "opened.txt";
        const std::string script = bin + "/xdg-open";
        // Appends, because several openers may write to the file in one test, and prints through
        // %s so that a "%" or backslash in a link is written as it is.
        fwtest::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log + "'\n");
        ::chmod(script.c_str(), 0755);
        // PATH belongs to the whole process, so the folder is put in front only once; later tests
        // in the same run count on root staying the same.
        static bool onPath = false;
        if (!onPath) {
            const char* path = std::getenv("PATH");
            setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
            onPath = true;
        }
        Start();
    }
    // The opener runs by itself: wait (in real time, bounded) for its lines.
    std::vector<std::string> Opened(size_t count)
    {
        // Uses the steady clock because the platform's own clock is manual here. When the time is
        // up the lines found so far are returned, so a missing opener shows as a failed comparison
        // and not as a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> lines;
        for (;;) {
            platform::PumpMessages();
            // The file is read from its start in each round. Before the first opener has written,
            // it does not exist and simply gives no lines.
            lines.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= count || std::chrono::steady_clock::now() >= end)
                return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The openers run side by side: their order is not the clicks'.
    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::string log;
};

TEST_F(ChatLinks, OnlyWebLinksOpenAndOnlyThePlatformsSitesGetTheSignature)
{
    // Each link's first character: "新闻" at 0, "脚本" at 5, "外站" at 10.
    frame->ShowNoticeText("<notify><e=l,l=http://news.example/a>新闻<> 和 <e=l,l=javascript:alert(1)>脚本<> 和 "
                          "<e=lp,l=https://other.example/p>外站");
    // Positions count characters, not bytes: two for a link's text and three for " 和 " put the
    // links 5 apart.
    for (long first : {0, 5, 10})
        platform::SimulateRichEditClick(Chat().GetOutput(), first);
    // The script link opened nothing; the foreign site is opened unsigned.
    EXPECT_EQ(Sorted(Opened(2)), (std::vector<std::string>{"http://news.example/a", "https://other.example/p"}));
}

// The message carries the link's text and a 0 where a target would be. Blanks around the address
// are removed before it is opened.
TEST_F(ChatLinks, ALinkWithoutATargetOpensItsOwnText)
{
    Chat().SendMessage(WM_CHAT_LINK, reinterpret_cast<WPARAM>("  http://plain.example/  "), 0);
    Chat().SendMessage(WM_CHAT_LINK, reinterpret_cast<WPARAM>("file:///etc/passwd"), 0);
    // Follows the refused file link to show that a refusal does not stop later links from opening.
    Chat().SendMessage(WM_CHAT_LINK, reinterpret_cast<WPARAM>("http://after.example/"), 0);
    EXPECT_EQ(Sorted(Opened(2)), (std::vector<std::string>{"http://after.example/", "http://plain.example/"}));
}

}  // namespace
