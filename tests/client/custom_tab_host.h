// A dialog holding tab strips as the advert pane's template does (a control
// of class "CCustomTabCtrl" bound by DDX), which records what the strips
// notify; and a script that runs test steps from inside a loop of the
// strip's own.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "client/custom_tab_ctrl.h"
#include "platform/base/clock.h"
#include "platform/core/message_queue.h"
#include "platform/gui/dialog.h"

inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CRect& r, std::ostream* os) { PrintTo(static_cast<const RECT&>(r), os); }
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace tabtest {

constexpr int kStripId = 1000;
constexpr int kThickness = 22;  // the template's 15 dialog units
constexpr int kOtherButtonId = 77;  // a control of the dialog besides the strips

struct Heard {
    int id;
    UINT code;
    int item;
    std::string text;
    DWORD data;
    CRect labelRect;
    CPoint point;
    DWORD selected, highlighted;
    bool operator==(const Heard& o) const { return code == o.code && item == o.item; }
};

// (code, item) pairs, the way tests state what the parent should hear.
inline std::vector<std::pair<UINT, int>> Codes(const std::vector<Heard>& heard)
{
    std::vector<std::pair<UINT, int>> out;
    for (const Heard& h : heard)
        out.emplace_back(h.code, h.item);
    return out;
}

class Host : public CDialog {
public:
    static constexpr int kMaxStrips = 6;
    CCustomTabCtrl strips[kMaxStrips];
    int count = 1;
    std::vector<Heard> heard;
    // The parent's reply to each notification (0 when unset).
    std::function<LRESULT(const Heard&)> reply;

    // One strip per style, stacked; each `length` pixels long.
    bool Make(std::vector<DWORD> styles, int length = 200, int height = 200)
    {
        count = int(styles.size());
        tmpl_ = DialogTemplate{WS_POPUP | WS_VISIBLE | DS_SETFONT, 0, 0, 0, 187, 100, "", "宋体", 9, {}};
        for (int i = 0; i < count; ++i)
            tmpl_.items.push_back(
                {CCustomTabCtrl::kClassName, "", kStripId + i, WS_CHILD | WS_VISIBLE | styles[size_t(i)], 0, 7, short(7 + 20 * i), 138, 15});
        tmpl_.items.push_back({"BUTTON", "other", kOtherButtonId, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 150, 100, 30, 14});
        if (!CreateIndirect(&tmpl_, nullptr))
            return false;
        MoveWindow(0, 0, length + 80, height);
        for (int i = 0; i < count; ++i) {
            CCustomTabCtrl& s = strips[i];
            if (!s.m_hWnd)
                return false;
            const bool vertical = (styles[size_t(i)] & TABSTYLE_VERTICAL) != 0;
            if (vertical)
                s.MoveWindow(length + 4 + 30 * (i % 2), 4, kThickness, length);
            else
                s.MoveWindow(4, 4 + 30 * i, length, kThickness);
        }
        return true;
    }
    CCustomTabCtrl& Strip(int i = 0) { return strips[i]; }

    void DoDataExchange(CDataExchange* dx) override
    {
        for (int i = 0; i < count; ++i)
            DDX_Control(dx, kStripId + i, strips[i]);
    }
    std::vector<int> commands;  // ids of WM_COMMAND from the other controls
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* n = reinterpret_cast<CustomTabNotify*>(lParam);
        if (int(wParam) < kStripId || int(wParam) >= kStripId + count)
            return CDialog::OnNotify(wParam, lParam, result);
        EXPECT_EQ(n->hdr.idFrom, UINT_PTR(wParam));
        EXPECT_EQ(n->hdr.hwndFrom, strips[wParam - kStripId].m_hWnd);
        EXPECT_LE(std::string(n->text).size(), 30u);
        heard.push_back(Heard{int(wParam), n->hdr.code, n->item, n->text, n->data, n->labelRect, n->point,
                              n->selected, n->highlighted});
        *result = reply ? reply(heard.back()) : 0;
        return TRUE;
    }

private:
    DialogTemplate tmpl_{};
};

// Steps that run one by one from the message loop that is running (the
// label editor's); a last guard ends an editor the steps left open.
class Script : public CWnd {
public:
    explicit Script(CCustomTabCtrl* guarded) : guarded_(guarded), guardedWindow_(guarded->m_hWnd)
    {
        CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
    }
    Script& Then(std::function<void()> step)
    {
        steps_.push_back(std::move(step));
        return *this;
    }
    void Start() { PostMessage(kRun); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kRun)
            return CWnd::WindowProc(message, wParam, lParam);
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            PostMessage(kRun);
        } else if (IsWindow(guardedWindow_) && guarded_->GetLabelEditor()) {
            ADD_FAILURE() << "the label editor was left open";
            guarded_->GetLabelEditor()->SetFocus();
            platform::SimulateKey(VK_ESCAPE);
        }
        return 0;
    }

private:
    static constexpr UINT kRun = WM_APP + 1;
    CCustomTabCtrl* guarded_;
    HWND guardedWindow_;  // the strip may go with its dialog
    std::deque<std::function<void()>> steps_;
};

// The width a label measures in the strip's bold font.
inline int LabelWidth(const std::string& text)
{
    LOGFONT lf{};
    ::GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&lf);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* previous = dc.SelectObject(&bold);
    CRect r(0, 0, 0, 0);
    if (!text.empty())
        dc.DrawText(text, &r, DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(previous);
    return r.Width();
}

class TabTest : public ::testing::Test {
public:
    void SetUp() override { platform::UseManualClock(100000); }
    void TearDown() override
    {
        if (host.m_hWnd)
            host.DestroyWindow();
        platform::PumpMessages();
        platform::UseSystemClock();
    }
    // The helpers act on `at` (the fixture's host unless a case made its own).
    void Click(UINT message, CPoint point, WPARAM keys = 0, int strip = 0)
    {
        platform::SimulateMouse(&at->Strip(strip), message, point, keys);
    }
    void Press(CPoint point, WPARAM keys = 0, int strip = 0)
    {
        Click(WM_LBUTTONDOWN, point, keys, strip);
        Click(WM_LBUTTONUP, point, 0, strip);
    }
    // A point inside tab i's label.
    CPoint On(int i, int strip = 0)
    {
        const CustomTabItem* item = at->Strip(strip).GetItem(i);
        return item ? CPoint(item->labelRect.CenterPoint()) : CPoint(-1, -1);
    }
    void AddTabs(const std::vector<std::string>& labels, int strip = 0)
    {
        CCustomTabCtrl& s = at->Strip(strip);
        for (const std::string& label : labels)
            s.InsertItem(s.GetItemCount(), label.c_str(), DWORD(100 + s.GetItemCount()));
    }
    Host host;
    Host* at = &host;
};

}  // namespace tabtest
