// The Winsock 1.1 subset the program uses, on POSIX sockets.
//
// Names. The Winsock functions and types live in the global namespace with
// their Windows signatures (SOCKET is uintptr_t, a descriptor number;
// INVALID_SOCKET is all bits set). They are implemented over the C
// library's socket calls in one file of this folder that never sees this
// header, so the two sets of declarations never meet in a translation unit.
// A file that includes this header must therefore not include
// <sys/socket.h>, <netinet/in.h>, <arpa/inet.h> or <netdb.h> (nor headers
// that pull them in, such as curl's); keep such code in files of its own.
// The C library's <sys/select.h> comes in with every C++ standard header,
// so fd_set, timeval and FD_SET/FD_ISSET/FD_ZERO/FD_CLR are the C library's
// own (they take our SOCKET values as they are), and `select` is a macro
// for WinsockSelect, which ignores its first argument as Winsock does;
// `(select)(...)` still reaches the C library's. u_char, u_short, u_int and
// u_long are the C library's too (u_long is 64 bits here; Winsock structure
// fields that are 32 bits on Windows are uint32_t below).
//
// Errors are Winsock codes in the thread's last-error slot
// (WSAGetLastError = GetLastError). WSAStartup is counted but not required.
//
// WSAAsyncSelect is served by one poller thread for the process, which
// posts the registered message to the registered window (wParam the socket,
// lParam WSAMAKESELECTREPLY(event, error)):
//   FD_READ     data is waiting; not again until recv is called (recv
//               re-arms it, so a reader that leaves data behind hears again)
//   FD_WRITE    once when connected (or at registration when writable),
//               then again only after a send failed with WSAEWOULDBLOCK
//   FD_CONNECT  a non-blocking connect finished, with its error if it failed
//   FD_ACCEPT   a connection waits on a listening socket (re-armed by accept)
//   FD_CLOSE    once: the peer closed and every byte has been read (error
//               0), or the connection was reset (WSAECONNRESET). A failed
//               connect on a socket registered without FD_CONNECT reports
//               FD_CLOSE with the connect's error, so its owner hears of it.
// Registering makes the socket non-blocking, as on Windows. A thread that
// serves its socket's window can wait on the socket itself with
// MsgWaitForSocket (below), so the data it waits for wakes it directly.
#pragma once

#include <sys/select.h>
#include <sys/types.h>  // u_char, u_short, u_int, u_long

#include <cstdint>

#include "platform/net/winsock_errors.h"
#include "platform/win/messages.h"

using SOCKET = uintptr_t;
constexpr SOCKET INVALID_SOCKET = ~SOCKET(0);
constexpr int SOCKET_ERROR = -1;

// ---- Addresses ----
constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int PF_INET = AF_INET;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_IP = 0;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;
constexpr uint32_t INADDR_ANY = 0x00000000u;
constexpr uint32_t INADDR_LOOPBACK = 0x7F000001u;
constexpr uint32_t INADDR_NONE = 0xFFFFFFFFu;

struct in_addr {
  uint32_t s_addr;  // network order
};

struct sockaddr {
  uint16_t sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  int16_t sin_family;
  uint16_t sin_port;  // network order
  in_addr sin_addr;
  char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16, "sockaddr_in must keep its wire size");

using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
using LPSOCKADDR = sockaddr*;
using PSOCKADDR_IN = sockaddr_in*;
using IN_ADDR = in_addr;

struct hostent {
  char* h_name;
  char** h_aliases;
  int16_t h_addrtype;
  int16_t h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]
using HOSTENT = hostent;
using LPHOSTENT = hostent*;

constexpr uint16_t htons(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
constexpr uint16_t ntohs(uint16_t v) { return htons(v); }
constexpr uint32_t htonl(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr uint32_t ntohl(uint32_t v) { return htonl(v); }

// Dotted text to a network-order address; INADDR_NONE when it is not one.
uint32_t inet_addr(const char* text);
// The address as dotted text, in a buffer of the calling thread that the
// next call overwrites.
char* inet_ntoa(in_addr address);
// IPv4 only; the result lives in storage of the calling thread until its
// next call. Null with WSAHOST_NOT_FOUND when the name does not resolve.
hostent* gethostbyname(const char* name);
int gethostname(char* name, int length);

// ---- Start-up ----
constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
using LPWSADATA = WSADATA*;

int WSAStartup(WORD version_requested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

// ---- Sockets ----
constexpr int SOMAXCONN = 0x7FFFFFFF;
constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
// Blocking unless FIONBIO or WSAAsyncSelect made the socket non-blocking;
// a non-blocking connect reports WSAEWOULDBLOCK and finishes later.
int connect(SOCKET s, const sockaddr* name, int name_length);
int bind(SOCKET s, const sockaddr* name, int name_length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* address_length);
// Never raises SIGPIPE: a broken connection is WSAECONNRESET.
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int shutdown(SOCKET s, int how);
int getpeername(SOCKET s, sockaddr* name, int* name_length);
int getsockname(SOCKET s, sockaddr* name, int* name_length);

constexpr long FIONREAD = 0x4004667FL;
constexpr long FIONBIO = 0x8004667EL;
int ioctlsocket(SOCKET s, long command, u_long* argument);

// ---- Options ----
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_DEBUG = 0x0001;
constexpr int SO_ACCEPTCONN = 0x0002;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_DONTROUTE = 0x0010;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_LINGER = 0x0080;
constexpr int SO_OOBINLINE = 0x0100;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;
constexpr int SO_SNDTIMEO = 0x1005;  // DWORD milliseconds
constexpr int SO_RCVTIMEO = 0x1006;  // DWORD milliseconds
constexpr int SO_ERROR = 0x1007;     // a Winsock code; reading clears it
constexpr int SO_TYPE = 0x1008;
// Seconds since the connection was made (DWORD); all bits set when the
// socket is not connected.
constexpr int SO_CONNECT_TIME = 0x700C;
constexpr int TCP_NODELAY = 0x0001;

struct linger {
  u_short l_onoff;
  u_short l_linger;
};

int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int getsockopt(SOCKET s, int level, int name, char* value, int* length);

// ---- select ----
// Winsock's select: the first argument is ignored; a socket whose connect
// failed is not writable (it shows in the exception set instead), and one
// that is neither connected nor connecting never becomes writable. The
// time-out is not changed. SOCKET_ERROR with WSAEINVAL when all sets are
// empty or null.
int WinsockSelect(int ignored, fd_set* read_set, fd_set* write_set, fd_set* except_set,
                  const timeval* timeout);
#define select(nfds, readfds, writefds, exceptfds, timeout) \
  WinsockSelect(nfds, readfds, writefds, exceptfds, timeout)

// ---- WSAAsyncSelect ----
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr long FD_ALL_EVENTS = 0x3F;

constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) { return MAKELPARAM(event, error); }
constexpr WORD WSAGETSELECTEVENT(LPARAM lparam) { return LOWORD(uintptr_t(lparam)); }
constexpr WORD WSAGETSELECTERROR(LPARAM lparam) { return HIWORD(uintptr_t(lparam)); }

// `events` 0 (or a null window) cancels; messages already posted stay.
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events);

// Not Winsock: descriptors come back at once, so a socket closed while its
// notifications wait in a queue hands its number to the next socket made.
// This layer marks each notification it posts (above the 32 bits of the
// reply) with the socket it was for: false when `lparam` was posted for an
// earlier socket than the one `s` names now, or `s` is closed. A reply
// without the mark (posted by the program itself) counts as current.
bool IsCurrentSocketNotification(SOCKET s, LPARAM lparam);

// Not Winsock: MsgWaitForMultipleObjectsEx (QS_ALLINPUT,
// MWMO_INPUTAVAILABLE) on the calling thread's queue and on a socket
// registered with WSAAsyncSelect. When the socket has an FD_READ or FD_CLOSE
// to report, it is posted to the registered window just as the poller would
// and the call returns WAIT_OBJECT_0; input in the queue returns
// WAIT_OBJECT_0 + 1. From the first call on, those two events are found only
// by these waits (FD_WRITE, FD_CONNECT and FD_ACCEPT stay with the poller),
// so the thread must keep calling it while it serves the socket.
// WAIT_FAILED for a socket this layer does not know.
DWORD MsgWaitForSocket(SOCKET s, DWORD milliseconds);
