// Host name resolution and the test whether a socket is still connected.
#pragma once

#include "platform/net/winsock.h"

// An IPv4 address: the empty (or null) host gives the any-address, a dotted
// address is taken as it is, anything else is looked up and its first
// address taken. The port is stored in network order. An unknown host, or
// one longer than 127 characters, sets WSAEINVAL and returns 0.
BOOL ResolveAddress(const char* host, int port, sockaddr_in* address);

// -1 for the handle 0 or the invalid handle; 1 on the 9x family or when the
// version cannot be read; otherwise the seconds since the connection was
// made (all bits set when not connected), or -1 when that cannot be read.
LONG GetConnectTime(SOCKET socket);
BOOL IsSocketConnected(SOCKET socket);
