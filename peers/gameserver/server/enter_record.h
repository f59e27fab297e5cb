// The enter-game request (200110) as the server reads it: who asks to enter
// which table's chair, watching it or seated, and from which machine. The
// record comes from the wire: one too short to name all of that is no
// request to enter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/le_bytes.h"

namespace gameserver {

struct EnterRecord {
  static constexpr size_t kUser = 0;
  static constexpr size_t kRoom = 12;
  static constexpr size_t kTable = 16;
  static constexpr size_t kChair = 20;
  static constexpr size_t kMachine = 24;
  static constexpr size_t kMachineBytes = 32;
  static constexpr size_t kWatching = 56;
  static constexpr size_t kLeastBytes = 60;

  uint32_t userId = 0;
  int32_t room = 0;
  int32_t table = 0;
  int32_t chair = -1;
  bool watching = false;
  std::array<uint8_t, kMachineBytes> machine{};

  // The same place at the same table, whoever asks.
  bool SamePlace(const EnterRecord& other) const {
    return room == other.room && table == other.table && chair == other.chair && watching == other.watching;
  }

  static std::optional<EnterRecord> Read(std::span<const uint8_t> body) {
    if (body.size() < kLeastBytes) return std::nullopt;
    EnterRecord r;
    r.userId = LoadLe32(body.data() + kUser);
    r.room = int32_t(LoadLe32(body.data() + kRoom));
    r.table = int32_t(LoadLe32(body.data() + kTable));
    r.chair = int32_t(LoadLe32(body.data() + kChair));
    r.watching = LoadLe32(body.data() + kWatching) != 0;
    std::copy_n(body.begin() + kMachine, kMachineBytes, r.machine.begin());
    return r;
  }
};

}  // namespace gameserver
