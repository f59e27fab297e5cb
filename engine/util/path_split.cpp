/*
 * Walks a path once, character by character, noting where the name starts and where its last dot
 * is, then cuts the name or the extension at those positions.
 */
#include "engine/util/path_split.h"

#include "platform/core/gbk.h"

namespace {
struct NameParts {
  size_t nameStart = 0;
  size_t dot = std::string_view::npos;  // last dot after nameStart
};

NameParts FindNameParts(std::string_view path) {
  NameParts parts;
  for (size_t i = 0; i < path.size();) {
    const size_t n = GbkCharLength(path, i);
    if (n == 1) {
      const char c = path[i];
      // A colon separates only at index 1, after a drive letter.
      if (c == '\\' || c == '/' || (c == ':' && i == 1)) {
        parts.nameStart = i + 1;
        // An earlier dot belonged to a folder, so a.b\c has no extension.
        parts.dot = std::string_view::npos;
      } else if (c == '.') {
        parts.dot = i;
      }
    }
    i += n;
  }
  return parts;
}
}  // namespace

std::string SplitPathExtension(std::string_view path) {
  const NameParts parts = FindNameParts(path);
  if (parts.dot == std::string_view::npos) return {};
  return std::string(path.substr(parts.dot));
}

std::string SplitPathFileName(std::string_view path) {
  const NameParts parts = FindNameParts(path);
  const size_t end = parts.dot == std::string_view::npos ? path.size() : parts.dot;
  return std::string(path.substr(parts.nameStart, end - parts.nameStart));
}
