// mj_hall: the stand-in game hall as a program. It opens the hall's window,
// meets the other halls of its table, starts the client with a launch
// record naming it, sends the table information when the client announces
// its game window, answers the client's requests to show a user with that
// user's detail, and logs every message on standard output. Run with
// --help for the options; commands on standard input are listed in
// session/hall_commands.h and by --help.
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "peers/hall/session/game_hall.h"
#include "peers/hall/session/hall_commands.h"
#include "peers/hall/session/hall_web.h"
#include "peers/stamped_line.h"
#include "platform/core/folders.h"
#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/time.h"

namespace {

// The help text below spells this number out, so the two have to change together.
constexpr int32_t kDefaultGamePort = 21394;

constexpr const char* kHelp = R"(usage: mj_hall [options]

Stands where the game hall stands: opens the hall's window, starts the client
with a launch record naming it, sends the table information when the client
announces its game window, answers a request to show a user with that user's
detail, and logs every message it receives on standard output. The halls of
one table (the same server, game, room and table) tell each other who sits
and who watches there: a watcher another hall speaks for is in the table
information, or is sent as "watcher joined" once the client has its table.

Options:
  --client PATH          client program to start; without it the hall prints
                         the launch record and waits for a client started by hand
  --host HOST            game server host in the launch record (127.0.0.1)
  --port N               game server port (21394)
  --game N               game id (1)
  --room N               room id (1)
  --user N               the client's user id (1001)
  --table N              table number, 0-based (0)
  --chair N              the client's chair (0)
  --watch                the client watches that chair instead of sitting in it
  --players N            players at the table, at most 8 (4)
  --name TEXT            the client's player name
  --title TEXT           the client's window title
  --extra N              the further number of the launch record (0)
  --room-flags N         room flags (0x4000: leaving a running game is refused)
  --area TEXT            area name of the room
  --room-name TEXT       room name
  --advert-host HOST     web host of the advert page (127.0.0.1)
  --notice-host HOST     host of the notice texts (127.0.0.1)
  --notice-interval S    seconds between notice downloads (0)
  --notice TEXT          the notice text the hall serves (markup, "<notify>" first)
  --no-web               serve no notice and advert page on loopback: the room
                         names the advert and notice hosts as given
  --no-table             do not send the table information by itself
  --once                 end when the client ends, with the client's exit code
  --register             name this program as the platform's hall ([SYSTEM] ExePath
                         of qmhd.ini in the platform's system folder), so that a
                         client started without a launch record can start it
The hall's folder holds the chat faces and portraits (Share/Image/face and
Share/Image/portrait). The client finds that folder through the platform
settings file: unless MJ_SYSTEM_DIR names a system folder, the hall gives
its client one of its own beside the hall's program, naming this program.
Unless --no-web, the hall serves the notice text (/notify/game/<game>.txt)
and the advert page (/advert/window/<n>/qv.htm) on a free loopback port and
names that host in the room record.
  --help                 this text
Texts are UTF-8.

Commands on standard input, one a line:
  table                            send the table information (kind 1)
  watcher USER [CHAIR [NAME]]      a watcher joins (kind 4), watching CHAIR
  leave USER [CHAIR [TABLE]]       a player left (kind 6)
  detail USER                      the user's detail (kind 7)
  send KIND [HEX]                  a message of any kind, enciphered
  send-clear KIND [HEX]            the same in clear
  post MESSAGE [WPARAM [LPARAM]]   post a window message to the client
  close                            post WM_CLOSE to the client's window
  launch                           start the client (again)
  record                           print the launch record
  windows                          print the hall's and the client's windows
  quit                             close the hall's window and end
When standard input ends the hall keeps running (until the client ends with
--once, or until it is signalled). Exit codes: 0, the client's with --once,
1 when the hall cannot open its window or start the client, 2 for bad options.
)";

// The handler does no more than store this flag, because locking a mutex or notifying a condition
// variable is not allowed in a signal handler. The loop in main polls it about every 100 ms.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

// Accepts the signed and the unsigned 32-bit range and keeps the bits, so 0xFFFFFFFF is stored as
// -1 and flag words can be written in hex. errno is cleared first because strtoll sets it on
// overflow but does not reset it. `out` is left alone on failure.
bool ParseInt(const char* text, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 0);
  if (!*text || *end || errno || v < INT32_MIN || v > UINT32_MAX) return false;
  out = int32_t(uint32_t(v));
  return true;
}

// What the command line asks for. The launch record inside `setup` is filled while the options are
// read; the optional fields remember whether an option was given at all, so that an explicit 0
// differs from no option.
struct Options {
  hall::HallSetup setup;
  uint32_t players = hall::kChairs;
  std::string name = "我";
  bool once = false;
  bool help = false;
  bool register_hall = false;
  bool web = true;
  std::optional<std::string> notice;
  // Room fields given on the command line, applied after the table is made.
  std::optional<int32_t> roomFlags, noticeInterval;
  std::optional<std::string> area, roomName, advertHost, noticeHost;
};

// Puts the defaults in first, lets each option overwrite them in any order, and builds the table
// only at the end. It stops at the first bad option and returns false, so a --help before a bad
// option still ends in the error.
bool ParseOptions(int argc, char** argv, Options& o) {
  hall_link::LaunchRecord& r = o.setup.launch;
  r.gameId = 1;
  r.serverHost = "127.0.0.1";
  r.roomId = 1;
  r.userId = 1001;
  r.tableNo = 0;
  r.chair = 0;
  r.title = "麻将";
  r.port = kDefaultGamePort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Null for the last argument, which makes an option that needs a value fail. The helpers step
    // `i` past the value only when they take it, so switches such as --once do not swallow the
    // next option.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int32_t n = 0;
    auto number = [&](int32_t& field) {
      if (!value || !ParseInt(value, field)) return false;
      ++i;
      return true;
    };
    auto text = [&](std::string& field, bool gbk) {
      if (!value) return false;
      // Text meant for the records is turned from UTF-8 into GBK; the client's path and the server
      // host are kept as typed.
      field = gbk ? Utf8ToGbk(value) : value;
      ++i;
      return true;
    };
    auto optional_number = [&](std::optional<int32_t>& field) {
      if (!number(n)) return false;
      field = n;
      return true;
    };
    auto optional_text = [&](std::optional<std::string>& field) {
      std::string t;
      if (!text(t, true)) return false;
      field = t;
      return true;
    };
    // In --players the comma expression stores the count and yields true, but only after the
    // number has parsed and is not negative. 0xFFFFFFFF parses as -1 and is therefore refused.
    bool ok = true;
    if (arg == "--client") ok = text(o.setup.clientProgram, false);
    else if (arg == "--host") ok = text(r.serverHost, false);
    else if (arg == "--port") ok = number(r.port);
    else if (arg == "--game") ok = number(r.gameId);
    else if (arg == "--room") ok = number(r.roomId);
    else if (arg == "--user") ok = number(r.userId);
    else if (arg == "--table") ok = number(r.tableNo);
    else if (arg == "--chair") ok = number(r.chair);
    else if (arg == "--extra") ok = number(r.extra);
    else if (arg == "--watch") r.watching = 1;
    else if (arg == "--players") ok = number(n) && n >= 0 && (o.players = uint32_t(n), true);
    else if (arg == "--name") ok = text(o.name, true);
    else if (arg == "--title") ok = text(r.title, true);
    else if (arg == "--room-flags") ok = optional_number(o.roomFlags);
    else if (arg == "--notice-interval") ok = optional_number(o.noticeInterval);
    else if (arg == "--area") ok = optional_text(o.area);
    else if (arg == "--room-name") ok = optional_text(o.roomName);
    else if (arg == "--advert-host") ok = optional_text(o.advertHost);
    else if (arg == "--notice-host") ok = optional_text(o.noticeHost);
    else if (arg == "--notice") ok = optional_text(o.notice);
    else if (arg == "--no-web") o.web = false;
    else if (arg == "--no-table") o.setup.sendTableOnGameWindow = false;
    else if (arg == "--once") o.once = true;
    else if (arg == "--register") o.register_hall = true;
    else if (arg == "--help" || arg == "-h") o.help = true;
    else ok = false;
    // One message covers an unknown option, a missing value and a malformed number.
    if (!ok) {
      std::fprintf(stderr, "mj_hall: bad option %s (see --help)\n", arg.c_str());
      return false;
    }
  }
  // The table is made from the launch record, so this has to wait until all the options are read.
  // `room` refers into the table just stored in the setup, and the overrides below therefore land
  // in what the hall will send.
  hall_link::RoomFields& room = (o.setup.table = hall::MakeTable(r, o.players, o.name)).room;
  if (o.roomFlags) room.flags = uint32_t(*o.roomFlags);
  if (o.noticeInterval) room.noticeInterval = uint32_t(*o.noticeInterval);
  if (o.area) room.areaName = *o.area;
  if (o.roomName) room.roomName = *o.roomName;
  if (o.advertHost) room.advertHost = *o.advertHost;
  if (o.noticeHost) room.noticeHost = *o.noticeHost;
  return true;
}

// This program's file, as program text; empty when it does not fit.
std::string ProgramFile() {
  char program[MAX_PATH] = {};
  // When the path does not fit, the call fills the buffer and returns its size, so a length equal
  // to the size means a truncated path and counts as failure.
  const DWORD length = GetModuleFileName(nullptr, program, sizeof program);
  return length == 0 || length >= sizeof program ? std::string() : std::string(program);
}

// Where a client looks for the hall's program, and through it for the
// hall's folder.
bool RegisterHall(std::string* where) {
  char folder[MAX_PATH] = {};
  // A folder that does not fit is reported by a length of at least the buffer's size. `where` is
  // set only once both paths are known, so a caller must not use it after an early failure.
  const UINT folder_length = GetSystemDirectory(folder, sizeof folder);
  const std::string program = ProgramFile();
  if (folder_length == 0 || folder_length >= sizeof folder || program.empty()) return false;
  *where = std::string(folder) + "/qmhd.ini";
  // Written only when it changes: halls of one build start side by side.
  char named[MAX_PATH] = {};
  // Reads the present entry back and compares it with this program's path; equality counts as
  // success without a write.
  GetPrivateProfileString("SYSTEM", "ExePath", "", named, sizeof named, where->c_str());
  return program == named || WritePrivateProfileString("SYSTEM", "ExePath", program.c_str(), where->c_str());
}

// The folder of this program, with its separator.
std::string HallFolder() {
  // Takes either kind of slash: "/opt/mj/mj_hall" gives "/opt/mj/". The result is empty when the
  // program's path is unknown or has no folder part.
  const std::string program = ProgramFile();
  const size_t slash = program.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

}  // namespace

// Brings the hall up in a fixed order: settings entry, web host, window, meeting the other halls,
// client. Each step uses what the one before it produced, such as the web host in the room record
// or the window number in the launch record. A step that fails ends the program with code 1, and
// bad options end it with 2.
int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A write to a pipe or socket whose other end is gone then returns an error instead of ending
  // the hall.
  std::signal(SIGPIPE, SIG_IGN);

  std::string ini;
  // This runs before MJ_SYSTEM_DIR is given a default below, so --register names the program in
  // the system folder in force at the start. The second call further down does the same for the
  // folder the client will use.
  if (options.register_hall) {
    if (!RegisterHall(&ini)) {
      std::fprintf(stderr, "mj_hall: cannot name this program in the platform settings\n");
      return 1;
    }
    PrintLine("registered in " + ini);
  }
  // The client reaches the hall's folder through the settings of the system
  // folder it is given; halls of other builds keep theirs apart.
  const std::string folder = HallFolder();
  // An existing setting wins. Otherwise a hall in "/opt/mj/" uses "/opt/mj/system"; the variable
  // has to be set before RegisterHall asks for the system folder again.
  if (!std::getenv("MJ_SYSTEM_DIR") && !folder.empty()) setenv("MJ_SYSTEM_DIR", (folder + "system").c_str(), 1);
  if (!RegisterHall(&ini)) {
    std::fprintf(stderr, "mj_hall: cannot name this program in the client's platform settings\n");
    return 1;
  }
  PrintLine("hall folder " + GbkToUtf8(folder) + ", named in " + GbkToUtf8(ini));

  std::string error;
  // Declared outside the block below so that the web host lives until main returns.
  std::unique_ptr<hall::HallWeb> web;
  if (options.web) {
    web = std::make_unique<hall::HallWeb>(options.setup.launch.gameId, ResolveFilePath(folder + "Share/Image/face/"),
                                          PrintLine);
    if (!web->Start(&error)) {
      std::fprintf(stderr, "mj_hall: %s\n", error.c_str());
      return 1;
    }
    if (options.notice) web->SetNotice(*options.notice);
    hall_link::RoomFields& room = options.setup.table.room;
    // The host is asked for only after Start has succeeded. A host given on the command line is
    // kept, and both fields have to be filled before the setup is moved into the hall.
    if (!options.advertHost) room.advertHost = web->Host();
    if (!options.noticeHost) room.noticeHost = web->Host();
    PrintLine("web host " + web->Host());
  }

  // Read now because the next statement moves the setup away.
  const bool launch = !options.setup.clientProgram.empty();
  // Shared with the reader thread, which is detached and may still hold the hall while main is
  // finishing.
  auto hall = std::make_shared<hall::GameHall>(std::move(options.setup), PrintLine);
  if (!hall->Open(&error)) {
    std::fprintf(stderr, "mj_hall: %s\n", error.c_str());
    return 1;
  }
  // The record is printed after Open because Open writes the hall's window number into it; a
  // client started by hand needs that number.
  PrintLine("hall window " + std::to_string(hall->Window()));
  PrintLine("launch record: " + GbkToUtf8(hall_link::FormatLaunchRecord(hall->Launch())));
  // The user takes his place at the table before his client starts.
  hall->MeetTable();
  if (launch && !hall->LaunchClient(&error)) {
    std::fprintf(stderr, "mj_hall: client not started: %s\n", error.c_str());
    return 1;
  }

  // How the reader thread asks main to end. It is held by a shared pointer for the same reason as
  // the hall.
  struct Quit {
    std::mutex mutex;
    std::condition_variable asked;
    bool requested = false;
  };
  auto quit = std::make_shared<Quit>();
  // The reader may be blocked in a read when the hall ends; it holds what it uses.
  std::thread([hall, quit] {
    std::string line;
    // The end of input ends this thread without a request, so the hall goes on running. Only a
    // command for which RunHallCommand returns false asks for the end.
    while (std::getline(std::cin, line)) {
      if (!hall::RunHallCommand(*hall, line, PrintLine)) {
        // The flag is set under the mutex, so the waiting loop cannot test it and then miss the
        // notification.
        std::lock_guard<std::mutex> lock(quit->mutex);
        quit->requested = true;
        quit->asked.notify_all();
        return;
      }
    }
  }).detach();

  constexpr uint32_t kSignalCheckMs = 100;
  int code = 0;
  while (!g_stop) {
    if (options.once) {
      // With --once this wait takes up the pass, and the check for a quit below uses a timeout of
      // 0. Without it the quit check does the waiting. Either way a pass lasts about 100 ms when
      // nothing happens, which bounds how late a signal is noticed.
      if (auto exited = hall->WaitForEvent(hall::HallEvent::Kind::kClientExited, kSignalCheckMs)) {
        code = exited->exitCode;
        break;
      }
    }
    std::unique_lock<std::mutex> lock(quit->mutex);
    // The predicate is tested before any waiting, so a quit asked for during the client wait is
    // seen at once, even with a timeout of 0.
    if (quit->asked.wait_for(lock, std::chrono::milliseconds(options.once ? 0 : kSignalCheckMs),
                             [&] { return quit->requested; })) {
      break;
    }
  }
  // The other halls are told while this hall's window is still open, since the news names that
  // window as its sender.
  hall->LeaveTable();
  hall->CloseWindow();
  PrintLine("hall closed");
  return code;
}
