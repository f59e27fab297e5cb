// The preset-deal file test.ini, section [Card]: Made switches it on and
// Total holds the wall's ids separated by '|'.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "mjrules/table/mj_table.h"
#include "platform/core/folders.h"
#include "platform/core/profile.h"

namespace {

// Includes the closing zero, so at most 4095 characters of Total are read.
constexpr int32_t kTotalBytes = 4096;
constexpr int32_t kMaxFields = 514;

// A decimal field, or false when it is not one.
bool ParseId(const std::string& field, int32_t& id) {
  if (field.empty()) return false;
  // strtol sets errno on a range error but does not clear it, so an older error would otherwise
  // reject a good field.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(field.c_str(), &end, 10);
  // Text after the digits, as in "12x", is refused; the bounds matter where long is wider than 32
  // bits.
  if (errno || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  id = int32_t(v);
  return true;
}

}  // namespace

// A set folder wins, then the program's own folder.
std::string CMJTable::TestIniPath() const {
  if (!testIniFolder_.empty()) return testIniFolder_ + "/test.ini";
  char program[MAX_PATH] = {};
  const DWORD length = GetModuleFileName(nullptr, program, MAX_PATH);
  // Zero means the call failed and a full buffer means the path was cut, so both fall back to the
  // working directory.
  if (length == 0 || length >= MAX_PATH) return "test.ini";
  const std::string_view path(program, length);
  return std::string(path.substr(0, path.rfind('/') + 1)) + "test.ini";
}

void CMJTable::Log(const std::string& line) const {
  if (log_)
    log_(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Works in two directions. With Made off, it writes the given ids to Total and leaves them
// unchanged; with Made on, it replaces them with the ids read. The result is the number of ids, or
// -1 with an empty list after a bad field.
int32_t CMJTable::LoadTestDeal(std::vector<int32_t>& ids) {
  const std::string path = TestIniPath();
  const int32_t made = int32_t(GetPrivateProfileInt("Card", "Made", 0, path.c_str()));
  if (!made) {
    std::string total;
    // Each id is followed by a bar, so 3 and 7 give "3|7|"; on reading, the empty field after the
    // last bar ends the list.
    for (int32_t id : ids) total += std::to_string(id) + "|";
    WritePrivateProfileString("Card", "Total", total.c_str(), path.c_str());
    return int32_t(ids.size());
  }
  char buffer[kTotalBytes] = {};
  GetPrivateProfileString("Card", "Total", "", buffer, kTotalBytes, path.c_str());
  ids.clear();
  std::string text(buffer);
  size_t start = 0;
  // Reading stops once nTileCount ids are held, so further fields are ignored.
  for (int32_t n = 0; n < kMaxFields && int32_t(ids.size()) < nTileCount; ++n) {
    if (start > text.size()) break;
    const size_t bar = text.find('|', start);
    const std::string field = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (field.empty()) break;  // the first missing field ends the list
    int32_t id = 0;
    if (!ParseId(field, id)) {
      Log("test.ini: [Card] Total holds a field that is no tile id: " + field);
      ids.clear();
      return -1;
    }
    ids.push_back(id);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return int32_t(ids.size());
}

// With Made on, the value comes from the file, and a missing key gives 0; with Made off, the
// caller's value is written out and kept. A null argument returns 0 without touching the file.
int32_t CMJTable::TestIniInt(const char* key, int32_t* value) {
  if (!key || !value) return 0;
  const std::string path = TestIniPath();
  if (GetPrivateProfileInt("Card", "Made", 0, path.c_str())) {
    *value = int32_t(GetPrivateProfileInt("Card", key, 0, path.c_str()));
  } else {
    WritePrivateProfileString("Card", key, std::to_string(*value).c_str(), path.c_str());
  }
  return *value;
}

bool CMJTable::LoadPresetDeal(std::vector<int32_t>& ids) {
  // Only a file that exists and switches the preset on is read; the model
  // never writes one on its own.
  const std::string path = TestIniPath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  // This check has to precede LoadTestDeal, which would write to the file with Made off.
  if (!GetPrivateProfileInt("Card", "Made", 0, path.c_str())) return false;
  if (LoadTestDeal(ids) < 0) return false;
  // The right count, ids within range and no repeats together prove that each tile occurs exactly
  // once. For four tiles, 0, 1, 1, 3 fails at the second 1.
  std::vector<char> seen(nTileCount, 0);
  bool whole = int32_t(ids.size()) == nTileCount;
  for (int32_t id : ids) {
    if (!whole) break;
    if (id < 0 || id >= nTileCount || seen[id]) whole = false;
    else seen[id] = 1;
  }
  if (!whole) {
    Log("test.ini: [Card] Total is not a whole wall of " + std::to_string(nTileCount) +
        " different tiles; the deal is shuffled instead");
    ids.clear();
    return false;
  }
  return true;
}
