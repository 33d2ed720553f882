// One display object of the world: a geometry block that the screen layer
// reads live, an opacity and a visibility, a picture of one of eight kinds,
// and children that follow it by their follow flags. The world creates,
// stores (by value, under its id) and destroys entities; nothing reaches the
// screen until Redraw.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/drawable_picture.h"
#include "engine/foundation/entity_geometry.h"

class GameScreen;
class Entity;

// Kind codes; the world's factory accepts exactly these.
enum : uint32_t {
    kEntityPlain = 0,
    kEntityImage = 1,
    kEntityFrameSet = 16,
    kEntityPointSet = 256,
    kEntityItemList = 512,
    kEntityBorrowed = 1024,
    kEntityText = 4096,
    kEntityParticles = 0x10000,
};

// Follow flags of a child entry: what the child does together with its parent.
enum : uint32_t {
    kFollowDelete = 0x1,        // deleted with the parent, else detached
    kFollowRotation = 0x2,      // turns about the parent's centre
    kFollowVisibility = 0x4,    // shown and hidden with the parent
    kFollowAlpha = 0x8,
    kFollowMouse = 0x10,        // mouse reception
    kFollowRedraw = 0x20,
    kFollowSize = 0x40,
    kFollowRestricted = 0x100,  // only while the recorded drawable is still the child's
    kFollowHideOnly = 0x1000,   // hidden with the parent, back only if the parent hid it
    kFollowHiddenMark = 0x2000,
    kFollowClip = 0x4000,
    kFollowZ = 0x8000,
    kFollowPosition = 0x10000,
};

struct EntityChild {
    int32_t id = 0;
    int32_t drawable = 0;  // the child's drawable when it was attached
    uint32_t flags = 0;
    Entity* child = nullptr;
};

// Frees a picture payload (payload, payload size); chosen by the kind.
using PayloadFreeRoutine = void (*)(void* payload, uint32_t size);

// trunc(sqrt(hw^2 + hh^2) + 0.5) of the integer half sizes; 0 for an empty size.
int32_t EntityRadius(int32_t width, int32_t height);

class Entity {
public:
    explicit Entity(uint32_t kind);
    // Frees the picture only: the world releases an entity (screen, parent,
    // children) before it erases it.
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    void Init(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, double angle, int32_t z,
              int32_t visible, double alpha);
    void SetId(int32_t id) { m_id = id; }

    // Placement on a screen layer.
    int32_t Place(GameScreen* screen, int layer);
    void Unplace();
    bool IsPlaced() const { return m_layer != -1; }
    bool IsInView() const;
    void Redraw();
    void Release();

    // Geometry; each marks the entity dirty when it changes something.
    void MoveBy(int32_t dx, int32_t dy);
    void MoveTo(int32_t x, int32_t y);
    void RotateBy(double degrees);
    void SetAngle(double degrees);
    void RotateAbout(int32_t px, int32_t py, double degrees);
    void ChangeLayer(int32_t dz);
    void SetLayer(int32_t z);
    int32_t GetLayer() const { return m_geometry.z; }
    void BringToFront(int32_t all);
    void ResizeBy(int32_t dw, int32_t dh);
    void SetSize(int32_t width, int32_t height);
    void ScaleSize(double fx, double fy);
    void SetAlpha(double alpha);
    double GetAlpha() const { return m_alpha; }
    void Show();
    void Hide();
    void SetFlags(uint32_t flags);
    void SetClipRect(const RECT& rect);
    int SetMouseReception(int32_t on);

    // Read-outs.
    int32_t GetId() const { return m_id; }
    uint32_t GetKind() const { return m_kind; }
    int32_t GetX() const { return m_geometry.x; }
    int32_t GetY() const { return m_geometry.y; }
    int32_t GetWidth() const { return m_geometry.width; }
    int32_t GetHeight() const { return m_geometry.height; }
    double GetAngle() const { return m_geometry.angle; }
    int32_t GetLeft() const { return m_geometry.x - (m_geometry.width + 1) / 2; }
    int32_t GetRight() const { return m_geometry.x + (m_geometry.width + 1) / 2; }
    int32_t GetTop() const { return m_geometry.y - (m_geometry.height + 1) / 2; }
    int32_t GetBottom() const { return m_geometry.y + (m_geometry.height + 1) / 2; }
    POINT GetTopLeft() const { return POINT{GetLeft(), GetTop()}; }
    EntityGeometry GetGeometry() const { return m_geometry; }
    const EntityGeometry& Geometry() const { return m_geometry; }
    int32_t GetBoundControl() const { return m_boundControl; }
    void SetBoundControl(int32_t controlId) { m_boundControl = controlId; }
    POINT ScreenToLayer(int32_t x, int32_t y) const;
    int32_t IsVisible() const { return m_visible; }
    int32_t IsDirty() const { return m_dirty; }
    int32_t TakesMouse() const { return m_mouseReception; }
    int32_t GetDrawable() const { return m_drawable; }
    int GetScreenLayer() const { return m_layer; }
    GameScreen* GetScreen() const { return m_screen; }

    // Children.
    int AddChild(Entity* child, uint32_t flags);
    int RemoveChild(int32_t childId);
    void RemoveAllChildren();
    Entity* GetChild(int index) const;
    const EntityChild* GetChildEntry(int index) const;
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    int GetChildCapacity() const { return m_childCapacity; }
    uint32_t SetChildFlags(int32_t childId, uint32_t flags);
    uint32_t ClearChildFlags(int32_t childId, uint32_t flags);
    Entity* GetParent() const { return m_parent; }
    // This entity or one of its ancestors is other.
    bool DescendsFrom(const Entity* other) const;

    // The picture, for the kinds' picture operations.
    PictureDescriptor* GetPicture() const { return m_picture.get(); }
    PictureDescriptor& MakePicture();
    // Frees the payload through the free routine, then the descriptor.
    void FreePicture();
    // Frees the payload and empties the descriptor, which stays where it is:
    // a placed entity's drawable keeps pointing at it while a kind's picture
    // operation builds the new picture.
    PictureDescriptor& RenewPicture();
    int32_t IsPictureCreated() const { return m_pictureCreated; }
    void SetPictureCreated(int32_t created) { m_pictureCreated = created; }
    void SetFreeRoutine(PayloadFreeRoutine routine) { m_free = routine; }
    PayloadFreeRoutine GetFreeRoutine() const { return m_free; }
    void MarkDirty() { m_dirty = 1; }

private:
    // The recorded drawable of a restricted entry is still the child's.
    bool HoldsChildDrawable(const EntityChild& entry) const;
    template <class Op>
    void ForFollowers(uint32_t flag, Op op);

    int32_t m_id = 0;
    int32_t m_drawable = 0;
    int m_layer = -1;
    int32_t m_boundControl = 0;
    std::unique_ptr<PictureDescriptor> m_picture;
    Entity* m_parent = nullptr;
    std::vector<EntityChild> m_children;
    GameScreen* m_screen = nullptr;
    int32_t m_pictureCreated = 0;
    uint32_t m_kind = kEntityPlain;
    EntityGeometry m_geometry{};
    int32_t m_visible = 0;
    double m_alpha = 1.0;
    int32_t m_dirty = 0;
    int32_t m_mouseReception = 0;
    int m_childCapacity = 0;
    PayloadFreeRoutine m_free = nullptr;
};

template <class Op>
void Entity::ForFollowers(uint32_t flag, Op op)
{
    // Children do not change this list while they follow: their own
    // operations only walk their own children.
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        EntityChild& entry = m_children[i];
        if (!(entry.flags & flag) || !entry.child)
            continue;
        if ((entry.flags & kFollowRestricted) && !HoldsChildDrawable(entry))
            continue;
        op(*entry.child, entry);
    }
}

// The hover hit test of controls and buttons: the point, turned into the
// entity's frame, lies strictly inside its rectangle.
bool EntityContainsPoint(const Entity& entity, int32_t px, int32_t py);
