// SharedText: an immutable text that copies share instead of duplicating.
// A compiled script's rewritten text is read by every instance of it and
// never changes after compiling, so an instance copies a pointer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class SharedText {
 public:
  SharedText() = default;
  explicit SharedText(std::string_view text) : text_(std::make_shared<const std::string>(text)) {}

  const std::string& Text() const { return text_ ? *text_ : Empty(); }
  std::string_view View() const { return Text(); }
  size_t Length() const { return text_ ? text_->size() : 0; }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }

  std::shared_ptr<const std::string> text_;
};
