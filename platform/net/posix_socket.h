// The C library's socket calls behind plain signatures, for this folder's
// Winsock side (which cannot include the POSIX socket headers, see
// winsock.h). Failures return -1 with the Winsock code of the failure in the
// thread's last-error slot. Levels and option names are Winsock's; the
// translation to the C library's happens here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net::sys {

int WinsockErrorFromErrno(int error);

int Socket(int af, int type, int protocol);
int Close(int fd);
// Address bytes are an IPv4 socket address, whose layout is the same here.
int Connect(int fd, const void* address, int length);
int Bind(int fd, const void* address, int length);
int Listen(int fd, int backlog);
int Accept(int fd, void* address, int* length);
long Send(int fd, const void* buffer, size_t length, int winsock_flags);
long Recv(int fd, void* buffer, size_t length, int winsock_flags);
int Shutdown(int fd, int how);
int PeerName(int fd, void* address, int* length);
int SockName(int fd, void* address, int* length);
int SetNonBlocking(int fd, bool on);
int BytesAvailable(int fd, int* count);
// The socket's pending error (SO_ERROR) as a Winsock code; reading clears it.
int PendingError(int fd, int* winsock_error);
bool IsStreamSocket(int fd);
int SetOption(int fd, int level, int name, const void* value, int length);
int GetOption(int fd, int level, int name, void* value, int* length);

enum PollBits : unsigned { kIn = 1, kOut = 2, kPri = 4, kErr = 8, kHup = 16, kRdHup = 32 };
struct PollItem {
  int fd = -1;
  unsigned events = 0;
  unsigned revents = 0;
};
// -1 waits without end. Returns the number of ready items, or -1.
int Poll(PollItem* items, size_t count, int timeout_ms);

// A pipe that wakes a poll: [0] to poll for reading, [1] to write to.
bool MakeWakePipe(int fds[2]);
void WakePipe(int write_fd);
void DrainPipe(int read_fd);

// IPv4 addresses (network order) of a name; false when it does not resolve.
bool ResolveIPv4(const char* name, std::vector<uint32_t>* addresses, std::string* canonical);
bool ParseIPv4(const char* text, uint32_t* address);
std::string FormatIPv4(uint32_t address);
int HostName(char* name, int length);

}  // namespace net::sys
