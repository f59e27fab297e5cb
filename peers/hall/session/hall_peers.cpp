/*
 * Packs table news into a record of fixed size, reads it back, and finds the windows of other
 * halls. Bytes and Parse share one layout, five little-endian words, the host field and then the
 * player record, so a change to one needs the same change in the other.
 */
#include "peers/hall/session/hall_peers.h"

#include <algorithm>
#include <cstring>

#include "platform/core/le_bytes.h"
#include "platform/core/window_link.h"

namespace hall {

// Cutting the host to what the record can hold keeps a key made here equal to one parsed from
// news; an uncut longer host would never match.
TableKey TableKey::Of(const hall_link::LaunchRecord& launch) {
  // The host as the news carry it.
  return TableKey{launch.serverHost.substr(0, TableNews::kHostWidth - 1), launch.port, launch.gameId, launch.roomId,
                  launch.tableNo};
}

std::vector<uint8_t> TableNews::Bytes() const {
  // The zero fill also pads and ends the host field.
  std::vector<uint8_t> out(kBytes, 0);
  uint8_t* at = out.data();
  for (const uint32_t word : {uint32_t(what), uint32_t(table.port), uint32_t(table.gameId), uint32_t(table.roomId),
                              uint32_t(table.tableNo)}) {
    StoreLe32(at, word);
    at += 4;
  }
  // At most kHostWidth - 1 bytes are copied, so the last byte of the field stays zero.
  std::memcpy(at, table.serverHost.data(), std::min(table.serverHost.size(), kHostWidth - 1));
  const hall_link::PlayerRecordBytes record = user.Bytes();
  std::copy(record.begin(), record.end(), out.begin() + kHeadBytes);
  return out;
}

std::optional<TableNews> TableNews::Parse(std::span<const uint8_t> payload, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  // This exact size check makes the fixed offsets below valid, so it has to come first.
  if (payload.size() != kBytes) return fail("table news of " + std::to_string(payload.size()) + " bytes");
  TableNews news;
  const uint32_t what = LoadLe32(payload.data());
  // The range test relies on the values of What being contiguous: 0 and 3 are refused.
  if (what < uint32_t(What::kHere) || what > uint32_t(What::kGone)) {
    return fail("unknown table news " + std::to_string(what));
  }
  news.what = What(what);
  news.table.port = int32_t(LoadLe32(payload.data() + 4));
  news.table.gameId = int32_t(LoadLe32(payload.data() + 8));
  news.table.roomId = int32_t(LoadLe32(payload.data() + 12));
  news.table.tableNo = int32_t(LoadLe32(payload.data() + 16));
  const auto* host = reinterpret_cast<const char*>(payload.data() + 20);
  // The host ends at its first zero byte or at the field's width, so a field without a terminator
  // is not read past.
  news.table.serverHost.assign(host, strnlen(host, kHostWidth));
  hall_link::PlayerRecordBytes record{};
  std::copy_n(payload.begin() + kHeadBytes, record.size(), record.begin());
  news.user = hall_link::PlayerFields::Read(record);
  return news;
}

std::vector<uint32_t> FindOtherHalls(uint32_t own, uint32_t wait_ms) {
  namespace link = plat::window_link;
  std::vector<uint32_t> halls;
  for (const uint32_t window : link::ListEndpoints()) {
    if (window == own) continue;
    link::Request query;
    query.kind = link::Kind::kQuery;
    query.window = window;
    // Windows are asked one after another, so the waits add up: three silent ones at 200 ms can
    // take about 600 ms. One that fails to answer is left out.
    const link::CallResult result = link::Call(window, query, wait_ms);
    if (result.error == link::CallError::kNone && result.reply.status == link::Status::kOk &&
        result.reply.class_name == kHallWindowClass) {
      halls.push_back(window);
    }
  }
  return halls;
}

}  // namespace hall
