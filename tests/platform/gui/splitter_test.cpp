// The static splitter's layout (ideal and minimum sizes, gaps, border, edge
// growth of bordered panes) and its bar-drawing hook.
#include <gtest/gtest.h>

#include "platform/core/message_queue.h"
#include "platform/gui/splitter.h"

namespace {

// CreateView is given a runtime class and makes the view itself, so the panes need the dynamic
// creation macros.
class PlainView : public CView {
    DECLARE_DYNCREATE(PlainView)
};
IMPLEMENT_DYNCREATE(PlainView, CView)

class EdgedView : public CView {
    DECLARE_DYNCREATE(EdgedView)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // The style is added before the base class sees the structure, so the window is created
        // with its edge.
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        return CView::PreCreateWindow(cs);
    }
};
IMPLEMENT_DYNCREATE(EdgedView, CView)

class RecordingSplitter : public CSplitterWnd {
public:
    std::vector<std::pair<ESplitType, CRect>> drawn;
    void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) override
    {
        // The framework also calls this hook without a device context, to invalidate and not to
        // draw. Such calls are passed on but not recorded.
        if (dc)
            drawn.emplace_back(type, CRect(rect));
        CSplitterWnd::OnDrawSplitter(dc, type, rect);
    }
};

// Window rectangles are in screen coordinates; converting them to the splitter's client area makes
// them comparable with CellRect.
CRect PaneRect(CSplitterWnd& s, int row, int col)
{
    CRect r;
    s.GetPane(row, col)->GetWindowRect(&r);
    s.ScreenToClient(&r);
    return r;
}

class SplitterTest : public ::testing::Test {
protected:
    CWnd frame;
    void SetUp() override
    {
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "f", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        frame.DestroyWindow();
        platform::PumpMessages();
    }
};

TEST_F(SplitterTest, ColumnsTakeTheirIdealSizesAndTheLastTakesTheRest)
{
    RecordingSplitter s;
    ASSERT_TRUE(s.CreateStatic(&frame, 1, 3));
    CCreateContext context;
    ASSERT_TRUE(s.CreateView(0, 0, RUNTIME_CLASS(PlainView), CSize(100, 10), &context));
    ASSERT_TRUE(s.CreateView(0, 1, RUNTIME_CLASS(EdgedView), CSize(50, 10), &context));
    ASSERT_TRUE(s.CreateView(0, 2, RUNTIME_CLASS(PlainView), CSize(10, 10), &context));
    s.MoveWindow(0, 0, 400, 300);
    s.RecalcLayout();
    // Border 2, gap 7 (the defaults).
    EXPECT_EQ(s.CellRect(0, 0), CRect(2, 2, 102, 298));
    // Each column starts one gap after the last: 102 + 7 = 109, and 159 + 7 = 166.
    EXPECT_EQ(s.CellRect(0, 1), CRect(109, 2, 159, 298));
    // The last column ignores its ideal width of 10 and runs to the border, 400 - 2 = 398.
    EXPECT_EQ(s.CellRect(0, 2), CRect(166, 2, 398, 298));
    EXPECT_EQ(PaneRect(s, 0, 0), s.CellRect(0, 0));
    CRect edged = s.CellRect(0, 1);
    edged.InflateRect(2, 2);  // a pane with a client edge covers the border
    EXPECT_EQ(PaneRect(s, 0, 1), edged);

    // Drawing done during creation and layout is forgotten, so one full repaint is counted.
    s.drawn.clear();
    s.Invalidate();
    s.UpdateWindow();
    int bars = 0, borders = 0;
    for (auto& [type, rect] : s.drawn) {
        bars += type == CSplitterWnd::splitBar;
        borders += type == CSplitterWnd::splitBorder;
    }
    // Three columns have two gaps between them, and a border is drawn for each of the three panes.
    EXPECT_EQ(bars, 2);
    EXPECT_EQ(borders, 3);
}

TEST_F(SplitterTest, AttributesChangeTheLayoutAndSmallRowsVanish)
{
    CSplitterWnd s;
    // The attributes are set before the splitter is created and laid out.
    s.m_cxBorder = s.m_cyBorder = 1;
    s.m_cxSplitterGap = s.m_cySplitterGap = 5;
    ASSERT_TRUE(s.CreateStatic(&frame, 3, 1));
    CCreateContext context;
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(s.CreateView(row, 0, RUNTIME_CLASS(PlainView), CSize(10, 50), &context));
    s.SetRowInfo(1, 30, 40);  // ideal below the minimum: hidden
    s.MoveWindow(0, 0, 200, 200);
    s.RecalcLayout();
    EXPECT_EQ(s.CellRect(0, 0), CRect(1, 1, 199, 51));
    EXPECT_EQ(s.CellRect(1, 0).Height(), 0);
    // The hidden row keeps both its gaps: 51 + 5 + 0 + 5 = 61.
    EXPECT_EQ(s.CellRect(2, 0), CRect(1, 61, 199, 199));
    int current = 0, minimum = 0;
    s.GetRowInfo(2, current, minimum);
    // The current size is the one the layout gave, 199 - 61, and not the ideal 50 passed to
    // CreateView.
    EXPECT_EQ(current, 138);
}

}  // namespace
