// A small frame with a splitter, a painted view, a form view and a dialog
// opens, paints and closes headless; the test writes a screenshot.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/gui/app.h"
#include "platform/gui/controls.h"
#include "platform/gui/doc_view.h"
#include "platform/gui/splitter.h"

namespace {

// Both ids must be registered before a SidePane or ClosingDialog is created, because their
// constructors hand over only the number.
constexpr UINT kFormTemplate = 9001;
constexpr UINT kDialogTemplate = 9002;

// Counts its paints so the test can tell that a grab really reached OnDraw.
class TableView : public CView {
    DECLARE_DYNCREATE(TableView)
public:
    int draws = 0;
    void OnDraw(CDC* dc) override
    {
        ++draws;
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(20, 110, 60));
        CBrush card(RGB(250, 245, 230));
        for (int k = 0; k < 5; ++k) {
            // Cards are 30 wide with a gap of 4: k = 0 covers x 20 to 50 and k = 4 covers x 156 to
            // 186, inside the 260 column. They hang from the bottom edge, so they move with the
            // pane height.
            CRect c(20 + k * 34, r.bottom - 70, 50 + k * 34, r.bottom - 20);
            dc->FillRect(&c, &card);
            dc->Draw3dRect(&c, RGB(120, 120, 120), RGB(60, 60, 60));
        }
        // Without this the title would be drawn on boxes of the background colour instead of
        // straight on the green.
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 0));
        dc->SelectStockObject(DEFAULT_GUI_FONT);
        CRect title(0, 10, r.right, 40);
        dc->DrawText("大字牌 牌桌", -1, &title, DT_CENTER | DT_SINGLELINE);
    }
};
IMPLEMENT_DYNCREATE(TableView, CView)

class SidePane : public CFormView {
    DECLARE_DYNCREATE(SidePane)
public:
    SidePane() : CFormView(kFormTemplate) {}
    CStatic label;
    // Binds label to the template's control 1001, so the id here has to match the STATIC entry in
    // RegisterTemplates.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1001, label); }
};
IMPLEMENT_DYNCREATE(SidePane, CFormView)

class MainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(MainFrame)
public:
    CSplitterWnd splitter;
    // Replaces the base version without calling it, so the panes named here are created instead of
    // the template's single view. Passing the same context to both lets them join the same
    // document. A FALSE from any step makes the frame's creation fail, and the second pane is not
    // tried if the first one fails.
    BOOL OnCreateClient(CREATESTRUCT*, CCreateContext* context) override
    {
        if (!splitter.CreateStatic(this, 1, 2))
            return FALSE;
        // Ideal width 260, minimum 50; the test later expects the first cell to be exactly 260
        // wide.
        splitter.SetColumnInfo(0, 260, 50);
        return splitter.CreateView(0, 0, RUNTIME_CLASS(TableView), CSize(260, 200), context) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(SidePane), CSize(140, 200), context);
    }
    // Stretches the splitter over the whole client area. The handle check covers a layout pass
    // that comes before the splitter has a window.
    void RecalcLayout(BOOL) override
    {
        CRect r;
        GetClientRect(&r);
        if (splitter.m_hWnd)
            splitter.MoveWindow(&r);
    }
};
IMPLEMENT_DYNCREATE(MainFrame, CFrameWnd)

class Document : public CDocument {
    DECLARE_DYNCREATE(Document)
};
IMPLEMENT_DYNCREATE(Document, CDocument)

class ClosingDialog : public CDialog {
public:
    ClosingDialog() : CDialog(kDialogTemplate) {}
    QImage shot;
    BOOL OnInitDialog() override
    {
        // The interval is 100 and the test's ticker adds 20 per turn to the manual clock, so five
        // turns cover it.
        SetTimer(7, 100);
        return TRUE;
    }
    void OnTimer(UINT_PTR) override
    {
        // Stopping the timer first keeps the handler from running twice. The picture has to be
        // taken before EndDialog, while the dialog is still on screen.
        KillTimer(7);
        shot = GetWidget()->grab().toImage();
        EndDialog(IDOK);
    }
};

// Has to run before the frame and the dialog are created, as both look up their template by id.
void RegisterTemplates()
{
    platform::RegisterDialogTemplate(
        kFormTemplate,
        DialogTemplate{WS_CHILD, 0, 0, 0, 90, 120, nullptr, "宋体", 9,
                       {{"STATIC", "玩家列表", 1001, WS_VISIBLE | SS_LEFT, 0, 6, 6, 80, 10},
                        {"EDIT", "你好", 1002, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0, 6, 22, 78, 12},
                        {"BUTTON", "发送", 1003, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 6, 40, 40, 14}}});
    platform::RegisterDialogTemplate(
        kDialogTemplate,
        DialogTemplate{WS_POPUP | WS_CAPTION | DS_SETFONT | DS_CENTER, 0, 0, 0, 150, 50, "提示", "宋体", 9,
                       {{"STATIC", "正在连接游戏服务器......", 1, WS_VISIBLE | SS_CENTER, 0, 5, 8, 140, 10},
                        {"BUTTON", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 55, 28, 40, 14}}});
}

TEST(Frame, FrameWithSplitterFormViewAndDialogPaintsAndCloses)
{
    RegisterTemplates();
    // Time now moves only through AdvanceManualClock, until the system clock is put back at the
    // end.
    platform::UseManualClock(0);
    CWinApp app("测试");
    app.AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(Document), RUNTIME_CLASS(MainFrame),
                                              RUNTIME_CLASS(TableView)));
    // Builds the document, the frame and its panes from the template above; the frame is then
    // reachable as the app's main window.
    app.OnFileNew();
    auto* frame = dynamic_cast<MainFrame*>(app.m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    frame->MoveWindow(0, 0, 420, 260);
    // Fits the splitter to the new frame size before any pane rectangle is compared.
    frame->RecalcLayout(TRUE);
    platform::PumpMessages();

    auto* table = dynamic_cast<TableView*>(frame->splitter.GetPane(0, 0));
    auto* side = dynamic_cast<SidePane*>(frame->splitter.GetPane(0, 1));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->label.GetWindowText(), "玩家列表");  // subclassed from the template
    CRect cell = frame->splitter.CellRect(0, 0);
    EXPECT_EQ(cell.Width(), 260);
    CRect tr;
    table->GetWindowRect(&tr);
    // The window rectangle is in screen coordinates while CellRect is relative to the splitter, so
    // it is converted first.
    frame->splitter.ScreenToClient(&tr);
    EXPECT_EQ(tr, cell);

    QImage frameShot = frame->GetWidget()->grab().toImage();
    EXPECT_GT(table->draws, 0);
    COLORREF c = 0;
    // The point (5, 50) is left of the first card at x 20 and below the title band that ends at y
    // 40, so it shows plain background.
    ASSERT_TRUE(platform::GrabClientPixels(table, 5, 50, &c));
    EXPECT_EQ(c, RGB(20, 110, 60));

    // A modal dialog over the frame, ended by its own timer.
    std::atomic<bool> done{false};
    // DoModal blocks this thread until the dialog ends, so another thread has to move the clock or
    // the timer would never come due.
    HANDLE ticker = platform::StartThread(
        [&done] {
            while (!done.load()) {
                platform::AdvanceManualClock(20);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        },
        nullptr);
    ClosingDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    done = true;
    // The thread uses done by reference, so it must have finished before that variable goes out of
    // scope.
    WaitForSingleObject(ticker, INFINITE);
    CloseHandle(ticker);
    EXPECT_TRUE(frame->IsWindowEnabled());  // the owner is enabled again

    // 20 larger than the frame picture in each direction, which leaves a margin of 10 on every
    // side.
    QImage screen(frameShot.width() + 20, frameShot.height() + 20, QImage::Format_RGB32);
    screen.fill(QColor(58, 110, 165));
    {
        // The block ends the painter before the image is saved.
        QPainter p(&screen);
        p.drawImage(10, 10, frameShot);
        if (!dlg.shot.isNull())
            p.drawImage((screen.width() - dlg.shot.width()) / 2, (screen.height() - dlg.shot.height()) / 2, dlg.shot);
    }
    ASSERT_FALSE(dlg.shot.isNull());
    EXPECT_TRUE(screen.save("frame_screenshot.png"));

    // The handle is copied first because WM_CLOSE destroys the frame, and its pointer must not be
    // used afterwards.
    HWND h = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    platform::PumpMessages();
    platform::UseSystemClock();
}

}  // namespace
