// The pictures a rich-text control shows, one copy of each: a picture put
// in again, bit for bit the same, shows the copy made the first time for as
// long as anything still shows that copy. A chat that shows the same face a
// thousand times holds it once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/afx/controls/rich_text.h"

namespace afx::controls {

class SharedPictures {
 public:
  // A picture showing a copy of `bitmap`; one without a bitmap when
  // `bitmap` is none or empty.
  RichPicture Of(HBITMAP bitmap);

  size_t kept() const { return kept_.size(); }

 private:
  struct Kept {
    std::weak_ptr<void> copy;
    BITMAP info;
    std::vector<uint8_t> bits;  // the source's, to tell pictures apart
  };
  void ForgetUnshown();

  std::unordered_multimap<uint64_t, Kept> kept_;
  size_t forget_past_ = kFirstForget;
  static constexpr size_t kFirstForget = 64;
};

}  // namespace afx::controls
