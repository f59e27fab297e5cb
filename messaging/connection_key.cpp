#include "messaging/connection_key.h"

#include <cstring>
#include <string>

#include "platform/core/interlocked.h"

namespace {
LONG volatile g_connection_id_counter = 0;
}

DWORD NextConnectionId() { return DWORD(InterlockedIncrement(&g_connection_id_counter)); }

CString MakeConnectionKey(const char* host, int port) {
  // Every send and read looks its connection up by this key: built by hand,
  // not through a format.
  constexpr size_t kHostChars = 43;
  std::string key(host ? host : "", host ? strnlen(host, kHostChars) : 0);
  key += ':';
  key += std::to_string(port);
  return CString(key);
}
