// The engine core's message pump, its system messages 31 to 96 and the
// input that the host view passes on.
#include <cstdio>

#include "engine/foundation/game_screen.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/zuzo_zizo_system.h"
#include "framework/game_app.h"
#include "platform/gui/wnd.h"

namespace {

constexpr uint32_t kFirstSystemMessage = 31;
constexpr uint32_t kLastSystemMessage = 96;
constexpr int kSlotAction = 25;  // the event slot message 43 delivers
constexpr int32_t kEdge = 10;    // pixels from the view's border where edge scrolling starts

// v scaled from one size to another; unscaled when either size is nothing.
int32_t Scale(int32_t v, int32_t to, int32_t from)
{
    if (to == from || to <= 0 || from <= 0)
        return v;
    // The product is taken in 64 bits so that it cannot overflow, and the quotient is cut toward
    // zero. Scale(600, 800, 1200) gives 400.
    return int32_t(int64_t(v) * to / from);
}

// The call on the core's mouse controller; nothing once the world has none.
template <class Call>
void WithMouse(ZuzoZizoSystem& core, Call call)
{
    if (MouseController* mouse = core.GetMouseController())
        call(*mouse);
}

}  // namespace

// Codes 31 to 96 go to OnSystemMessage, the rest to OnEvent. A nonzero result means handled and
// drops the message's data at once; zero leaves it with the message. Music is polled once, after
// the drain.
void ZuzoZizoSystem::PumpMessages()
{
    m_world.DrainMessages([this](ControlMessage& message) {
        const bool system = message.code >= kFirstSystemMessage && message.code <= kLastSystemMessage;
        const int result = system ? OnSystemMessage(message) : OnEvent(message);
        if (result)
            message.data.Reset();
    });
    m_world.GetSoundPlayer().PollMusic();
}

// Applies codes 35 to 65 to the entity of the hovered control. A missing state, control or entity
// counts as handled, since there is nothing to act on; a code without a case returns 0 and is not
// logged.
int ZuzoZizoSystem::SystemMessageOnControl(uint32_t code, const MouseState* state)
{
    ControlRecord* record = state ? m_world.FindControl(state->hoveredControl) : nullptr;
    Entity* entity = record ? m_world.FindEntity(record->entityId) : nullptr;
    if (!entity)
        return 1;
    switch (code) {
    case 37:
    case 40:
        entity->SetAlpha(1.0);
        entity->Redraw();
        return 1;
    case 38:
        entity->SetAlpha(0.8);
        entity->Redraw();
        return 1;
    case 39:
        entity->SetAlpha(0.3);
        entity->Redraw();
        return 1;
    case 43:
        if (const ControlMessage* slot = record->GetEventSlot(kSlotAction)) {
            // A copy is posted so that the slot keeps its own message for the next time, and
            // delivery does not depend on a control that a handler may delete.
            ControlMessage copy = *slot;
            PostControlMessage(&copy, kDeliverNow);
        }
        return 1;
    // dx and dy are offsets, so the entity keeps its distance from the pointer; message 83 instead
    // moves it to the pointer's own position.
    case 45:
        entity->MoveBy(state->dx, state->dy);
        entity->Redraw();
        return 1;
    default:
        return 0;
    }
}

// The result tells PumpMessages whether to drop the data. Codes 35 to 65 are split off first; of
// the others, those without a case below, such as 31 or 96, are logged and return 1.
int ZuzoZizoSystem::OnSystemMessage(ControlMessage& message)
{
    const uint32_t code = message.code;
    const MouseState* state = message.data.As<MouseState>();
    if (code >= 35 && code <= 65)
        return SystemMessageOnControl(code, state);
    switch (code) {
    case 66:
    case 68:
    case 81:
    case 87:
        return 0;
    case 67:
        // The button frame is named by its control id.
        if (const int32_t frame = message.data.AsWord())
            ResetPressedButtons(frame);
        return 0;
    case 82:
        if (state) {
            char line[64];
            std::snprintf(line, sizeof line, "MousePoint:(%d,%d)\r\n", state->x, state->y);
            CGameApp::AddChatText(line);
            std::snprintf(line, sizeof line, "GetObject:%d\r\n", state->hoveredControl);
            CGameApp::AddChatText(line);
        }
        return 1;
    case 83:
        if (state)
            DragControlEntity(*state);
        return 1;
    case 84:
        if (MouseController* mouse = GetMouseController())
            mouse->RecheckHover();
        return 0;
    case 85:
        // The game passes a constant text: it is borrowed, never freed.
        SetCursorResource(message.data.AsText());
        return 0;
    case 86:
        if (state)
            EdgeScroll(*state);
        return 1;
    case 88:
        // Flags 1 ask for an OK button, and -1000 for x and y centres the box in the view.
        if (const char* text = message.data.AsText())
            ShowMessagePopup(text, 1, 1000, -1000, -1000, 100, 80, 0, 0, 0);
        return 1;
    case 91:
        return OnShowTip(message.data);
    case 92:
        return OnHideTip();
    case 93:
        // 93 to 95 name what goes by id: an object by its control id.
        if (ControlRecord* record = m_world.FindControl(message.data.AsWord()); record && record->object)
            record->object->DestroyThroughWorld();
        return 0;
    case 94:
        // The popup box's click slot posts this message with the box's entity id.
        if (const int32_t entity = message.data.AsWord())
            m_world.DeleteEntity(entity);
        return 0;
    case 95:
        if (m_world.FindControl(message.data.AsWord()))
            m_world.DeleteControl(message.data.AsWord());
        return 0;
    default: {
        char line[64];
        std::snprintf(line, sizeof line, "警告：一个未响应的系统回调命令:%d", int(code));
        Log(line);
        return 1;
    }
    }
}

// Puts the hovered control's entity at the pointer, after converting the point to the entity's
// layer.
void ZuzoZizoSystem::DragControlEntity(const MouseState& state)
{
    ControlRecord* record = m_world.FindControl(state.hoveredControl);
    Entity* entity = record ? m_world.FindEntity(record->entityId) : nullptr;
    if (!entity)
        return;
    const POINT at = entity->ScreenToLayer(state.x, state.y);
    entity->MoveTo(at.x, at.y);
    entity->Redraw();
}

// Scrolls the camera while the pointer is near the view's border and over a control. In a view 800
// wide, x from 791 to 800 scrolls right and x from 0 to 9 scrolls left. The axes are tested
// separately, so a corner scrolls both ways.
void ZuzoZizoSystem::EdgeScroll(const MouseState& state)
{
    if (!m_world.FindControl(state.hoveredControl))
        return;
    GameScreen* screen = m_world.GetScreen();
    ScreenCamera camera;
    screen->GetCamera(&camera);
    const int32_t w = camera.viewWidth, h = camera.viewHeight, x = state.x, y = state.y, s = m_mouseSpeed;
    // The point is logical; the cursor is placed in the view's own pixels.
    const auto cursor = [this](int32_t cx, int32_t cy) {
        // The window's origin is added after scaling because it is already in screen pixels. With
        // logical width 800 on device width 1200, a cx of 790 lands 1185 pixels right of
        // m_windowX.
        SetCursorPos(m_windowX + Scale(cx, m_deviceWidth, m_logicalWidth),
                     m_windowY + Scale(cy, m_deviceHeight, m_logicalHeight));
    };
    if (w - kEdge < x && x <= w) {
        // The cursor is put on the edge of the band, at 790 for a width of 800, where the strict
        // test w - kEdge < x fails. Each further step to the right needs another push toward the
        // border.
        cursor(w - kEdge, y);
        screen->ScrollCamera(s, 0);
    }
    if (0 <= x && x < kEdge) {
        cursor(kEdge, y);
        screen->ScrollCamera(-s, 0);
    }
    if (0 <= y && y < kEdge) {
        cursor(x, kEdge);
        screen->ScrollCamera(0, -s);
    }
    if (h - kEdge < y && y <= h) {
        cursor(x, h - kEdge);
        screen->ScrollCamera(0, s);
    }
}

// The point is scaled from the device size to the logical size, the reverse of how EdgeScroll
// places the cursor: x 600 on a device width of 1200 becomes 400 in a logical width of 800.
void ZuzoZizoSystem::OnMouseMove(UINT flags, int32_t x, int32_t y)
{
    const int32_t lx = Scale(x, m_logicalWidth, m_deviceWidth), ly = Scale(y, m_logicalHeight, m_deviceHeight);
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnMouseMove(lx, ly, flags); });
}

void ZuzoZizoSystem::OnMouseWheel(UINT flags, int32_t delta, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnMouseWheel(x, y, delta, flags); });
}

void ZuzoZizoSystem::OnMButtonUp(UINT flags, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnMButtonUp(x, y, flags); });
}

void ZuzoZizoSystem::OnMButtonDown(UINT flags, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnMButtonDown(x, y, flags); });
}

void ZuzoZizoSystem::OnLButtonUp(UINT flags, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnLButtonUp(x, y, flags); });
}

void ZuzoZizoSystem::OnLButtonDown(UINT flags, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnLButtonDown(x, y, flags); });
}

void ZuzoZizoSystem::OnRButtonUp(UINT flags, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnRButtonUp(x, y, flags); });
}

void ZuzoZizoSystem::OnRButtonDown(UINT flags, int32_t x, int32_t y)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnRButtonDown(x, y, flags); });
}

void ZuzoZizoSystem::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnKeyDown(int32_t(key), int32_t(repeat), flags); });
}

void ZuzoZizoSystem::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnKeyUp(int32_t(key), int32_t(repeat), flags); });
}

// The timer id is not looked at: a tick from any timer passed here counts.
void ZuzoZizoSystem::OnHoverTick(UINT_PTR /*timerId*/)
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnTick(); });
}

void ZuzoZizoSystem::OnMouseLeaveView()
{
    WithMouse(*this, [&](MouseController& mouse) { mouse.OnLeaveView(); });
}
