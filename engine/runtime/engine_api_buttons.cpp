// The engine API's control factories.
#include "engine/runtime/button_frame.h"
#include "engine/runtime/text_button.h"
#include "engine/runtime/zuzo_zizo_system.h"

// Makes controls, gives them to m_world through RegisterObject and then sets them up; the world
// takes ownership, so callers must not delete the returned pointers.
BUTTONFRAME* ZuzoZizoSystem::CreateButtonFrame(int32_t slotCount, const MemArray* pieces)
{
    auto* frame = m_world.RegisterObject(std::make_unique<BUTTONFRAME>());
    frame->InitPlane(slotCount, pieces, 0);
    return frame;
}

// Registration comes before CreateAdvanced, so the world already holds the button during its
// setup.
TextButton* ZuzoZizoSystem::CreateTextButton(uint32_t code, int32_t x, int32_t y, int32_t width, int32_t height,
                                             int32_t shown)
{
    auto* button = m_world.RegisterObject(std::make_unique<TextButton>());
    button->CreateAdvanced(code, x, y, width, height, shown);
    return button;
}
