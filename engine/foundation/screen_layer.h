// One plane of the canvas: the drawables placed on it with their draw state,
// which of them the camera sees, their drawing order, the areas changed since
// the last frame, the choice of what to redraw, hit tests and, on the top
// layer, the activation stack that makes one drawable modal for the mouse.
//
// Coordinates are the layer's own: scene coordinates for the scrolling
// layers, view coordinates for the fixed ones, whose camera is the view centre.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/foundation/drawable_picture.h"
#include "engine/foundation/entity_geometry.h"
#include "engine/foundation/screen_camera.h"
#include "platform/base/win_types.h"

struct ImageData;
// Finds a registered picture by its resource id (null when there is none).
using PictureLookup = std::function<const ImageData*(uint32_t imageId)>;

struct DrawableRecord {
    int32_t handle = 0;
    uint32_t tag = 0;            // the owner's entity id
    EntityGeometry snapshot{};   // the geometry as of the last add or geometry update
    EntityGeometry* live = nullptr;  // the owner's geometry, read when drawing
    int32_t shown = 0;
    int32_t inView = 0;
    double opacity = 0.0;
    PictureDescriptor* picture = nullptr;  // the owner's; null draws nothing
};

class ScreenLayer {
public:
    // Views and camera.
    void SetView(const ScreenCamera& camera);
    void MoveCamera(const ScreenCamera& camera);
    void SetSceneRect(const RECT& rect) { m_sceneRect = rect; }
    POINT ScreenToLayer(int32_t x, int32_t y) const;
    POINT LayerToScreen(int32_t x, int32_t y) const;

    // Drawables.
    int32_t AddDrawable(uint32_t tag, EntityGeometry* geometry, double opacity, int32_t shown,
                        PictureDescriptor* picture);
    // shownMode: 1 show, 0 hide, anything else keeps.
    void UpdateDrawable(int32_t handle, int32_t z, int32_t shownMode, double opacity);
    void UpdateDrawableGeometry(int32_t handle, int32_t z, int32_t shownMode, double opacity,
                                EntityGeometry* geometry);
    void RemoveDrawable(int32_t handle);
    const DrawableRecord* FindRecord(int32_t handle) const;
    // The tag, and notFound = 1 (with tag 0) for a handle that is not registered.
    uint32_t GetTag(int32_t handle, int32_t* notFound) const;
    uint32_t GetTopZ(int32_t all) const;
    int SetHitTest(int32_t handle, int32_t on);

    // Activation.
    void Activate(int32_t handle);
    void Deactivate(int32_t handle);
    uint32_t GetActive() const;

    // Changed areas and drawing.
    void MarkArea(const EntityGeometry& geometry) { m_pending.push_back(geometry); }
    int HasDirty() const { return m_pending.empty() ? 0 : 1; }
    void DiscardDirty() { m_pending.clear(); }
    void MergeDirty(std::vector<RECT>& rects);
    void CollectDirty(const std::vector<RECT>& rects);
    void CollectAll();
    void ClearDrawList() { m_drawList.clear(); }
    const std::vector<DrawableRecord>& DrawList() const { return m_drawList; }
    uint32_t HitTest(int32_t x, int32_t y, const PictureLookup& lookup) const;

    // What the canvas and the tests look at.
    bool IsVisible(EntityGeometry& geometry) const;
    RECT AreaRect(EntityGeometry& area) const;
    const std::vector<DrawableRecord>& VisibleList() const { return m_visible; }
    const std::vector<EntityGeometry>& PendingAreas() const { return m_pending; }
    uint32_t ActiveThreshold() const { return m_activeThreshold; }
    int32_t HalfViewWidth() const { return m_halfWidth; }
    int32_t HalfViewHeight() const { return m_halfHeight; }
    int32_t CameraX() const { return m_cameraX; }
    int32_t CameraY() const { return m_cameraY; }

private:
    void Revalidate();
    void AddToVisibleList(const DrawableRecord& record);
    void RemoveFromVisibleList(int32_t handle);
    void ActivateTop();
    void FollowActive(const DrawableRecord& record, int32_t shownMode);
    bool PixelHit(int32_t px, int32_t py, const DrawableRecord& record, const PictureLookup& lookup) const;

    std::vector<DrawableRecord> m_drawList;
    int32_t m_halfWidth = 0;
    int32_t m_halfHeight = 0;
    int32_t m_cameraX = 0;
    int32_t m_cameraY = 0;
    int32_t m_viewWidth = 0;
    int32_t m_viewHeight = 0;
    int32_t m_viewRadius = 0;
    RECT m_sceneRect{0, 0, 0, 0};
    int32_t m_nextHandle = 1;
    int32_t m_activeHandle = 0;
    uint32_t m_activeThreshold = 0;
    std::map<int32_t, DrawableRecord> m_drawables;
    std::vector<DrawableRecord> m_visible;
    std::vector<EntityGeometry> m_pending;
    std::map<int32_t, uint32_t> m_hitSet;
    std::vector<int32_t> m_activation;
};
