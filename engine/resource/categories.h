// Resource categories and the extension table that sorts files into them.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

constexpr const char* kCategoryImage = ".imge";
constexpr const char* kCategoryScript = ".script";
constexpr const char* kCategorySound = ".sound";
constexpr const char* kCategoryPalette = ".quad";
constexpr const char* kCategoryUnknown = ".unkown";  // the stored ids use this spelling
constexpr const char* kCategoryPps = ".pps";

// The RSHash ids of the six categories the engine knows.
struct CategoryIds {
  uint32_t image, script, sound, palette, unknown, pps;
};
const CategoryIds& KnownCategories();

// Extension id to category id, filled in the engine's order; an extension
// already present keeps its first category.
using ExtensionTable = std::map<uint32_t, uint32_t>;
void RegisterExtension(ExtensionTable& table, const char* extension, const char* category);
void FillExtensionTable(ExtensionTable& table);
// The category a file of this extension (lower case, with its dot) is
// stored under; the unknown category for any other.
const char* CategoryForExtension(std::string_view extension);
