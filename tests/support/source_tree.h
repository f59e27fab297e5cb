// Folders of the source tree that tests read, such as the shipped resource
// descriptions in res/. The build names the tree, so a test finds them
// wherever it runs from and however the compiler spelt __FILE__ (a compiler
// cache may make that spelling relative).
#pragma once

#include <filesystem>

inline std::filesystem::path SourceTree() { return MJ_SOURCE_TREE; }
inline std::filesystem::path ResourceFolder() { return SourceTree() / "res"; }
