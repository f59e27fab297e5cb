/*
 * Drives the engine from its host: input goes to the root control's controller, queued events are
 * drained, and a due frame is rendered into an off-screen buffer that BlitToScreen copies to the
 * window. InitSystem installs the root control, without which input is dropped, and InitScreen
 * makes the buffers, without which nothing is blitted; after that Tick does the work. The drawing
 * and the blit share currentOutput_, which points at whichever buffer holds the finished picture.
 * The scene is drawn at the logical size and shown at the device size, and a fixed logical size
 * lets the two differ.
 */
#include "engine/core/game_base.h"

#include "engine/actions/apply_scheduler.h"

#include "engine/core/engine_clock.h"
#include "engine/core/engine_host.h"
#include "engine/core/input_controller.h"
#include "engine/input/pointer_input.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"
#include "engine/script_interface.h"
#include "engine/sound/sound_player.h"
#include "engine/text/font_object.h"
#include "engine/util/system_calls.h"

namespace {

// Shared by all facades and read in CreateScriptObject, so it must be set before InitSystem; while
// it is null no script interpreter is made.
GameBase::ScriptObjectFactory g_scriptFactory = nullptr;

constexpr int32_t kDefaultEdgeScrollStep = 5;
constexpr uint32_t kFrameInterval = 30;
// A COLORREF is laid out as 0x00BBGGRR, so this is blue 0x2D, green 0xFE, red 0x27, a bright
// green; the 255 below is pure red.
constexpr COLORREF kOverlayPenColour = 0x2DFE27;
constexpr COLORREF kOverlayTextColour = 255;

}  // namespace

void GameBase::SetScriptObjectFactory(ScriptObjectFactory factory) { g_scriptFactory = factory; }

GameBase::GameBase() {
  entities_.SetTimedActions(std::make_unique<ApplyScheduler>(entities_));
  entities_.SetGame(this);
}

GameBase::~GameBase() {
  // The entity manager's objects may call back into the facade while they
  // go, so they go while it is still whole.
  entities_.ClearAll();
  // GDI does not delete a bitmap or pen that is still selected into a DC, so the original objects
  // go back in before the member destructors run. After Cleanup the frame and overlay DCs are
  // already gone and their tests skip them.
  if (frameDc_.GetSafeHdc() && previousFrameBitmap_) frameDc_.SelectObject(previousFrameBitmap_);
  if (overlayDc_.GetSafeHdc()) {
    if (previousOverlayBitmap_) overlayDc_.SelectObject(previousOverlayBitmap_);
    if (previousPen_) overlayDc_.SelectObject(previousPen_);
  }
  if (deviceDc_.GetSafeHdc() && previousDeviceBitmap_) deviceDc_.SelectObject(previousDeviceBitmap_);
}

int GameBase::SetDefaults() {
  edgeScrollStep_ = kDefaultEdgeScrollStep;
  // This drops a fixed size too, so a scene that wants one calls SetFixedLogicalSize after this
  // and before InitScreen.
  fixedLogicalSize_ = 0;
  logicalWidth_ = logicalHeight_ = deviceWidth_ = deviceHeight_ = 0;
  windowLeft_ = windowTop_ = meanFrameCost_ = 0;
  return 0;
}

void GameBase::SetFixedLogicalSize(int32_t width, int32_t height) {
  fixedLogicalSize_ = 1;
  logicalWidth_ = width;
  logicalHeight_ = height;
}

InputController* GameBase::MakeInputController() { return new PointerInput(); }

void GameBase::InitSystem() {
  Log("GameBase系统初始化开始...");
  Attach(&entities_);
  // The id is read after AdoptObject because that is what gives the controller its own control.
  // Making that control the root is how GetInputController finds the controller later.
  if (EngineObject* input = entities_.AdoptObject(MakeInputController()))
    entities_.SetRootControl(input->GetOwnControlId());
  CreateScriptObject();
  SetFrameInterval(kFrameInterval);
  Surface()->SetBackgroundMode(background_mode::kColour);
  trackedIds_.clear();
  CreateDefaultFont();
  ResourceManager::GetInstance().AddUser();
  showFps_ = 0;
}

void GameBase::CreateScriptObject() {
  if (!g_scriptFactory) return;
  EngineObject* object = entities_.AdoptObject(g_scriptFactory());
  // An object that does not implement the interpreter interface stays registered as an ordinary
  // engine object, and the resource manager is not told of it.
  auto* interpreter = dynamic_cast<ScriptInterpreterInterface*>(object);
  if (!interpreter) return;
  ResourceManager::GetInstance().SetScriptInterpreter(interpreter);
  interpreter->AttachGame(*this);
  interpreter->EnableCreateFunctions();
  interpreter->EnableEntityFunctions();
  interpreter->EnableResourceFunctions();
}

void GameBase::CreateDefaultFont() {
  FontObject& font = ResourceManager::GetInstance().GetDefaultFont();
  font.SelectFont(20, 400, "宋体", 0, 0);
  FontAttributes attributes;
  // The attributes are read, changed and written back as a whole so that only the wrapping differs
  // from what SelectFont set up.
  font.GetAttributes(attributes);
  attributes.wrap = 1;
  font.SetAttributes(attributes);
}

void GameBase::SetFrameInterval(uint32_t ms) {
  // The value is kept here for GetFrameInterval and in the manager, which decides when a frame is
  // due, so both are set together.
  frameInterval_ = ms;
  entities_.SetFrameInterval(ms);
}

InputController* GameBase::GetInputController() const {
  // The cast is needed because the manager declares GetControl non-const. The result is null
  // without a root control or when its handler is no InputController, so callers test it.
  const Control* root = const_cast<EntityManager&>(entities_).GetControl(entities_.GetRootControl());
  return root ? dynamic_cast<InputController*>(root->GetHandler()) : nullptr;
}

void GameBase::InitScreen(CDC* dc, int32_t cx, int32_t cy) {
  Log("GameBase初始化屏幕...");
  deviceWidth_ = cx;
  deviceHeight_ = cy;
  if (fixedLogicalSize_) {
    if (logicalWidth_ == 0 || logicalHeight_ == 0) Log("警告，0值初始化逻辑屏幕!");
  } else {
    logicalWidth_ = cx;
    logicalHeight_ = cy;
  }
  // The surface gets its size first, because CreateBackBuffers renders the scene into the new
  // frame buffer at once.
  Surface()->Init(dc, logicalWidth_, logicalHeight_);
  CreateBackBuffers(dc, logicalWidth_, logicalHeight_);
  CreateDeviceBuffer(dc, cx, cy);
  screenReady_ = true;
  Log("GameBase图形引擎初始化完毕...!");
}

// Can run again for a new size: the old bitmap is deselected, its DC deleted and then the bitmap
// itself, before new ones are made. The answer is that of Render; a negative one leaves
// currentOutput_ unchanged.
int GameBase::CreateBackBuffers(CDC* dc, int32_t width, int32_t height) {
  if (frameDc_.GetSafeHdc()) {
    if (previousFrameBitmap_) frameDc_.SelectObject(previousFrameBitmap_);
    frameDc_.DeleteDC();
  }
  frameBitmap_.DeleteObject();
  frameDc_.CreateCompatibleDC(dc);
  // Made compatible with dc and not with frameDc_: a new memory DC holds a 1x1 monochrome bitmap,
  // so a bitmap matched to it would be monochrome too.
  frameBitmap_.CreateCompatibleBitmap(dc, width, height);
  previousFrameBitmap_ = frameDc_.SelectObject(&frameBitmap_);

  if (overlayDc_.GetSafeHdc()) {
    if (previousOverlayBitmap_) overlayDc_.SelectObject(previousOverlayBitmap_);
    if (previousPen_) overlayDc_.SelectObject(previousPen_);
    overlayDc_.DeleteDC();
  } else {
    // The pen does not depend on the size, so it is made only when there is no overlay DC yet and
    // is selected again into each new one.
    overlayPen_.CreatePen(PS_SOLID, 1, kOverlayPenColour);
  }
  overlayBitmap_.DeleteObject();
  overlayDc_.CreateCompatibleDC(dc);
  overlayBitmap_.CreateCompatibleBitmap(dc, width, height);
  previousOverlayBitmap_ = overlayDc_.SelectObject(&overlayBitmap_);
  overlayDc_.SetBkMode(TRANSPARENT);
  overlayDc_.SetTextColor(kOverlayTextColour);
  previousPen_ = overlayDc_.SelectObject(&overlayPen_);

  Surface()->AddDirtyRect(0, 0, deviceWidth_, deviceHeight_);
  const int result = entities_.Render(&frameDc_);
  if (result >= 0) currentOutput_ = &frameDc_;
  return result;
}

void GameBase::CreateDeviceBuffer(CDC* dc, int32_t cx, int32_t cy) {
  // The size is stored even without a dc, since ToLogical and Present compare against it.
  deviceWidth_ = cx;
  deviceHeight_ = cy;
  if (!dc) return;
  if (deviceDc_.GetSafeHdc()) {
    if (previousDeviceBitmap_) deviceDc_.SelectObject(previousDeviceBitmap_);
    deviceDc_.DeleteDC();
  }
  deviceBitmap_.DeleteObject();
  deviceDc_.CreateCompatibleDC(dc);
  deviceBitmap_.CreateCompatibleBitmap(dc, cx, cy);
  previousDeviceBitmap_ = deviceDc_.SelectObject(&deviceBitmap_);
  deviceDc_.SetStretchBltMode(HALFTONE);
  // Windows asks for the brush origin to be set again after HALFTONE is chosen, otherwise brushes
  // may be misaligned.
  deviceDc_.SetBrushOrg(0, 0);
}

int GameBase::OnSize(CDC* dc, int32_t cx, int32_t cy) {
  CreateDeviceBuffer(dc, cx, cy);
  // With a fixed logical size only the stretch target changes; the scene and its back buffers stay
  // as they are, and the nonzero flag is the answer.
  if (fixedLogicalSize_) return fixedLogicalSize_;
  logicalWidth_ = cx;
  logicalHeight_ = cy;
  // The scene lays itself out for the new size right after this: the view
  // and its world are that size already.
  Surface()->Resize(cx, cy);
  return CreateBackBuffers(dc, cx, cy);
}

// An id of 0 ends the pass, so it cannot serve as the id of a real event.
void GameBase::ProcessEvents() {
  // Events posted by the handlers below are handled in this same pass.
  for (EngineEvent event = entities_.PopEvent(); event.id != 0; event = entities_.PopEvent()) {
    eventsSinceFrame_ = true;
    if (event.target) {
      // Posting again in immediate mode leaves the param to the manager. The two branches below
      // free it themselves, and only on a nonzero answer, so a handler that answers 0 keeps the
      // param.
      entities_.PostEventRecord(&event, kPostNow);
    } else if (event.id >= engine_event::kSystemFirst && event.id <= engine_event::kSystemLast) {
      if (DispatchSystemCallback(event)) ReleaseEventParam(event);
    } else if (OnGameEvent(event)) {
      ReleaseEventParam(event);
    }
  }
  entities_.Sound().KeepMusicLooping();
}

bool GameBase::MainWindowVisible() const { return host_ ? host_->IsMainWindowVisible() : IsMainWindowVisible(); }

// When this answers false, currentOutput_ still names the earlier picture, so the window can be
// repainted from it.
bool GameBase::Present() {
  if (!MainWindowVisible()) return false;
  if (entities_.Render(&frameDc_) < 0) return false;
  currentOutput_ = &frameDc_;
  if (DrawDebugOverlay()) currentOutput_ = &overlayDc_;
  // The stretch comes last so that it takes the overlay along when there is one. A logical 800x600
  // on a 1024x768 device is scaled into the device buffer; equal sizes skip this copy.
  if (logicalWidth_ != deviceWidth_ || logicalHeight_ != deviceHeight_) {
    deviceDc_.StretchBlt(0, 0, deviceWidth_, deviceHeight_, currentOutput_, 0, 0, logicalWidth_, logicalHeight_,
                         SRCCOPY);
    currentOutput_ = &deviceDc_;
  }
  return true;
}

void GameBase::InvalidateDrawnArea() {
  // The overlay and the stretched frame are remade whole: the window too.
  if (currentOutput_ != &frameDc_) {
    host_->InvalidateDevice(GetDeviceRect());
    return;
  }
  // This point is reached only for an unstretched frame, so the surface's rectangles are already
  // device coordinates. Parts outside the window are cut off.
  const RECT device = GetDeviceRect();
  for (const RECT& r : Surface()->DirtyRects()) {
    RECT part;
    if (::IntersectRect(&part, &r, &device)) host_->InvalidateDevice(part);
  }
}

void GameBase::Tick() {
  ProcessEvents();
  if (!IsFrameDue()) return;
  const uint32_t t0 = EngineClock::NowMs();
  OnFrame();
  // Read before UpdateApplies, because running the actions can change the answer; a frame that
  // began with stepping actions counts as busy.
  const bool stepping = entities_.IsStepping();
  if (entities_.HasWork()) entities_.UpdateApplies();
  const bool drawn = Present();
  TestAndClearRedraw();
  // The whole chain of || is the condition: three idle due frames in a row count 1, 2, 3, and one
  // busy frame returns to 0. Events handled by earlier ticks without a due frame count as well,
  // since the flag is cleared only below.
  idleFrames_ = drawn || stepping || eventsSinceFrame_ ? 0 : idleFrames_ + 1;
  eventsSinceFrame_ = false;
  if (host_) {
    // Only what the frame drew goes to the window; an idle frame costs the
    // display nothing.
    if (drawn) InvalidateDrawnArea();
    meanFrameCost_ = host_->AverageFrameTime(int32_t(EngineClock::NowMs() - t0));
  }
}

bool GameBase::HasPendingWork() const {
  // A handled event counts as work because it may have changed the scene since the last frame.
  if (eventsSinceFrame_ || entities_.QueuedEventCount() > 0 || entities_.HasWork()) return true;
  const RenderSurface* surface = Surface();
  return surface && (surface->GetRedraw() || surface->HasDirtyLayers());
}

bool GameBase::NeedsIdleTicks() { return entities_.Sound().KeepsMusicLooping(); }

int GameBase::TestAndClearRedraw() { return Surface()->TestAndClearRedraw(); }

void GameBase::BlitToScreen(CDC* windowDc) {
  if (!screenReady_ || !currentOutput_ || !windowDc) return;
  windowDc->BitBlt(0, 0, deviceWidth_, deviceHeight_, currentOutput_, 0, 0, SRCCOPY);
}

void GameBase::Cleanup() {
  OnShutdown();
  if (host_) host_->KillEngineTimers();
  // The entities go before the resources, so that none is left that could refer to an image when
  // ReleaseAll runs.
  entities_.ClearAll();
  ResourceManager::GetInstance().ReleaseAll();
  if (frameDc_.GetSafeHdc()) {
    if (previousFrameBitmap_) frameDc_.SelectObject(previousFrameBitmap_);
    frameDc_.DeleteDC();
  }
  previousFrameBitmap_ = nullptr;
  frameBitmap_.DeleteObject();
  if (overlayDc_.GetSafeHdc()) {
    if (previousOverlayBitmap_) overlayDc_.SelectObject(previousOverlayBitmap_);
    if (previousPen_) overlayDc_.SelectObject(previousPen_);
    overlayDc_.DeleteDC();
  }
  previousOverlayBitmap_ = nullptr;
  previousPen_ = nullptr;
  overlayBitmap_.DeleteObject();
  // The frame and overlay DCs are gone, so a pointer to either is dropped. The device buffer lives
  // until the destructor, and a stretched picture in it can still be blitted.
  if (currentOutput_ != &deviceDc_) currentOutput_ = nullptr;
  Log("GameBase系统清理完毕...!");
}

POINT GameBase::ToLogical(int32_t x, int32_t y) const {
  if (deviceWidth_ == logicalWidth_ && deviceHeight_ == logicalHeight_) return {x, y};
  // Keeps the division below from dividing by zero while the device has no size.
  if (deviceWidth_ <= 0 || deviceHeight_ <= 0) return {x, y};
  // The product is formed in 64 bits so that it cannot overflow. With a device width of 1024 and a
  // logical width of 800, x = 512 gives 512 * 800 / 1024 = 400; fractions are cut off.
  return {LONG(int64_t(x) * logicalWidth_ / deviceWidth_), LONG(int64_t(y) * logicalHeight_ / deviceHeight_)};
}

void GameBase::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) {
    const POINT p = ToLogical(x, y);
    input->OnMouseMove(flags, p.x, p.y);
  }
}

void GameBase::OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnMouseWheel(flags, delta, x, y);
}

void GameBase::OnMButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnMButtonUp(flags, x, y);
}

void GameBase::OnMButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnMButtonDown(flags, x, y);
}

void GameBase::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnLButtonUp(flags, x, y);
}

void GameBase::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnLButtonDown(flags, x, y);
}

void GameBase::OnRButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnRButtonUp(flags, x, y);
}

void GameBase::OnRButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (InputController* input = GetInputController()) input->OnRButtonDown(flags, x, y);
}

void GameBase::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (InputController* input = GetInputController()) input->OnKeyDown(key, repeat, flags);
}

void GameBase::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (InputController* input = GetInputController()) input->OnKeyUp(key, repeat, flags);
}

void GameBase::OnHoverTimer(uint32_t timerId) {
  if (InputController* input = GetInputController()) input->OnHoverTimer(timerId);
}

void GameBase::OnMouseLeave() {
  if (InputController* input = GetInputController()) input->OnMouseLeave();
}

// By default a chat line goes to the engine log, which is written only while logging is on; a
// scene with its own chat display overrides this.
void GameBase::AppendChatLine(const char* text) { Log(text); }
