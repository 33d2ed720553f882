// The canvas: life cycle, camera and scene, drawables and changed areas.
#include "engine/foundation/game_screen.h"

#include <algorithm>

#include "engine/foundation/blit_geometry.h"

GameScreen::GameScreen()
{
    SetRenderMode(1);
    m_canvas.colourKey = kDefaultColourKey;
}

GameScreen::~GameScreen() { ReleaseBuffers(); }

// The pixel depth comes first because CreateSurface sizes the output buffers by it, and the
// background flags are cleared so that no old background is redrawn on the way. The scene starts
// as large as the view.
void GameScreen::Init(CDC* dc, int32_t width, int32_t height)
{
    const int bits = dc ? ::GetDeviceCaps(dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC, BITSPIXEL) : 32;
    m_bitsPerPixel = uint8_t(bits > 0 ? bits : 32);
    // 16 bits give 2 bytes and 32 give 4; depths below 8 still count as one byte.
    m_bytesPerPixel = uint8_t(std::max(1, m_bitsPerPixel / 8));
    for (BackgroundTile& tile : m_tiles)
        tile = BackgroundTile{};
    m_tileCount = m_tileWidth = m_tileHeight = m_tilesPerRow = m_tileRows = 0;
    m_backgroundFlags = 0;
    SetSceneSize(width, height);
    CreateSurface(dc, width, height);
    // With scene and view of equal, even size the clamp takes the extra 1 off again: for a width
    // of 800, 401 becomes 400.
    SetCamera(width / 2 + 1, height / 2 + 1, 1);
}

void GameScreen::CreateSurface(CDC* dc, int32_t width, int32_t height)
{
    // GDI does not delete a bitmap while it is selected into a device context, so the previous one
    // is put back before the context and then the bitmap go.
    if (m_memoryDc.GetSafeHdc()) {
        m_memoryDc.SelectObject(m_previousBitmap);
        m_memoryDc.DeleteDC();
    }
    m_bitmap.DeleteObject();
    m_memoryDc.CreateCompatibleDC(dc);
    m_memoryDc.SetBkMode(TRANSPARENT);
    // The bitmap gets sides of at least 1, while the view below keeps the size as given.
    m_bitmap.CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1));
    m_previousBitmap = m_memoryDc.SelectObject(&m_bitmap);
    SetViewSize(width, height);
}

// Returns 1 when the surface was rebuilt. The pixel buffers are then zeroed, so earlier canvas
// contents are gone.
int GameScreen::EnsureSize(CDC* dc, int32_t width, int32_t height)
{
    if (width == m_camera.viewWidth && height == m_camera.viewHeight)
        return 0;
    CreateSurface(dc, width, height);
    return 1;
}

void GameScreen::AllocateBuffers(int32_t width, int32_t height)
{
    const size_t pixels = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    m_canvasPixels.assign(pixels, 0);
    // The descriptor points into the vector's storage, which assign may move, so it is rebuilt
    // after every resize.
    m_canvas = CanvasBuffer{m_canvasPixels.data(), width, height, 4, kDefaultColourKey};
    m_preparedPixels.assign(pixels, 0);
    m_prepared = CanvasBuffer{m_preparedPixels.data(), width, height, 4, kDefaultColourKey};
    // Only depths of 2 and 3 bytes get an output buffer of their own here.
    if (m_bytesPerPixel == 2)
        m_out16.assign(pixels * 2, 0);
    else if (m_bytesPerPixel == 3)
        m_out24.assign(pixels * 3, 0);
}

// The order matters: the camera is clamped before the layers copy it, and the buffers are
// allocated before the background is drawn into the new m_prepared.
void GameScreen::SetViewSize(int32_t width, int32_t height)
{
    m_camera.viewWidth = width;
    m_camera.viewHeight = height;
    m_camera.halfWidth = width / 2;
    m_camera.halfHeight = height / 2;
    ClampCamera();
    for (int n = 0; n < kScreenLayers; ++n)
        SetLayerView(n, width, height);
    AllocateBuffers(width, height);
    if (m_backgroundFlags & kBackgroundPrepared)
        DrawBackground(m_prepared);
}

// Layers 0 to 2 follow the camera through the scene. Higher layers get a camera fixed at the
// middle of a scene just as large as the view, so scrolling does not move them.
void GameScreen::SetLayerView(int n, int32_t width, int32_t height)
{
    if (!LayerIndex(n))
        return;
    if (n <= 2) {
        m_layers[n].SetView(m_camera);
        return;
    }
    ScreenCamera fixed = m_camera;
    fixed.centreX = m_camera.halfWidth;
    fixed.centreY = m_camera.halfHeight;
    fixed.sceneWidth = m_camera.viewWidth;
    fixed.sceneHeight = m_camera.viewHeight;
    m_layers[n].SetView(fixed);
    m_layers[n].SetSceneRect(RECT{0, 0, width, height});
}

// Can run again after an explicit call, as the destructor does, because the context is touched
// only while it has a handle. The descriptors are reset so that they do not point at released
// pixels.
void GameScreen::ReleaseBuffers()
{
    if (m_memoryDc.GetSafeHdc()) {
        m_memoryDc.SelectObject(m_previousBitmap);
        m_memoryDc.DeleteDC();
    }
    m_previousBitmap = nullptr;
    m_bitmap.DeleteObject();
    m_canvasPixels = {};
    m_preparedPixels = {};
    m_out16 = {};
    m_out24 = {};
    m_canvas = CanvasBuffer{nullptr, 0, 0, 0, kDefaultColourKey};
    m_prepared = CanvasBuffer{};
}

int GameScreen::SetRenderMode(int code)
{
    static const struct {
        int code;
        int32_t params[3];
    } modes[] = {{0, {0, 256, 2}}, {1, {2, 512, 2}}, {2, {2, 256, 2}},
                 {4, {2, 256, 4}}, {8, {2, 256, 8}}, {4096, {1, 256, 8}}};
    // Copies the three parameters of the matching code; an unknown code leaves the current ones in
    // place. The result is 0 either way.
    for (const auto& m : modes)
        if (m.code == code)
            std::copy(m.params, m.params + 3, m_renderParams);
    return 0;
}

int GameScreen::HasPendingAreas() const
{
    for (const ScreenLayer& layer : m_layers)
        if (layer.HasDirty())
            return 1;
    return 0;
}

// Only the layers that follow the camera take the scene's size; the fixed ones get their rectangle
// from SetLayerView.
void GameScreen::SetSceneSize(int32_t width, int32_t height)
{
    m_camera.sceneWidth = width;
    m_camera.sceneHeight = height;
    ClampCamera();
    for (int n = 0; n <= 2; ++n)
        m_layers[n].SetSceneRect(RECT{0, 0, width, height});
}

// Keeps the view inside the scene on both axes. With half = 400 and scene = 1000, a centre of 900
// becomes 600.
void GameScreen::ClampCamera()
{
    auto clamp = [](int32_t& centre, int32_t half, int32_t scene) {
        if (scene < centre + half)
            centre = scene - half;
        // Checked last so that the near edge wins when the scene is smaller than the view: scene
        // 300 and half 400 give -100 first, then 400, and the view starts at 0.
        if (centre - half < 0)
            centre = half;
    };
    clamp(m_camera.centreX, m_camera.halfWidth, m_camera.sceneWidth);
    clamp(m_camera.centreY, m_camera.halfHeight, m_camera.sceneHeight);
}

// Layers receive the clamped position, not the requested one. The background is redrawn only if it
// is kept prepared and the caller asks for it.
void GameScreen::SetCamera(int32_t x, int32_t y, int redrawBackground)
{
    m_camera.centreX = x;
    m_camera.centreY = y;
    ClampCamera();
    if ((m_backgroundFlags & kBackgroundPrepared) && redrawBackground)
        DrawBackground(m_prepared);
    for (int n = 0; n <= 2; ++n)
        m_layers[n].MoveCamera(m_camera);
}

void GameScreen::ScrollCamera(int32_t dx, int32_t dy)
{
    SetCamera(m_camera.centreX + dx, m_camera.centreY + dy, 1);
}

// A null out is allowed and comes back as null.
ScreenCamera* GameScreen::GetCamera(ScreenCamera* out) const
{
    if (out)
        *out = m_camera;
    return out;
}

POINT GameScreen::ScreenToLayer(int n, int32_t x, int32_t y) const
{
    // An invalid layer number returns the point unchanged.
    return LayerIndex(n) ? m_layers[n].ScreenToLayer(x, y) : POINT{x, y};
}

POINT GameScreen::LayerToScreen(int n, int32_t x, int32_t y) const
{
    return LayerIndex(n) ? m_layers[n].LayerToScreen(x, y) : POINT{x, y};
}

// The two unnamed parameters are ignored. An invalid layer gives handle 0.
int32_t GameScreen::AddDrawable(int n, const char*, uint32_t tag, int32_t, EntityGeometry* geometry, double opacity,
                                int32_t shown, PictureDescriptor* picture)
{
    return LayerIndex(n) ? m_layers[n].AddDrawable(tag, geometry, opacity, shown, picture) : 0;
}

void GameScreen::UpdateDrawable(int n, int32_t handle, int32_t shownMode, int32_t z, double opacity)
{
    if (LayerIndex(n))
        m_layers[n].UpdateDrawable(handle, z, shownMode, opacity);
}

void GameScreen::UpdateDrawableGeometry(int n, int32_t handle, int32_t shownMode, int32_t z, double opacity,
                                        EntityGeometry* geometry)
{
    if (LayerIndex(n))
        m_layers[n].UpdateDrawableGeometry(handle, z, shownMode, opacity, geometry);
}

void GameScreen::RemoveDrawable(int n, int32_t handle)
{
    if (LayerIndex(n))
        m_layers[n].RemoveDrawable(handle);
}

int GameScreen::SetDrawableHitTest(int n, int32_t handle, int32_t on)
{
    return LayerIndex(n) ? m_layers[n].SetHitTest(handle, on) : 0;
}

// The active drawable is kept in layer 4 alone, so these three calls take no layer number.
void GameScreen::ActivateDrawable(int32_t handle) { m_layers[4].Activate(handle); }
void GameScreen::DeactivateDrawable(int32_t handle) { m_layers[4].Deactivate(handle); }
uint32_t GameScreen::GetActiveDrawable() const { return m_layers[4].GetActive(); }

uint32_t GameScreen::GetTopZ(int n, int32_t all) const
{
    // A number past the last layer gives 100000, a negative one 0.
    if (n >= kScreenLayers)
        return 100000;
    return n >= 0 ? m_layers[n].GetTopZ(all) : 0;
}

uint32_t GameScreen::GetDrawableTag(int n, int32_t handle, int32_t* notFound) const
{
    if (!LayerIndex(n)) {
        // notFound may be null; an invalid layer counts as not found.
        if (notFound)
            *notFound = 1;
        return 0;
    }
    return m_layers[n].GetTag(handle, notFound);
}

// Wraps a rectangle as a geometry block, since layer 0 collects changed areas in that form.
void GameScreen::MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    EntityGeometry area;
    // For left = 10 and right = 15 the width is 5 and the centre 10 + 3 = 13; taking the 3 off
    // again gives back 10.
    const int32_t w = right - left, h = bottom - top;
    // Centred with the half sizes the merge takes off again, so that odd
    // sizes cover the rectangle itself rather than one pixel up and left.
    area.x = area.screenX = left + (w + 1) / 2;
    area.y = area.screenY = top + (h + 1) / 2;
    area.width = w;
    area.height = h;
    area.radius = BoxRadius(w, h);
    m_layers[0].MarkArea(area);
    changed = 1;
}

void GameScreen::MarkAllDirty() { MarkDirty(0, 0, m_canvas.width, m_canvas.height); }

// Asks the layers from 4 down to 1, and the first hit wins; layer 0 is not asked. Since 0 means no
// hit, a drawable with tag 0 cannot be reported.
uint32_t GameScreen::HitTest(int32_t x, int32_t y) const
{
    for (int n = 4; n >= 1; --n)
        if (const uint32_t tag = m_layers[n].HitTest(x, y, m_lookup))
            return tag;
    return 0;
}
