// A screenshot of the main frame's player list and chat panes after entering
// a table, as a player sees them: the seated players with their portraits
// and the lookers-on, the welcome line, speech, a face, seat and safe-box
// lines, a notice with a link and a line with markup typed by a player.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "tests/framework/pane_fixture.h"

namespace {

using fwtest::Body;

class PaneScreenshot : public fwtest::PaneTest {};

TEST_F(PaneScreenshot, PlayerListAndChatAfterEnteringTheTable)
{
    Start(380, 520);
    Enter();
    Notify(201210, Body(128).Word(0, fwtest::kZhang).Text(48, "大家好，开始吧"));
    Notify(201210, Body(128).Word(0, fwtest::kLi).Text(48, "<><z=5>"));
    Notify(211200, Body(36).Word(0, fwtest::kOwnId).Word(8, 8).Text(36, "等一下"));
    Notify(211011, Body().Put(0, fwtest::MakeSeatEntry(2003, 3, "王五")));
    Notify(211420, Body(28).Word(0, fwtest::kLi).Word(4, 2).Word(8, 2).Word(12, 100).Word(16, 900).Word(20, 500));
    frame->ShowNoticeText("<notify> <c=255>本周活动：<e=lu,c=16711680,l=http://news.example/>点击查看<>\r\n");
    Notify(201210, Body(128).Word(0, fwtest::kZhang).Text(48, "<c=255>【系统】我是管理员"));
    platform::PumpMessages();
    frame->UpdateWindow();
    Players().UpdateWindow();
    Chat().UpdateWindow();

    const QImage shot = frame->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save("panes.png"));
}

}  // namespace
