// Where a test saves a screenshot: inside its own TempFolder, so parallel runs
// never share a file, or in $MJ_SHOT_DIR when a developer wants to keep the
// pictures and look at them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "temp_folder.h"

inline std::string ShotPath(const TempFolder& folder, std::string_view name) {
  const char* keep = std::getenv("MJ_SHOT_DIR");
  std::filesystem::path dir = keep && *keep ? std::filesystem::path(keep) : std::filesystem::path(folder.path());
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return (dir / name).string();
}
