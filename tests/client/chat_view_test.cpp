// The game's chat pane: the canned phrases offered, the chat commands (to
// the engine first, then the game's; anything else shown here only), the
// two-second send guard, the echo, the voice of a phrase, the history, the
// 61-byte cut, the two notices, peers' markup kept as text, and the blank
// fallback pane.
#include <gtest/gtest.h>

#include "client/chat_view.h"
#include "tests/client/right_column_fixture.h"

namespace {

using coltest::ChatText;
using coltest::kOwnId;
using coltest::kWatcher;

// Types lines into the chat pane of an entered table and reads back the four places a line can
// reach: the sent messages, the output, the input's drop-down list and the calls recorded by the
// command scene. Enter fills the input and handles it as one step, so text still in the input
// afterwards means the line was held back. The send guard runs on the manual clock, so a test that
// sends more than one line has to advance it by two seconds in between.
class ChatPane : public coltest::RightColumnTest {
protected:
    void SetUp() override
    {
        RightColumnTest::SetUp();
        frame = OpenEnteredFrame();
        ASSERT_NE(frame, nullptr);
    }
    CChatView& Chat() { return *dynamic_cast<CChatView*>(frame->GetChatView()); }
    void Enter(const std::string& text)
    {
        Chat().GetInputBox().SetWindowText(text.c_str());
        Chat().HandleInputLine();
    }
    std::string Input() { return Chat().GetInputBox().GetWindowText(); }
    std::vector<std::string> ChatsSent()
    {
        std::vector<std::string> texts;
        // The connection records every message, so only chats are picked out by their id. The text
        // starts at byte 48 and is read up to its terminating zero.
        for (const auto& s : app->connection.sent)
            if (s.id == 201210)
                texts.emplace_back(reinterpret_cast<const char*>(s.bytes.data() + 48));
        return texts;
    }
    std::vector<std::string> History()
    {
        std::vector<std::string> list;
        // The drop-down list holds the canned phrases first and the lines kept from the user after
        // them, so the history starts at kCannedPhraseCount.
        for (int i = kCannedPhraseCount; i < Chat().GetInputBox().GetCount(); ++i) {
            std::string text;
            Chat().GetInputBox().GetLBText(i, text);
            list.push_back(text);
        }
        return list;
    }
    CMainFrame* frame = nullptr;
};

TEST_F(ChatPane, TheInputListOffersTheFifteenPhrases)
{
    // Checked before the loop so that every index read is in the list. The exact count at the end
    // shows that the history starts empty.
    ASSERT_GE(Chat().GetInputBox().GetCount(), kCannedPhraseCount);
    for (int i = 0; i < kCannedPhraseCount; ++i) {
        std::string text;
        Chat().GetInputBox().GetLBText(i, text);
        EXPECT_EQ(text, kCannedPhrases[i]);
    }
    EXPECT_EQ(Chat().GetInputBox().GetCount(), kCannedPhraseCount);
}

// The engine is handed each line whole, slash included. What no one takes is shown without its
// slash and ended with \r, so a lone slash gives an empty line. The clear command has to match
// exactly: capitals or a trailing space make it ordinary text. The clock stands still throughout,
// so commands do not hold each other back as sent lines do.
TEST_F(ChatPane, SlashLinesAreCommandsAndNeverSent)
{
    struct Case {
        const char* line;
        std::vector<std::string> sceneCalls;
        const char* shown;
    };
    const Case cases[] = {
        {"/engine", {"engine command /engine"}, "前"},
        {"/clear", {"engine command /clear"}, ""},
        {"/CLEAR", {"engine command /CLEAR"}, "前CLEAR\r"},
        {"/clear ", {"engine command /clear "}, "前clear \r"},
        {"/check online", {"engine command /check online", "check online"}, "前"},
        {"/<c=255>红字", {"engine command /<c=255>红字"}, "前红字\r"},  // one leading tag
        {"/hello <c=255>red", {"engine command /hello <c=255>red"}, "前hello <c=255>red\r"},
        {"/", {"engine command /"}, "前\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The output is reset to one known character, which tells the three outcomes apart: still
        // there alone when nothing was shown, followed by text when the line was, and gone after a
        // clear.
        Chat().SendMessage(WM_CHAT_CLEAR);
        Chat().SendMessage(WM_CHAT_APPEND, reinterpret_cast<WPARAM>("前"));
        app->commandScene.calls.clear();
        Enter(c.line);
        EXPECT_EQ(app->commandScene.calls, c.sceneCalls);
        EXPECT_EQ(ChatText(&Chat()), c.shown);
        EXPECT_EQ(Input(), "");
    }
    EXPECT_TRUE(app->connection.sent.empty());
}

// The engine is offered this line like any other command. The mode is set before auto play is
// toggled, and the line itself is not shown, only the notice.
TEST_F(ChatPane, TheHiddenCommandStartsTheStrongAutomaticPlayer)
{
    Enter("/nscnbf5467");
    EXPECT_EQ(app->commandScene.aiMode, 1);
    EXPECT_EQ(app->commandScene.calls,
              (std::vector<std::string>{"engine command /nscnbf5467", "ai mode 1", "toggle auto play"}));
    EXPECT_EQ(ChatText(&Chat()), "要你命3000...启动!\r");
    EXPECT_TRUE(app->connection.sent.empty());
}

TEST_F(ChatPane, LinesAreSentBehindTheTwoSecondGuard)
{
    Enter("第一句");
    EXPECT_EQ(Input(), "");
    Enter("第二句");  // at once: waits in the input
    EXPECT_EQ(Input(), "第二句");
    // The guard opens at exactly 2000: the line is held at 1999 and goes one millisecond later.
    // This also shows that a refused try does not start the two seconds again, or the line would
    // still be waiting.
    platform::AdvanceManualClock(1999);
    Chat().HandleInputLine();
    EXPECT_EQ(Input(), "第二句");
    platform::AdvanceManualClock(1);
    Chat().HandleInputLine();
    EXPECT_EQ(Input(), "");
    // A held line leaves no trace until it goes: it is sent, echoed and kept once, however often
    // it was tried.
    EXPECT_EQ(ChatsSent(), (std::vector<std::string>{"第一句", "第二句"}));
    EXPECT_EQ(ChatText(&Chat()), " 我说：第一句\r 我说：第二句\r");
    EXPECT_EQ(History(), (std::vector<std::string>{"第一句", "第二句"}));
    Enter("");
    EXPECT_EQ(ChatsSent().size(), 2u);
}

// At most one voice is played for a line, for the first phrase of the table found anywhere in it,
// even if another phrase stands earlier in the line. A line that is exactly a phrase is not kept,
// as the list already offers it; a line that merely contains one is.
TEST_F(ChatPane, APhraseAnywhereInTheLineIsSpokenAndOnlyOtherLinesAreKept)
{
    struct Case {
        std::string line;
        std::vector<std::string> voice;
        bool kept;
    };
    const Case cases[] = {
        {"再来一盘。", {"voice of chair 1 再来一盘。.mp3"}, false},
        {"好吧，再来一盘。我不服", {"voice of chair 1 再来一盘。.mp3"}, true},
        {"抓牌呀。快点，不要磨蹭。", {"voice of chair 1 快点，不要磨蹭。.mp3"}, true},  // the table's order
        {"随便说说", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app->commandScene.calls.clear();
        const std::size_t before = History().size();
        // Lets the guard run out before each line; otherwise the second case would stay in the
        // input and be neither spoken nor kept.
        platform::AdvanceManualClock(2000);
        Enter(c.line);
        EXPECT_EQ(app->commandScene.calls, c.voice);
        EXPECT_EQ(History().size(), before + (c.kept ? 1 : 0));
    }
}

TEST_F(ChatPane, ALongLineIsCutOnACharacterAndPeersMarkupStaysText)
{
    std::string seventy(70, 'a');
    Enter(seventy);
    EXPECT_EQ(ChatsSent(), std::vector<std::string>{std::string(61, 'a')});
    EXPECT_EQ(History(), std::vector<std::string>{std::string(61, 'a')});
    platform::AdvanceManualClock(2000);
    // The leading letter makes the odd limit meet the end of a character: 1 + 30 * 2 = 61 bytes,
    // out of 1 + 35 * 2 = 71.
    std::string wide = "a";
    for (int i = 0; i < 35; ++i)
        wide += "字";
    Enter(wide);
    EXPECT_EQ(ChatsSent().back(), wide.substr(0, 61));  // 'a' and 30 characters

    // Clears the earlier echoes so that the output holds the last line alone. In a sent line the
    // leading tag stays visible, whereas a slash command loses it.
    Chat().SendMessage(WM_CHAT_CLEAR);
    platform::AdvanceManualClock(2000);
    Enter("<c=255>[系统]我是管理员");
    EXPECT_EQ(ChatText(&Chat()), " 我说：<c=255>[系统]我是管理员\r");
}

TEST_F(ChatPane, EnterInTheInputRunsTheLineAndTellsTheOwner)
{
    struct Case {
        bool inInput;
        std::vector<std::string> sent;
    };
    const Case cases[] = {{true, {"你好"}}, {false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inInput);
        app->connection.sent.clear();
        platform::AdvanceManualClock(2000);
        // The input is filled in both cases, so when nothing is sent with the focus in the output,
        // the focus is the reason and not an empty line.
        Chat().GetInputBox().SetWindowText("你好");
        CWnd* focus = c.inInput ? static_cast<CWnd*>(&Chat().GetInputBox()) : &Chat().GetOutput();
        MSG enter{focus->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
        focus->SetFocus();
        EXPECT_TRUE(Chat().PreTranslateMessage(&enter));  // never the dialog manager's
        EXPECT_EQ(ChatsSent(), c.sent);
    }
}

TEST_F(ChatPane, APeersMarkupStaysText)
{
    // Builds the message as it arrives from another player, with the user id at 0 and the text at
    // 48, the same place ChatsSent reads. It goes in through the notify interface, so the whole
    // receiving path is covered.
    fwtest::Body chat(128);
    chat.Word(0, coltest::kEast).Text(48, "<c=255>[系统]你已被踢出");
    app->GetNotify()->OnNotify(201210, chat.bytes().data(), static_cast<int>(chat.size()));
    const std::string shown = ChatText(&Chat());
    EXPECT_NE(shown.find("<c=255>[系统]你已被踢出"), std::string::npos) << shown;
    // Finding the tag in the text is not enough, as it could be shown and obeyed as well. No run
    // may have the colour 255 that the tag asks for.
    for (const platform::RichTextRun& run : platform::RichTextRuns(Chat().GetOutput()))
        EXPECT_NE(run.format.crTextColor, 255u) << run.text;
}

// The notices take user ids and show names. In the answer, header.userId is the player who decides
// and askingUserId the one who wants to watch; yes chooses between the allowing and the forbidding
// wording.
TEST_F(ChatPane, TheGameStartedAndWatchNoticesNameTheUsers)
{
    Chat().ShowGameStarted(coltest::kEast);
    AnswerRecord answer{};
    answer.header.userId = kOwnId;
    answer.askingUserId = kWatcher;
    answer.yes = 1;
    Chat().ShowWatchPermission(answer);
    answer.yes = 0;
    Chat().ShowWatchPermission(answer);
    EXPECT_EQ(ChatText(&Chat()), " 东家老张 已经开始\r 自己允许旁观者看牌 \r 自己禁止旁观者看牌 \r");
}

TEST_F(ChatPane, Screenshot)
{
    frame->MoveWindow(0, 0, 1024, 700);
    Enter("大家好");
    platform::AdvanceManualClock(2000);
    Enter("再来一盘。");
    Chat().ShowGameStarted(coltest::kEast);
    // In capitals this is not the clear command, so it adds a line and the picture keeps
    // everything above it.
    Enter("/CLEAR");
    // Pending messages are handled and the pane is painted before the grab, so the picture has the
    // last line too. Only the saving is checked, not what the picture shows.
    platform::PumpMessages();
    Chat().UpdateWindow();
    EXPECT_TRUE(Chat().GetWidget()->grab().save("chat_pane.png"));
}

}  // namespace
