/*
 * Turns a host and port into an IPv4 socket address, and judges a socket's connection by its
 * connect time.
 */
#include "messaging/net_utils.h"

#include <cstring>

#include "messaging/os_version_flags.h"

BOOL ResolveAddress(const char* host, int port, sockaddr_in* address) {
  if (!address) return FALSE;
  std::memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(u_short(port));
  if (!host || !*host) {
    address->sin_addr.s_addr = htonl(INADDR_ANY);
    return TRUE;
  }
  if (std::strlen(host) > 127) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  unsigned long dotted = inet_addr(host);
  if (dotted != INADDR_NONE) {
    address->sin_addr.s_addr = dotted;
    return TRUE;
  }
  hostent* entry = gethostbyname(host);
  if (!entry || !entry->h_addr_list || !entry->h_addr_list[0] || entry->h_length < 4) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  std::memcpy(&address->sin_addr.s_addr, entry->h_addr_list[0], 4);
  return TRUE;
}

LONG GetConnectTime(SOCKET socket) {
  if (socket == 0 || socket == INVALID_SOCKET) return -1;
  DWORD flags = 0;
  // The Win32s and 9x flags are 0x1 to 0x8, all below OZL_OS_NT4 at 0x10. An unclassified version
  // with flags 0 also gives 1.
  if (!GetOSVersionFlags(&flags) || flags < OZL_OS_NT4) return 1;
  DWORD seconds = 0;
  int length = sizeof seconds;
  if (getsockopt(socket, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds), &length) ==
      SOCKET_ERROR)
    return -1;
  // All bits set becomes -1 here, so "not connected" and a failed query look alike to
  // IsSocketConnected.
  return LONG(seconds);
}

BOOL IsSocketConnected(SOCKET socket) { return GetConnectTime(socket) != -1; }
