// The router to windows of other processes, and the endpoints of ours.
#include "platform/win/cross_process.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/core/time.h"
#include "platform/core/window_link.h"
#include "platform/win/foreign_messages.h"
#include "platform/win/internal.h"
#include "platform/win/shutdown_watch.h"

namespace win {
namespace {

namespace link = plat::window_link;
using namespace detail;

constexpr uint32_t kQueryTimeoutMs = 2000;  // a peer that does not answer a query in this is not there
constexpr uint32_t kPostTimeoutMs = 2000;

std::optional<uint32_t> AsHandle(HWND window) {
  uintptr_t value = reinterpret_cast<uintptr_t>(window);
  if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
  return uint32_t(value);
}

link::Request MessageRequest(link::Kind kind, uint32_t window, UINT message, WPARAM wparam) {
  link::Request request;
  request.kind = kind;
  request.window = window;
  request.message = message;
  request.wparam = uint64_t(wparam);
  return request;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// WM_GETTEXT's answer into the sender's buffer of `room` bytes, cut to fit
// and ended with a zero; the length copied.
LRESULT CopyText(const std::vector<uint8_t>& text, WPARAM room, LPSTR buffer) {
  if (!buffer || room == 0) return 0;
  const size_t n = std::min<size_t>(text.size(), size_t(room) - 1);
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = '\0';
  return LRESULT(n);
}

// ---- serving our windows ----

link::Reply Describe(HWND window) {
  link::Reply reply;
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    reply.status = link::Status::kNoWindow;
    return reply;
  }
  reply.class_name = w->window_class->name;
  reply.title = w->text;
  reply.findable = !(w->style & WS_CHILD) && !w->message_only;
  return reply;
}

link::Answer Refuse(const link::Request& request) {
  NoteRefusedForeignMessage(request.message, request.kind == link::Kind::kPost);
  link::Answer answer;
  answer.reply.status = link::Status::kRefused;
  return answer;
}

// The text a foreign WM_SETTEXT brings: up to its first zero byte.
std::string TextOf(const std::vector<uint8_t>& payload) {
  const auto end = std::find(payload.begin(), payload.end(), uint8_t(0));
  return std::string(payload.begin(), end);
}

link::Answer SendHere(HWND window, const link::Request& request, ForeignCarriage carriage) {
  link::Answer answer;
  link::Reply& reply = answer.reply;
  WPARAM wparam = WPARAM(request.wparam);
  LPARAM lparam = LPARAM(request.lparam);
  // What lParam points at, made here; it lives until the handler returns.
  COPYDATASTRUCT record{};
  std::string text;
  std::vector<char> room;
  switch (carriage) {
    case ForeignCarriage::kNumbers:
      break;
    case ForeignCarriage::kCopyData:
      record.dwData = ULONG_PTR(request.copy_kind);
      record.cbData = DWORD(request.payload.size());
      record.lpData = request.payload.empty() ? nullptr : const_cast<uint8_t*>(request.payload.data());
      lparam = reinterpret_cast<LPARAM>(&record);
      break;
    case ForeignCarriage::kSetText:
      text = TextOf(request.payload);
      wparam = 0;
      lparam = reinterpret_cast<LPARAM>(text.c_str());
      break;
    case ForeignCarriage::kGetText:
      room.assign(size_t(std::min<uint64_t>(request.wparam, link::kMaxPayload)), '\0');
      wparam = WPARAM(room.size());
      lparam = room.empty() ? 0 : reinterpret_cast<LPARAM>(room.data());
      break;
    case ForeignCarriage::kRefused:
      return Refuse(request);
  }
  DWORD_PTR result = 0;
  if (!SendMessageTimeout(window, request.message, wparam, lparam, SMTO_NORMAL, request.timeout_ms, &result)) {
    reply.status = GetLastError() == ERROR_TIMEOUT ? link::Status::kTimedOut : link::Status::kNoWindow;
    return answer;
  }
  reply.result = uint64_t(result);
  if (carriage == ForeignCarriage::kGetText) {
    // The text as far as the handler wrote it, whatever it answered.
    const auto end = std::find(room.begin(), room.end(), '\0');
    reply.payload.assign(room.begin(), end);
    reply.result = reply.payload.size();
  }
  return answer;
}

link::Answer Deliver(const link::Request& request) {
  HWND window = reinterpret_cast<HWND>(uintptr_t(request.window));
  link::Answer answer;
  link::Reply& reply = answer.reply;
  const ForeignCarriage carriage = CarriageOf(request.message);
  // Copy data travels as WM_COPYDATA's record and nothing else does.
  const bool shape_fits = request.copy_data == (carriage == ForeignCarriage::kCopyData);
  switch (request.kind) {
    case link::Kind::kQuery:
      reply = Describe(window);
      return answer;
    case link::Kind::kList:
      break;  // the link answers it from the windows it serves
    case link::Kind::kPost:
      if (carriage != ForeignCarriage::kNumbers || !shape_fits) return Refuse(request);
      // Acknowledged once the window is known, queued after the answer left.
      if (!::IsWindow(window)) {
        reply.status = link::Status::kNoWindow;
      } else {
        answer.then = [window, message = request.message, wparam = WPARAM(request.wparam),
                       lparam = LPARAM(request.lparam)] {
          if (message == WM_CLOSE) NoteForeignClose(window);
          if (!PostMessage(window, message, wparam, lparam)) {
            std::fprintf(stderr, "windows: a message from another process was lost (error %u)\n",
                         unsigned(GetLastError()));
          }
        };
      }
      return answer;
    case link::Kind::kSend:
      if (!shape_fits) return Refuse(request);
      return SendHere(window, request, carriage);
  }
  reply.status = link::Status::kRefused;
  return answer;
}

// ---- the router ----

class LinkRouter final : public ForeignWindowRouter, public WindowObserver {
 public:
  explicit LinkRouter(uint32_t block) : block_(block) {}

  bool IsWindow(HWND window) override {
    auto handle = AsHandle(window);
    if (!handle || link::BlockOf(*handle) == block_) return false;  // ours, and gone
    return link::Exists(*handle);
  }

  bool Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override {
    auto handle = AsHandle(window);
    if (!handle) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    const ForeignCarriage carriage = CarriageOf(message);
    if (carriage != ForeignCarriage::kNumbers && carriage != ForeignCarriage::kRefused) {
      return Fail(ERROR_MESSAGE_SYNC_ONLY);  // its data cannot wait in a queue
    }
    link::Request request = MessageRequest(link::Kind::kPost, *handle, message, wparam);
    request.lparam = uint64_t(lparam);
    auto result = link::Call(*handle, request, kPostTimeoutMs);
    if (result.error != link::CallError::kNone || result.reply.status != link::Status::kOk) {
      return Fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    return true;
  }

  bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms,
            LRESULT* result) override {
    auto handle = AsHandle(window);
    if (!handle) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    link::Request request = MessageRequest(link::Kind::kSend, *handle, message, wparam);
    request.timeout_ms = timeout_ms;
    request.lparam = uint64_t(lparam);
    // What lParam points at travels; the receiver hands its own pointer on.
    switch (CarriageOf(message)) {
      case ForeignCarriage::kCopyData: {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
        if (!record || record->cbData > link::kMaxPayload || (record->cbData && !record->lpData)) {
          return Fail(ERROR_INVALID_PARAMETER);
        }
        request.copy_data = true;
        request.copy_kind = uint64_t(record->dwData);
        const auto* bytes = static_cast<const uint8_t*>(record->lpData);
        request.payload.assign(bytes, bytes + record->cbData);
        request.lparam = 0;
        break;
      }
      case ForeignCarriage::kSetText: {
        const char* text = reinterpret_cast<LPCSTR>(lparam);
        const size_t length = text ? strnlen(text, link::kMaxPayload + 1) : 0;
        if (length > link::kMaxPayload) return Fail(ERROR_INVALID_PARAMETER);
        request.payload.assign(text, text + length);
        request.lparam = 0;
        break;
      }
      case ForeignCarriage::kGetText:
        request.lparam = 0;
        break;
      case ForeignCarriage::kNumbers:
      case ForeignCarriage::kRefused:
        break;  // the receiver refuses what it does not take
    }
    link::CallResult outcome = CallWhileHandlingSends(*handle, request, timeout_ms);
    if (outcome.error != link::CallError::kNone || outcome.reply.status != link::Status::kOk) {
      return Fail(ERROR_TIMEOUT);
    }
    *result = LRESULT(outcome.reply.result);
    if (message == WM_GETTEXT) *result = CopyText(outcome.reply.payload, wparam, reinterpret_cast<LPSTR>(lparam));
    return true;
  }

  HWND Find(LPCSTR class_name, LPCSTR window_name) override {
    for (uint32_t handle : link::ListEndpoints()) {
      if (link::BlockOf(handle) == block_) continue;
      link::Request query;
      query.window = handle;
      auto result = link::Call(handle, query, kQueryTimeoutMs);
      const link::Reply& reply = result.reply;
      if (result.error != link::CallError::kNone || reply.status != link::Status::kOk || !reply.findable) continue;
      if (class_name && !SameText(reply.class_name, class_name)) continue;
      if (window_name && !SameText(reply.title, window_name)) continue;
      return reinterpret_cast<HWND>(uintptr_t(handle));
    }
    return nullptr;
  }

  void OnWindowChanged(HWND window, WindowChange change) override {
    if (change == WindowChange::kCreated) {
      auto handle = AsHandle(window);
      if (!handle || link::BlockOf(*handle) != block_ || (GetWindowLongPtr(window, GWL_STYLE) & WS_CHILD)) return;
      auto endpoint = link::Endpoint::Open(*handle, Deliver);
      if (!endpoint) {
        std::fprintf(stderr, "windows: window %08x cannot be reached from other processes\n", *handle);
        return;
      }
      std::lock_guard<std::mutex> lock(mutex_);
      endpoints_[*handle] = std::move(endpoint);
    } else if (change == WindowChange::kDestroying) {
      auto handle = AsHandle(window);
      if (!handle) return;
      std::unique_ptr<link::Endpoint> closing;  // closed outside the lock
      std::lock_guard<std::mutex> lock(mutex_);
      auto found = endpoints_.find(*handle);
      if (found == endpoints_.end()) return;
      closing = std::move(found->second);
      endpoints_.erase(found);
    }
  }

 private:
  static bool Fail(DWORD error) {
    SetLastError(error);
    return false;
  }

  // The call runs on a helper thread; this thread waits as a cross-thread
  // send does, handling messages sent to it meanwhile. The call's own
  // deadline bounds the wait.
  static link::CallResult CallWhileHandlingSends(uint32_t handle, const link::Request& request,
                                                 DWORD timeout_ms) {
    struct Pending {
      std::atomic<bool> done{false};
      link::CallResult result;
    };
    auto pending = std::make_shared<Pending>();
    auto me = CurrentQueueShared();
    std::thread([pending, me, handle, request, timeout_ms] {
      pending->result = link::Call(handle, request, timeout_ms);
      pending->done.store(true, std::memory_order_release);
      Signal(*me, QS_SMRESULT);
    }).detach();
    for (;;) {
      HandleIncomingSends(*me);
      ArmTicket ticket = Arm(*me, QS_SMRESULT | QS_SENDMESSAGE);
      if (pending->done.load(std::memory_order_acquire)) break;
      bool sends_waiting;
      {
        std::lock_guard<AdaptiveMutex> lock(me->mutex);
        sends_waiting = !me->incoming.empty();
      }
      if (!sends_waiting) WaitWake(*me, ticket, INFINITE);
    }
    Disarm(*me);
    return pending->result;
  }

  const uint32_t block_;
  std::mutex mutex_;
  std::map<uint32_t, std::unique_ptr<link::Endpoint>> endpoints_;
};

}  // namespace

bool StartCrossProcessWindows(std::initializer_list<UINT> foreign_messages) {
  AcceptForeignMessages({foreign_messages.begin(), foreign_messages.size()});
  static LinkRouter* router = [] () -> LinkRouter* {
    uint32_t block = link::HandleBlock();
    if (!block) return nullptr;
    auto* made = new LinkRouter(block);  // lives as long as the process
    SetHandleBlock(block);
    SetForeignWindowRouter(made);
    AddWindowObserver(made);
    return made;
  }();
  return router != nullptr;
}

}  // namespace win
