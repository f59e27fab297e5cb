// The launch record: the command line with which the game hall starts the
// client, "%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d" (game id, server host, room
// id, hall window, a further number, user id, table number, chair, watching
// flag, relaunch marker, title, port). The hall writes it, the client reads
// it; both ends live here so that they cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hall_link {

struct LaunchRecord {
  static constexpr size_t kHostWidth = 32;    // at most 31 bytes of text
  static constexpr size_t kTitleWidth = 128;  // at most 127 bytes of text

  int32_t gameId = 0;
  std::string serverHost;
  int32_t roomId = 0;
  int32_t hallWindow = 0;
  int32_t extra = 0;  // kept and written back on relaunch, never interpreted
  int32_t userId = 0;
  int32_t tableNo = -1;  // 0-based
  int32_t chair = -1;
  int32_t watching = 0;
  int32_t relaunch = 0;  // 1 in a record a client writes for its own second copy
  std::string title;
  int32_t port = 0;  // 0: the client's default port

  bool operator==(const LaunchRecord&) const = default;
};

// Fields the reader needs at the least; a shorter record means the client
// was not started by the hall.
constexpr size_t kLaunchMinFields = 9;
// The split stops here; anything behind the last of these is ignored.
constexpr size_t kLaunchMaxFields = 30;

// The record as the writer's format gives it. Texts are cut to their fields
// on GBK character boundaries and lose any '|' or '"', which would shift the
// fields behind them or end the quoting; numbers are written as signed
// decimals. With `quoted` the record is enclosed in double quotes, as a
// command line that must stay one argument.
std::string FormatLaunchRecord(const LaunchRecord& record, bool quoted = false);

// Reads a command line holding a launch record, optionally enclosed in
// double quotes. Fields are cut at each '|' (a GBK trail byte equal to '|'
// stays inside its character); numbers read as leading decimal digits after
// optional blanks and a sign, 0 when there are none, wrapped to 32 bits.
// Texts are cut to their fields on character boundaries. The title and the
// port are read only when present, and a port of 0 becomes
// `default_port`. The relaunch marker is read when present. A record of
// fewer than kLaunchMinFields fields is refused: nullopt, with the reason
// in `error` when given.
std::optional<LaunchRecord> ParseLaunchRecord(std::string_view command_line, int32_t default_port,
                                              std::string* error = nullptr);

}  // namespace hall_link
