// Splitting a path into its file name and extension, as the standard path
// splitting does (drive, directory, name, extension). Both '\' and '/'
// separate directories; GBK trail bytes are never taken for a separator.
#pragma once

#include <string>
#include <string_view>

// The extension with its dot (".pps"), or empty.
std::string SplitPathExtension(std::string_view path);
// The file name without directory and extension.
std::string SplitPathFileName(std::string_view path);
