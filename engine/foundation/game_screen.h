// The software canvas of one engine instance: a 32-bit work buffer the size
// of the view, five layers of drawables, a camera over a scene that may be
// larger than the view, a background, the areas changed since the last frame
// and a memory DC through which the finished frame reaches the window.
//
// Layer 0 carries only the areas of MarkDirty; layers 1 to 4 hold drawables
// and are drawn in that order. Layers 0 to 2 scroll with the camera; 3 and 4
// are fixed to the view. Layer 4 keeps the activation stack.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/foundation/canvas_buffer.h"
#include "engine/foundation/drawable_picture.h"
#include "engine/foundation/image_data.h"
#include "engine/foundation/screen_camera.h"
#include "engine/foundation/screen_layer.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"

// Advances a frame-set player to the engine time (the world's routine).
using FrameAdvanceHook = int (*)(FrameSequencePlayer& player, uint32_t now);

struct BackgroundTile {
    uint32_t imageId = 0;
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t width = 0;
    int32_t height = 0;
    const BYTE* pixels = nullptr;  // into the picture, not owned; the grid looks the picture up by id
};

constexpr int kScreenLayers = 5;
constexpr int kBackgroundTiles = 100;
constexpr uint32_t kBackgroundPrepared = 0x1;  // keep a prepared copy of the background

class GameScreen {
public:
    GameScreen();
    virtual ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Where pictures come from (the resource registry) and who advances frame sets.
    void SetPictureLookup(PictureLookup lookup) { m_lookup = std::move(lookup); }
    void SetFrameAdvance(FrameAdvanceHook hook) { m_frameAdvance = hook; }

    // Life cycle and size.
    void Init(CDC* dc, int32_t width, int32_t height);
    void CreateSurface(CDC* dc, int32_t width, int32_t height);
    int EnsureSize(CDC* dc, int32_t width, int32_t height);
    void SetViewSize(int32_t width, int32_t height);
    void SetLayerView(int n, int32_t width, int32_t height);
    void ReleaseBuffers();

    // Frame: -1 when nothing changed (nothing drawn), 0 after a frame.
    int Render(uint32_t time, CDC* target);
    int HasPendingAreas() const;
    void SetFullRedraw(int on) { m_fullRedraw = on ? 1 : 0; }
    int SetRenderMode(int code);

    // Background.
    int SetBackgroundMode(int mode);
    int SetBackgroundColor(COLORREF colour, uint32_t flags);
    int SetBackgroundImage(uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                           uint32_t flags);
    int PrepareBackground();
    void DrawBackground(const CanvasBuffer& buffer);
    // Fills the draw state's box (or, turned, its square) with an opaque colour.
    static void FillBox(const CanvasBuffer& buffer, EntityGeometry& drawState, COLORREF colour);

    // Camera and scene.
    void SetSceneSize(int32_t width, int32_t height);
    void ClampCamera();
    void SetCamera(int32_t x, int32_t y, int redrawBackground);
    void ScrollCamera(int32_t dx, int32_t dy);
    ScreenCamera* GetCamera(ScreenCamera* out) const;
    POINT ScreenToLayer(int n, int32_t x, int32_t y) const;
    POINT LayerToScreen(int n, int32_t x, int32_t y) const;

    // Drawables, forwarded to layer n (activation to layer 4).
    int32_t AddDrawable(int n, const char* name, uint32_t tag, int32_t reserved, EntityGeometry* geometry,
                        double opacity, int32_t shown, PictureDescriptor* picture);
    void UpdateDrawable(int n, int32_t handle, int32_t shownMode, int32_t z, double opacity);
    void UpdateDrawableGeometry(int n, int32_t handle, int32_t shownMode, int32_t z, double opacity,
                                EntityGeometry* geometry);
    void RemoveDrawable(int n, int32_t handle);
    int SetDrawableHitTest(int n, int32_t handle, int32_t on);
    void ActivateDrawable(int32_t handle);
    void DeactivateDrawable(int32_t handle);
    uint32_t GetActiveDrawable() const;
    uint32_t GetTopZ(int n, int32_t all) const;
    uint32_t GetDrawableTag(int n, int32_t handle, int32_t* notFound) const;

    // Changed areas and hit test.
    void MarkDirty(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void MarkAllDirty();
    uint32_t HitTest(int32_t x, int32_t y) const;

    // State the engine core and the tests read.
    int32_t changed = 0;  // set by Render and MarkDirty; the engine core clears it
    const CanvasBuffer& Canvas() const { return m_canvas; }
    const std::vector<RECT>& DirtyRects() const { return m_rects; }
    ScreenLayer& Layer(int n) { return m_layers[n]; }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    int BackgroundMode() const { return m_backgroundMode; }
    const int32_t* RenderParams() const { return m_renderParams; }
    const std::vector<uint8_t>& Output16() const { return m_out16; }
    const std::vector<uint8_t>& Output24() const { return m_out24; }
    CDC& MemoryDc() { return m_memoryDc; }

    // The pixel conversions of 16-bit (5-6-5) and 24-bit displays.
    static uint16_t PackPixel16(uint32_t pixel);
    static uint32_t UnpackPixel16(uint16_t value);

private:
    void MergeDirtyAreas();
    void DrawLayer(int n);
    void DrawDrawable(const DrawableRecord& record, int depth = 0);
    void DrawFrameSet(FrameSequencePlayer& player, EntityGeometry& geometry, double opacity);
    void DrawTextCanvas(EntityGeometry& geometry, const TextCanvasSurface& text, double opacity);
    void DrawPointSet(const EntityGeometry& geometry, const PointSetPayload& points, double opacity);
    void DrawParticles(const ParticlePayload& particles);
    void DrawTileGrid(const CanvasBuffer& buffer);
    void DrawPreparedBackground();
    void ReadBackTarget();
    void WriteOut(HBITMAP bitmap);
    const ImageData* Find(uint32_t imageId) const { return m_lookup && imageId ? m_lookup(imageId) : nullptr; }
    void AllocateBuffers(int32_t width, int32_t height);
    static bool LayerIndex(int n) { return n >= 0 && n < kScreenLayers; }

    uint8_t m_bitsPerPixel = 32;
    uint8_t m_bytesPerPixel = 4;
    int32_t m_fullRedraw = 0;
    int32_t m_readBack = 2;
    int32_t m_renderParams[3] = {0, 0, 0};
    CBitmap m_bitmap;
    CDC m_memoryDc;
    CBitmap* m_previousBitmap = nullptr;
    std::vector<uint32_t> m_canvasPixels;
    CanvasBuffer m_canvas;
    int32_t m_backgroundMode = 4;
    std::vector<uint32_t> m_preparedPixels;
    CanvasBuffer m_prepared;
    std::vector<uint8_t> m_out16;
    std::vector<uint8_t> m_out24;
    BackgroundTile m_tiles[kBackgroundTiles];
    int32_t m_tileCount = 0;
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    int32_t m_tilesPerRow = 0;
    int32_t m_tileRows = 0;
    uint32_t m_backgroundFlags = 0;
    COLORREF m_backgroundColour = 0;
    ScreenCamera m_camera;
    ScreenLayer m_layers[kScreenLayers];
    std::vector<RECT> m_rects;
    uint32_t m_frameTime = 0;
    PictureLookup m_lookup;
    FrameAdvanceHook m_frameAdvance = nullptr;
};
