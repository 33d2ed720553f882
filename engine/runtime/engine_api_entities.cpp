// The engine API's entities and controls: factories, showing and moving
// with the hover re-check, deletes for later, the screen and its camera,
// the mouse controller and messages.
#include "engine/foundation/game_screen.h"
#include "engine/foundation/resource_manager.h"
#include "engine/runtime/image_entity.h"
#include "engine/runtime/mouse_controller.h"
#include "engine/runtime/text_entity.h"
#include "engine/runtime/zuzo_zizo_system.h"

// Makes entities in m_world and places them on a layer of the screen, and passes screen, mouse and
// message requests on to the objects that handle them. Showing, hiding and moving change the
// entity first, then redraw it and call RecheckHoverAfter, so the hovered entity can be corrected
// even if the mouse itself stays still. Deletion is delayed: collected ids become delete actions
// instead of being freed on the spot.
Entity* ZuzoZizoSystem::CreateImageEntity(int layer, int32_t x, int32_t y, uint32_t imageId, int32_t sourceX,
                                          int32_t sourceY, int32_t width, int32_t height, uint32_t /*unused*/,
                                          const char* name, COLORREF tint)
{
    // Image id 0 is not looked up. Without a picture the given size stays as it is, even when it
    // is zero or negative.
    if (const ImageData* picture = imageId ? m_world.FindPicture(imageId) : nullptr) {
        // Each side is replaced on its own: width 0 with height 20 on a 64 by 48 picture gives 64
        // by 20.
        if (width <= 0)
            width = picture->width;
        if (height <= 0)
            height = picture->height;
    }
    Entity* entity = m_world.CreateEntity(kEntityImage, name, x, y, width, height, 0.0, 1, 0, 1.0);
    ImageEntity::SetImage(m_world, *entity, imageId, sourceX, sourceY, width, height, tint);
    entity->Place(GetScreen(), layer);
    return entity;
}

Entity* ZuzoZizoSystem::CreateEmptyEntity(int layer, const char* name)
{
    Entity* entity = m_world.CreateEntity(kEntityPlain, name, 0, 0, 0, 0, 0.0, 0, 0, 1.0);
    entity->Place(GetScreen(), layer);
    return entity;
}

Entity* ZuzoZizoSystem::CreateTextEntity(int layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                         COLORREF background, const char* name)
{
    Entity* entity = m_world.CreateEntity(kEntityText, name, x, y, width, height, 0.0, 1, 0, 1.0);
    TextEntity::CreateCanvas(*entity, width, height, 0, background);
    entity->Place(GetScreen(), layer);
    TextEntity::SetRenderer(*entity, GetTextRenderer(), 0);
    return entity;
}

Entity* ZuzoZizoSystem::CreateBlankTextEntity(int layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                              COLORREF background)
{
    return CreateTextEntity(layer, x, y, width, height, background, "");
}

ControlRecord* ZuzoZizoSystem::CreateControlForEntity(int32_t entityId, uint32_t recordFlags)
{
    return m_world.CreateControlOnEntity(entityId, recordFlags);
}

int ZuzoZizoSystem::AddChildEntity(Entity* parent, Entity* child, uint32_t followFlags)
{
    return m_world.AddChildEntity(parent, child, followFlags);
}

void ZuzoZizoSystem::RecheckHoverAfter(Entity& entity, bool shown, bool moved)
{
    MouseController* mouse = GetMouseController();
    // An entity that does not take the mouse cannot affect the hover, and without a controller
    // there is none to correct.
    if (!entity.TakesMouse() || !mouse)
        return;
    const MouseState& state = mouse->State();
    const bool inside = EntityContainsPoint(entity, state.x, state.y);
    // After a move the hover is checked if the mouse is outside the entity's new place, after
    // showing if the mouse is inside it, and after hiding if this entity was the hovered one. The
    // hidden case compares ids and does not use the position.
    const bool recheck = moved ? !inside : shown ? inside : state.hoveredEntity == entity.GetId();
    if (recheck)
        mouse->RecheckHover();
}

void ZuzoZizoSystem::ShowEntity(Entity* entity, int32_t show)
{
    if (!entity) {
        Log("物体隐藏错误，一个不存在的物体");
        return;
    }
    if (show)
        entity->Show();
    else
        entity->Hide();
    entity->Redraw();
    // This must follow Show or Hide, so that the check works on the entity's new state.
    RecheckHoverAfter(*entity, show != 0, false);
}

// True means that this entity is the hovered one after the move, not merely that the move worked;
// without a mouse controller the result is false.
bool ZuzoZizoSystem::MoveEntityTo(Entity* entity, int32_t x, int32_t y)
{
    if (!entity) {
        Log("物体移动错误，一个不存在的物体");
        return false;
    }
    entity->MoveTo(x, y);
    entity->Redraw();
    // The id is read before the re-check, so the entity is not touched again afterwards.
    const int32_t id = entity->GetId();
    RecheckHoverAfter(*entity, true, true);
    const MouseController* mouse = GetMouseController();
    return mouse && mouse->State().hoveredEntity == id;
}

bool ZuzoZizoSystem::MoveEntityBy(Entity* entity, int32_t dx, int32_t dy)
{
    // The null test is needed here as well as in MoveEntityTo, because the current position is
    // read before that call.
    if (!entity) {
        Log("物体移动错误，一个不存在的物体");
        return false;
    }
    return MoveEntityTo(entity, entity->GetX() + dx, entity->GetY() + dy);
}

void ZuzoZizoSystem::DeleteQueuedEntities()
{
    std::vector<int32_t> ids;
    // The list is emptied before the loop, so an id queued while it runs waits for the next call
    // and cannot disturb the iteration.
    ids.swap(m_pendingDeletes);
    for (const int32_t id : ids) {
        // The stop is queued for every id, but a delete action is made only if the entity can
        // still be found.
        StopEntityApplies(id, 3, kCancelFreeMessage);
        if (Entity* entity = FindEntity(id))
            ApplyDeleteEntity(entity, 0, 0, 0, MessageData{});
    }
}

int ZuzoZizoSystem::SetBackgroundImage(const ImageRef* ref)
{
    if (!ref)
        return 0;
    return GetScreen()->SetBackgroundImage(ref->imageId, ref->sourceX, ref->sourceY, ref->width, ref->height, 1);
}

void ZuzoZizoSystem::InvalidateScreen() { GetScreen()->MarkAllDirty(); }

void ZuzoZizoSystem::SetFullScreenRedraw(int32_t on) { GetScreen()->SetFullRedraw(on ? 1 : 0); }

void ZuzoZizoSystem::SetCameraPosition(int32_t x, int32_t y) { GetScreen()->SetCamera(x, y, 1); }

ScreenCamera* ZuzoZizoSystem::GetCamera(ScreenCamera* out) { return GetScreen()->GetCamera(out); }

int32_t ZuzoZizoSystem::GetViewWidth()
{
    ScreenCamera camera;
    return GetScreen()->GetCamera(&camera)->viewWidth;
}

int32_t ZuzoZizoSystem::GetViewHeight()
{
    ScreenCamera camera;
    return GetScreen()->GetCamera(&camera)->viewHeight;
}

// The cast gives null when the control with that id holds an object of another class, so callers
// must be ready for null even if the record exists.
MouseController* ZuzoZizoSystem::GetMouseControllerObject()
{
    ControlRecord* record = m_world.FindControl(m_world.GetMouseControllerId());
    return record ? dynamic_cast<MouseController*>(record->object) : nullptr;
}

MouseState* ZuzoZizoSystem::GetMouseState()
{
    MouseController* mouse = GetMouseController();
    return mouse ? mouse->GetState() : nullptr;
}

// A slot outside 0 to kEventSlots - 1 is logged and ignored; a missing controller or record is
// passed over without a log entry.
void ZuzoZizoSystem::SetMouseEventSlot(int slot, uint32_t code, int32_t target)
{
    MouseController* mouse = GetMouseController();
    if (slot < 0 || slot >= kEventSlots) {
        Log("鼠标控件设置错误，不合理的状态值");
        return;
    }
    if (mouse && mouse->GetRecord())
        mouse->GetRecord()->SetEventSlot(slot, code, target, MessageData{});
}

void ZuzoZizoSystem::SetHoverDelay(int32_t ms)
{
    if (MouseController* mouse = GetMouseController())
        mouse->SetHoverDelay(ms);
}

// The world's call takes the target first, so the arguments change places here.
int ZuzoZizoSystem::SendControlMessage(uint32_t code, MessageData data, int32_t target, int mode)
{
    return m_world.SendControlMessage(target, code, std::move(data), mode);
}

// A null message gives 0 and posts nothing.
int ZuzoZizoSystem::PostControlMessage(ControlMessage* message, int mode)
{
    return message ? m_world.PostControlMessage(*message, mode) : 0;
}
