#include "messaging/connection_key.h"

#include "platform/core/interlocked.h"

namespace {
LONG volatile g_connection_id_counter = 0;
}

DWORD NextConnectionId() { return DWORD(InterlockedIncrement(&g_connection_id_counter)); }

CString MakeConnectionKey(const char* host, int port) {
  CString key;
  key.Format("%.43s:%d", host ? host : "", port);
  return key;
}
