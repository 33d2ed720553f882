// What the layer keeps per window, and the widget that shows it. Internal.
#pragma once
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/wnd.h"

namespace platform::gui {
class WindowWidget;
}

struct CWnd::State {
    HWND hwnd = nullptr;
    CWnd* object = nullptr;
    bool layerOwned = false;  // made by the layer (template controls): deleted with the window
    DWORD threadId = 0;
    QPointer<platform::gui::WindowWidget> widget;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    std::string text;
    HFONT font = nullptr;
    HICON bigIcon = nullptr, smallIcon = nullptr;
    UINT classStyle = CS_DBLCLKS;
    HCURSOR classCursor = nullptr;
    HBRUSH classBrush = nullptr;
    QRect rect;  // window rectangle: parent's client coordinates (screen for top-level)
    QRegion invalid;
    bool erase = false;
    QImage surface;  // client area
    bool trackLeave = false;
    LONG userData = 0;
    bool destroying = false;
    bool redraw = true;

    int Inset() const;  // non-client border width
    QRect ClientRect() const { return QRect(0, 0, std::max(0, rect.width() - 2 * Inset()), std::max(0, rect.height() - 2 * Inset())); }
};

namespace platform::gui {

void PlaceWidget(CWnd::State* st);
void ClearFocus();
void SetForeground(HWND hwnd);
void EnterWidgetEvent();
void LeaveWidgetEvent();
LRESULT DispatchToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Paints the window's invalid part into its surface now (WM_ERASEBKGND, WM_PAINT).
void PaintNow(CWnd::State* st);

// Finds the state of a live window (null otherwise), for the window's own
// thread: the state goes when that thread destroys the window.
CWnd::State* FindState(HWND hwnd);
// The same for any thread: the state stays alive for as long as the caller
// holds it, also when the owner destroys the window meanwhile (it then reads
// as destroying, and its handle is no window any more).
std::shared_ptr<CWnd::State> HoldState(HWND hwnd);
bool IsGuiThread();
bool HasWindowSystem();
void RaiseWidget(QWidget* w);

class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent);
    HWND hwnd() const { return m_hwnd; }
    int eventDepth = 0;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    HWND m_hwnd;
};

// Input entry points shared by the widget, the inner Qt controls and the
// simulated input of tests. The point is in global (screen) coordinates.
// Mouse input from the window system has its second downs judged as double
// clicks; the test helpers say which message they mean.
void MouseInput(HWND under, UINT message, QPoint global, WPARAM keys, bool judgeDoubleClicks = false);
// Returns true when a PreTranslateMessage took the key.
bool KeyInput(HWND target, UINT message, UINT vk, const std::string& text);
UINT VirtualKeyOf(int qtKey);
WPARAM KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// While set, mouse and key input goes nowhere but to this window and its
// children (waits that must not handle the program's input).
void SetInputOnlyFor(HWND root);

// The focus reached a control: a dialog's default push button follows it.
void FocusMovedInDialog(HWND focus);

// Runs PreTranslateMessage from the target up through its parents.
bool WalkPreTranslate(MSG* msg);

// An inner Qt control of a window (edit, combo box) routes its keys, focus
// and mouse through the window.
void AdoptInnerWidget(HWND hwnd, QWidget* inner);

}  // namespace platform::gui
