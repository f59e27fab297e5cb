// The facade of the 2-D engine and the base of a game's table scene: it
// owns the entity manager, the back buffers a frame is drawn into and the
// input controller, and tells the scene what happens through virtual
// hooks. A host view attaches it and drives it from its window messages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/actions/apply.h"
#include "engine/core/engine_event.h"
#include "engine/core/engine_object.h"
#include "engine/core/entity_manager.h"
#include "platform/gdi/gdi_classes.h"

class ApplyScheduler;
class EngineHost;
class Entity;
class ImageEntity;
class ParticleEntity;
struct ApplyTiming;
class InputController;
class ScriptInterpreterInterface;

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
  // Seams of the console, overlay and popups (drawn by the console's part).
  virtual bool DrawDebugOverlay() { return false; }
  virtual void EdgeScroll() {}
  // Takes the text; the caller's event frees it afterwards.
  virtual void ShowPopupText(const char*) {}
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
  void Present();
  // One engine tick: events, and a frame when one is due.
  void Tick();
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
  int showFps_ = 0;
  bool screenReady_ = false;
  int showInvalidateArea_ = 0;
  std::vector<uint32_t> trackedIds_;
  EngineHost* host_ = nullptr;
};
