/*
 * Turns one line of text into at most one action on a GameHall. The line is split at white space
 * into a verb and arguments, and the condition of each branch checks the argument count and parses
 * the numbers it needs before the branch runs. A line that meets no condition, through an unknown
 * verb, a wrong count or a malformed number, ends in the same "bad command" report. What the sends
 * and posts return is dropped here.
 */
#include "peers/hall/session/hall_commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/core/gbk.h"

namespace hall {
namespace {

// Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. The whole text must be
// consumed, so "12x" fails, and errno is cleared first because strtoll sets it on overflow but
// does not reset it.
bool ParseNumber(const std::string& text, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text.c_str(), &end, 0);
  return !text.empty() && !*end && errno == 0;
}

// Appends one byte per two digits, "0aff" giving 0x0A and 0xFF. Empty text succeeds and adds
// nothing.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const std::string pair = text.substr(i, 2);
    char* end = nullptr;
    const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    // strtoul skips a leading space and takes a sign, so "+5" would pass without the test of the
    // first character.
    if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    out.push_back(uint8_t(v));
  }
  return true;
}

}  // namespace

bool RunHallCommand(GameHall& hall, const std::string& line, const GameHall::Logger& print) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  // Parallel to args; a slot stays 0 until numbers() has parsed it.
  std::vector<long long> n(args.size());
  auto numbers = [&](size_t from, size_t count) {
    if (args.size() < from + count) return false;
    for (size_t i = from; i < from + count; ++i)
      if (!ParseNumber(args[i], n[i])) return false;
    return true;
  };
  auto usage = [&] { print("bad command: " + line); };

  if (verb.empty()) return true;
  if (verb == "quit") return false;
  if (verb == "table" && args.empty()) {
    hall.SendTableInfo();
  } else if (verb == "watcher" && numbers(0, std::min<size_t>(args.size(), 2)) && !args.empty()) {
    // The condition parsed at most two arguments, so the third may be any text.
    const int32_t chair = args.size() > 1 ? int32_t(n[1]) : 0;
    const std::string name = args.size() > 2 ? Utf8ToGbk(args[2]) : "看客" + std::to_string(n[0]);
    hall.SendWatcherJoined(MakeWatcher(uint32_t(n[0]), chair, name));
  } else if (verb == "leave" && !args.empty() && numbers(0, std::min<size_t>(args.size(), 3))) {
    // An absent argument becomes nullopt, not 0, which leaves the default to SendPlayerLeft.
    auto arg = [&](size_t i) { return args.size() > i ? std::optional<int32_t>(int32_t(n[i])) : std::nullopt; };
    hall.SendPlayerLeft(uint32_t(n[0]), arg(1), arg(2));
  } else if (verb == "detail" && numbers(0, 1) && args.size() == 1) {
    hall.SendPlayerDetail(uint32_t(n[0]));
  } else if ((verb == "send" || verb == "send-clear") && numbers(0, 1) && args.size() <= 2) {
    std::vector<uint8_t> payload;
    if (args.size() > 1 && !ParseHex(args[1], payload)) {
      print("bad hex payload: " + args[1]);
      return true;
    }
    hall.SendCopyData(uint32_t(n[0]), payload, verb == "send");
  } else if (verb == "post" && !args.empty() && args.size() <= 3 && numbers(0, args.size())) {
    // A negative argument wraps, so -1 is sent as all 64 bits set.
    hall.PostToClient(uint32_t(n[0]), args.size() > 1 ? uint64_t(n[1]) : 0, args.size() > 2 ? uint64_t(n[2]) : 0);
  } else if (verb == "close" && args.empty()) {
    hall.PostToClient(kCloseMessage, 0, 0);
  } else if (verb == "launch" && args.empty()) {
    std::string error;
    if (!hall.LaunchClient(&error)) print("client not started: " + error);
  } else if (verb == "record" && args.empty()) {
    print("launch record: " + GbkToUtf8(hall_link::FormatLaunchRecord(hall.Launch())));
  } else if (verb == "windows" && args.empty()) {
    print("hall window " + std::to_string(hall.Window()) + ", client window " + std::to_string(hall.ClientWindow()));
  } else {
    usage();
  }
  return true;
}

}  // namespace hall
