// The registered extension points (see extension.h).
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win/internal.h"

namespace win {
namespace {

// The mutex guards the three lists. Each count mirrors the size of its list, so the calls below
// can see an empty list without locking. Pump, router and translator are single pointers, replaced
// by the last call that sets them. Nothing here owns what is registered.
struct Hooks {
  std::mutex mutex;
  std::vector<MessageSource*> sources;
  std::vector<WindowObserver*> observers;
  std::vector<DefaultProcHook> default_procs;
  std::atomic<size_t> source_count{0};
  std::atomic<size_t> observer_count{0};
  std::atomic<size_t> default_proc_count{0};
  std::atomic<MessagePump*> pump{nullptr};
  std::atomic<ForeignWindowRouter*> router{nullptr};
  std::atomic<KeyTranslator> translator{nullptr};
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;  // used by threads that may outlive main
  return *hooks;
}

template <class T>
std::vector<T> Snapshot(const std::vector<T>& list) {
  // The copy lets callers run the hooks with the mutex free, so a hook may itself add or remove
  // entries. A removal does not reach a pass already under way, which goes on with its copy.
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  return list;
}

}  // namespace

void AddMessageSource(MessageSource* source) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().sources.push_back(source);
  TheHooks().source_count = TheHooks().sources.size();
}

void RemoveMessageSource(MessageSource* source) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  // Removes every entry for this source. Adding does not look for duplicates, so a source added
  // twice is asked twice until then.
  std::erase(TheHooks().sources, source);
  TheHooks().source_count = TheHooks().sources.size();
}

void SetMessagePump(MessagePump* pump) { TheHooks().pump = pump; }

bool WakeQueue(DWORD thread_id, DWORD qs_bits) {
  auto q = detail::FindQueue(thread_id);
  // A thread without a queue has nothing to wake.
  if (!q) return false;
  detail::Signal(*q, qs_bits);
  return true;
}

bool SetExtension(HWND window, ExtensionSlot slot, std::unique_ptr<WindowExtension> extension) {
  std::unique_ptr<WindowExtension> old;  // destroyed outside the lock
  std::unique_lock<std::shared_mutex> lock(detail::Windows().mutex);
  detail::Window* w = detail::FindLocked(window);
  // On this path the extension handed in is destroyed and the slot stays as it was. In a valid
  // call a null extension empties the slot.
  if (!w || slot >= ExtensionSlot::kCount) return false;
  old = std::move(w->extensions[size_t(slot)]);
  w->extensions[size_t(slot)] = std::move(extension);
  lock.unlock();
  return true;
}

WindowExtension* GetExtension(HWND window, ExtensionSlot slot) {
  std::shared_lock<std::shared_mutex> lock(detail::Windows().mutex);
  detail::Window* w = detail::FindLocked(window);
  if (!w || slot >= ExtensionSlot::kCount) return nullptr;
  // The window keeps ownership, so the pointer is good at most until SetExtension replaces the
  // entry.
  return w->extensions[size_t(slot)].get();
}

void AddWindowObserver(WindowObserver* observer) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().observers.push_back(observer);
  TheHooks().observer_count = TheHooks().observers.size();
}

void RemoveWindowObserver(WindowObserver* observer) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  std::erase(TheHooks().observers, observer);
  TheHooks().observer_count = TheHooks().observers.size();
}

void SetForeignWindowRouter(ForeignWindowRouter* router) { TheHooks().router = router; }

void AddDefaultProcHook(DefaultProcHook hook) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  TheHooks().default_procs.push_back(hook);
  TheHooks().default_proc_count = TheHooks().default_procs.size();
}

void RemoveDefaultProcHook(DefaultProcHook hook) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  std::erase(TheHooks().default_procs, hook);
  TheHooks().default_proc_count = TheHooks().default_procs.size();
}

void SetKeyTranslator(KeyTranslator translator) { TheHooks().translator = translator; }

namespace detail {

bool AskSources(MessageBand band, DWORD thread_id, const MessageFilter& filter, bool remove,
                MSG& out) {
  if (TheHooks().source_count.load(std::memory_order_acquire) == 0) return false;
  // Sources are asked in the order they were added, and the first that has a message ends the
  // search.
  for (MessageSource* source : Snapshot(TheHooks().sources)) {
    if (source->Take(band, thread_id, filter, remove, out)) return true;
  }
  return false;
}

DWORD RunPump(DWORD thread_id) {
  MessagePump* pump = TheHooks().pump.load(std::memory_order_acquire);
  // Without a pump the answer is INFINITE, the Win32 timeout that never runs out.
  return pump ? pump->Pump(thread_id) : INFINITE;
}

void Notify(HWND hwnd, WindowChange change) {
  if (TheHooks().observer_count.load(std::memory_order_acquire) == 0) return;
  // Observers run on the thread that reports the change, one after another, before Notify returns.
  // They may query windows, so callers release the window lock first.
  for (WindowObserver* observer : Snapshot(TheHooks().observers)) {
    observer->OnWindowChanged(hwnd, change);
  }
}

ForeignWindowRouter* Router() { return TheHooks().router.load(std::memory_order_acquire); }

bool RunDefaultProcHooks(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (TheHooks().default_proc_count.load(std::memory_order_acquire) == 0) return false;
  // The first hook to return true settles the message, and later ones do not see it.
  for (DefaultProcHook hook : Snapshot(TheHooks().default_procs)) {
    if (hook(hwnd, message, wparam, lparam, result)) return true;
  }
  return false;
}

KeyTranslator Translator() { return TheHooks().translator.load(std::memory_order_acquire); }

}  // namespace detail
}  // namespace win
