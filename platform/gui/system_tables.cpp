// System colours, metrics, the work area, the standard cursors and icons,
// as tables with the classic Windows values that tests may change.
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "platform/base/clock.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/window_types.h"

namespace {

// Indexed by the COLOR_ constants, so the order matters; an entry left out at the end would
// silently become 0, which is black.
constexpr std::array<COLORREF, COLOR_COUNT> kDefaultColours = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(49, 106, 197),
    RGB(236, 233, 216)};

// The changeable state behind the system queries, guarded by g_lock. The initial values are
// repeated in ResetSystemTables and must be kept in step with it.
struct Tables {
    std::array<COLORREF, COLOR_COUNT> colours = kDefaultColours;
    std::array<HBRUSH, COLOR_COUNT> brushes{};
    std::map<int, int> metrics;
    int dpi = 96;
    RECT workArea{0, 0, 1024, 738};
    int bitsPerPixel = 32;
    bool palette = false;
};

// Recursive because ResetSystemTables holds it while calling SetSysColorForTest, which locks it
// again.
std::recursive_mutex g_lock;
Tables& T()
{
    // Created on first use and never deleted, so it can still be read while static objects are
    // being destroyed at exit.
    static auto* t = new Tables;
    return *t;
}

// Fixed values that fit each other and the default work area: the full-screen height 719 is 738
// less the caption's 19, and the maximized size 1032 by 746 is 1024 by 738 plus a frame of 4 on
// each side. They do not follow a changed work area or an overridden metric.
int DefaultMetric(int index)
{
    switch (index) {
    case SM_CXSCREEN: return 1024;
    case SM_CYSCREEN: return 768;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return 1024;
    case SM_CYFULLSCREEN: return 719;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMAXIMIZED: return 1032;
    case SM_CYMAXIMIZED: return 746;
    default: return 0;
    }
}

}  // namespace

// An index outside the table yields 0, which cannot be told from black.
COLORREF GetSysColor(int index)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return index >= 0 && index < COLOR_COUNT ? T().colours[size_t(index)] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (index < 0 || index >= COLOR_COUNT)
        return nullptr;
    // A reference to the table slot: the brush is made on first request, and later calls return
    // the same handle.
    HBRUSH& b = T().brushes[size_t(index)];
    if (!b) {
        b = CreateSolidBrush(T().colours[size_t(index)]);
        platform::gdi::FindBrush(b)->stock = true;
    }
    return b;
}

int GetSystemMetrics(int index)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // An override set by a test wins, even when its value is 0; otherwise the built-in default
    // applies.
    auto it = T().metrics.find(index);
    return it != T().metrics.end() ? it->second : DefaultMetric(index);
}

BOOL SystemParametersInfo(UINT action, UINT, void* out, UINT)
{
    // The work area is the one query supported; for other actions the output is left untouched.
    if (action != SPI_GETWORKAREA || !out)
        return FALSE;
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    *static_cast<RECT*>(out) = T().workArea;
    return TRUE;
}

namespace platform {

void SetSysColorForTest(int index, COLORREF colour)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (index < 0 || index >= COLOR_COUNT)
        return;
    T().colours[size_t(index)] = colour;
    // A brush already handed out is recoloured in place, so handles that callers hold stay valid
    // and show the new colour.
    if (auto* b = gdi::FindBrush(T().brushes[size_t(index)]))
        b->logBrush.lbColor = colour;
}

void SetSystemMetricForTest(int index, int value)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    T().metrics[index] = value;
}

void SetScreenDpiForTest(int dpi)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    T().dpi = dpi;
}

void SetWorkAreaForTest(const RECT& area)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    T().workArea = area;
}

void ResetSystemTables()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Goes through the setter rather than copying the array, so that brushes already made return
    // to their default colours too.
    for (int i = 0; i < COLOR_COUNT; ++i)
        SetSysColorForTest(i, kDefaultColours[size_t(i)]);
    T().metrics.clear();
    T().dpi = 96;
    T().workArea = RECT{0, 0, 1024, 738};
    T().bitsPerPixel = 32;
    T().palette = false;
}

int ScreenDpi()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return T().dpi;
}

void SetScreenDepthForTest(int bitsPerPixel, bool palette)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    T().bitsPerPixel = bitsPerPixel;
    T().palette = palette;
}

int ScreenBitsPerPixel()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return T().bitsPerPixel;
}

bool ScreenHasPalette()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    return T().palette;
}

const char* CjkFontFamily() { return "WenQuanYi Micro Hei"; }

}  // namespace platform

// Cursors.
namespace {

HCURSOR g_currentCursor = nullptr;
DWORD g_cursorSetTick = 0;  // when the current cursor was set (animation time)
// Points to the function stored by SetCursorSink, null until its first call; the function itself
// may also be empty, so users test both.
std::function<void(HCURSOR)>* g_cursorSink = nullptr;

// Returns -1 for an unknown id, since 0 is a real shape, Qt's arrow.
int ShapeOf(UINT_PTR id)
{
    switch (id) {
    case IDC_ARROW_ID: return Qt::ArrowCursor;
    case IDC_IBEAM_ID: return Qt::IBeamCursor;
    case IDC_WAIT_ID: return Qt::WaitCursor;
    case IDC_CROSS_ID: return Qt::CrossCursor;
    case IDC_SIZEALL_ID: return Qt::SizeAllCursor;
    case IDC_NO_ID: return Qt::ForbiddenCursor;
    case IDC_HAND_ID: return Qt::PointingHandCursor;
    case IDC_APPSTARTING_ID: return Qt::BusyCursor;
    default: return -1;
    }
}

}  // namespace

HCURSOR LoadStandardCursorHandle(UINT_PTR id);

HCURSOR LoadStandardCursorHandle(UINT_PTR id)
{
    static std::mutex lock;
    // One handle per standard cursor, kept for the life of the program, so repeated loads compare
    // equal.
    static auto* cursors = new std::map<UINT_PTR, HCURSOR>;
    int shape = ShapeOf(id);
    if (shape < 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    HCURSOR& c = (*cursors)[id];
    if (!c) {
        platform::gdi::Icon icon;
        icon.cursor = true;
        icon.shared = true;
        // Stored one higher so that 0 can mean "not a standard cursor": the arrow, shape 0, is
        // kept as 1. ToQCursor subtracts the 1 again.
        icon.standardCursor = shape + 1;
        c = platform::gdi::AddIcon(std::move(icon));
    }
    return c;
}

HICON LoadStandardIconHandle(UINT_PTR id);

// The message-box icons, drawn by the desktop's style at the system icon
// size; shared, as the system's are. Null without a widget application.
HICON LoadStandardIconHandle(UINT_PTR id)
{
    QStyle::StandardPixmap kind;
    switch (id) {
    case IDI_HAND_ID: kind = QStyle::SP_MessageBoxCritical; break;
    case IDI_QUESTION_ID: kind = QStyle::SP_MessageBoxQuestion; break;
    case IDI_EXCLAMATION_ID: kind = QStyle::SP_MessageBoxWarning; break;
    case IDI_ASTERISK_ID: kind = QStyle::SP_MessageBoxInformation; break;
    default: return nullptr;
    }
    // A plain QCoreApplication has no widget style to draw with. The null is not cached, so a call
    // made once a QApplication exists can succeed.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    static std::mutex lock;
    static auto* icons = new std::map<UINT_PTR, HICON>;
    std::lock_guard<std::mutex> guard(lock);
    // If making the icon fails, the entry stays null and the next call tries again.
    HICON& icon = (*icons)[id];
    if (!icon) {
        // Read only when the icon is first made; a later change of the metric does not resize the
        // cached icon.
        const int size = GetSystemMetrics(SM_CXICON);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The pixmap is encoded as PNG in memory because CreateIconFromImageBytes takes the bytes
        // of an image.
        QApplication::style()->standardIcon(kind).pixmap(size, size).toImage().save(&buffer, "PNG");
        icon = CreateIconFromImageBytes(png.constData(), size_t(png.size()));
        if (platform::gdi::Icon* made = platform::gdi::FindIcon(icon))
            made->shared = true;
    }
    return icon;
}

// Shows the current animated cursor's next frame when it is due, for as
// long as that cursor stays set.
void ScheduleCursorFrame()
{
    platform::gdi::Icon* icon = platform::gdi::FindIcon(g_currentCursor);
    // A single image needs no timer, and without an application object there is no event loop to
    // run one.
    if (!icon || icon->frames.size() < 2 || !QCoreApplication::instance())
        return;
    DWORD total = 0;
    for (const auto& f : icon->frames)
        total += f.time;
    // Position within the current round of the animation; the unsigned subtraction stays right
    // when the tick count wraps. Frames without any duration leave the total at 0, which must not
    // be divided by.
    DWORD elapsed = total ? (GetTickCount() - g_cursorSetTick) % total : 0;
    DWORD wait = 0;
    for (const auto& f : icon->frames) {
        // Adds up to the end of the frame now showing. With three frames of 100 ms and 250 ms
        // elapsed, the sum stops at 300, so the next frame is due in 50 ms.
        wait += f.time;
        if (wait > elapsed)
            break;
    }
    HCURSOR shown = g_currentCursor;
    // At least 10 ms, so that frames with zero duration do not keep the event loop busy. With the
    // application as context, the callback is dropped when that object is destroyed.
    QTimer::singleShot(std::max<DWORD>(wait - elapsed, 10), QCoreApplication::instance(), [shown] {
        // Another cursor was set meanwhile, so this chain of timers ends here.
        if (g_currentCursor != shown)
            return;
        // The handle is the same as before; ToQCursor finds the new frame from the time that has
        // passed.
        if (g_cursorSink && *g_cursorSink)
            (*g_cursorSink)(shown);
        ScheduleCursorFrame();
    });
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_currentCursor;
    g_currentCursor = cursor;
    // Setting the same cursor again, as happens on repeated mouse moves, must not restart its
    // animation. The tick is stored before the sink runs, because ToQCursor counts the frames from
    // it.
    if (cursor != previous) {
        g_cursorSetTick = GetTickCount();
        ScheduleCursorFrame();
    }
    if (g_cursorSink && *g_cursorSink)
        (*g_cursorSink)(cursor);
    return previous;
}

HCURSOR GetCursor() { return g_currentCursor; }

namespace platform::gdi {
// The window layer shows the cursor on the widget under the mouse.
void SetCursorSink(std::function<void(HCURSOR)> sink)
{
    // Static, so the pointer stays valid after the call; a later call replaces the function in
    // place, and an empty one turns the display off.
    static std::function<void(HCURSOR)> stored;
    stored = std::move(sink);
    g_cursorSink = &stored;
}

QCursor ToQCursor(HCURSOR cursor)
{
    Icon* icon = FindIcon(cursor);
    // A handle that names no icon is shown as the arrow.
    if (!icon)
        return QCursor(Qt::ArrowCursor);
    if (icon->standardCursor)
        return QCursor(Qt::CursorShape(icon->standardCursor - 1));
    if (icon->frames.size() > 1) {
        // Each frame has its own hotspot, so image and hotspot are taken from the same frame.
        const Icon::Frame& f = icon->frames[AnimationFrameAt(*icon, GetTickCount() - g_cursorSetTick)];
        return QCursor(QPixmap::fromImage(f.image), f.hotspot.x(), f.hotspot.y());
    }
    return QCursor(QPixmap::fromImage(IconImage(*icon)), icon->hotspot.x(), icon->hotspot.y());
}
}  // namespace platform::gdi
