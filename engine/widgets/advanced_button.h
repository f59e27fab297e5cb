// Buttons drawn into a pixel plane with a text, a fill colour or an image,
// an edge, and sounds on enter, press and leave; and the one-shot button of
// the engine's message box, which deletes its box once clicked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_base.h"
#include "engine/widgets/widget.h"

class PlaneEntity;

// Button state bits.
namespace button_state {
constexpr uint32_t kPointerOver = 1, kNormal = 2, kPressed = 4;
}

// The looks of a plane button.
namespace button_look {
constexpr int32_t kPlain = 0, kFilled = 2, kImage = 3;
}

// Event ids of the plane buttons beyond the control event indices.
namespace button_event {
constexpr uint32_t kRefresh = 14, kSetText = 71, kSaveSnapshot = 72, kRestoreSnapshot = 73, kReadUserData = 75,
                   kWriteUserData = 76;
}

// What events 72 and 73 exchange: the button's look, texts and settings;
// never its identity (manager, control, plane). The block says its own
// size, and a block of another size or kind is refused.
struct ButtonSnapshot {
  static constexpr uint32_t kKind = 0x4E544241;  // "ABTN"
  uint32_t size = sizeof(ButtonSnapshot);
  uint32_t kind = kKind;
  int32_t look = 0;
  char text[256] = {};
  int32_t textX = 0, textY = 0;
  COLORREF blend = 0, fill = 0, edge = 0;
  ImageFrame image;
  double imageAngle = 0, imageFactor = 0;
  uint32_t state = 0, hotkey = 0;
  uint32_t clickId = 0, clickTarget = 0;
  int32_t enterSound = 0, pressSound = 0, leaveSound = 0;
  int32_t userValue = 0;
};

// What events 75 and 76 exchange with the user data: a view of the
// caller's bytes. 75 fills it (as much as fits) and says how much it wrote;
// 76 replaces the user data with the bytes.
struct ButtonUserDataBlock {
  std::span<uint8_t> bytes;
  size_t copied = 0;
};

class AdvancedButton : public Widget {
 public:
  static constexpr size_t kTextField = 256;

  void OnAttached() override;
  void OnRelease() override { userData_.clear(); }
  int HandleEvent(EngineEvent* event) override { return OnEvent(event); }
  virtual void SetIdleLook();
  virtual void OnCreated() {}

  int Create(uint32_t eventId, int32_t x, int32_t y, int32_t width, int32_t height, int shown);
  int CreateAt(uint32_t target, uint32_t eventId, void* param, int32_t x, int32_t y, int32_t width, int32_t height,
               int shown);
  void SetBlendColor(COLORREF colour);
  void SetBorderColor(COLORREF colour) { SetBlendColor(colour); }
  void SetText(int32_t x, int32_t y, std::string_view text, int redraw);
  void SetTextFitted(std::string_view text, int32_t marginX, int32_t marginY, int redraw, int32_t fixedSize);
  void SetTextAttr(COLORREF colour, int redraw);
  void SetFillColor(COLORREF colour, int redraw);
  void SetStateColor(COLORREF colour, int redraw) { SetFillColor(colour, redraw); }
  void SetEdgeColor(COLORREF colour, int redraw);
  void SetImage(const ImageFrame& image, double angle, double factor, int redraw);
  void SetImageStates(const ImageFrame& image, double angle, double factor, int redraw) {
    SetImage(image, angle, factor, redraw);
  }
  void SetUserValue(int32_t value) { userValue_ = value; }
  void SetSoundId(int32_t value) { SetUserValue(value); }
  void SetSounds(int32_t enter, int32_t press, int32_t leave);
  void SetHotkey(uint32_t key) { hotkey_ = key; }
  void SetUserData(std::span<const uint8_t> bytes) { userData_.assign(bytes.begin(), bytes.end()); }
  void Refresh();
  int OnEvent(EngineEvent* event);

  PlaneEntity* Plane() const;
  uint32_t PlaneId() const { return planeId_; }
  uint32_t State() const { return state_; }
  int32_t Look() const { return look_; }
  std::string_view Text() const { return text_; }
  const EngineEvent& ClickEvent() const { return click_; }
  const std::vector<uint8_t>& UserData() const { return userData_; }
  int32_t UserValue() const { return userValue_; }

 protected:
  void PlaySound(int32_t id);
  void PostClick();
  void SetFactor(double factor);

 private:
  void StoreText(std::string_view text);
  void Redraw(int redraw) {
    if (redraw) Refresh();
  }
  void SaveSnapshot(ButtonSnapshot& out) const;
  void RestoreSnapshot(const ButtonSnapshot& in);

  uint32_t planeId_ = 0;
  int32_t look_ = button_look::kPlain;
  char text_[kTextField] = {};
  int32_t textX_ = 0, textY_ = 0;
  COLORREF blend_ = 0;
  COLORREF fill_ = 0xFF00FF;
  COLORREF edge_ = 0xFF00FF;
  ImageFrame image_;
  double imageAngle_ = 0, imageFactor_ = 0;
  uint32_t state_ = button_state::kPointerOver | button_state::kNormal;
  uint32_t hotkey_ = 0;
  EngineEvent click_;
  int32_t enterSound_ = 0, pressSound_ = 0, leaveSound_ = 0;
  int32_t userValue_ = 0;
  std::vector<uint8_t> userData_;
};

class MessageBoxButton : public AdvancedButton {
 public:
  int HandleEvent(EngineEvent* event) override;
  void SetDeleteParent(int flag) { deleteParent_ = flag; }

 private:
  int deleteParent_ = 0;
};
