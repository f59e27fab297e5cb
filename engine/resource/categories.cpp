/*
 * Sorts files into resource categories by extension, from one constant table of groups.
 * FillExtensionTable turns that table into hashed id pairs, while CategoryForExtension searches it
 * by text, so an extension added to a group reaches both.
 */
#include "engine/resource/categories.h"

#include "engine/util/hashes.h"

#include <initializer_list>

const CategoryIds& KnownCategories() {
  // Hashed once, on the first call. The initialisers are positional, so their order must match the
  // fields of CategoryIds.
  static const CategoryIds ids{RSHash(kCategoryImage),   RSHash(kCategoryScript),  RSHash(kCategorySound),
                               RSHash(kCategoryPalette), RSHash(kCategoryUnknown), RSHash(kCategoryPps)};
  return ids;
}

void RegisterExtension(ExtensionTable& table, const char* extension, const char* category) {
  table.emplace(RSHash(extension), RSHash(category));
}

namespace {
struct Group {
  const char* category;
  std::initializer_list<const char*> extensions;
};
// The extension table's groups, in the engine's order.
const Group kGroups[] = {
    {".imge", {".pps", ".png", ".jpg", ".gif", ".bmp", ".mng", ".ico", ".tga", ".tif", ".pcx", ".wbmp", ".wmf"}},
    {".sound", {".mp3", ".wav", ".ogg", ".mid"}},
    {".text", {".txt", ".doc"}},
    {".ini", {".ini", ".xyi"}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
    {".script", {".xys", ".lua"}},
    {".flash", {".swf", ".flv"}},
    {".http", {".htm", ".asp", ".html", ".aspx", ".jsp", ".php", ".cgi"}},
};
}  // namespace

void FillExtensionTable(ExtensionTable& table) {
  for (const Group& g : kGroups)
    for (const char* ext : g.extensions) RegisterExtension(table, ext, g.category);
}

// The match is exact: .png gives .imge, but .PNG gives the unknown category. A .pps file is sorted
// under .imge too.
const char* CategoryForExtension(std::string_view extension) {
  for (const Group& g : kGroups)
    for (const char* ext : g.extensions)
      if (extension == ext) return g.category;
  // Palettes and scripts are stored under their own extensions.
  if (extension == kCategoryPalette) return kCategoryPalette;
  if (extension == kCategoryScript) return kCategoryScript;
  return kCategoryUnknown;
}
