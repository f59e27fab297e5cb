// mj_gameserver: the stand-in game server as a program.
//
//   mj_gameserver [--port N] [--bind ADDRESS] [--bots N] [--chair C] [--seed S]
//                 [--hands K] [--script FILE] [--claim-seconds N]
//                 [--throw-seconds N] [--deal-ms N] [--claim-lag-ms N] [--log-throws]
//                 [--win-answer before|after] [--win-answer-gap-ms N]
//                 [--hold-request CODE MS] [--quiet] [--help]
//
// Listens on 127.0.0.1:21394 unless told otherwise and logs every hello,
// request and notification on standard output. With --bots 4 a table of
// four bots plays K hands (dealt from seed S, the clock's when not given)
// and logs one line per hand result; with fewer bots clients take the
// other chairs (their start request names the chair) and play with them:
// the clients' chairs are C (0 unless --chair says, as the hall's --chair
// does for its client) and those after it, the bots sit in the rest.
// --script FILE deals the first hands as the file says and sends its
// notifications (the format is in table/table_script.h and --help).
// --claim-seconds and --throw-seconds set the room's seconds for a claim
// window and a turn (10 and 20): the clients' clocks show them and the
// table waits for its clients as long before it plays on. --deal-ms sets
// how long the first move of a hand waits while the clients show the deal;
// --claim-lag-ms makes a slow table whose claim windows close that long
// after the clients' clocks. --win-answer and --win-answer-gap-ms order a
// client's self-drawn win: its answer before the hand's result (as by
// default) or after it, the given time apart. --hold-request makes a slow
// server for tests: it takes each request CODE up (and answers it) MS
// milliseconds after it came.
// --quiet keeps only the hand lines. Commands on standard input,
// one a line:
//   notify CODE [HEX]          a notification with the body in hex
//   notify-words CODE W...     a notification whose body is 32-bit words
//   version MAJOR MINOR        what the version check answers
//   running 0|1|table          what the game-running check answers every
//                              client: no, yes, or (as at the start) what
//                              the table knows
//   enter CODE                 the enter-game reply code (200500 enters)
//   close                      drop every connection
//   sessions                   how many clients are connected
//   quit                       end the server
// When standard input ends the server keeps running until it is signalled;
// SIGINT or SIGTERM ends it at once, whatever its input does. It takes as
// many descriptors as the system lets it (the hard limit).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/console.h"
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "peers/gameserver/table/bot_table.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/stamped_line.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"

namespace {

constexpr const char* kUsage =
    "usage: mj_gameserver [--port N] [--bind ADDRESS] [--bots N] [--chair C] [--seed S] [--hands K]\n"
    "                     [--script FILE] [--claim-seconds N] [--throw-seconds N] [--deal-ms N]\n"
    "                     [--claim-lag-ms N] [--log-throws] [--win-answer before|after]\n"
    "                     [--win-answer-gap-ms N] [--hold-request CODE MS] [--quiet] [--help]\n"
    "  --bots N       chairs played by bots (0-4); clients take the others and play with them\n"
    "  --chair C      the clients' first chair (0-3, default 0): with --bots 3 the one client's\n"
    "                 chair, as the hall's --chair names it; the bots take the chairs after\n"
    "                 the clients'\n"
    "  --seed S       deals repeat for the same seed\n"
    "  --hands K      end after K hands\n"
    "  --script FILE  scripted hands, one directive a line ('#' starts a comment):\n"
    "                   hand                 starts the next hand's script\n"
    "                   dice D1 D2           its dice (1-6)\n"
    "                   banker C             the first hand's banker\n"
    "                   chair C T1 T2 ...    tiles dealt to chair C\n"
    "                   draws T1 T2 ...      the wall's next draws, in order\n"
    "                   replacements T1 ...  the kong replacements, in order\n"
    "                   wild T               the wild-tile indicator\n"
    "                   notify CODE [HEX]    a notification once the hand is dealt\n"
    "                 tiles are ids 0-135: suits shape*36 + copy*9 + value-1,\n"
    "                 honours 108 + copy*7 + value-1; later hands come from the seed\n"
    "  --claim-seconds N  seconds of a claim window (1-3600, default 10): the clients'\n"
    "                 clocks count them; once they are up the table tells a silent\n"
    "                 client, and plays for it half a claim window later\n"
    "  --throw-seconds N  seconds of a turn (1-3600, default 20), the same way: the\n"
    "                 table plays for a silent client half a claim window after them\n"
    "  --deal-ms N    milliseconds a client takes to show a new hand's deal (default 4500):\n"
    "                 the hand's first move waits for them\n"
    "  --claim-lag-ms N  a slow table: its claim windows close N ms after the clients'\n"
    "                 clocks ran out (default 0)\n"
    "  --win-answer before|after  a client's self-drawn win is answered before the hand's\n"
    "                 result is sent (the default) or after it\n"
    "  --win-answer-gap-ms N  milliseconds between that answer and the result (default 0)\n"
    "  --hold-request CODE MS  a slow server, for tests: each request CODE (221080, a throw)\n"
    "                 is taken up and answered MS milliseconds after it came; the other\n"
    "                 requests are taken up meanwhile, and the table's clocks run on\n"
    "  --log-throws   log each throw a client asks for: \"chair C throws tile T\", and each\n"
    "                 chow a client makes: \"chair C chows tile T\"\n"
    "  --quiet        log only the hand results (and the throws with --log-throws)\n";

// The soft limit of descriptors rises to the hard one: each connection
// takes one, and the server decides itself how many it keeps.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

bool ParseHex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    std::string pair = text.substr(i, 2);
    unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    if (*end) return false;
    out.push_back(uint8_t(v));
  }
  return true;
}

bool ParseNumber(const std::string& text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text.c_str(), &end, 0);
  return !text.empty() && !*end;
}

// One command line; false for "quit".
bool RunCommand(gameserver::GameServer& server, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::vector<std::string> args;
  for (std::string a; in >> a;) args.push_back(a);
  long long n = 0, m = 0;
  if (verb.empty()) return true;
  if (verb == "quit") return false;
  if (verb == "notify" && !args.empty() && ParseNumber(args[0], n)) {
    std::vector<uint8_t> body;
    if (args.size() > 1 && !ParseHex(args[1], body)) {
      PrintLine("bad hex body");
      return true;
    }
    server.Notify(uint32_t(n), body);
  } else if (verb == "notify-words" && !args.empty() && ParseNumber(args[0], n)) {
    std::vector<uint8_t> body(4 * (args.size() - 1));
    for (size_t i = 1; i < args.size(); ++i) {
      if (!ParseNumber(args[i], m)) {
        PrintLine("bad word " + args[i]);
        return true;
      }
      StoreLe32(body.data() + 4 * (i - 1), uint32_t(m));
    }
    server.Notify(uint32_t(n), body);
  } else if (verb == "version" && args.size() == 2 && ParseNumber(args[0], n) && ParseNumber(args[1], m)) {
    server.platform().Update([&](gameserver::PlatformBehaviour& b) {
      b.versionReply = gameserver::PlatformBehaviour::VersionReply(int32_t(n), int32_t(m));
    });
  } else if (verb == "running" && args.size() == 1 && (args[0] == "table" || ParseNumber(args[0], n))) {
    server.platform().Update([&](gameserver::PlatformBehaviour& b) {
      b.gameRunning = args[0] == "table" ? std::nullopt : std::optional<bool>(n != 0);
    });
  } else if (verb == "enter" && args.size() == 1 && ParseNumber(args[0], n)) {
    server.platform().Update([&](gameserver::PlatformBehaviour& b) { b.enterCode = uint32_t(n); });
  } else if (verb == "close") {
    PrintLine(std::to_string(server.CloseSessions()) + " session(s) closed");
  } else if (verb == "sessions") {
    PrintLine(std::to_string(server.OpenSessions()) + " session(s) open");
  } else {
    PrintLine("unknown command: " + line);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = gameserver::kDefaultPort;
  std::string address = "127.0.0.1";
  bool quiet = false;
  bool log_throws = false;
  long long bots = 0, seed = -1, hands = -1, client_chair = 0;
  long long claim_seconds = kQorvClaimSeconds, throw_seconds = kQorvThrowSeconds;
  // The client's dice and deal take a little over four seconds to show.
  constexpr long long kDealShowMs = 4500;
  long long deal_ms = kDealShowMs;
  long long claim_lag_ms = 0;
  bool win_answer_first = true;
  long long win_answer_gap_ms = 0;
  long long held_code = 0, hold_ms = 0;
  constexpr long long kMaxSeconds = gameserver::SeatTable::kMaxSeconds;
  gameserver::TableScript script;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--port") && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--bind") && i + 1 < argc) {
      address = argv[++i];
    } else if (!std::strcmp(argv[i], "--log-throws")) {
      log_throws = true;
    } else if (!std::strcmp(argv[i], "--quiet")) {
      quiet = true;
    } else if (!std::strcmp(argv[i], "--bots") && i + 1 < argc && ParseNumber(argv[++i], bots) && bots >= 0 &&
               bots <= 4) {
    } else if (!std::strcmp(argv[i], "--chair") && i + 1 < argc && ParseNumber(argv[++i], client_chair) &&
               client_chair >= 0 && client_chair < kQorvChairs) {
    } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc && ParseNumber(argv[++i], seed) && seed >= 0) {
    } else if (!std::strcmp(argv[i], "--hands") && i + 1 < argc && ParseNumber(argv[++i], hands) && hands >= 0) {
    } else if (!std::strcmp(argv[i], "--claim-seconds") && i + 1 < argc && ParseNumber(argv[++i], claim_seconds) &&
               claim_seconds >= 1 && claim_seconds <= kMaxSeconds) {
    } else if (!std::strcmp(argv[i], "--throw-seconds") && i + 1 < argc && ParseNumber(argv[++i], throw_seconds) &&
               throw_seconds >= 1 && throw_seconds <= kMaxSeconds) {
    } else if (!std::strcmp(argv[i], "--deal-ms") && i + 1 < argc && ParseNumber(argv[++i], deal_ms) &&
               deal_ms >= 0 && deal_ms <= 1000 * kMaxSeconds) {
    } else if (!std::strcmp(argv[i], "--claim-lag-ms") && i + 1 < argc && ParseNumber(argv[++i], claim_lag_ms) &&
               claim_lag_ms >= 0 && claim_lag_ms <= 1000 * kMaxSeconds) {
    } else if (!std::strcmp(argv[i], "--win-answer") && i + 1 < argc &&
               (!std::strcmp(argv[i + 1], "before") || !std::strcmp(argv[i + 1], "after"))) {
      win_answer_first = !std::strcmp(argv[++i], "before");
    } else if (!std::strcmp(argv[i], "--win-answer-gap-ms") && i + 1 < argc &&
               ParseNumber(argv[++i], win_answer_gap_ms) && win_answer_gap_ms >= 0 &&
               win_answer_gap_ms <= 1000 * kMaxSeconds) {
    } else if (!std::strcmp(argv[i], "--hold-request") && i + 2 < argc && ParseNumber(argv[i + 1], held_code) &&
               held_code > 0 && held_code <= 0xFFFFFFFFll && ParseNumber(argv[i + 2], hold_ms) && hold_ms >= 0 &&
               hold_ms <= 1000 * kMaxSeconds) {
      i += 2;
    } else if (!std::strcmp(argv[i], "--script") && i + 1 < argc) {
      std::ifstream file(argv[++i], std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      std::string error;
      auto parsed = gameserver::ParseTableScript(text, error);
      if (!file || !parsed) {
        std::fprintf(stderr, "%s: %s\n", argv[i], file ? error.c_str() : "cannot be read");
        return 2;
      }
      script = std::move(*parsed);
    } else if (!std::strcmp(argv[i], "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  Console console;
  RaiseDescriptorLimit();
  if (bots == 4 && script.hands.empty()) {
    // Four bots need no client: the table plays its hands and the program ends.
    gameserver::BotTable table(0, seed >= 0 ? uint32_t(seed) : uint32_t(GetTickCount()));
    gameserver::HandOutcome outcome;
    for (long long h = 0; hands < 0 || h < hands; ++h) {
      if (Console::Stopped()) break;
      const bool ok = table.PlayHand(outcome);
      PrintLine(outcome.line);
      if (!ok) return 1;
    }
    return 0;
  }
  gameserver::GameServer server(quiet ? gameserver::Session::Logger{} : PrintLine);
  {
    // Clients take the chairs the bots leave; hands start when they all have.
    gameserver::SeatTable::Settings settings;
    settings.bots = int32_t(bots);
    settings.clientChair = int32_t(client_chair);
    settings.seed = seed >= 0 ? uint32_t(seed) : uint32_t(GetTickCount());
    settings.hands = hands;
    settings.log = PrintLine;
    settings.script = std::move(script);
    settings.claimSeconds = int32_t(claim_seconds);
    settings.throwSeconds = int32_t(throw_seconds);
    settings.dealShowMs = int32_t(deal_ms);
    settings.claimLagMs = int32_t(claim_lag_ms);
    settings.logThrows = log_throws;
    settings.winAnswerFirst = win_answer_first;
    settings.winAnswerGapMs = int32_t(win_answer_gap_ms);
    server.AddModule(std::make_unique<gameserver::SeatTable>(server, std::move(settings)));
  }
  server.AddModule(std::make_unique<gameserver::TableRelay>(server));
  if (held_code > 0) server.HoldRequests(uint32_t(held_code), int(hold_ms));
  if (!server.Start(port, address.c_str())) {
    std::fprintf(stderr, "cannot listen on %s:%d\n", address.c_str(), port);
    return 1;
  }
  for (std::string line; console.Next(line) == Console::Event::kLine;)
    if (!RunCommand(server, line)) break;
  server.Stop();
  return 0;
}
