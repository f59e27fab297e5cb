#include "engine/resource/categories.h"

#include "engine/util/hashes.h"

const CategoryIds& KnownCategories() {
  static const CategoryIds ids{RSHash(kCategoryImage),   RSHash(kCategoryScript),  RSHash(kCategorySound),
                               RSHash(kCategoryPalette), RSHash(kCategoryUnknown), RSHash(kCategoryPps)};
  return ids;
}

void RegisterExtension(ExtensionTable& table, const char* extension, const char* category) {
  table.emplace(RSHash(extension), RSHash(category));
}

void FillExtensionTable(ExtensionTable& table) {
  struct Group {
    const char* category;
    std::initializer_list<const char*> extensions;
  };
  const Group groups[] = {
      {".imge", {".pps", ".png", ".jpg", ".gif", ".bmp", ".mng", ".ico", ".tga", ".tif", ".pcx", ".wbmp", ".wmf"}},
      {".sound", {".mp3", ".wav", ".ogg", ".mid"}},
      {".text", {".txt", ".doc"}},
      {".ini", {".ini", ".xyi"}},
      {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
      {".script", {".xys", ".lua"}},
      {".flash", {".swf", ".flv"}},
      {".http", {".htm", ".asp", ".html", ".aspx", ".jsp", ".php", ".cgi"}},
  };
  for (const Group& g : groups)
    for (const char* ext : g.extensions) RegisterExtension(table, ext, g.category);
}
