// Cutting a resource text into script blocks, and removing comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class BlockSearch { kFound, kNone, kEndBeforeStart };

// The next block at or after `position`: from its "脚本开始" through the first
// ";" after the next "脚本结束". On kFound, `block` holds it and `position`
// moves past it.
BlockSearch ExtractScriptBlock(std::string_view source, size_t& position, std::string_view& block);

// Each "//" removed with the rest of its line and the line feed; a comment
// on the block's last line runs to the block's end.
std::string StripComments(std::string_view block);
