#include "script/script_blocks.h"

BlockSearch ExtractScriptBlock(std::string_view source, size_t& position, std::string_view& block) {
  size_t s = source.find("脚本开始", position);
  size_t e = source.find("脚本结束", position);
  if (s == std::string_view::npos || e == std::string_view::npos) return BlockSearch::kNone;
  size_t t = source.find(';', e);
  if (t == std::string_view::npos) return BlockSearch::kNone;
  if (e < s) return BlockSearch::kEndBeforeStart;
  block = source.substr(s, t - s + 1);
  position = t + 1;
  return BlockSearch::kFound;
}

std::string StripComments(std::string_view block) {
  // One pass: the byte before a comment is never '/', so removing a comment
  // cannot form a new "//" across the join.
  std::string out;
  out.reserve(block.size());
  size_t i = 0;
  while (i < block.size()) {
    size_t at = block.find("//", i);
    if (at == std::string_view::npos) {
      out.append(block.substr(i));
      break;
    }
    out.append(block.substr(i, at - i));
    size_t line_end = block.find('\n', at + 2);
    i = line_end == std::string_view::npos ? block.size() : line_end + 1;
  }
  return out;
}
