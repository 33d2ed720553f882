// Geometry, opacity and visibility of an entity, and how its children follow.
#include <cmath>
#include <limits>

#include "engine/foundation/game_screen.h"
#include "engine/runtime/entity.h"

namespace {

// RotateAbout converts degrees with this value. For an offset of 1000 pixels turned by 180 degrees
// the shortfall moves the result by less than 0.003 pixel, which rounding normally absorbs.
constexpr double kPi = 3.14159;  // the engine's pi, not the full one

int32_t RoundHalfAway(double v)
{
    const double r = std::round(v);
    // Casting a double outside the int32_t range is undefined, so both ends are clamped first. The
    // negated comparison is also true for NaN, which therefore becomes the smallest int32_t.
    if (!(r > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(r < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

int32_t TruncateToInt(double v)
{
    // Unlike RoundHalfAway, NaN gives 0 here, and the fraction is dropped towards zero: 7.9
    // becomes 7 and -7.9 becomes -7.
    if (std::isnan(v))
        return 0;
    if (v <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (v >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace

// Followers receive the step and not the target, so their offset from this entity is kept. A zero
// step leaves this entity clean but is still passed on.
void Entity::MoveBy(int32_t dx, int32_t dy)
{
    if (dx || dy) {
        m_geometry.x += dx;
        m_geometry.y += dy;
        m_dirty = 1;
    }
    ForFollowers(kFollowPosition, [&](Entity& child, EntityChild&) { child.MoveBy(dx, dy); });
}

// The difference goes through MoveBy so that followers come along: from x 10 to x 30, a following
// child at 15 ends at 35.
void Entity::MoveTo(int32_t x, int32_t y) { MoveBy(x - m_geometry.x, y - m_geometry.y); }

void Entity::RotateBy(double degrees)
{
    if (degrees != 0.0) {
        m_geometry.angle += degrees;
        m_dirty = 1;
    }
    // Rotation followers circle this entity's own position as well as turning, so the centre is
    // read once and handed to each of them.
    const int32_t cx = m_geometry.x, cy = m_geometry.y;
    ForFollowers(kFollowRotation, [&](Entity& child, EntityChild&) { child.RotateAbout(cx, cy, degrees); });
}

void Entity::SetAngle(double degrees)
{
    const double difference = degrees - m_geometry.angle;
    if (difference != 0.0)
        m_dirty = 1;
    // The angle is stored as given instead of adding the difference, so repeated calls gather no
    // rounding error. Followers still need the difference, because their own angles may be
    // different.
    m_geometry.angle = degrees;
    const int32_t cx = m_geometry.x, cy = m_geometry.y;
    ForFollowers(kFollowRotation, [&](Entity& child, EntityChild&) { child.RotateAbout(cx, cy, difference); });
}

void Entity::RotateAbout(int32_t px, int32_t py, double degrees)
{
    if (degrees != 0.0) {
        const double r = degrees * kPi / 180.0;
        const double dx = double(m_geometry.x) - px;
        // The vertical offset is taken upside down because y is subtracted again below. About (0,
        // 0), an entity at (10, 0) turned by 90 degrees lands on (0, -10).
        const double dy = double(py) - m_geometry.y;
        const int32_t x = px + RoundHalfAway(dx * std::cos(r) - dy * std::sin(r));
        const int32_t y = py - RoundHalfAway(dy * std::cos(r) + dx * std::sin(r));
        // The move comes before the turn: position followers are shifted first, then RotateBy
        // swings rotation followers about the new position. In the other order they would circle
        // the old one.
        MoveTo(x, y);
    }
    RotateBy(degrees);
}

void Entity::ChangeLayer(int32_t dz)
{
    if (dz) {
        m_geometry.z += dz;
        m_dirty = 1;
    }
    ForFollowers(kFollowZ, [&](Entity& child, EntityChild&) { child.ChangeLayer(dz); });
}

void Entity::SetLayer(int32_t z) { ChangeLayer(z - m_geometry.z); }

void Entity::BringToFront(int32_t all)
{
    if (!IsPlaced() || !m_screen)
        return;
    // The gap of 10 is added to the screen's top z. With z 3 and a top of 50 the entity goes to
    // 60, and z followers rise by the same 57, keeping their order relative to it.
    SetLayer(int32_t(m_screen->GetTopZ(m_layer, all)) + 10);
}

void Entity::ResizeBy(int32_t dw, int32_t dh)
{
    if (dw || dh) {
        m_geometry.width += dw;
        m_geometry.height += dh;
        m_dirty = 1;
    }
    ForFollowers(kFollowSize, [&](Entity& child, EntityChild&) { child.ResizeBy(dw, dh); });
}

void Entity::SetSize(int32_t width, int32_t height) { ResizeBy(width - m_geometry.width, height - m_geometry.height); }

void Entity::ScaleSize(double fx, double fy)
{
    // Each entity scales its own size and drops the fraction, so scaling down and up again can
    // lose pixels: 15 by 0.5 gives 7, and 7 by 2.0 gives 14.
    m_geometry.width = TruncateToInt(m_geometry.width * fx);
    m_geometry.height = TruncateToInt(m_geometry.height * fy);
    if (fx != 1.0 || fy != 1.0)
        m_dirty = 1;
    ForFollowers(kFollowSize, [&](Entity& child, EntityChild&) { child.ScaleSize(fx, fy); });
}

void Entity::SetAlpha(double alpha)
{
    // Opacity is handed down as an absolute value, so a follower's own earlier alpha is replaced,
    // not combined with this one.
    m_alpha = alpha;
    ForFollowers(kFollowAlpha, [&](Entity& child, EntityChild&) { child.SetAlpha(alpha); });
}

void Entity::Show()
{
    m_visible = 1;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        EntityChild& entry = m_children[i];
        if (!entry.child)
            continue;
        const bool allowed = !(entry.flags & kFollowRestricted) || HoldsChildDrawable(entry);
        if (entry.flags & kFollowVisibility) {
            if (allowed)
                entry.child->Show();
        } else if (entry.flags & kFollowHiddenMark) {
            // The mark was left by Hide and is used up here even when the child may not be shown
            // now. A hide-only child without the mark stays hidden.
            entry.flags &= ~kFollowHiddenMark;
            if (allowed)
                entry.child->Show();
        }
    }
}

void Entity::Hide()
{
    m_visible = 0;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        EntityChild& entry = m_children[i];
        if (!entry.child)
            continue;
        const bool allowed = !(entry.flags & kFollowRestricted) || HoldsChildDrawable(entry);
        if (!allowed)
            continue;
        if (entry.flags & kFollowVisibility) {
            entry.child->Hide();
        } else if ((entry.flags & kFollowHideOnly) && entry.child->m_visible) {
            // Only a child that was visible is marked, so the next Show brings back what this call
            // hid and leaves alone a child that was already hidden.
            entry.flags |= kFollowHiddenMark;
            entry.child->Hide();
        }
    }
}

void Entity::SetFlags(uint32_t flags)
{
    // This replaces the whole set, so the clip bit from SetClipRect is lost unless the caller
    // passes it again.
    m_geometry.flags = flags;
    m_dirty = 1;
}

void Entity::SetClipRect(const RECT& rect)
{
    m_geometry.clip = rect;
    m_geometry.flags |= kDrawClipRect;
    m_dirty = 1;
    ForFollowers(kFollowClip, [&](Entity& child, EntityChild&) { child.SetClipRect(rect); });
}

int Entity::SetMouseReception(int32_t on)
{
    // The wish is stored even while the entity is not on a screen. The result is the screen's
    // answer for this entity alone, or 0 when it is not placed; followers' results are dropped.
    m_mouseReception = on;
    int result = 0;
    if (IsPlaced() && m_screen)
        result = m_screen->SetDrawableHitTest(m_layer, m_drawable, on);
    ForFollowers(kFollowMouse, [&](Entity& child, EntityChild&) { child.SetMouseReception(on); });
    return result;
}
