/*
 * Carries the messages between a hall, its client and the other halls of its table. Requests reach
 * the endpoint made by Open and go to Core::Receive, which may leave work in answer.then to run
 * after the reply. The window numbers, the table and the event queue are shared under one mutex,
 * which is released before a message is sent, because handling an incoming message needs it too.
 * Outcomes are logged and queued as events that a waiter can take once. Open has to come before
 * meeting the table or launching the client, and the client can be sent to only after announcing
 * its game window.
 */
#include "peers/hall/session/game_hall.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "messaging/client_exit.h"
#include "peers/hall/session/hall_peers.h"
#include "platform/core/gbk.h"
#include "platform/core/spawn.h"
#include "platform/core/window_link.h"

namespace hall {
namespace {

namespace link = plat::window_link;
using hall_link::HallStatusRecord;
using hall_link::PlayerFields;

constexpr uint32_t kFirstWindowOfBlock = 0x10;  // as the platform numbers a process's windows
// Bounds both a post to the client and the search for other halls.
constexpr uint32_t kPostTimeoutMs = 2000;
constexpr size_t kKeptEvents = 1024;  // the oldest go when nobody waits for them

// The longest text is "0x", 16 digits and the closing zero, 19 bytes in all, so the buffer cannot
// be too small.
std::string Hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
  return text;
}

// A kind without a name here is logged by its number, which SendCopyData needs because it takes
// any kind.
std::string KindName(uint32_t kind) {
  switch (kind) {
    case hall_link::kHallTableInfo: return "table information";
    case hall_link::kHallWatcherJoined: return "watcher joined";
    case hall_link::kHallPlayerLeft: return "player left";
    case hall_link::kHallPlayerDetail: return "player detail";
  }
  return "kind " + std::to_string(kind);
}

}  // namespace

std::string DescribeStatus(const HallStatusRecord& s, uint32_t kind) {
  return "status kind " + std::to_string(kind) + ": window " + std::to_string(s.Window()) + " user " +
         std::to_string(s.UserId()) + " table " + std::to_string(s.TableNo()) + " chair " +
         std::to_string(s.Chair()) + " watching " + std::to_string(s.Watching()) + " lost " +
         std::to_string(s.LostWhilePlaying()) + " game " + std::to_string(s.GameId()) + " newer " +
         std::to_string(s.NewerMajor()) + "." + std::to_string(s.NewerMinor());
}

// The state behind GameHall, kept apart so that the endpoint's handler and the client's exit
// callback can hold it by shared pointer and outlive the GameHall object. Where both are needed,
// `client_order` is taken before `mutex`. Note takes `mutex` itself, so a method has to release it
// before noting anything.
struct GameHall::Core {
  Core(HallSetup s, Logger l) : setup(std::move(s)), log(std::move(l)) {}

  // ---- events ----

  void Note(HallEvent event, const std::string& line) {
    {
      // The line is written before the event is queued, so whoever wakes on an event finds its
      // line already logged. The two locks follow each other and are not nested, which keeps a
      // slow logger from holding up the table's state.
      std::lock_guard<std::mutex> lock(log_mutex);
      if (log) log(line);
    }
    std::lock_guard<std::mutex> lock(mutex);
    // At the limit the oldest event goes, taken or not: the 1025th event pushes out the first.
    if (events.size() == kKeptEvents) events.erase(events.begin());
    events.push_back({std::move(event), false});
    changed.notify_all();
  }

  // Hands out the oldest event of the kind that nobody has taken. The queue is searched before any
  // blocking, so an event that came before the call is found at once and a timeout of 0 is a plain
  // check. nullopt means the time ran out.
  std::optional<HallEvent> Wait(HallEvent::Kind kind, uint32_t timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex);
    std::optional<HallEvent> found;
    changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (auto& [event, taken] : events) {
        if (taken || event.kind != kind) continue;
        // Marked under the lock, so two waiters for one kind get two different events. The event
        // stays in the queue, flagged, until it is pushed out by age.
        taken = true;
        found = event;
        return true;
      }
      return false;
    });
    return found;
  }

  // ---- to the client ----

  // A message sent to another process's window; WM_COPYDATA carries the
  // kind and the payload.
  static link::CallResult SendTo(uint32_t window, uint32_t message, uint64_t wparam, uint32_t copy_kind,
                                 std::span<const uint8_t> payload, uint32_t timeout_ms) {
    link::Request request;
    request.kind = link::Kind::kSend;
    request.window = window;
    request.message = message;
    request.wparam = wparam;
    request.timeout_ms = timeout_ms;
    // For any other message the copy kind and the payload are ignored, and only the wparam goes
    // along.
    if (message == kCopyDataMessage) {
      request.copy_data = true;
      request.copy_kind = copy_kind;
      request.payload.assign(payload.begin(), payload.end());
    }
    return link::Call(window, request, timeout_ms);
  }

  // Sends to the client and records the outcome as an event. nullopt covers both a client that has
  // not announced its window and a failed send, while an answer of 0 is a real answer; callers
  // therefore test the optional, not the number in it.
  std::optional<uint64_t> Deliver(uint32_t message, uint64_t wparam, uint32_t copy_kind,
                                  std::span<const uint8_t> payload, const std::string& what) {
    uint32_t client, timeout_ms;
    {
      // Copied so that the mutex is free during the send. The client may send to this hall while
      // it handles the message, and the hall's handlers need the mutex to reply.
      std::lock_guard<std::mutex> lock(mutex);
      client = client_window;
      timeout_ms = setup.sendTimeoutMs;
    }
    HallEvent event;
    event.message = message;
    event.copyKind = copy_kind;
    if (!client) {
      event.kind = HallEvent::Kind::kNotDelivered;
      Note(event, what + " not sent: the client has not announced its window");
      return std::nullopt;
    }
    const link::CallResult result = SendTo(client, message, wparam, copy_kind, payload, timeout_ms);
    // The call itself can fail, or it can go through and be refused at the other end; both count
    // as not delivered.
    if (result.error != link::CallError::kNone || result.reply.status != link::Status::kOk) {
      event.kind = HallEvent::Kind::kNotDelivered;
      Note(event, what + " not delivered to window " + std::to_string(client));
      return std::nullopt;
    }
    event.kind = HallEvent::Kind::kDelivered;
    event.answer = result.reply.result;
    Note(event, "sent " + what + ": answered " + std::to_string(event.answer));
    return event.answer;
  }

  std::optional<uint64_t> SendCopy(uint32_t kind, std::span<const uint8_t> payload, bool encipher,
                                   const std::string& what) {
    // Works on a new buffer in either case, so the caller's bytes stay in clear and unchanged.
    const std::vector<uint8_t> sent =
        encipher ? hall_link::EncipherHallPayload(payload) : std::vector<uint8_t>(payload.begin(), payload.end());
    return Deliver(kCopyDataMessage, window, kind, sent, what);
  }

  std::optional<uint64_t> SendTable() {
    // A watcher who arrives meanwhile is told after it, if it missed him.
    std::lock_guard<std::mutex> in_order(client_order);
    std::vector<uint8_t> info;
    std::string what;
    std::set<uint32_t> watchers;
    {
      // The bytes and the set of watchers are taken under one lock, so `watchers` names exactly
      // those the client is about to read of.
      std::lock_guard<std::mutex> lock(mutex);
      info = setup.table.TableInformation();
      what = "table information (" + std::to_string(setup.table.players.size()) + " players, " +
             std::to_string(setup.table.watchers.size()) + " watchers)";
      for (const PlayerFields& w : setup.table.watchers) watchers.insert(w.userId);
    }
    const std::optional<uint64_t> answer = SendCopy(hall_link::kHallTableInfo, info, true, what);
    // Only a delivered table counts. After a failure `table_sent` and `told_watchers` stay as they
    // were, and a later SendTable can try again.
    if (answer) {
      std::lock_guard<std::mutex> lock(mutex);
      table_sent = true;
      told_watchers = std::move(watchers);
    }
    return answer;
  }

  // A watcher joins the table: he is seated, and the client, once it has
  // its table, hears of him once (every time with `tell_again`).
  std::optional<uint64_t> SeatWatcher(const PlayerFields& watcher, bool tell_again) {
    std::lock_guard<std::mutex> in_order(client_order);
    bool seated, tell;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Hear may already have seated this user, so he can be added a second time here; this relies
      // on AddWatcher reporting success for someone already at the table.
      seated = setup.table.AddWatcher(watcher);
      // If user 1005 arrives before the table is sent, he is only seated, and the table
      // information will name him. If he arrives afterwards, the client is told once, and repeated
      // news of him finds him in `told_watchers` and sends nothing.
      tell = seated && (tell_again || (table_sent && !told_watchers.count(watcher.userId)));
      if (tell) told_watchers.insert(watcher.userId);
    }
    if (!seated) {
      HallEvent event;
      event.kind = HallEvent::Kind::kNotDelivered;
      event.copyKind = hall_link::kHallWatcherJoined;
      Note(event, "watcher " + std::to_string(watcher.userId) + " not seated: every watcher slot is taken");
      return std::nullopt;
    }
    // This nullopt means there was nothing to tell, not that something failed.
    if (!tell) return std::nullopt;
    return SendCopy(hall_link::kHallWatcherJoined, watcher.Bytes(), true,
                    "watcher " + std::to_string(watcher.userId) + " joined");
  }

  // ---- the other halls of the table ----

  // This hall's user as news of `what`; nullopt before the hall has a window.
  std::optional<TableNews> OwnNews(TableNews::What what) {
    // Returns a copy, which the caller can send after the lock is gone. Besides a window, the
    // hall's own user has to be found at the table, otherwise there is no news to give.
    std::lock_guard<std::mutex> lock(mutex);
    const PlayerFields* own = setup.table.Find(uint32_t(setup.launch.userId));
    if (!window || !own) return std::nullopt;
    return TableNews{what, TableKey::Of(setup.launch), *own};
  }

  // The news to one hall; what it answers (its own user's news, when the
  // news are of its table and ask for them), nullopt when they did not
  // reach it.
  std::optional<std::vector<uint8_t>> TellHall(uint32_t hall, const TableNews& news) {
    uint32_t own, timeout_ms;
    {
      std::lock_guard<std::mutex> lock(mutex);
      own = window;
      timeout_ms = setup.sendTimeoutMs;
    }
    // This hall's window goes as the wparam, which the receiving hall uses as the sender's number.
    // A hall that was reached but has nothing to tell gives an empty payload, which differs from
    // nullopt.
    link::CallResult result = SendTo(hall, kCopyDataMessage, own, kTableNewsKind, news.Bytes(), timeout_ms);
    if (result.error != link::CallError::kNone || result.reply.status != link::Status::kOk) return std::nullopt;
    return std::move(result.reply.payload);
  }

  int TellHalls(TableNews::What what) {
    const std::optional<TableNews> news = OwnNews(what);
    if (!news) return 0;
    uint32_t own_window;
    {
      std::lock_guard<std::mutex> lock(mutex);
      own_window = window;
    }
    int told = 0;
    // The halls are told one after another, and one that cannot be reached is passed over: with
    // three found and one of them gone, `told` ends at 2.
    for (const uint32_t hall : FindOtherHalls(own_window, kPostTimeoutMs)) {
      const std::optional<std::vector<uint8_t>> answer = TellHall(hall, *news);
      if (!answer) continue;
      ++told;
      // Who is at that hall comes back with its answer: he is at this
      // hall's table before its client, started next, asks for it.
      if (answer->empty()) continue;
      // The answer passes the same checks as news that arrive unasked, so a reply about another
      // table or about this hall's own user is dropped.
      const std::optional<TableNews> heard = Hear(hall, *answer);
      // Hear has already seated the watcher; this call is for the client, which is told now only
      // if it already has its table.
      if (heard && heard->what == TableNews::What::kHere && heard->user.watching) SeatWatcher(heard->user, false);
    }
    HallEvent event;
    event.kind = HallEvent::Kind::kDelivered;
    event.copyKind = kTableNewsKind;
    // The number of halls reached travels in the event's answer, so a waiter need not read it from
    // the log.
    event.answer = uint64_t(told);
    const std::string user = std::to_string(news->user.userId);
    Note(event, (what == TableNews::What::kGone ? "told the table's halls that user " + user + " left"
                                                : "told the table's halls of user " + user) +
                    ": " + std::to_string(told) + " halls");
    return told;
  }

  // News from the hall `from`, told or answered: nullopt when they are
  // refused, of another table or of this hall's own user. Otherwise the
  // table follows them (a watcher who comes is seated, one who goes
  // leaves) before they are logged, so that whoever reads the log finds
  // the table as it says; the client hears of a watcher from the caller.
  std::optional<TableNews> Hear(uint32_t from, std::span<const uint8_t> payload) {
    HallEvent event;
    event.message = kCopyDataMessage;
    event.wparam = from;
    event.copyKind = kTableNewsKind;
    std::string error;
    // Malformed news are logged and queued as an other message, so a waiter for table news sees
    // only news that parsed and passed the checks below.
    const std::optional<TableNews> news = TableNews::Parse(payload, &error);
    if (!news) {
      event.kind = HallEvent::Kind::kOtherMessage;
      Note(event, "table news from hall " + std::to_string(from) + " refused: " + error);
      return std::nullopt;
    }
    const PlayerFields& user = news->user;
    const bool gone = news->what == TableNews::What::kGone;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // News for another table, for user 0 or for this hall's own user are dropped without an
      // event or a log line.
      if (!(news->table == TableKey::Of(setup.launch)) || user.userId == 0 ||
          user.userId == uint32_t(setup.launch.userId)) {
        return std::nullopt;
      }
      // Forgetting that the client was told of him lets it hear of him again should he come back.
      if (user.watching && gone && setup.table.RemoveWatcher(user.userId)) told_watchers.erase(user.userId);
      if (user.watching && !gone) setup.table.AddWatcher(user);  // every slot taken: SeatWatcher says so
    }
    event.kind = HallEvent::Kind::kTableNews;
    // The user's id is put in lparam, where a waiter can read it without parsing the line.
    event.lparam = user.userId;
    Note(event, "table news from hall " + std::to_string(from) + ": user " + std::to_string(user.userId) + " (" +
                    GbkToUtf8(user.name) + ") " + (gone ? "left" : user.watching ? "watches" : "sits in") +
                    " chair " + std::to_string(user.chair));
    return news;
  }

  void ReceiveTableNews(const link::Request& request, link::Answer& answer) {
    const std::optional<TableNews> news = Hear(uint32_t(request.wparam), request.payload);
    // News of a departure get an empty reply. A hall that says it is here gets this hall's user in
    // the reply and sends no further news for it, so the exchange ends after one round.
    if (!news || news->what != TableNews::What::kHere) return;
    // The hall that tells is starting: this hall's own user goes back with
    // the answer, before that hall starts its client.
    if (const std::optional<TableNews> own = OwnNews(TableNews::What::kHere)) answer.reply.payload = own->Bytes();
    // After the answer: the other hall is still waiting in its send until then.
    if (news->user.watching) answer.then = [this, watcher = news->user] { SeatWatcher(watcher, false); };
  }

  std::optional<uint64_t> SendDetail(uint32_t user) {
    std::optional<PlayerFields> found;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Find gives a pointer into the table, so the record is copied before the lock goes and the
      // send begins.
      if (const PlayerFields* p = setup.table.Find(user)) found = *p;
    }
    if (!found) {
      HallEvent event;
      event.kind = HallEvent::Kind::kNotDelivered;
      event.copyKind = hall_link::kHallPlayerDetail;
      Note(event, "no detail for user " + std::to_string(user) + ": not at the table");
      return std::nullopt;
    }
    return SendCopy(hall_link::kHallPlayerDetail, found->Bytes(), true,
                    "player detail of user " + std::to_string(user));
  }

  // ---- from the client ----

  link::Answer Receive(const link::Request& request) {
    link::Answer answer;
    answer.reply.result = 1;
    switch (request.kind) {
      // Answered without an event or a log line, so programs looking for windows leave no trace in
      // the queue.
      case link::Kind::kQuery:
        answer.reply.class_name = kHallWindowClass;
        answer.reply.title = "Game Hall";
        answer.reply.findable = true;
        return answer;
      case link::Kind::kPost:
        if (request.copy_data) {
          answer.reply.status = link::Status::kRefused;  // copy data is only ever sent
          return answer;
        }
        ReceiveMessage(request, answer);
        return answer;
      case link::Kind::kSend:
        // Table news are picked out first; as plain copy data they would only be logged with their
        // size. Other copy data gets result 1 even when its status record does not parse.
        if (request.copy_data && request.copy_kind == kTableNewsKind) ReceiveTableNews(request, answer);
        else if (request.copy_data) ReceiveCopyData(request);
        else ReceiveMessage(request, answer);
        return answer;
      case link::Kind::kList:
        break;  // the link answers it
    }
    answer.reply.status = link::Status::kRefused;
    return answer;
  }

  void ReceiveMessage(const link::Request& request, link::Answer& answer) {
    HallEvent event;
    event.message = request.message;
    event.wparam = request.wparam;
    event.lparam = request.lparam;
    const std::string from = " (from window " + std::to_string(request.wparam) + ")";
    switch (request.message) {
      case hall_link::WM_HALL_GAME_WINDOW: {
        event.kind = HallEvent::Kind::kGameWindow;
        bool send_table;
        {
          std::lock_guard<std::mutex> lock(mutex);
          // The latest announcement wins, so a client that is started again takes over from the
          // one before.
          client_window = uint32_t(request.wparam);
          send_table = setup.sendTableOnGameWindow;
        }
        Note(event, "game window " + std::to_string(request.wparam) + " table " +
                        std::to_string(int32_t(request.lparam)));
        // After the answer: the client is still waiting in its send until then.
        if (send_table) answer.then = [this] { SendTable(); };
        return;
      }
      case hall_link::WM_HALL_RELAY:
        event.kind = HallEvent::Kind::kRelay;
        Note(event, "relay " + std::to_string(uint32_t(request.lparam)) + from);
        return;
      case hall_link::WM_HALL_SHOW_USER: {
        event.kind = HallEvent::Kind::kShowUser;
        const uint32_t user = uint32_t(request.lparam);
        Note(event, "show user " + std::to_string(user) + from);
        bool answer_it;
        {
          std::lock_guard<std::mutex> lock(mutex);
          answer_it = setup.answerShowUser;
        }
        // Deferred like the table information: the detail goes out only after the client has its
        // answer to the request.
        if (answer_it) answer.then = [this, user] { SendDetail(user); };
        return;
      }
    }
    // Reached by messages that no case above returned for; they are logged with their raw numbers.
    event.kind = HallEvent::Kind::kOtherMessage;
    Note(event, "message " + Hex(request.message) + " wParam " + std::to_string(request.wparam) + " lParam " +
                    std::to_string(request.lparam));
  }

  void ReceiveCopyData(const link::Request& request) {
    HallEvent event;
    event.message = kCopyDataMessage;
    event.wparam = request.wparam;
    event.copyKind = uint32_t(request.copy_kind);
    // The raw bytes stay in the event, so a waiter can examine even a payload that was refused or
    // is of an unknown kind.
    event.payload = request.payload;
    if (request.message == kCopyDataMessage &&
        (request.copy_kind == hall_link::kHallStatus || request.copy_kind == hall_link::kHallStatusLostInGame)) {
      std::string error;
      // The event becomes a status only if the record parses. Otherwise it is queued as an other
      // message with the reason in the log, so `status` is filled in each kStatus event.
      event.status = HallStatusRecord::Parse(request.payload, &error);
      if (event.status) {
        event.kind = HallEvent::Kind::kStatus;
        Note(event, DescribeStatus(*event.status, event.copyKind));
        return;
      }
      event.kind = HallEvent::Kind::kOtherMessage;
      Note(event, "status kind " + std::to_string(event.copyKind) + " refused: " + error);
      return;
    }
    event.kind = HallEvent::Kind::kOtherMessage;
    Note(event, "copy data kind " + std::to_string(request.copy_kind) + " of " +
                    std::to_string(request.payload.size()) + " bytes");
  }

  // Held over a message to the client that tells it who watches, so that
  // the table information and "watcher joined" never cross.
  std::mutex client_order;
  std::mutex mutex;  // everything below but the logger
  std::condition_variable changed;
  HallSetup setup;
  uint32_t window = 0;
  // Zero until the client announces its game window, and Deliver and PostToClient send nothing
  // while it is.
  uint32_t client_window = 0;
  // The client started last; it is not cleared when that client exits.
  int client_pid = 0;
  bool table_sent = false;  // the client has its table
  std::set<uint32_t> told_watchers;  // the watchers the client knows of
  std::vector<std::pair<HallEvent, bool>> events;  // with "taken"

  std::mutex log_mutex;  // lines whole, one at a time
  Logger log;
};

GameHall::GameHall(HallSetup setup, Logger log) : core_(std::make_shared<Core>(std::move(setup), std::move(log))) {}

// Closes the window only. The core lives on while a callback still holds it.
GameHall::~GameHall() { CloseWindow(); }

// Claims a window number and starts answering on it. Calling it again while the window is open
// does nothing and succeeds, and the lock held throughout keeps two callers from opening two
// endpoints.
bool GameHall::Open(std::string* error) {
  std::lock_guard<std::mutex> lock(endpoint_mutex_);
  if (endpoint_) return true;
  const uint32_t block = link::HandleBlock();
  if (!block) {
    if (error) *error = "no free window handle block";
    return false;
  }
  // The block forms the upper half of the number: block 3 gives 0x30010.
  const uint32_t window = block << 16 | kFirstWindowOfBlock;
  // The handler captures the core and not `this`, so a request being handled does not depend on
  // the GameHall object.
  endpoint_ = link::Endpoint::Open(window, [core = core_](const link::Request& r) { return core->Receive(r); });
  if (!endpoint_) {
    if (error) *error = "window " + std::to_string(window) + " cannot be reached from other processes";
    return false;
  }
  // The number is stored only after the endpoint is open, so a failed Open leaves the window at 0,
  // and LaunchClient and OwnNews go on treating the hall as having none.
  std::lock_guard<std::mutex> core_lock(core_->mutex);
  core_->window = window;
  core_->setup.launch.hallWindow = int32_t(window);
  return true;
}

void GameHall::CloseWindow() {
  // The endpoint is moved out under the lock and destroyed when the function returns, after the
  // lock is released. A second call finds nothing to close. Window() keeps returning the old
  // number.
  std::unique_ptr<link::Endpoint> closing;
  {
    std::lock_guard<std::mutex> lock(endpoint_mutex_);
    closing = std::move(endpoint_);
  }
}

uint32_t GameHall::Window() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->window;
}

hall_link::LaunchRecord GameHall::Launch() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->setup.launch;
}

bool GameHall::LaunchClient(std::string* error) {
  std::string program;
  plat::SpawnRequest request;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    program = core_->setup.clientProgram;
    // A launch record without a window would give the client no hall to announce itself to, so
    // Open has to come first.
    if (!core_->window || program.empty()) {
      if (error) *error = core_->window ? "no client program" : "the hall has no window";
      return false;
    }
    // The command line is the record itself, as the client reads it.
    request.program = program;
    // The whole record is passed as the one argument after the program's name.
    request.argv = {program, hall_link::FormatLaunchRecord(core_->setup.launch)};
  }
  const pid_t pid = plat::Spawn(request);
  // A failed spawn returns the negated error number, which strerror gets back with its sign
  // turned.
  if (pid <= 0) {
    if (error) *error = program + ": " + std::strerror(-pid);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->client_pid = pid;
  }
  // Noted before the exit callback is set up, so even for a client that ends at once the start
  // comes before the exit in the queue.
  HallEvent started;
  started.kind = HallEvent::Kind::kClientStarted;
  started.wparam = uint64_t(pid);
  core_->Note(started, "client started, pid " + std::to_string(pid) + ": " + GbkToUtf8(request.argv[1]));
  // The callback holds the core itself, so an exit can still be logged after the GameHall object
  // is gone.
  plat::ReapInBackground(pid, [core = core_](int code) {
    HallEvent exited;
    exited.kind = HallEvent::Kind::kClientExited;
    exited.exitCode = code;
    core->Note(exited, "client exited with code " + std::to_string(code) + ": " + hall_link::ClientExitMeaning(code));
  });
  return true;
}

int GameHall::ClientPid() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->client_pid;
}

uint32_t GameHall::ClientWindow() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->client_window;
}

std::optional<uint64_t> GameHall::SendTableInfo() { return core_->SendTable(); }

std::optional<uint64_t> GameHall::SendWatcherJoined(const PlayerFields& watcher) {
  // An explicit request is sent even if the client already knows the watcher or does not have its
  // table yet; only a full set of watcher slots prevents it.
  return core_->SeatWatcher(watcher, true);
}

int GameHall::MeetTable() { return core_->TellHalls(TableNews::What::kHere); }

int GameHall::LeaveTable() { return core_->TellHalls(TableNews::What::kGone); }

// Tells the client that a player left but does not take him out of this hall's table, so a later
// table information still includes him.
std::optional<uint64_t> GameHall::SendPlayerLeft(uint32_t user, std::optional<int32_t> chair,
                                                 std::optional<int32_t> table) {
  hall_link::PlayerLeftRecord left;
  left.userId = user;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    left.hallWindow = core_->window;
    left.tableNo = table.value_or(core_->setup.launch.tableNo);
    const PlayerFields* seated = core_->setup.table.Find(user);
    // A chair given by the caller comes first, then the one the user has at the table, then -1.
    // For a user seated in chair 2 and no chair given, 2 is sent.
    left.chair = chair.value_or(seated ? seated->chair : -1);
  }
  return core_->SendCopy(hall_link::kHallPlayerLeft, left.Bytes(), true,
                         "player " + std::to_string(user) + " left chair " + std::to_string(left.chair) +
                             " of table " + std::to_string(left.tableNo));
}

std::optional<uint64_t> GameHall::SendPlayerDetail(uint32_t user) { return core_->SendDetail(user); }

std::optional<uint64_t> GameHall::SendCopyData(uint32_t kind, std::span<const uint8_t> payload, bool encipher) {
  // Goes out as it is, without the bookkeeping of SendTable and SeatWatcher: table information
  // sent this way does not mark the client as having its table.
  return core_->SendCopy(kind, payload, encipher,
                         KindName(kind) + " of " + std::to_string(payload.size()) + " bytes" +
                             (encipher ? "" : " in clear"));
}

// Posts without waiting for the client to handle the message, so true means only that it was
// accepted and the event carries no answer from the client.
bool GameHall::PostToClient(uint32_t message, uint64_t wparam, uint64_t lparam) {
  uint32_t client;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    client = core_->client_window;
  }
  HallEvent event;
  event.message = message;
  link::Request request;
  request.kind = link::Kind::kPost;
  request.window = client;
  request.message = message;
  request.wparam = wparam;
  request.lparam = lparam;
  // With no client window known the result is made up as a missing window, so this case is logged
  // and queued like any other failed post.
  const link::CallResult result =
      client ? link::Call(client, request, kPostTimeoutMs) : link::CallResult{link::CallError::kNoWindow, {}};
  const bool posted = result.error == link::CallError::kNone && result.reply.status == link::Status::kOk;
  event.kind = posted ? HallEvent::Kind::kDelivered : HallEvent::Kind::kNotDelivered;
  core_->Note(event, (posted ? "posted message " : "could not post message ") + Hex(message) + " to window " +
                         std::to_string(client));
  return posted;
}

std::optional<HallEvent> GameHall::WaitForEvent(HallEvent::Kind kind, uint32_t timeout_ms) {
  return core_->Wait(kind, timeout_ms);
}

}  // namespace hall
