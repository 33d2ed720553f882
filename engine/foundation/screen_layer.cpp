/*
 * Tracks which drawables the camera sees, which areas need redrawing and which drawable holds the
 * mouse. Adding a drawable, changing its geometry or moving the camera runs IsVisible, then
 * updates the sorted visible list and queues changed areas. For a frame, MergeDirty turns the
 * queue into rectangles and CollectDirty picks the visible drawables that meet them. The lists
 * hold copies of the records, but every copy points to the owner's live geometry.
 */
#include "engine/foundation/screen_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/blit_geometry.h"

namespace {

constexpr uint32_t kInViewBits = kDrawInView | kDrawInViewMark;

void SetInViewBits(EntityGeometry& g, bool inView)
{
    if (inView)
        g.flags |= kInViewBits;
    else
        g.flags &= ~kInViewBits;
}

bool Meets(const RECT& a, const RECT& b)
{
    CRect r;
    return r.IntersectRect(a, b);
}

// Whether a drawable's live geometry meets a rectangle of the view.
bool GeometryMeets(const EntityGeometry& g, const RECT& rect)
{
    if (g.angle == 0.0)
        return Meets(HitBox(g.screenX, g.screenY, g.width, g.height), rect);
    return TurnedBoxMeets(g.screenX, g.screenY, g.width, g.height, g.angle, rect);
}

}  // namespace

void ScreenLayer::SetView(const ScreenCamera& camera)
{
    m_halfWidth = camera.halfWidth;
    m_halfHeight = camera.halfHeight;
    m_cameraX = camera.centreX;
    m_cameraY = camera.centreY;
    m_viewWidth = camera.viewWidth;
    m_viewHeight = camera.viewHeight;
    m_viewRadius = 0;
    // Half sizes of 400 and 300 give a radius of 500, half the view's diagonal, which IsVisible
    // uses for turned drawables. It is 0 unless both half sizes are positive.
    if (m_halfWidth > 0 && m_halfHeight > 0) {
        const double hw = (2 * m_halfWidth + 1) / 2, hh = (2 * m_halfHeight + 1) / 2;
        m_viewRadius = int32_t(std::floor(std::sqrt(hw * hw + hh * hh) + 0.5));
    }
    Revalidate();
}

void ScreenLayer::MoveCamera(const ScreenCamera& camera)
{
    m_cameraX = camera.centreX;
    m_cameraY = camera.centreY;
    Revalidate();
}

// With a half width of 400 and the camera at 1000, view x 0 is layer x 600. LayerToScreen is the
// inverse.
POINT ScreenLayer::ScreenToLayer(int32_t x, int32_t y) const
{
    return POINT{x + m_cameraX - m_halfWidth, y + m_cameraY - m_halfHeight};
}

POINT ScreenLayer::LayerToScreen(int32_t x, int32_t y) const
{
    return POINT{x + m_halfWidth - m_cameraX, y + m_halfHeight - m_cameraY};
}

// Besides answering, this stores the view position in g, which AreaRect and CollectDirty read
// later, so it has to run after a move of the drawable or the camera.
bool ScreenLayer::IsVisible(EntityGeometry& g) const
{
    const int32_t dx = g.x - m_cameraX, dy = g.y - m_cameraY;
    g.screenX = m_halfWidth + dx;
    g.screenY = m_halfHeight + dy;
    const int32_t hw = (g.width + 1) / 2, hh = (g.height + 1) / 2;
    bool in;
    // A box whose right edge lands exactly on 0 still counts as in view; one whose left edge
    // equals the view width does not.
    if (g.angle == 0.0) {
        in = !(g.screenX + hw < 0 || g.screenX - hw >= m_viewWidth || g.screenY + hh < 0 ||
               g.screenY - hh >= m_viewHeight);
    } else {
        // A turned box is tested as a circle against the view's circle: with radii 50 and 500, a
        // centre 549 away is in and one 550 away is out. This can accept a box just outside the
        // view. The squares are 64-bit so that they don't overflow.
        const int64_t reach = int64_t(g.radius) + m_viewRadius;
        in = int64_t(dx) * dx + int64_t(dy) * dy < reach * reach;
    }
    if (in && (g.flags & kDrawClipRect)) {
        if (g.angle == 0.0)
            in = Meets(HitBox(g.screenX, g.screenY, g.width, g.height), g.clip);
        else
            in = TurnedBoxMeets(g.screenX, g.screenY, g.width, g.height, g.angle, g.clip);
    }
    return in;
}

// Rebuilds visibility after a camera change. Queued areas are dropped because their view positions
// belong to the old camera, and everything now in view is queued afresh, hidden drawables
// included.
void ScreenLayer::Revalidate()
{
    m_visible.clear();
    m_pending.clear();
    for (auto& [handle, record] : m_drawables) {
        EntityGeometry& live = *record.live;
        if (IsVisible(live)) {
            record.inView = 1;
            SetInViewBits(live, true);
            // Taken before the insert, since the visible list stores a copy of the record.
            record.snapshot = live;
            if (record.shown)
                AddToVisibleList(record);
            MarkArea(live);
        } else {
            record.inView = 0;
            SetInViewBits(live, false);
        }
    }
}

// Handles start at 1, so 0 can mean failure. The layer keeps the geometry pointer, so the owner
// must keep the geometry alive until RemoveDrawable returns, which may still read it.
int32_t ScreenLayer::AddDrawable(uint32_t tag, EntityGeometry* geometry, double opacity, int32_t shown,
                                 PictureDescriptor* picture)
{
    if (!geometry)
        return 0;
    DrawableRecord record;
    record.handle = m_nextHandle++;
    record.tag = tag;
    record.inView = IsVisible(*geometry) ? 1 : 0;
    SetInViewBits(*geometry, record.inView != 0);
    record.snapshot = *geometry;
    record.live = geometry;
    record.opacity = opacity;
    record.shown = shown;
    record.picture = picture;
    m_drawables[record.handle] = record;
    if (record.inView && record.shown) {
        AddToVisibleList(record);
        MarkArea(record.snapshot);
    }
    return record.handle;
}

// The threshold follows the active drawable's own z: the callers pass 0 for
// z, which would turn the threshold into -1 and block every hit on the layer.
void ScreenLayer::FollowActive(const DrawableRecord& record, int32_t shownMode)
{
    if (record.handle != m_activeHandle)
        return;
    m_activeThreshold = uint32_t(record.live->z) - 1;
    if (shownMode == 0)
        Deactivate(record.handle);
}

void ScreenLayer::UpdateDrawable(int32_t handle, int32_t, int32_t shownMode, double opacity)
{
    auto it = m_drawables.find(handle);
    if (it == m_drawables.end())
        return;
    DrawableRecord& record = it->second;
    const int32_t shown = shownMode == 1 ? 1 : shownMode == 0 ? 0 : record.shown;
    // Marked if shown before or after the change, so that both hiding and showing cause a redraw.
    if ((shown || record.shown) && record.inView)
        MarkArea(record.snapshot);
    // The old copy is taken out and a new one inserted, because a list entry carries its own
    // opacity and its place depends on z.
    if (record.shown && record.inView)
        RemoveFromVisibleList(handle);
    record.shown = shown;
    record.opacity = opacity;
    if (record.inView && shown)
        AddToVisibleList(record);
    FollowActive(record, shownMode);
}

void ScreenLayer::UpdateDrawableGeometry(int32_t handle, int32_t, int32_t shownMode, double opacity,
                                         EntityGeometry* geometry)
{
    auto it = m_drawables.find(handle);
    if (it == m_drawables.end() || !geometry)
        return;
    DrawableRecord& record = it->second;
    const bool visible = IsVisible(*geometry);
    const int32_t shown = shownMode == 1 ? 1 : shownMode == 0 ? 0 : record.shown;
    // The old area is queued before the snapshot is overwritten: a drawable moving from x 10 to x
    // 50 needs both places redrawn.
    if (record.inView && record.shown)
        MarkArea(record.snapshot);
    if (visible && shown)
        MarkArea(*geometry);
    if (record.shown && record.inView)
        RemoveFromVisibleList(handle);
    record.shown = shown;
    record.inView = visible ? 1 : 0;
    SetInViewBits(*record.live, visible);
    record.snapshot = *geometry;
    record.opacity = opacity;
    if (visible && shown)
        AddToVisibleList(record);
    FollowActive(record, shownMode);
}

void ScreenLayer::RemoveDrawable(int32_t handle)
{
    auto it = m_drawables.find(handle);
    if (it == m_drawables.end())
        return;
    if (it->second.inView && it->second.shown) {
        MarkArea(*it->second.live);
        RemoveFromVisibleList(handle);
    }
    m_drawables.erase(it);
    m_hitSet.erase(handle);
    Deactivate(handle);
}

const DrawableRecord* ScreenLayer::FindRecord(int32_t handle) const
{
    auto it = m_drawables.find(handle);
    return it == m_drawables.end() ? nullptr : &it->second;
}

uint32_t ScreenLayer::GetTag(int32_t handle, int32_t* notFound) const
{
    const DrawableRecord* record = FindRecord(handle);
    if (notFound)
        *notFound = record ? 0 : 1;
    return record ? record->tag : 0;
}

uint32_t ScreenLayer::GetTopZ(int32_t all) const
{
    uint32_t top = 0;
    for (const auto& [handle, record] : m_drawables)
        if (all || record.shown)
            top = std::max(top, uint32_t(record.live->z));
    return top;
}

int ScreenLayer::SetHitTest(int32_t handle, int32_t on)
{
    if (!on) {
        m_hitSet.erase(handle);
        if (handle == m_activeHandle)
            m_activeHandle = 0, m_activeThreshold = 0;
        return 1;
    }
    const DrawableRecord* record = FindRecord(handle);
    if (!record)
        return 0;
    m_hitSet.emplace(handle, record->tag);
    return 1;
}

void ScreenLayer::Activate(int32_t handle)
{
    if (handle == 0) {
        m_activeHandle = 0;
        m_activeThreshold = 0;
        m_activation.clear();
        return;
    }
    if (handle == m_activeHandle || !FindRecord(handle))
        return;
    // Pulls out an earlier entry, so a handle is on the stack at most once. The active drawable
    // can't change here, as handle is not the active one.
    Deactivate(handle);
    m_activation.push_back(handle);
    m_activeHandle = handle;
    // One below its own z, because HitTest wants a strictly higher z: an active z of 5 gives 4, so
    // drawables at 5 and above still take hits.
    m_activeThreshold = uint32_t(FindRecord(handle)->live->z) - 1;
}

void ScreenLayer::ActivateTop()
{
    const DrawableRecord* top = m_activation.empty() ? nullptr : FindRecord(m_activation.back());
    if (!top) {
        m_activeHandle = 0;
        m_activeThreshold = 0;
        return;
    }
    m_activeHandle = top->handle;
    m_activeThreshold = uint32_t(top->live->z) - 1;
}

// With 3, 7, 9 on the stack and 9 active, removing 7 leaves 9 active; removing 9 next makes 3
// active.
void ScreenLayer::Deactivate(int32_t handle)
{
    auto it = std::find(m_activation.begin(), m_activation.end(), handle);
    if (it == m_activation.end())
        return;
    m_activation.erase(it);
    if (handle == m_activeHandle)
        ActivateTop();
}

uint32_t ScreenLayer::GetActive() const
{
    const DrawableRecord* record = m_activeHandle ? FindRecord(m_activeHandle) : nullptr;
    return record ? record->tag : 0;
}

void ScreenLayer::AddToVisibleList(const DrawableRecord& record)
{
    if (!record.picture || !(record.opacity > 0.0))
        return;
    const int32_t z = record.live->z;
    // Sorted by z, then by tag: between entries (z 1, tag 4) and (z 2, tag 1), a new (z 1, tag 9)
    // lands in the middle. Duplicates are not looked for, so callers first remove the old copy.
    auto at = std::find_if(m_visible.begin(), m_visible.end(), [&](const DrawableRecord& e) {
        return e.live->z > z || (e.live->z == z && e.tag > record.tag);
    });
    m_visible.insert(at, record);
}

void ScreenLayer::RemoveFromVisibleList(int32_t handle)
{
    auto it = std::find_if(m_visible.begin(), m_visible.end(),
                           [&](const DrawableRecord& e) { return e.handle == handle; });
    if (it != m_visible.end())
        m_visible.erase(it);
}

RECT ScreenLayer::AreaRect(EntityGeometry& a) const
{
    CRect r;
    if (a.angle == 0.0) {
        // Halves round up, so width 5 around x 100 spans 97 to 102, with the right edge exclusive.
        const int32_t left = a.screenX - (a.width + 1) / 2, top = a.screenY - (a.height + 1) / 2;
        r.SetRect(left, top, left + a.width, top + a.height);
    } else {
        if (a.radius < 1)
            a.radius = BoxRadius(a.width, a.height);
        r.SetRect(a.screenX - a.radius, a.screenY - a.radius, a.screenX + a.radius, a.screenY + a.radius);
    }
    if (a.flags & kDrawClipRect) {
        CRect clip(a.clip);
        clip.OffsetRect(-m_sceneRect.left, -m_sceneRect.top);
        CRect cut;
        cut.IntersectRect(r, clip);
        r = cut;
    }
    return r;
}

void ScreenLayer::MergeDirty(std::vector<RECT>& rects)
{
    for (EntityGeometry& area : m_pending) {
        const CRect r(AreaRect(area));
        bool merged = false;
        for (RECT& entry : rects) {
            CRect u;
            if (!u.UnionRect(r, entry))
                continue;
            // An area joins the first entry that contains it, lies within it or shares both edges
            // of one axis: (0,0,10,10) and (0,20,10,30) become (0,0,10,30), gap included. Other
            // unions would add corners that neither covers, so those areas stay separate. A grown
            // entry is not compared with the rest again.
            if (u == r) {
                entry = r;
            } else if (u == entry) {
            } else if ((r.left == entry.left && r.right == entry.right) ||
                       (r.top == entry.top && r.bottom == entry.bottom)) {
                entry = u;
            } else {
                continue;
            }
            merged = true;
            break;
        }
        if (!merged)
            rects.push_back(r);
    }
    m_pending.clear();
}

void ScreenLayer::CollectDirty(const std::vector<RECT>& rects)
{
    m_drawList.clear();
    for (const DrawableRecord& record : m_visible)
        for (const RECT& rect : rects)
            if (GeometryMeets(*record.live, rect)) {
                m_drawList.push_back(record);
                // One rectangle is enough; going on would list the drawable twice. The draw list
                // keeps the order of m_visible.
                break;
            }
}

void ScreenLayer::CollectAll() { m_drawList = m_visible; }
