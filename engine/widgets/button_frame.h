// A bar of buttons drawn from three pieces (left cap, right cap, one middle
// piece per button) that can fade in while the pointer is over it. The
// buttons are other widgets' controls placed into slots; their entities
// follow the bar's base entity.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/game_base.h"
#include "engine/core/input_state.h"
#include "engine/widgets/widget.h"

// The bar's pieces, in the order left cap, right cap, middle piece.
struct ButtonFrameStyle {
  const ImageFrame* pieces = nullptr;
};

// Flags of a button frame.
namespace button_frame_flag {
constexpr uint32_t kFadeWithPointer = 1, kEnableAfterFadeIn = 2;
}

class BUTTONFRAME : public Widget {
 public:
  struct ButtonSlot {
    int32_t offsetX = 0, offsetY = 0;  // of the button's centre from the base entity's
    int32_t width = 0, height = 0;     // 0: keep the button's own
    uint32_t controlId = 0;
  };

  int HandleEvent(EngineEvent* event) override;
  void OnRelease() override;
  // Frame flags (the bar's fade behaviour): ORed in.
  void SetFlags(uint32_t bits) override { flags_ |= bits; }

  int Init(int32_t count, const ButtonFrameStyle* style, uint32_t flags);
  uint32_t SetButtonAction(uint32_t index, uint32_t actionId, uint32_t target);
  Control* GetButton(int32_t index);
  virtual void CreatePieces();
  virtual void LayoutPieces();
  virtual int PlaceButtons();
  virtual Control* OnButton(int32_t index, Control* control);
  virtual Control* OffButton(int32_t index);
  int SetButtons(int32_t count, const ButtonFrameStyle* style, int mode);
  // Image buttons back to frame 0, enabled, and told the pointer left.
  void ResetButtons();

  Entity* BaseEntity() const;
  int32_t ButtonCount() const { return buttonCount_; }
  int32_t PieceCount() const { return pieceCount_; }
  const ButtonSlot& Slot(int32_t index) const { return slots_[size_t(index)]; }
  uint32_t PieceId(int32_t index) const { return pieces_[size_t(index)]; }
  bool IsActive() const { return active_; }
  uint32_t Flags() const { return flags_; }
  // Read and written by the scene (its small-screen system bar).
  int32_t expanded = 0;

 private:
  void OnPointerOver(const InputState& state);
  void OnPointerOut(const InputState& state);
  void Fade(double step, double target);
  void EnableButtons(int on);
  bool ValidIndex(int32_t index, const char* error) const;
  void DeletePieces();

  uint32_t baseId_ = 0;
  int32_t buttonCount_ = 0;
  int32_t pieceCount_ = 0;
  std::vector<ButtonSlot> slots_;
  std::vector<uint32_t> pieces_;  // entity ids: left cap, right cap, middles
  bool initialised_ = false;
  uint32_t flags_ = 0;
  const ButtonFrameStyle* style_ = nullptr;
  bool active_ = false;
  InputState fadeEnd_;  // the param of the fade-in's end event
};
