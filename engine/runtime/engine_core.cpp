// The engine core's life cycle, its back buffers and the frame: render into
// the logical buffer, stretch to the device buffer when the sizes differ,
// present to the view.
#include <algorithm>
#include <cstring>

#include "engine/foundation/engine_log.h"
#include "engine/foundation/engine_system.h"
#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/engine_core_tools.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/game_frame_wnd.h"
#include "framework/game_table_view.h"

// A function-local static is built on the first call, so a static initialiser in any source file
// can fill the table.
EngineCoreTools& CoreTools()
{
    static EngineCoreTools tools;
    return tools;
}

// The bitmap is made compatible with the given DC, not with the new memory DC: a fresh memory DC
// holds a one-pixel monochrome bitmap, and a bitmap made from it would be monochrome too.
void EngineBuffer::Rebuild(CDC* compatible, int32_t width, int32_t height)
{
    Release();
    dc.CreateCompatibleDC(compatible);
    bitmap.CreateCompatibleBitmap(compatible, width, height);
    replaced = dc.SelectObject(&bitmap);
}

// GDI does not delete a bitmap that is still selected into a DC, so the replaced one goes back in
// first. Without a DC that step is skipped, which lets Rebuild start from an empty buffer.
void EngineBuffer::Release()
{
    if (HasDC()) {
        dc.SelectObject(replaced);
        dc.DeleteDC();
    }
    replaced = nullptr;
    bitmap.DeleteObject();
}

ZuzoZizoSystem::ZuzoZizoSystem() { m_world.SetCore(this); }

ZuzoZizoSystem::~ZuzoZizoSystem()
{
    // The pen has to leave the overlay DC before DeleteObject below, since GDI does not delete a
    // selected pen. After Cleanup m_replacedPen is null and this is skipped.
    if (m_overlay.HasDC() && m_replacedPen)
        m_overlay.dc.SelectObject(m_replacedPen);
    m_device.Release();
    m_overlay.Release();
    m_logical.Release();
    m_overlayPen.DeleteObject();
    m_changedArea.DeleteObject();
    m_rectArea.DeleteObject();
    // A core destroyed without its clean-up still lets the registry go, after
    // the world's entities: the registry's last release frees the managed
    // memory that their pictures use.
    if (m_holdsRegistry) {
        // Only this core's own script engine is withdrawn; a loader set by another core stays.
        if (m_scriptEngine && ResourceManager::Instance().GetScriptEngine() == m_scriptEngine)
            ResourceManager::Instance().SetScriptEngine(nullptr);
        m_world.Clear();
        ResourceManager::Instance().Release();
    }
}

void ZuzoZizoSystem::InitDefaults()
{
    m_mouseSpeed = 5;
    m_fixedLogicalSize = 0;
    m_logicalWidth = m_logicalHeight = 0;
    m_deviceWidth = m_deviceHeight = 0;
}

// Returns the registry's AddRef result, or 1 when this core already holds its reference. A second
// Init without a Cleanup takes no second reference, so the single Release in Cleanup or the
// destructor stays balanced.
int ZuzoZizoSystem::Init()
{
    Log("ZuzoZizo系统初始化开始...");
    SetWorld(&m_world);
    MouseController* mouse = m_world.RegisterObject(std::make_unique<MouseController>());
    m_world.SetMouseControllerId(mouse->GetControlId());
    CreateScriptEngine();
    SetFrameInterval(30);
    GameScreen* screen = m_world.GetScreen();
    screen->SetRenderMode(1);
    screen->SetBackgroundMode(4);
    m_pendingDeletes.clear();
    InitDefaultFont();
    int result = 1;
    if (!m_holdsRegistry) {
        result = ResourceManager::Instance().AddRef();
        m_holdsRegistry = true;
    }
    m_showFrameTime = 0;
    return result;
}

void ZuzoZizoSystem::InitDefaultFont()
{
    TextRenderer& renderer = ResourceManager::Instance().GetTextRenderer();
    renderer.SetFont(20, 400, "宋体", 0, 0);
    TextStyle style;
    renderer.GetStyle(style);
    style.wrap = 1;
    renderer.SetStyle(style);
}

void ZuzoZizoSystem::CreateScriptEngine()
{
    if (!CoreTools().createScriptEngine)
        return;
    m_scriptEngine = CoreTools().createScriptEngine(*this);
    ResourceManager::Instance().SetScriptEngine(m_scriptEngine);
}

void ZuzoZizoSystem::SetFrameInterval(int32_t ms)
{
    m_frameInterval = ms;
    m_world.SetFrameInterval(ms);
}

void ZuzoZizoSystem::Log(const char* text)
{
    if (m_logging && text)
        WriteGameLog("%s", text);
}

// The device size is stored first because BuildLogicalBuffers marks that area dirty, and the
// screen is initialised before that call because it renders the world at once. m_initialised comes
// last, so Present draws nothing until then.
void ZuzoZizoSystem::InitScreen(CDC* dc, int32_t width, int32_t height)
{
    Log("ZuzoZizo初始化屏幕...");
    m_deviceWidth = width;
    m_deviceHeight = height;
    if (m_fixedLogicalSize) {
        if (m_logicalWidth == 0 || m_logicalHeight == 0)
            Log("警告，0值初始化逻辑屏幕!");
    } else {
        m_logicalWidth = width;
        m_logicalHeight = height;
    }
    m_world.GetScreen()->Init(dc, m_logicalWidth, m_logicalHeight);
    BuildLogicalBuffers(dc, m_logicalWidth, m_logicalHeight);
    SetDeviceSize(dc, width, height);
    m_initialised = 1;
    Log("ZuzoZizo图形引擎初始化完毕...!");
}

// Returns -1 without a DC or a size, otherwise the result of a first render into the new buffer.
// On a negative result m_output stays as it was.
int ZuzoZizoSystem::BuildLogicalBuffers(CDC* dc, int32_t width, int32_t height)
{
    // A size of nothing keeps the buffers there are: there is nothing to draw.
    if (!dc || width <= 0 || height <= 0)
        return -1;
    m_logical.Rebuild(dc, width, height);
    // On a rebuild the pen is taken out of the old overlay DC before Rebuild deletes that DC, then
    // selected into the new one below. The pen itself is made once and reused.
    if (m_overlay.HasDC()) {
        m_overlay.dc.SelectObject(m_replacedPen);
    } else if (!m_overlayPen.GetSafeHandle()) {
        m_overlayPen.CreatePen(PS_SOLID, 1, RGB(39, 254, 45));
    }
    m_overlay.Rebuild(dc, width, height);
    m_overlay.dc.SetBkMode(TRANSPARENT);
    // A COLORREF keeps red in its lowest byte, so 255 is pure red.
    m_overlay.dc.SetTextColor(255);
    m_replacedPen = m_overlay.dc.SelectObject(&m_overlayPen);
    m_deviceStale = true;
    m_world.GetScreen()->MarkDirty(0, 0, m_deviceWidth, m_deviceHeight);
    const int result = m_world.Render(&m_logical.dc);
    if (result >= 0)
        m_output = &m_logical.dc;
    return result;
}

// The size is stored even when no buffer can be made: a view shrunk to nothing leaves 0 here, and
// Render then skips the stretch.
void ZuzoZizoSystem::SetDeviceSize(CDC* dc, int32_t width, int32_t height)
{
    m_deviceWidth = width;
    m_deviceHeight = height;
    if (!dc || width <= 0 || height <= 0)
        return;
    m_device.Rebuild(dc, width, height);
    m_device.dc.SetStretchBltMode(HALFTONE);
    m_deviceStale = true;
    if (m_output == &m_device.dc)
        m_output = nullptr;  // the new buffer holds no frame yet
}

// Without fixed, width and height are ignored and the logical size returns to the device's. Before
// InitScreen the call only stores the sizes.
void ZuzoZizoSystem::SetLogicalSize(CDC* dc, int32_t width, int32_t height, int32_t fixed)
{
    m_fixedLogicalSize = fixed;
    if (fixed) {
        m_logicalWidth = width;
        m_logicalHeight = height;
    } else {
        m_logicalWidth = m_deviceWidth;
        m_logicalHeight = m_deviceHeight;
    }
    if (m_initialised && dc)
        BuildLogicalBuffers(dc, m_logicalWidth, m_logicalHeight);
}

void ZuzoZizoSystem::OnResize(CDC* dc, int32_t width, int32_t height)
{
    SetDeviceSize(dc, width, height);
    if (m_fixedLogicalSize)
        return;
    m_logicalWidth = width;
    m_logicalHeight = height;
    BuildLogicalBuffers(dc, width, height);
}

// The host's timers are stopped before the world is cleared, so that no tick meets a half-cleared
// world. m_holdsRegistry is reset after the Release so that the destructor does not release again.
void ZuzoZizoSystem::Cleanup()
{
    OnCleanup();
    CGameFrameWnd* frame = GetGameFrame();
    if (auto* host = dynamic_cast<EngineHostView*>(frame ? frame->GetTableView() : nullptr))
        host->KillTimers();
    // The script engine goes with the world's controls: the registry must
    // not hand resources to it afterwards.
    if (m_scriptEngine && ResourceManager::Instance().GetScriptEngine() == m_scriptEngine)
        ResourceManager::Instance().SetScriptEngine(nullptr);
    m_scriptEngine = nullptr;
    m_world.Clear();
    if (m_holdsRegistry) {
        ResourceManager::Instance().Release();
        m_holdsRegistry = false;
    }
    if (m_overlay.HasDC() && m_replacedPen)
        m_overlay.dc.SelectObject(m_replacedPen);
    m_replacedPen = nullptr;
    // Present must not copy from a released buffer. The device buffer is kept here, so an output
    // that points to it stays.
    if (m_output == &m_logical.dc || m_output == &m_overlay.dc)
        m_output = nullptr;
    m_logical.Release();
    m_overlay.Release();
    Log("ZuzoZizo系统清理完毕...!");
}

// Renders the world and picks what Present copies: the logical or overlay buffer when the sizes
// match, the device buffer after a stretch. A hidden window gives 0 and a failed render its
// negative code, both leaving m_output unchanged.
int ZuzoZizoSystem::Render()
{
    if (!IsMainWindowVisible())
        return 0;
    const int result = m_world.Render(GetLogicalBuffer());
    if (result < 0)
        return result;
    const bool overlays = DrawOverlays() != 0;
    CDC* output = overlays ? &m_overlay.dc : &m_logical.dc;
    m_output = output;
    if (m_deviceWidth == m_logicalWidth && m_deviceHeight == m_logicalHeight)
        return result;
    if (m_deviceWidth > 0 && m_deviceHeight > 0 && m_device.HasDC()) {
        StretchToDevice(output, m_deviceStale || overlays);
        // What the overlays drew lies outside the changed areas: the next
        // stretch goes over the whole view again.
        m_deviceStale = overlays;
        m_output = &m_device.dc;
    }
    return result;
}

// Scales the frame into the device buffer, repainting only around the dirty rectangles unless the
// whole is asked for. An empty dirty list also repaints the whole.
void ZuzoZizoSystem::StretchToDevice(CDC* source, bool whole)
{
    CDC& device = m_device.dc;
    const std::vector<RECT>& changed = GetScreen()->DirtyRects();
    // Only the device pixels whose filter reaches a changed logical pixel are
    // painted again; the rest of the device buffer still holds them.
    const bool partial = !whole && !changed.empty() && m_logicalWidth > 0 && m_logicalHeight > 0;
    if (partial) {
        if (!m_changedArea.GetSafeHandle()) {
            m_changedArea.CreateRectRgn(0, 0, 0, 0);
            m_rectArea.CreateRectRgn(0, 0, 0, 0);
        }
        m_changedArea.SetRectRgn(0, 0, 0, 0);
        const auto across = [this](int64_t x) { return int32_t(x * m_deviceWidth / m_logicalWidth); };
        const auto down = [this](int64_t y) { return int32_t(y * m_deviceHeight / m_logicalHeight); };
        // Each rectangle grows by one logical pixel and then by a device margin, to cover rounding
        // and the filter's reach. From logical width 800 to device width 1200, columns 100 to 110
        // give across(99) - 1 = 147 and across(111) + 2 = 168, around the exact 150 to 165.
        for (const RECT& r : changed) {
            m_rectArea.SetRectRgn(std::max(0, across(r.left - 1) - 1), std::max(0, down(r.top - 1) - 1),
                                  std::min(m_deviceWidth, across(r.right + 1) + 2),
                                  std::min(m_deviceHeight, down(r.bottom + 1) + 2));
            m_changedArea.CombineRgn(&m_changedArea, &m_rectArea, RGN_OR);
        }
        device.SelectClipRgn(&m_changedArea);
    }
    // The blit names both full rectangles and lets the clip region limit it, so a repainted patch
    // is scaled on the same grid as its surroundings.
    device.StretchBlt(0, 0, m_deviceWidth, m_deviceHeight, source, 0, 0, m_logicalWidth, m_logicalHeight, SRCCOPY);
    // A region left selected would also clip the next whole stretch.
    if (partial)
        device.SelectClipRgn(nullptr);
}

// Copies without scaling, which is Render's work. Nothing is drawn before InitScreen or while
// m_output is null, as after a device buffer was rebuilt.
void ZuzoZizoSystem::Present(CDC* dc)
{
    if (m_initialised && m_output && dc)
        dc->BitBlt(0, 0, m_deviceWidth, m_deviceHeight, m_output, 0, 0, SRCCOPY);
}

// Reads and clears the screen's flag, so one change is reported once.
int ZuzoZizoSystem::OnAfterRender()
{
    GameScreen* screen = m_world.GetScreen();
    if (!screen->changed)
        return 0;
    screen->changed = 0;
    return 1;
}

void ZuzoZizoSystem::ShowMessageBox(PopupRecord* record)
{
    if (CoreTools().showMessageBox)
        CoreTools().showMessageBox(*this, record);
}

int ZuzoZizoSystem::OnChatCommand(const char* text)
{
    return CoreTools().chatCommand ? CoreTools().chatCommand(*this, text) : 0;
}

void ZuzoZizoSystem::ShowMessagePopup(const char* text, uint32_t flags, uint32_t duration, int32_t x, int32_t y,
                                      int32_t width, int32_t height, uint32_t firstCode, uint32_t secondCode,
                                      int32_t target)
{
    if (CoreTools().showMessagePopup)
        CoreTools().showMessagePopup(*this, text, flags, duration, x, y, width, height, firstCode, secondCode,
                                     target);
}

int ZuzoZizoSystem::DrawOverlays()
{
    if (!m_showFrameTime && !m_showDirtyAreas)
        return 0;
    return CoreTools().drawOverlays && m_overlay.HasDC() ? CoreTools().drawOverlays(*this) : 0;
}

void ZuzoZizoSystem::ResetPressedButtons(int32_t frameControlId)
{
    if (CoreTools().resetPressedButtons)
        CoreTools().resetPressedButtons(*this, frameControlId);
}
