/*
 * Parses the hall's command line into a record and writes one back. Both sides go by field
 * position, so a change to the order must be made in Parse and Format together. Parse does not
 * keep field 9, the relaunch marker; Format takes it as an argument instead.
 */
#include "framework/launch_record.h"

#include <vector>

#include "platform/core/gbk.h"

namespace {

// The fields of the record, cut at '|', at most kMaxFields of them; what
// follows the last one taken is ignored.
std::vector<std::string_view> SplitFields(std::string_view text) {
  // The fields are views into the caller's text and live no longer than it. Empty ones are kept,
  // so "1||3" gives three fields and later positions do not shift.
  std::vector<std::string_view> fields;
  for (;;) {
    size_t bar = text.find('|');
    fields.push_back(text.substr(0, bar));
    if (bar == std::string_view::npos || int(fields.size()) == LaunchRecord::kMaxFields) break;
    text.remove_prefix(bar + 1);
  }
  return fields;
}

}  // namespace

int32_t ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Unsigned arithmetic wraps where signed would be undefined. "4294967295" becomes -1, and
  // casting that to uint32_t gives back the same 32 bits, which the window handle and user id rely
  // on.
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + uint32_t(text[i] - '0');
  return int32_t(negative ? 0u - value : value);
}

std::string CutGbkField(std::string_view text, size_t max_bytes) {
  return std::string(text.substr(0, GbkCutLength(text, max_bytes)));
}

std::optional<LaunchRecord> LaunchRecord::Parse(std::string_view line, int32_t default_port) {
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    // A line of one lone quote is already empty here, and shortening an empty view would be
    // undefined.
    if (!line.empty()) line.remove_suffix(1);
  }
  std::vector<std::string_view> f = SplitFields(line);
  // Guarantees f[0] to f[8]; title and port lie beyond the minimum and are tested one by one.
  if (int(f.size()) < kMinFields) return std::nullopt;
  LaunchRecord r;
  r.nGameId = ReadDecimal(f[0]);
  r.strServerHost = CutGbkField(f[1], kHostBytes - 1);
  r.nRoomId = ReadDecimal(f[2]);
  r.nHallWnd = uint32_t(ReadDecimal(f[3]));
  r.nFurther = ReadDecimal(f[4]);
  r.nUserId = uint32_t(ReadDecimal(f[5]));
  r.nTableNo = ReadDecimal(f[6]);
  r.nChair = ReadDecimal(f[7]);
  r.nWatching = ReadDecimal(f[8]);
  if (f.size() > 10) r.strTitle = CutGbkField(f[10], kTitleBytes - 1);
  if (f.size() > 11) r.nServerPort = ReadDecimal(f[11]);
  if (r.nServerPort == 0) r.nServerPort = default_port;
  return r;
}

std::string LaunchRecord::Format(int relaunch) const {
  std::string out = "\"";
  // Taking int64_t keeps unsigned fields positive: a window of 0xFFFFFFFF is written as
  // 4294967295, not -1.
  auto number = [&](int64_t v) { out += std::to_string(v); out += '|'; };
  number(nGameId);
  out += strServerHost + '|';
  number(nRoomId);
  number(nHallWnd);
  number(nFurther);
  number(nUserId);
  number(nTableNo);
  number(nChair);
  number(nWatching);
  number(relaunch);
  out += strTitle + '|';
  out += std::to_string(nServerPort);
  out += '"';
  return out;
}
