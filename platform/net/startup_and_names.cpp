// WSAStartup and WSACleanup, the last error, and name and address
// conversions.
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/net/posix_socket.h"
#include "platform/net/winsock.h"

namespace {

std::atomic<int> g_startups{0};

// gethostbyname's result, per thread as on Windows.
struct HostStorage {
  // Holds raw pointers into the other members, so all of them must stay alive and unmoved for as
  // long as the caller reads the result.
  hostent entry{};
  std::string name;
  std::vector<uint32_t> addresses;
  std::vector<char*> address_list;
  char* aliases[1] = {nullptr};
};

thread_local HostStorage t_host;
thread_local char t_dotted[16];

}  // namespace

int WSAStartup(WORD version_requested, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  if (LOBYTE(version_requested) < 1) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  WORD highest = MAKEWORD(2, 2);
  // The major version is the low byte and the minor the high one. A request for 1.1 or 2.2 is
  // granted as it stands, while 2.3 or 3.0 is answered with 2.2.
  bool above = LOBYTE(version_requested) > 2 ||
               (LOBYTE(version_requested) == 2 && HIBYTE(version_requested) > 2);
  data->wVersion = above ? highest : version_requested;
  data->wHighVersion = highest;
  std::strcpy(data->szDescription, "WinSock 2.0 on POSIX sockets");
  std::strcpy(data->szSystemStatus, "Running");
  data->iMaxSockets = 0xFFFF;
  ++g_startups;
  return 0;
}

int WSACleanup() {
  int count = g_startups.load();
  // A failed exchange reloads `count`, so the test runs again on the fresh value. Two threads
  // racing for the last start-up cannot both take it, and the count never drops below zero.
  while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) {
    SetLastError(WSANOTINITIALISED);
    return SOCKET_ERROR;
  }
  return 0;
}

int WSAGetLastError() { return int(GetLastError()); }
void WSASetLastError(int error) { SetLastError(DWORD(error)); }

uint32_t inet_addr(const char* text) {
  uint32_t address = INADDR_NONE;
  return net::sys::ParseIPv4(text, &address) ? address : INADDR_NONE;
}

char* inet_ntoa(in_addr address) {
  std::string text = net::sys::FormatIPv4(address.s_addr);
  std::strncpy(t_dotted, text.c_str(), sizeof t_dotted - 1);
  t_dotted[sizeof t_dotted - 1] = '\0';
  return t_dotted;
}

hostent* gethostbyname(const char* name) {
  if (!name) {
    SetLastError(WSAEFAULT);
    return nullptr;
  }
  HostStorage& host = t_host;
  host.addresses.clear();
  uint32_t numeric;
  if (net::sys::ParseIPv4(name, &numeric)) {
    host.addresses.push_back(numeric);
    host.name = name;
  } else if (!net::sys::ResolveIPv4(name, &host.addresses, &host.name)) {
    SetLastError(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  host.address_list.clear();
  // These pointers aim into the vector's own buffer, so they are taken only once `addresses` is
  // complete: a later push_back could move it and leave them dangling.
  for (uint32_t& address : host.addresses) host.address_list.push_back(reinterpret_cast<char*>(&address));
  host.address_list.push_back(nullptr);
  host.entry.h_name = host.name.data();
  host.entry.h_aliases = host.aliases;
  host.entry.h_addrtype = AF_INET;
  host.entry.h_length = 4;
  host.entry.h_addr_list = host.address_list.data();
  return &host.entry;
}

int gethostname(char* name, int length) {
  return net::sys::HostName(name, length) < 0 ? SOCKET_ERROR : 0;
}
