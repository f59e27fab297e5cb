// A headless host for the engine facade: a fake window (a 32-bit memory
// surface standing for the view's client area), a fake cursor and a fake
// clock. It drives the facade the way the host view does: attach, screen
// set-up, start, ticks and paints. The real host view replaces it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/engine_clock.h"
#include "engine/core/engine_host.h"
#include "engine/core/game_base.h"
#include "engine/image/image_record.h"
#include "engine/util/dib_section.h"
#include "engine/resource/resource_manager.h"
#include "platform/gdi/gdi.h"

namespace enginetest {

// The engine's time while a test runs; starts well above 0 (0 means "not
// started" to the animations).
struct FakeClock {
  static inline uint32_t now = 1000;
  static uint32_t Read() { return now; }
  FakeClock() {
    now = 1000;
    EngineClock::SetSource(Read);
    EngineClock::NowMs();
  }
  ~FakeClock() { EngineClock::SetSource(nullptr); }
  void Advance(uint32_t ms) { now += ms; }
};

class HeadlessHost : public EngineHost {
 public:
  bool visible = true;
  std::vector<RECT> invalidated;  // what the ticks invalidated, in order
  bool timersKilled = false;
  POINT cursor{-1, -1};

  ~HeadlessHost() override {
    if (window_.GetSafeHdc() && previous_) window_.SelectObject(previous_);
  }

  bool IsMainWindowVisible() override { return visible; }
  void InvalidateDevice(const RECT& rect) override { invalidated.push_back(rect); }
  void KillEngineTimers() override { timersKilled = true; }
  int32_t AverageFrameTime(int32_t cost) override {
    position_ %= 100;
    costs_[position_++] = cost;
    int64_t sum = 0;
    for (int32_t c : costs_) sum += c;
    return int32_t(sum / 100);
  }

  // The view's attach: 0 when the scene refuses creation.
  int Attach(GameBase& game) {
    game_ = &game;
    game.SetHost(this);
    if (!game.OnCreate()) return 0;
    game.SetDefaults();
    game.OnAttachView();
    game.InitSystem();
    return 1;
  }

  // The window of width x height and the engine's screen on it.
  void InitScreen(int32_t width, int32_t height) {
    MakeWindow(width, height);
    game_->InitScreen(&window_, width, height);
    game_->OnScreenCreated();
    game_->OnScreenReady();
  }

  void Start() {
    game_->OnStart();
    game_->OnStarted();
  }

  // One tick of the 1 ms timer, then the paint it invalidated.
  void Tick() {
    game_->Tick();
    game_->BlitToScreen(&window_);
  }

  // Advances the clock by one frame interval and ticks.
  void Frame(FakeClock& clock, uint32_t ms = 30) {
    clock.Advance(ms);
    Tick();
  }

  uint32_t Pixel(int32_t x, int32_t y) const { return bits_[size_t(y) * size_t(width_) + size_t(x)]; }
  CDC& Window() { return window_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  void MakeWindow(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    window_.CreateCompatibleDC(nullptr);
    bitmap_.Attach(CreateTopDownBitmap(window_, width, height, &bits_));
    previous_ = window_.SelectObject(&bitmap_);
  }

  GameBase* game_ = nullptr;
  CDC window_;
  CBitmap bitmap_;
  CBitmap* previous_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  int32_t costs_[100] = {};
  int position_ = 0;
};

// A colour image from 0xAARRGGBB words, frames stacked vertically.
inline ImageRecord ColourImage(int32_t width, int32_t height, const std::vector<uint32_t>& words, uint32_t flags,
                               uint16_t frames = 1) {
  ImageRecord image;
  image.width = uint16_t(width);
  image.height = uint16_t(height);
  image.frameCount = frames;
  image.flags = flags;
  for (uint32_t v : words)
    for (int i = 0; i < 4; ++i) image.pixels.push_back(uint8_t(v >> (8 * i)));
  return image;
}

// A single-colour image.
inline ImageRecord SolidImage(int32_t width, int32_t height, uint32_t pixel, uint32_t flags = 0, uint16_t frames = 1) {
  return ColourImage(width, height, std::vector<uint32_t>(size_t(width) * height * frames, pixel), flags, frames);
}

}  // namespace enginetest
