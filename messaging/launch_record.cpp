/*
 * Writes the launch record as one line of fields separated by bars, and parses such a line back.
 * Both directions depend on the same field order, and both step through GBK text by whole
 * characters. The writer drops bars and quotes from texts, so a field cannot split in two when it
 * is read.
 */
#include "messaging/launch_record.h"

#include <vector>

#include "platform/core/gbk.h"

namespace hall_link {
namespace {

// Each value is the field's position on the line; FormatLaunchRecord writes in this order without
// using the names, so the two have to change together.
enum Field : size_t {
  kGameId,
  kServerHost,
  kRoomId,
  kHallWindow,
  kExtra,
  kUserId,
  kTableNo,
  kChair,
  kWatching,
  kRelaunch,
  kTitle,
  kPort,
};

constexpr char kBar = '|';
constexpr char kQuote = '"';

// At most width - 1 bytes, cut on a character boundary.
std::string CutText(std::string_view text, size_t width) {
  return std::string(text.substr(0, GbkCutLength(text, width - 1)));
}

// What the writer puts in a text field: whole characters only, none of them
// a bar or a quote.
std::string FieldText(std::string_view text, size_t width) {
  std::string kept;
  for (size_t i = 0; i < text.size();) {
    // The second byte of a GBK character can equal the bar (0x7C), so testing byte by byte would
    // break such a character.
    const size_t n = GbkCharLength(text, i);
    if (n == 2 || (text[i] != kBar && text[i] != kQuote)) kept.append(text.substr(i, n));
    i += n;
  }
  // Cutting comes after the filtering, so dropped characters do not use up the width.
  return CutText(kept, width);
}

// As atoi reads, but defined for every input: wraps instead of overflowing.
int32_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  // Reading stops at the first non-digit: "-12ab" gives -12, and text without digits gives 0.
  // Unsigned arithmetic wraps, so "4294967297" gives 1.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + uint32_t(text[i] - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == kBar) {
      fields.push_back(text.substr(start, i - start));
      start = ++i;
      if (fields.size() == kLaunchMaxFields) return fields;  // the rest is ignored
    } else {
      i += GbkCharLength(text, i);
    }
  }
  // The last field has no bar behind it. Empty text therefore yields one empty field, not none.
  fields.push_back(text.substr(start));
  return fields;
}

}  // namespace

std::string FormatLaunchRecord(const LaunchRecord& r, bool quoted) {
  std::string line;
  auto number = [&line](int32_t v) { line += std::to_string(v); };
  auto bar = [&line] { line += kBar; };
  if (quoted) line += kQuote;
  number(r.gameId), bar();
  line += FieldText(r.serverHost, LaunchRecord::kHostWidth), bar();
  for (int32_t v : {r.roomId, r.hallWindow, r.extra, r.userId, r.tableNo, r.chair, r.watching, r.relaunch})
    number(v), bar();
  line += FieldText(r.title, LaunchRecord::kTitleWidth), bar();
  number(r.port);
  if (quoted) line += kQuote;
  return line;
}

std::optional<LaunchRecord> ParseLaunchRecord(std::string_view line, int32_t default_port, std::string* error) {
  // A lone quote becomes an empty line, which the field count then refuses.
  if (!line.empty() && line.front() == kQuote) line = line.size() >= 2 ? line.substr(1, line.size() - 2) : "";
  const std::vector<std::string_view> f = SplitFields(line);
  // Fields up to kWatching are read below without a check, so kLaunchMinFields must not go below
  // 9.
  if (f.size() < kLaunchMinFields) {
    if (error) {
      *error = "launch record of " + std::to_string(f.size()) + " fields, at least " +
               std::to_string(kLaunchMinFields) + " needed";
    }
    return std::nullopt;
  }
  LaunchRecord r;
  r.gameId = LeadingNumber(f[kGameId]);
  r.serverHost = CutText(f[kServerHost], LaunchRecord::kHostWidth);
  r.roomId = LeadingNumber(f[kRoomId]);
  r.hallWindow = LeadingNumber(f[kHallWindow]);
  r.extra = LeadingNumber(f[kExtra]);
  r.userId = LeadingNumber(f[kUserId]);
  r.tableNo = LeadingNumber(f[kTableNo]);
  r.chair = LeadingNumber(f[kChair]);
  r.watching = LeadingNumber(f[kWatching]);
  if (f.size() > kRelaunch) r.relaunch = LeadingNumber(f[kRelaunch]);
  if (f.size() > kTitle) r.title = CutText(f[kTitle], LaunchRecord::kTitleWidth);
  if (f.size() > kPort) r.port = LeadingNumber(f[kPort]);
  // A missing port, an explicit 0 and a text without digits all end up as the default.
  if (r.port == 0) r.port = default_port;
  return r;
}

}  // namespace hall_link
