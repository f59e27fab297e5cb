// The facade of the 2-D engine and the base of a game's table scene: it
// owns the entity manager, the back buffers a frame is drawn into and the
// input controller, and tells the scene what happens through virtual
// hooks. A host view attaches it and drives it from its window messages.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/actions/apply.h"
#include "engine/core/engine_event.h"
#include "engine/core/engine_object.h"
#include "engine/core/entity_manager.h"
#include "engine/kinds/particle_entity.h"
#include "engine/render/render_layer.h"
#include "platform/gdi/gdi_classes.h"

class ApplyScheduler;
class BUTTONFRAME;
struct ButtonFrameStyle;
class EngineHost;
class Entity;
class FontObject;
class FrameAnimEntity;
class ImageEntity;
class MessageBoxButton;
class ParticleEntity;
class PlaneEntity;
class ResourceManager;
struct ApplyTiming;
struct FrameSequence;
struct ImageRecord;
struct InputState;
struct ResourceRecord;
class InputController;
class ScriptInterpreterInterface;

// One frame of an image resource: the image and its cell (frames stack
// vertically).
struct ImageFrame {
  uint32_t imageId = 0;
  int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
  uint32_t extra = 0;
};

// Grows a block of the resource manager: a new zeroed block of `count` +
// `extra` elements (twice `count` when `extra` is 0) starting with the old
// ones; the old block is freed and `count` becomes the new capacity. Null,
// with nothing changed, when the new size cannot be had.
void* CopyToPoolBuffer(void* data, uint32_t elementSize, uint32_t& count, uint32_t extra);

// What ShowPopupText passes to ShowMessageBox.
struct PopupTextBlock {
  static constexpr size_t kTextField = 1024;
  uint32_t flags = 0;
  char text[kTextField] = {};
  uint32_t okEvent = 0, cancelEvent = 0, buttonTarget = 0;
  int32_t width = 0, height = 0;
  uint32_t planeId = 0;
  int32_t duration = 0;
};

// Popup flags.
namespace popup_flag {
constexpr uint32_t kOkButton = 1;  // stays until closed
constexpr uint32_t kCancelButton = 8;  // with kOkButton: OK and Cancel
}  // namespace popup_flag

// Popup position meaning the centre of the view.
constexpr int32_t kPopupCentre = -1000;
// What ShowPopupText answers for a box that stays.
constexpr uint32_t kPopupStays = 999999;

// What the drawing and resource operations answer when they did their work.
constexpr uint32_t kGameOpDone = 999999;

class GameBase : public EngineObject {
 public:
  // Makes the script interpreter (an engine object that also implements the
  // interpreter interface); the interpreter's layer registers it.
  using ScriptObjectFactory = EngineObject* (*)();
  static void SetScriptObjectFactory(ScriptObjectFactory factory);

  GameBase();
  ~GameBase() override;

  // Hooks and overridable steps, in the order the engine calls them.
  virtual int OnCreate() { return 1; }
  virtual int SetDefaults();
  virtual void OnAttachView() {}
  virtual void OnScreenCreated() {}
  virtual void OnScreenReady() {}
  virtual void OnStart() {}
  virtual void OnStarted() {}
  virtual void OnTimer(uint32_t) {}
  // Nonzero: the event's param is freed.
  virtual int OnGameEvent(EngineEvent) { return 1; }
  virtual void OnShutdown() {}
  virtual void OnViewChanged() {}
  virtual void OnFrame() {}
  // The host's thread ran dry while the engine is parked: no frame comes
  // until the engine has work, so a change outside it is seen only here.
  virtual void OnParkedIdle() {}
  virtual void CreateDefaultFont();
  virtual void OnMouseLeave();
  virtual void OnMouseEnter() {}
  virtual int OnSize(CDC* dc, int32_t cx, int32_t cy);
  virtual int OnHoverCallback(void*) { return 0; }
  virtual int OnHoverEndCallback() { return 0; }
  virtual void CreateScriptObject();
  virtual int TestAndClearRedraw();
  virtual void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y);
  virtual void OnMButtonUp(uint32_t flags, int32_t x, int32_t y);
  virtual void OnMButtonDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
  virtual void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnRButtonUp(uint32_t flags, int32_t x, int32_t y);
  virtual void OnRButtonDown(uint32_t flags, int32_t x, int32_t y);
  virtual void OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
  virtual void OnHoverTimer(uint32_t timerId);
  // The debug overlay: true when it drew into the overlay buffer, which
  // Present then shows.
  virtual bool DrawDebugOverlay();
  // Draws into the overlay while it is made; empty in the engine.
  virtual void DrawOverlay(CDC*) {}
  virtual void OnConsoleHook() {}
  // Draws a popup's block into its plane and adds its buttons.
  virtual void ShowMessageBox(PopupTextBlock* block);
  virtual void AppendChatLine(const char* text);
  // The input controller the engine makes; the input part overrides it.
  virtual InputController* MakeInputController();

  void SetHost(EngineHost* host) { host_ = host; }
  void InitSystem();
  void InitScreen(CDC* dc, int32_t cx, int32_t cy);
  int CreateBackBuffers(CDC* dc, int32_t width, int32_t height);
  void CreateDeviceBuffer(CDC* dc, int32_t cx, int32_t cy);
  RECT GetDeviceRect() const { return {0, 0, deviceWidth_, deviceHeight_}; }
  void ProcessEvents();
  int DispatchSystemCallback(EngineEvent event);
  bool IsFrameDue() { return entities_.IsFrameDue() > 0; }
  // Draws what changed into the frame buffer; false when nothing was drawn.
  bool Present();
  // One engine tick: events, and a frame when one is due.
  void Tick();
  // Due frames in a row that had nothing to do: no event, no timed action,
  // nothing drawn. The host may tick less often while it grows.
  int32_t IdleFrames() const { return idleFrames_; }
  // Something waits for the next frame: events queued or handled since the
  // last frame, changed entities, timed actions to run.
  bool HasPendingWork() const;
  // Even a parked engine must be ticked now and then: music kept looping
  // is checked at each pass over the events.
  bool NeedsIdleTicks();
  uint32_t GetFrameInterval() const { return frameInterval_; }
  void BlitToScreen(CDC* windowDc);
  void Cleanup();
  void SetFrameInterval(uint32_t ms);
  void Log(const char* text) const { entities_.Log(text); }
  void SetLogging(bool on) { entities_.SetLogging(on); }
  InputController* GetInputController() const;

  // Timed actions. Builders return the new apply id, or 0; a sequence id
  // of 0 adds a standalone apply, an interval below 1 means the frame
  // interval.
  ApplyScheduler& Applies() const;
  uint32_t AddApply(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence, uint32_t type,
                    uint32_t holdValue, int level);
  uint32_t AddApplyEx(uint32_t targetId, const ApplyTiming& timing, ApplyStep step, uint32_t sequence, uint32_t type,
                      uint32_t holdValue, int level);
  uint32_t AddMoveApplyEx(Entity* entity, uint32_t sequence, int32_t x, int32_t y, int32_t speed, int32_t speedLimit,
                          int32_t speedIncrement, double speedChange, int32_t interval, uint32_t eventId,
                          void* eventParam, uint32_t eventTarget, uint32_t deleteFlag);
  uint32_t AddMoveToApply(Entity* entity, uint32_t sequence, int32_t x, int32_t y, int32_t speed, int32_t interval,
                          uint32_t eventId, void* eventParam, uint32_t eventTarget);
  uint32_t AddDelayApply(uint32_t ms, uint32_t eventId, void* eventParam, uint32_t eventTarget, uint32_t sequence);
  uint32_t AddInstantApply(int32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget,
                           uint32_t sequence);
  uint32_t AddFrameAnimApply(ImageEntity* entity, int32_t mode, uint32_t count, uint32_t startFrame, uint32_t sequence,
                             uint32_t eventId, void* eventParam, uint32_t eventTarget);
  uint32_t AddDeleteEntityApply(Entity* entity, uint32_t sequence, uint32_t eventTarget, uint32_t eventId,
                                void* eventParam);
  uint32_t AddShowHideApply(Entity* entity, int show, uint32_t sequence, int32_t interval, uint32_t eventId,
                            void* eventParam, uint32_t deleteFlag);
  uint32_t AddFactorApply(Entity* entity, double change, double target, uint32_t sequence, int32_t interval,
                          uint32_t eventId, void* eventParam, uint32_t deleteFlag, uint32_t eventTarget);
  uint32_t AddResizeApply(Entity* entity, int32_t startWidth, int32_t startHeight, int32_t targetWidth,
                          int32_t targetHeight, int32_t widthChange, int32_t heightChange, uint32_t sequence,
                          int32_t interval, uint32_t eventId, void* eventParam, uint32_t eventTarget);
  uint32_t AddParticlePlayApply(ParticleEntity* entity, uint32_t sequence, uint32_t eventId, void* eventParam,
                                uint32_t type);
  void QueueCancelApplies(uint32_t entityId, int level, int mode);
  uint32_t QueueHoldApply(uint32_t applyId, uint32_t value);
  int IsApplyRunning(uint32_t sequence) const;

  EntityManager& Entities() { return entities_; }
  RenderSurface* Surface() const { return entities_.GetRenderSurface(); }
  CDC* GetCurrentOutput() const { return currentOutput_; }
  bool IsScreenReady() const { return screenReady_; }
  int32_t GetMeanFrameCost() const { return meanFrameCost_; }
  int32_t LogicalWidth() const { return logicalWidth_; }
  int32_t LogicalHeight() const { return logicalHeight_; }
  void SetFixedLogicalSize(int32_t width, int32_t height);
  void SetWindowOrigin(int32_t left, int32_t top) {
    windowLeft_ = left;
    windowTop_ = top;
  }
  uint32_t NewEventId() { return entities_.NewEventId(); }
  void AddTrackedId(uint32_t id) { trackedIds_.push_back(id); }
  const std::vector<uint32_t>& TrackedIds() const { return trackedIds_; }

  // The console, the debug displays and popup texts.
  int ExecuteConsoleCommand(std::string_view text);
  uint32_t ShowPopupText(std::string_view text, uint32_t flags, int32_t duration, int32_t x, int32_t y, int32_t width,
                         int32_t height, uint32_t okEvent, uint32_t cancelEvent, uint32_t buttonTarget);
  void ShowSystemInfo();
  void ShowScreenSettings();
  void SetShowFps(int on) { showFps_ = on; }
  void SetShowInvalidateArea(int on) { showInvalidateArea_ = on; }
  int IsShowingFps() const { return showFps_; }
  int IsShowingInvalidateArea() const { return showInvalidateArea_; }
  CDC* OverlayDc() { return &overlayDc_; }
  // System callbacks 82, 83 and 86; each answers 1.
  int DebugPrintMousePoint(const InputState* state);
  int DragEntityToMouse(const InputState* state);
  int EdgeScroll(const InputState* state);

  // Operations for the derived scene. Entities are created hidden at z
  // order 1 and display factor 1.0 on the given layer; null on failure.
  ImageEntity* CreateImageEntity(int32_t layer, int32_t x, int32_t y, uint32_t imageId, int32_t sourceX,
                                 int32_t sourceY, int32_t width, int32_t height, uint32_t tag, COLORREF drawValue);
  ImageEntity* CreateImageEntityEx(int32_t layer, int32_t x, int32_t y, const ImageFrame& frame, uint32_t tag,
                                   COLORREF drawValue);
  PlaneEntity* CreatePlaneEntity(int32_t layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                 COLORREF backColour, uint32_t tag);
  ParticleEntity* CreateParticleEntity(int32_t layer, int32_t x, int32_t y, uint32_t imageId, int32_t sourceX,
                                       int32_t sourceY, int32_t width, int32_t height,
                                       ParticleCreate create, ParticleStep step, uint32_t tag);
  ParticleEntity* CreateParticleEntity(int32_t layer, int32_t x, int32_t y, const ImageFrame& frame,
                                       ParticleCreate create, ParticleStep step, uint32_t tag) {
    return CreateParticleEntity(layer, x, y, frame.imageId, frame.sourceX, frame.sourceY, frame.width, frame.height,
                                create, step, tag);
  }
  FrameAnimEntity* CreateFrameAnimEntity(int32_t layer, int32_t x, int32_t y, FrameSequence* sequence, uint32_t tag);

  // Widgets, made by the registration protocol.
  BUTTONFRAME* CreatePlaneControl(int32_t buttonCount, const ButtonFrameStyle* style);
  MessageBoxButton* CreateAdvancedButton(uint32_t eventId, uint32_t target, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int shown);

  // Controls.
  Control* CreateControl() { return entities_.CreateControl(); }
  Control* ApplyControl(uint32_t entityId, uint32_t flags) { return entities_.ApplyControl(entityId, flags); }
  int BindControl(Control* control, Entity* entity, uint32_t flags) {
    return entities_.BindControl(control, entity, flags);
  }
  int UnbindControl(uint32_t controlId) { return entities_.UnbindControl(controlId); }
  static uint32_t GetOwnControlId(const EngineObject* object) { return object ? object->GetOwnControlId() : 0; }
  using EngineObject::GetOwnControlId;
  void ShowControl(Control* control, int show);
  int MoveControl(Control* control, int32_t x, int32_t y);
  void HighlightControl(Control* control, int on);
  void BT_SetBackColor(Control* control, COLORREF value);
  void ResetButtonFrame(BUTTONFRAME* frame);
  void SetMouseControlState(uint32_t index, uint32_t actionId, uint32_t target);

  // Entities.
  Entity* GetEntity(uint32_t id) const { return entities_.GetEntity(id); }
  uint32_t AddChildEntity(uint32_t parentId, uint32_t childId, uint32_t flags) {
    return entities_.AddChildEntity(parentId, childId, flags);
  }
  uint32_t LinkChildEntity(Entity* parent, Entity* child, uint32_t flags) {
    return parent ? parent->AddChild(child, flags) : 0;
  }
  void ShowEntity(Entity* entity, int show);
  int MoveEntity(Entity* entity, int32_t x, int32_t y);
  int MoveEntityBy(Entity* entity, int32_t dx, int32_t dy);
  int IsPointerOverEntity(const Entity* entity) const;
  int UpdateEntityGeometry(const Entity* entity) const { return IsPointerOverEntity(entity); }
  void ClearTrackedIds();
  // Deletes these tracked entities now and stops tracking them.
  void DeleteTrackedIds(std::span<const uint32_t> ids);

  // Drawing into planes; kGameOpDone when drawn, else 0.
  uint32_t WriteTextOnPlane(uint32_t planeId, int32_t x, int32_t y, std::string_view text, FontObject* font);
  uint32_t DrawImageOnPlane(uint32_t planeId, int32_t x, int32_t y, int32_t width, int32_t height,
                            const ImageFrame& source, double angle, double factor, COLORREF blend);
  uint32_t DrawImageOnPlaneEx(uint32_t planeId, int32_t x, int32_t y, int32_t width, int32_t height,
                              const ImageFrame& source, double angle, double factor, COLORREF blend) {
    return DrawImageOnPlane(planeId, x + width / 2, y + height / 2, width, height, source, angle, factor, blend);
  }

  // The render surface's view.
  RenderSurface* GetRenderer() const { return Surface(); }
  ViewState GetViewInfo() const;
  int32_t GetViewField6() const { return GetViewInfo().worldWidth; }
  int32_t GetViewField7() const { return GetViewInfo().worldHeight; }
  void ScrollViewTo(int32_t x, int32_t y);
  void RefreshBackground();
  void InvalidateFrame();
  // The whole frame drawn again on a freshly drawn background (a scene's
  // full redraw); nothing without a render surface.
  void InvalidateAll();
  void RefreshRenderer() { InvalidateFrame(); }
  void SetInvalidateMode(int mode);

  // Input.
  EngineObject* GetRootHandler() const;
  // The input controller's state; all zeros without one.
  InputState GetRootEntityInfo() const;
  POINT GetRootPosition() const;
  void SetInputControllerValue(int32_t ms);

  // Resources and fonts.
  static ResourceManager& GetResourceManager();
  static ScriptInterpreterInterface* GetScriptManager();
  static const ResourceRecord* GetResourceRecord(uint32_t id);
  static const ResourceRecord* GetResource(uint32_t id) { return GetResourceRecord(id); }
  // The image of a resource (its width, height and frames), or null.
  static const ImageRecord* GetImageRecord(uint32_t id);
  // All zeros when no such image exists.
  static ImageFrame GetImageFrameById(uint32_t imageId, uint32_t frameIndex);
  static ImageFrame GetImageFrameByName(std::string_view name, uint32_t frameIndex);
  static void SetResourceDirectory(std::string_view name);
  static void ReleaseResources(const uint32_t* ids, int32_t from, int32_t to);
  static uint32_t LoadImageResource(const char* source, int relative, const char* name, COLORREF colourKey);
  static uint32_t FindImageResource(const char* path, const char* name, int relative);
  // A path under the program folder: a file is loaded as a resource of its
  // extension's category, anything else becomes the resource folder (the
  // script's 设置资源目录 names folders).
  static void LoadResourceFile(std::string_view path);
  static void CreateFont(int32_t size, int32_t weight, std::string_view face);
  static void SetFontColor(COLORREF colour);
  static int32_t GetFontHeight();
  // A 16-byte block of the resource manager: three zero words and `value`.
  static uint32_t* NewIntBuffer(uint32_t value);

 protected:
  int32_t edgeScrollStep_ = 0;
  int32_t fixedLogicalSize_ = 0;
  int32_t logicalWidth_ = 0, logicalHeight_ = 0;
  int32_t deviceWidth_ = 0, deviceHeight_ = 0;
  int32_t windowLeft_ = 0, windowTop_ = 0;
  int32_t meanFrameCost_ = 0;

 private:
  POINT ToLogical(int32_t x, int32_t y) const;
  int DefaultAction(const EngineEvent& event);
  bool MainWindowVisible() const;
  // Invalidates the host's parts of the window the last frame drew.
  void InvalidateDrawnArea();

  EntityManager entities_;
  CDC frameDc_;
  CBitmap frameBitmap_;
  CBitmap* previousFrameBitmap_ = nullptr;
  CDC overlayDc_;
  CBitmap overlayBitmap_;
  CBitmap* previousOverlayBitmap_ = nullptr;
  CPen overlayPen_;
  CPen* previousPen_ = nullptr;
  CDC deviceDc_;
  CBitmap deviceBitmap_;
  CBitmap* previousDeviceBitmap_ = nullptr;
  CDC* currentOutput_ = nullptr;
  uint32_t frameInterval_ = 0;
  int32_t idleFrames_ = 0;
  bool eventsSinceFrame_ = false;
  int showFps_ = 0;
  bool screenReady_ = false;
  int showInvalidateArea_ = 0;
  std::vector<uint32_t> trackedIds_;
  EngineHost* host_ = nullptr;
};
