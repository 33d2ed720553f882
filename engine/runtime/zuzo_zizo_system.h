// The engine core: one object per engine that owns the world, the back
// buffers into which the world is rendered and stretched to the view, drains
// the engine's message queue, answers the system messages 31 to 96 and is the
// facade through which a game builds and animates its scene. A game derives
// one class from it and overrides the hooks; the host view calls the core
// from its window messages. The core makes no windows or timers itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/screen_camera.h"
#include "engine/runtime/apply.h"
#include "engine/runtime/engine_object.h"
#include "engine/runtime/entity_manager.h"
#include "engine/runtime/image_ref.h"
#include "platform/gui/dc.h"
#include "platform/gui/gdi.h"

class BUTTONFRAME;
class GameScreen;
class MouseController;
class ScriptLoader;
class TextButton;
class TextRenderer;
struct ImageData;
struct MouseState;
struct PopupRecord;

// Methods that report completion return this; 0 means failure.
constexpr int kEngineDone = 999999;

// A memory DC with a bitmap of its own selected (the one it replaced kept
// to be put back).
struct EngineBuffer {
    CDC dc;
    CBitmap bitmap;
    CBitmap* replaced = nullptr;
    bool HasDC() const { return dc.GetSafeHdc() != nullptr; }
    // A new DC compatible with dc and a width x height bitmap.
    void Rebuild(CDC* compatible, int32_t width, int32_t height);
    // The bitmap put back and deleted, the DC deleted.
    void Release();
};

class ZuzoZizoSystem : public EngineObject {
public:
    ZuzoZizoSystem();
    ~ZuzoZizoSystem() override;

    // Hooks, in the order of the engine core's operations.
    virtual int OnInit() { return 1; }  // 0 refuses the attach
    virtual void InitDefaults();
    virtual void OnSetup() {}
    virtual void OnScreenReady() {}
    virtual void OnLoadResources() {}
    virtual void OnGlobalInit() {}
    virtual void OnStart() {}
    virtual void OnTimer(UINT_PTR /*timerId*/) {}
    // A message without target that is no system message (the game's
    // events). Its data is freed after it returns unless the hook took it.
    virtual int OnEvent(ControlMessage& /*message*/) { return 1; }
    virtual void OnCleanup() {}
    virtual void OnLayout() {}
    virtual void OnBeforeRender() {}
    virtual void InitDefaultFont();
    virtual void ShowMessageBox(PopupRecord* record);
    virtual int OnChatCommand(const char* text);
    virtual void OnMouseLeaveView();
    virtual void OnMouseEnterView() {}
    virtual void OnResize(CDC* dc, int32_t width, int32_t height);
    virtual void OnDrawOverlay() {}
    virtual void OnEffectCommand() {}
    virtual int OnShowTip(const MessageData& /*data*/) { return 0; }
    virtual int OnHideTip() { return 0; }
    virtual void CreateScriptEngine();
    // 1 once after each frame in which the screen changed, else 0.
    virtual int OnAfterRender();
    // Moves come in view pixels and are taken to logical ones; every other
    // input acts on the point of the last move.
    virtual void OnMouseMove(UINT flags, int32_t x, int32_t y);
    virtual void OnMouseWheel(UINT flags, int32_t delta, int32_t x, int32_t y);
    virtual void OnMButtonUp(UINT flags, int32_t x, int32_t y);
    virtual void OnMButtonDown(UINT flags, int32_t x, int32_t y);
    virtual void OnLButtonUp(UINT flags, int32_t x, int32_t y);
    virtual void OnLButtonDown(UINT flags, int32_t x, int32_t y);
    virtual void OnRButtonUp(UINT flags, int32_t x, int32_t y);
    virtual void OnRButtonDown(UINT flags, int32_t x, int32_t y);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnHoverTick(UINT_PTR timerId);

    // Life cycle.
    int Init();
    void InitScreen(CDC* dc, int32_t width, int32_t height);
    void SetDeviceSize(CDC* dc, int32_t width, int32_t height);
    void SetLogicalSize(CDC* dc, int32_t width, int32_t height, int32_t fixed);
    void Cleanup();

    // Frames and messages.
    void PumpMessages();
    // Nonzero: the message's data may go (owned data goes with the message).
    int OnSystemMessage(ControlMessage& message);
    bool FrameDue() { return m_world.IsFrameDue(); }
    // 0 with nothing drawn (hidden main window), negative when the screen had
    // no change (the output stays the last frame).
    int Render();
    void Present(CDC* dc);
    void SetFrameInterval(int32_t ms);
    void Log(const char* text);
    void DragControlEntity(const MouseState& state);
    void EdgeScroll(const MouseState& state);

    // The tools built beside the core (see engine_core_tools.h).
    void ShowMessagePopup(const char* text, uint32_t flags, uint32_t duration, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t firstCode, uint32_t secondCode, int32_t target);
    int DrawOverlays();
    void ResetPressedButtons(int32_t frameControlId);

    // Entity factories: new entities are hidden, alpha 1.0, on the screen
    // layer given (0 to 4); the caller shows them.
    Entity* CreateImageEntity(int layer, int32_t x, int32_t y, uint32_t imageId, int32_t sourceX, int32_t sourceY,
                              int32_t width, int32_t height, uint32_t unused, const char* name, COLORREF tint);
    Entity* CreateEmptyEntity(int layer, const char* name);
    Entity* CreateTextEntity(int layer, int32_t x, int32_t y, int32_t width, int32_t height, COLORREF background,
                             const char* name);
    Entity* CreateBlankTextEntity(int layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                  COLORREF background);
    // A frame-set entity playing every frame of the picture, with its Apply;
    // null for an id without a picture.
    Entity* CreateAnimationEntity(int layer, int32_t x, int32_t y, uint32_t imageId, uint32_t chain,
                                  uint32_t applyFlags, uint32_t holdId, const char* name);
    ControlRecord* CreateControlForEntity(int32_t entityId, uint32_t recordFlags);
    // Controls registered with the world: a button frame of slotCount slots
    // (drawn from the three pieces when given) and a text button whose
    // click goes to the engine core.
    BUTTONFRAME* CreateButtonFrame(int32_t slotCount, const MemArray* pieces);
    TextButton* CreateTextButton(uint32_t code, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t shown);
    int AddChildEntity(Entity* parent, Entity* child, uint32_t followFlags);
    Entity* FindEntity(int32_t entityId) { return m_world.FindEntity(entityId); }

    // Show and move, each with the hover re-check; the moves return whether
    // the entity is the one under the pointer afterwards.
    void ShowEntity(Entity* entity, int32_t show);
    bool MoveEntityTo(Entity* entity, int32_t x, int32_t y);
    bool MoveEntityBy(Entity* entity, int32_t dx, int32_t dy);

    // Entities to delete later, each one frame interval after the call.
    void QueueEntityDelete(int32_t entityId) { m_pendingDeletes.push_back(entityId); }
    void DeleteQueuedEntities();
    const std::vector<int32_t>& PendingDeletes() const { return m_pendingDeletes; }

    // Screen, background, camera.
    GameScreen* GetScreen() { return m_world.GetScreen(); }
    int SetBackgroundImage(const ImageRef* ref);
    void InvalidateScreen();
    void SetFullScreenRedraw(int32_t on);
    void SetCameraPosition(int32_t x, int32_t y);
    ScreenCamera* GetCamera(ScreenCamera* out);
    int32_t GetViewWidth();
    int32_t GetViewHeight();

    // Mouse controller (found through the world: clearing the world ends it).
    MouseController* GetMouseController() { return m_world.GetMouseController(); }
    MouseController* GetMouseControllerObject();
    MouseState* GetMouseState();
    void SetMouseEventSlot(int slot, uint32_t code, int32_t target);
    void SetHoverDelay(int32_t ms);

    // Messages.
    int SendControlMessage(uint32_t code, MessageData data, int32_t target, int mode);
    int PostControlMessage(ControlMessage* message, int mode);

    // Resources.
    int SetResourceFolder(const char* subFolder);
    uint32_t LoadImagePackage(const char* file, int32_t loadNow, const char* name, COLORREF colourKey,
                              int pathMode);
    uint32_t RegisterImage(const char* file, const char* name, uint32_t unused, int pathMode);
    void LoadFolderPackages(const char* folder, int32_t loadNow);
    int LoadPalette(const char* file, int pathMode);
    void LoadCursorFile(const char* file, const char* name, int pathMode);
    ImageRef GetImageRef(uint32_t imageId, int32_t frame);
    ImageRef GetImageRefByName(const char* name, int32_t frame);
    ImageData* GetImageData(uint32_t imageId);
    MemArray* NewMemArray(int32_t growthStep);
    void* NewManagedBlock(int32_t size, void (*freeRoutine)(void*), uint32_t unused);
    TextRenderer* GetTextRenderer();
    ScriptLoader* GetScriptEngine();

    // Pictures drawn into a text entity's canvas; 999999 when drawn.
    int DrawImageOnEntity(int32_t entityId, int32_t left, int32_t top, int32_t width, int32_t height,
                          uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                          int32_t sourceHeight, uint32_t unused, double angle, double alpha, COLORREF tint,
                          uint32_t unused2);
    int DrawImageOnEntityCentred(int32_t entityId, int32_t x, int32_t y, int32_t width, int32_t height,
                                 uint32_t imageId, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                 int32_t sourceHeight, uint32_t unused, double angle, double alpha, COLORREF tint,
                                 uint32_t unused2);

    // Timed actions: each returns the new Apply id, 0 when refused (no
    // entity, or one that is not placed on a screen layer).
    uint32_t ApplyMoveTo(Entity* entity, uint32_t chain, int32_t x, int32_t y, double speed, int32_t period,
                         uint32_t code, MessageData data, int32_t target);
    uint32_t ApplyTimer(int32_t delay, uint32_t code, MessageData data, int32_t target, uint32_t chain);
    uint32_t ApplyWait(int32_t period, uint32_t code, MessageData data, int32_t target, uint32_t chain);
    uint32_t ApplyFrameAnimation(Entity* entity, int32_t mode, int32_t count, int32_t startFrame, uint32_t chain,
                                 uint32_t code, MessageData data, int32_t target);
    uint32_t ApplyDeleteEntity(Entity* entity, uint32_t chain, int32_t target, uint32_t code, MessageData data);
    uint32_t ApplyShow(Entity* entity, int32_t show, uint32_t chain, int32_t period, uint32_t code,
                       MessageData data, int32_t deleteAfter);
    uint32_t ApplyFade(Entity* entity, double step, double targetAlpha, uint32_t chain, int32_t period,
                       uint32_t code, MessageData data, int32_t deleteAfter, int32_t target);
    uint32_t ApplyResize(Entity* entity, int32_t width, int32_t height, int32_t targetWidth, int32_t targetHeight,
                         int32_t widthStep, int32_t heightStep, uint32_t chain, int32_t period, uint32_t code,
                         MessageData data, int32_t target);
    uint32_t ApplyRotate(Entity* entity, double step, double acceleration, double targetAngle, uint32_t chain,
                         int32_t period, uint32_t code, MessageData data, int32_t target);

    // Sequences, stops and holds: each queues a command for the next tick.
    uint32_t BeginSequence();
    int NextSequenceStep();
    int EndSequence();
    void PlaySequence(uint32_t eventId);
    void StopEntityApplies(int32_t entityId, int32_t level, int mode);
    int HoldApply(uint32_t applyId, uint32_t holdId);
    uint32_t NewEventId() { return m_world.NewEventId(); }
    uint32_t NewEvent() { return m_world.NewEvent(); }
    uint32_t AddApply(int32_t entityId, ApplyParams params, ApplyCallback action, uint32_t chainId, uint32_t flags,
                      uint32_t holdId, int32_t cancelLevel);
    uint32_t AddApplyFields(int32_t entityId, ApplyParams params, ApplyCallback action, uint32_t chainId,
                            uint32_t flags, uint32_t holdId, int32_t cancelLevel);

    // State the host view, the tools and the game read and keep.
    EntityManager& World() { return m_world; }
    int32_t IsInitialised() const { return m_initialised; }
    int32_t IsLogging() const { return m_logging; }
    void SetLogging(int32_t on) { m_logging = on; }
    int32_t GetShowFrameTime() const { return m_showFrameTime; }
    void SetShowFps(int32_t on) { m_showFrameTime = on; }
    int32_t GetShowDirtyAreas() const { return m_showDirtyAreas; }
    void SetShowDirtyAreas(int32_t on) { m_showDirtyAreas = on; }
    int32_t GetMouseSpeed() const { return m_mouseSpeed; }
    void SetMouseSpeed(int32_t pixels) { m_mouseSpeed = pixels; }
    int32_t IsLogicalSizeFixed() const { return m_fixedLogicalSize; }
    int32_t GetLogicalWidth() const { return m_logicalWidth; }
    int32_t GetLogicalHeight() const { return m_logicalHeight; }
    int32_t GetDeviceWidth() const { return m_deviceWidth; }
    int32_t GetDeviceHeight() const { return m_deviceHeight; }
    POINT GetWindowOrigin() const { return POINT{m_windowX, m_windowY}; }
    void SetWindowOrigin(int32_t x, int32_t y) { m_windowX = x, m_windowY = y; }
    int32_t GetAverageFrameTime() const { return m_averageFrameTime; }
    void SetAverageFrameTime(int32_t ms) { m_averageFrameTime = ms; }
    int32_t GetFrameInterval() const { return m_frameInterval; }
    CDC* GetLogicalBuffer() { return m_logical.HasDC() ? &m_logical.dc : nullptr; }
    CDC* GetOverlayBuffer() { return m_overlay.HasDC() ? &m_overlay.dc : nullptr; }
    CDC* GetDeviceBuffer() { return m_device.HasDC() ? &m_device.dc : nullptr; }
    CPen& GetOverlayPen() { return m_overlayPen; }
    // The buffer whose contents are painted; null before the first render.
    CDC* GetOutput() const { return m_output; }

private:
    int BuildLogicalBuffers(CDC* dc, int32_t width, int32_t height);
    // The output stretched into the device buffer: whole, or where the
    // frame changed.
    void StretchToDevice(CDC* source, bool whole);
    void RecheckHoverAfter(Entity& entity, bool shown, bool moved);
    int SystemMessageOnControl(uint32_t code, const MouseState* state);
    // The Apply with the maker's common rules: on the chain when one is given.
    uint32_t AddMade(Entity* entity, ApplyParams params, ApplyCallback action, uint32_t chain, uint32_t flags,
                     int32_t cancelLevel);
    int32_t PeriodOrFrame(int32_t period) const;

    int32_t m_mouseSpeed = 0;
    int32_t m_fixedLogicalSize = 0;
    int32_t m_logicalWidth = 0;
    int32_t m_logicalHeight = 0;
    int32_t m_deviceWidth = 0;
    int32_t m_deviceHeight = 0;
    int32_t m_windowX = 0;
    int32_t m_windowY = 0;
    int32_t m_averageFrameTime = 0;
    EntityManager m_world;
    EngineBuffer m_logical;
    EngineBuffer m_overlay;
    CPen m_overlayPen;
    CPen* m_replacedPen = nullptr;
    EngineBuffer m_device;
    CDC* m_output = nullptr;
    // The device buffer is painted whole at the next stretch (it is new, or
    // the overlays were on it).
    bool m_deviceStale = true;
    CRgn m_changedArea;  // reused by every stretch
    CRgn m_rectArea;
    int32_t m_frameInterval = 0;
    int32_t m_showFrameTime = 0;
    int32_t m_showDirtyAreas = 0;
    int32_t m_initialised = 0;
    int32_t m_logging = 0;
    std::vector<int32_t> m_pendingDeletes;
    ScriptLoader* m_scriptEngine = nullptr;  // handed to the resource registry by Init
    bool m_holdsRegistry = false;            // one reference on the resource registry
};
