// Our resource files come from the program folder and are untrusted: any
// text is either read or refused with a line number, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/afx/resource_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  afx::ResourceSet set;
  std::string error;
  if (!afx::ParseResourceText(text, "fuzz", "res", set, &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    if (!set.dialogs.empty() || !set.menus.empty() || !set.strings.empty()) __builtin_trap();
  }
  return 0;
}
