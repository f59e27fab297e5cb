// The launch record: the command line with which the hall starts the client,
// "%d|%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d" of game id, server host, room id,
// hall window, a further number, user id, table number, chair, watching
// flag, relaunch marker, title and server port, optionally in double
// quotes. It comes from outside the program: texts are cut to their fields
// on GBK character boundaries and numbers read as atoi reads them, without
// overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/wintypes.h"

struct LaunchRecord {
  static constexpr int kMinFields = 9;
  static constexpr int kMaxFields = 30;
  static constexpr size_t kHostBytes = 32;   // at most 31 characters
  static constexpr size_t kTitleBytes = 128;  // at most 127 characters

  int32_t nGameId = 0;
  std::string strServerHost;
  int32_t nRoomId = 0;
  uint32_t nHallWnd = 0;
  int32_t nFurther = 0;
  uint32_t nUserId = 0;
  int32_t nTableNo = -1;
  int32_t nChair = -1;
  int32_t nWatching = 0;
  std::string strTitle;
  int32_t nServerPort = 0;

  HWND HallWindow() const { return reinterpret_cast<HWND>(uintptr_t(nHallWnd)); }

  // The record, or nothing when it holds fewer than kMinFields fields. A
  // missing or zero port becomes `default_port`; a missing title stays empty.
  static std::optional<LaunchRecord> Parse(std::string_view command_line, int32_t default_port);
  // The record as the hall writes it (with `relaunch` as field 9), in
  // double quotes.
  std::string Format(int relaunch) const;
};

// atoi's reading: blanks, an optional sign, the leading decimal digits (0
// when none), wrapped to 32 bits instead of overflowing.
int32_t ReadDecimal(std::string_view text);
// The longest prefix of `text` of at most max_bytes bytes that ends on a
// GBK character boundary.
std::string CutGbkField(std::string_view text, size_t max_bytes);
