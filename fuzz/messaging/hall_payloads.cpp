// Untrusted hall traffic: the first byte picks what the rest is read as (a
// launch command line, or a hall payload of one kind before or after
// deciphering), and whatever a parser accepts is read through.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "messaging/hall_messages.h"
#include "messaging/hall_records.h"
#include "messaging/launch_record.h"

namespace {

using namespace hall_link;

void ReadPayload(uint8_t kind, std::span<const uint8_t> payload) {
  switch (kind % 4) {
    case 0:
      if (auto view = ParseTableInfo(payload)) {
        if (view->playerCount > kMaxTablePlayers || view->watcherCount > kMaxTableWatchers) __builtin_trap();
        RoomRecordBytes room;
        std::copy(view->room.begin(), view->room.end(), room.begin());
        RoomFields::Read(room);
        for (uint32_t i = 0; i < view->playerCount; ++i) PlayerFields::Parse(view->Player(i));
        for (uint32_t i = 0; i < view->watcherCount; ++i) PlayerFields::Parse(view->Watcher(i));
      }
      break;
    case 1:
      PlayerFields::Parse(payload);
      break;
    case 2:
      PlayerLeftRecord::Parse(payload);
      break;
    case 3:
      HallStatusRecord::Parse(payload);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  const std::span<const uint8_t> rest(data + 1, size - 1);
  if (pick & 0x80) {
    auto record = ParseLaunchRecord(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()), 21394);
    if (record && (record->serverHost.size() >= LaunchRecord::kHostWidth ||
                   record->title.size() >= LaunchRecord::kTitleWidth)) {
      __builtin_trap();
    }
    if (record) ParseLaunchRecord(FormatLaunchRecord(*record, true), 21394);
  } else if (pick & 0x40) {
    ReadPayload(pick, DecipherHallPayload(rest));
  } else {
    ReadPayload(pick, rest);
  }
  return 0;
}
