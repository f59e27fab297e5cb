// A button drawn by a four-frame image (normal, pointer over, pressed,
// disabled) with an overlay plane that follows it, sounds given as script
// texts (a number is a sound id, anything else a file in the sound folder)
// and a name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_event.h"
#include "engine/widgets/widget.h"

class ImageEntity;

namespace image_button_frame {
constexpr uint32_t kNormal = 0, kPointerOver = 1, kPressed = 2, kDisabled = 3;
}

class ImageButton : public Widget {
 public:
  void OnAttached() override;
  void OnRelease() override { userData_.clear(); }
  int HandleEvent(EngineEvent* event) override;
  virtual int Create(std::string_view imageName, uint32_t eventId, void* param, uint32_t target);
  virtual void SelectFrame(uint32_t index);

  void SetSounds(std::string press, std::string enter, std::string leave);
  void SetScriptArgs(std::string press, std::string enter, std::string leave) {
    SetSounds(std::move(press), std::move(enter), std::move(leave));
  }
  void SetName(std::string_view name) { name_ = name; }
  const std::string& GetName() const { return name_; }
  void SetHotkey(uint32_t key) { hotkey_ = key; }

  ImageEntity* Image() const;
  uint32_t OverlayId() const { return overlayId_; }

 private:
  void PlaySound(const std::string& value);
  void PostClick();

  uint32_t overlayId_ = 0;
  uint32_t imageId_ = 0;
  std::string enterSound_, leaveSound_, pressSound_, name_;
  EngineEvent click_;
  uint32_t hotkey_ = 0;
  std::vector<uint8_t> userData_;
};

// Whether a script text reads as a whole number: empty, or digits with at
// most one leading sign.
bool IsIntegerText(std::string_view text);
