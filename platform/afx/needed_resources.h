// What a program needs of its resource files. Windows builds the resources
// into the program; here they are files beside it, which may be missing,
// emptied or cut short, so a program names the ones it cannot do without
// and checks them at start-up, before any window.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/afx/resources.h"

namespace afx {

// One file of the resource folder, by its name there, and the ids the
// program asks it for.
struct NeededResourceFile {
  std::string_view name;
  std::span<const int> dialogs;
  std::span<const int> menus;
  std::span<const int> bitmaps;  // each one's picture file must read too
  std::span<const int> icons;    // likewise
};

// After LoadResourceFolder(folder): true when every needed file was read
// from it and holds every id it is needed for, and every needed picture
// reads; else a log line and false, with the first refusal in `refusal`
// when given (the file, or the picture, that fails).
bool CheckNeededResources(const std::string& folder, std::span<const NeededResourceFile> needed,
                          ResourceRefusal* refusal = nullptr);

}  // namespace afx
