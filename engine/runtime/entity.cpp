// The entity record: construction, placement on a screen layer, redraw and
// the clean-up before the world erases it.
#include "engine/runtime/entity.h"

#include <cmath>

#include "engine/foundation/game_screen.h"
#include "engine/runtime/entity_kinds.h"

// Odd sizes round up to the larger half, and 64-bit halves keep the squares from overflowing. A 5
// by 4 entity has halves 3 and 2, so sqrt(13) = 3.61, plus 0.5, is cut to 4.
int32_t EntityRadius(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t hw = (int64_t(width) + 1) / 2;
    const int64_t hh = (int64_t(height) + 1) / 2;
    return static_cast<int32_t>(std::sqrt(double(hw * hw + hh * hh)) + 0.5);
}

Entity::Entity(uint32_t kind) : m_kind(kind), m_free(FreeRoutineForKind(kind)) {}

Entity::~Entity() { FreePicture(); }

// Starts geometry and picture afresh but leaves id, placement, parent and children as they were.
// The geometry is assigned in place, so its address stays the same for a drawable that reads it.
void Entity::Init(const char* /*name*/, int32_t x, int32_t y, int32_t width, int32_t height, double angle, int32_t z,
                  int32_t visible, double alpha)
{
    m_geometry = EntityGeometry{};
    m_geometry.x = x;
    m_geometry.y = y;
    m_geometry.z = z;
    m_geometry.angle = angle;
    m_geometry.width = width;
    m_geometry.height = height;
    m_geometry.radius = EntityRadius(width, height);
    m_visible = visible;
    m_alpha = alpha;
    FreePicture();
}

// Any kind but the plain one needs its picture first. The screen receives the addresses of the
// geometry and the picture, so both must outlive the drawable. If no drawable is made, the result
// is 0 and the entity stays unplaced.
int32_t Entity::Place(GameScreen* screen, int layer)
{
    if ((m_kind != kEntityPlain && !m_picture) || !screen)
        return 0;
    // Placed twice, the first drawable would stay on its layer pointing at
    // this entity's geometry after the entity is gone: it moves instead.
    Unplace();
    m_screen = screen;
    const int32_t handle =
        screen->AddDrawable(layer, "", uint32_t(m_id), 0, &m_geometry, m_alpha, m_visible, m_picture.get());
    if (handle) {
        m_drawable = handle;
        m_layer = layer;
        // The new drawable takes part in hit tests as the entity says.
        if (m_mouseReception)
            screen->SetDrawableHitTest(m_layer, m_drawable, m_mouseReception);
    }
    return handle;
}

// Resetting the layer to -1 is what makes IsPlaced false, so a second call removes nothing.
void Entity::Unplace()
{
    if (IsPlaced() && m_screen)
        m_screen->RemoveDrawable(m_layer, m_drawable);
    m_layer = -1;
    m_drawable = 0;
}

bool Entity::IsInView() const
{
    constexpr uint32_t both = kDrawInView | kDrawInViewMark;
    return (m_geometry.flags & both) == both;
}

// A clean entity passes on just visibility and opacity; a dirty one first brings its radius up to
// date with its size and then sends the whole geometry. An unplaced entity returns before its
// followers are reached.
void Entity::Redraw()
{
    if (!IsPlaced() || !m_screen)
        return;
    if (m_dirty) {
        m_geometry.radius = EntityRadius(m_geometry.width, m_geometry.height);
        m_screen->UpdateDrawableGeometry(m_layer, m_drawable, m_visible, 0, m_alpha, &m_geometry);
    } else {
        m_screen->UpdateDrawable(m_layer, m_drawable, m_visible, 0, m_alpha);
    }
    m_dirty = 0;
    ForFollowers(kFollowRedraw, [](Entity& child, EntityChild&) { child.Redraw(); });
}

// Unlinks in both directions, since parent and children hold raw pointers to this entity. The
// parent finds its entry by id, so the id must still be the one it was attached with.
void Entity::Release()
{
    for (EntityChild& entry : m_children)
        if (entry.child && entry.child->m_parent == this)
            entry.child->m_parent = nullptr;
    std::vector<EntityChild>().swap(m_children);
    m_childCapacity = 0;
    if (m_parent)
        m_parent->RemoveChild(m_id);
    m_parent = nullptr;
    // Off the screen before the picture goes, so that no drawable points at it.
    Unplace();
    FreePicture();
}

PictureDescriptor& Entity::MakePicture()
{
    if (!m_picture)
        m_picture = std::make_unique<PictureDescriptor>();
    return *m_picture;
}

void Entity::FreePicture()
{
    if (m_picture && m_picture->payload && m_free)
        m_free(m_picture->payload, m_picture->payloadSize);
    m_picture.reset();
    m_pictureCreated = 0;
}

PictureDescriptor& Entity::RenewPicture()
{
    PictureDescriptor& picture = MakePicture();
    if (picture.payload && m_free)
        m_free(picture.payload, picture.payloadSize);
    picture = PictureDescriptor{};
    m_pictureCreated = 0;
    return picture;
}

POINT Entity::ScreenToLayer(int32_t x, int32_t y) const
{
    if (!IsPlaced() || !m_screen)
        return POINT{x, y};
    return m_screen->ScreenToLayer(m_layer, x, y);
}

// Screen y grows downwards, so dy is flipped before the turn and flipped back after it. At 90
// degrees, a point 10 above the centre becomes one 10 to its right, which is then tested against
// the unturned rectangle.
bool EntityContainsPoint(const Entity& entity, int32_t px, int32_t py)
{
    const EntityGeometry& g = entity.Geometry();
    if (g.angle != 0.0) {
        const double r = g.angle * 3.14159 / 180.0;
        const double c = std::cos(r), s = std::sin(r);
        const double dx = double(px) - g.x, dy = double(g.y) - py;
        const double u = dx * c + dy * s;
        const double v = dy * c - dx * s;
        px = g.x + int32_t(std::lround(u));
        py = g.y - int32_t(std::lround(v));
    }
    // With x 100 and width 10 the half is 5, so 96 to 104 are inside while 95 and 105 are not. A
    // zero size contains no point.
    const int64_t hw = (int64_t(g.width) + 1) / 2, hh = (int64_t(g.height) + 1) / 2;
    return g.x - hw < px && px < g.x + hw && g.y - hh < py && py < g.y + hh;
}
