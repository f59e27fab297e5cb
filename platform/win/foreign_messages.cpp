/*
 * Sorts messages from other processes by how their parameters may travel, refusing what neither
 * the fixed list nor the accepted set covers. AcceptForeignMessages fills that set and CarriageOf
 * reads it under the same mutex, so an accepted message counts from the next lookup on. Refusals
 * are logged from a separate set with its own lock.
 */
#include "platform/win/foreign_messages.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "platform/win/messages.h"

namespace win::detail {
namespace {

constexpr size_t kCodesTold = 32;  // each told once

struct Accepted {
  std::mutex mutex;
  std::set<UINT> messages;
};

Accepted& TheAccepted() {
  static Accepted* accepted = new Accepted;  // asked by link threads that may outlive main
  return *accepted;
}

}  // namespace

ForeignCarriage CarriageOf(UINT message) {
  switch (message) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_GETTEXTLENGTH:
      return ForeignCarriage::kNumbers;
    case WM_COPYDATA:
      return ForeignCarriage::kCopyData;
    case WM_SETTEXT:
      return ForeignCarriage::kSetText;
    case WM_GETTEXT:
      return ForeignCarriage::kGetText;
    default:
      break;
  }
  // Messages below WM_USER that the switch does not list are refused without asking the set, and
  // AcceptForeignMessages drops them as well.
  if (message < WM_USER) return ForeignCarriage::kRefused;
  Accepted& accepted = TheAccepted();
  std::lock_guard<std::mutex> lock(accepted.mutex);
  return accepted.messages.count(message) ? ForeignCarriage::kNumbers : ForeignCarriage::kRefused;
}

void AcceptForeignMessages(std::span<const UINT> messages) {
  Accepted& accepted = TheAccepted();
  std::lock_guard<std::mutex> lock(accepted.mutex);
  for (UINT message : messages)
    if (message >= WM_USER) accepted.messages.insert(message);
}

void NoteRefusedForeignMessage(UINT message, bool posted) {
  struct Told {
    std::mutex mutex;
    std::set<UINT> messages;
  };
  static Told* told = new Told;  // refused on link threads that may outlive main
  std::lock_guard<std::mutex> lock(told->mutex);
  if (told->messages.size() > kCodesTold || !told->messages.insert(message).second) return;
  // After 32 codes told, the 33rd makes the set 33 long and prints this closing line; from then on
  // the test above returns at once.
  if (told->messages.size() > kCodesTold) {
    std::fprintf(stderr, "windows: further messages refused to other processes go untold\n");
    return;
  }
  std::fprintf(stderr, "windows: message %04x %s by another process refused (told once)\n", unsigned(message),
               posted ? "posted" : "sent");
}

}  // namespace win::detail
