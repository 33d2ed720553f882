// The operation bar: its buttons laid out from the skin's button size, its
// background tiled from the skin's bitmap or black without one, and its
// clicks handed to the main window as the frame's commands.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "client/client_resources.h"
#include "client/operate_bar.h"
#include "platform/gui/skin_library.h"
#include "platform/gui/wnd.h"
#include "tests/client/client_fixture.h"

namespace {

// The main window: takes the commands the bar hands on.
class MainWindow : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<int> commands;
};

class OperateBar : public cltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        RegisterClientResources();
        app = MakeZiPaiApp(Fields());
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr, nullptr));
        app->m_pMainWnd = &main;
        bar = new COperateView2;  // a view deletes itself with its window
        ASSERT_TRUE(bar->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 50), &main, 1));
        bar->OnInitialUpdate();
    }
    void TearDown() override
    {
        bar->DestroyWindow();
        app->m_pMainWnd = nullptr;
        main.DestroyWindow();
        SkinUnload();
        app.reset();
        ClientTest::TearDown();
    }
    // A skin with the bar's button size and, when asked, its background.
    void LoadSkin(bool withBackground)
    {
        const std::string dir = programDir + "skins/skin1/";
        std::filesystem::create_directories(dir);
        std::string ini = "[DLGBAR]\r\nBTNWidth=48\r\nBTNHeight=40\r\n";
        if (withBackground) {
            QImage tile(4, 4, QImage::Format_RGB32);
            tile.fill(QColor(30, 120, 200));
            ASSERT_TRUE(tile.save(QString::fromStdString(dir + "operate.bmp"), "BMP"));
            ini += "[BitmapResource]\r\nOperate2BK=operate.bmp\r\n";
        }
        fwtest::WriteFile(dir + "skin.ini", ini);
        app->GetSkinSettings()->Load();
        bar->LoadSkin();
    }
    // The pane reaches one pixel under its splitter's border all round: this
    // gives it a client area of width x height.
    void SizeTo(int width, int height) { bar->MoveWindow(1, 1, width - 2, height - 2); }
    CRect Place(int i)
    {
        CRect r;
        bar->Button(i).GetWindowRect(&r);
        bar->ScreenToClient(&r);
        return r;
    }
    COLORREF Pixel(int x, int y)
    {
        bar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        COLORREF c = 0;
        EXPECT_TRUE(platform::GrabClientPixels(bar, x, y, &c));
        return c;
    }

    std::unique_ptr<cltest::TestZiPaiApp> app;
    MainWindow main;
    COperateView2* bar = nullptr;
};

TEST_F(OperateBar, TheButtonsTakeTheSkinsSizeInFiveEqualGaps)
{
    SizeTo(302, 50);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Place(i).Width(), 0) << "no size before the skin";
    LoadSkin(true);
    EXPECT_EQ(bar->GetButtonWidth(), 48);
    EXPECT_EQ(bar->GetButtonHeight(), 40);
    SizeTo(301, 50);  // a new size lays the buttons out
    SizeTo(300, 50);
    const int xs[] = {21, 90, 159, 228};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CRect r = Place(i);
        EXPECT_EQ(r.left, xs[i]);
        EXPECT_EQ(r.top, 5);
        EXPECT_EQ(r.Width(), 48);
        EXPECT_EQ(r.Height(), 40);
    }
}

TEST_F(OperateBar, TheBackgroundIsTheSkinsBitmapOrBlack)
{
    SizeTo(300, 50);
    EXPECT_EQ(Pixel(2, 2), RGB(0, 0, 0));
    LoadSkin(true);
    EXPECT_NE(bar->GetBackground(), nullptr);
    SizeTo(300, 51);
    EXPECT_EQ(Pixel(2, 2), RGB(30, 120, 200));
    EXPECT_TRUE(bar->GetWidget()->grab().save("operate_bar.png"));
    SkinUnload();
    LoadSkin(false);
    EXPECT_EQ(bar->GetBackground(), nullptr);
    EXPECT_EQ(Pixel(2, 2), RGB(0, 0, 0));
}

TEST_F(OperateBar, ClicksReachTheMainWindowAsTheFramesCommands)
{
    LoadSkin(true);
    SizeTo(300, 51);
    for (int i = 0; i < 4; ++i) {
        const CRect r = Place(i);
        platform::SimulateMouse(&bar->Button(i), WM_LBUTTONDOWN, CPoint(r.Width() / 2, r.Height() / 2));
        platform::SimulateMouse(&bar->Button(i), WM_LBUTTONUP, CPoint(r.Width() / 2, r.Height() / 2));
    }
    EXPECT_EQ(main.commands, (std::vector<int>{kOperateRules, kOperateSettings, kOperateForum, kOperateExit}));
    // The table entered is no business of the bar's.
    EXPECT_EQ(bar->SendMessage(WM_GAME_ENTERED), 0);
}

}  // namespace
