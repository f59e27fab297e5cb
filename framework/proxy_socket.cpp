/*
 * Runs a proxy handshake on a socket's notifications. Connect stores the target and opens a TCP
 * connection to the proxy; OnConnect sends the first message, and OnReceive hands each answer to
 * the reader of the chosen protocol. m_nOperation tells whether a handshake is running and blocks
 * the public Send and Receive meanwhile, while m_nState counts the messages sent. A handshake ends
 * in Connected, which raises OnSend(0), or in Fail, which closes the socket and calls
 * OnProxyFailed. SetProxy has to come before Connect.
 */
#include "framework/proxy_socket.h"

#include <cstring>

#include "framework/base64.h"
#include "messaging/ozl_log.h"

namespace {

constexpr uint8_t kSocks4Version = 4;
constexpr uint8_t kSocks4Granted = 0x5A;
constexpr uint8_t kSocks5Version = 5;
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodLogin = 2;
constexpr uint8_t kCommandConnect = 1;
constexpr uint8_t kAddressIpv4 = 1;
constexpr uint8_t kAddressName = 3;
constexpr uint8_t kAddressIpv6 = 4;

// Resolves a dotted address or a name; 0 when it does not resolve.
uint32_t Resolve(const char* host) {
  if (!host || !*host) return 0;
  // A dotted address is converted directly; only other text costs a name lookup, which blocks the
  // calling thread.
  uint32_t address = inet_addr(host);
  if (address != INADDR_NONE) return address;
  hostent* entry = gethostbyname(host);
  if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) return 0;
  memcpy(&address, entry->h_addr_list[0], 4);
  return address;
}

void AppendBytes(std::vector<uint8_t>& out, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + n);
}

// SOCKS5 carries names and credentials behind a one-byte length.
uint8_t ShortLength(const CString& text) { return uint8_t(text.GetLength() > 255 ? 255 : text.GetLength()); }

}  // namespace

void CProxySocket::SetProxy(int kind) {
  m_nProxyKind = kind;
  // The longer overloads build on this one, so credentials from an earlier setting are switched
  // off unless the last overload turns them on again.
  m_bUseCredentials = FALSE;
}

void CProxySocket::SetProxy(int kind, const char* proxy_host, UINT proxy_port) {
  SetProxy(kind);
  m_strProxyHost = proxy_host;
  m_nProxyPort = proxy_port;
}

void CProxySocket::SetProxy(int kind, const char* proxy_host, UINT proxy_port, const char* user,
                            const char* password) {
  SetProxy(kind, proxy_host, proxy_port);
  m_strUser = user;
  m_strPassword = password;
  m_bUseCredentials = TRUE;
}

BOOL CProxySocket::Connect(const char* host, UINT port) {
  if (m_nProxyKind == PROXY_NONE) return CAsyncSocket::Connect(host, port);
  uint32_t address = Resolve(host);
  if (address) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port));
    target.sin_addr.s_addr = address;
    // The target is known by address now, so a name from an earlier connection must not linger.
    m_strTargetHost.Empty();
    return ConnectAddress(reinterpret_cast<const sockaddr*>(&target), sizeof target);
  }
  // SOCKS4A, SOCKS5 and HTTP go on with an unresolved name and leave its resolution to the proxy.
  if (m_nProxyKind == PROXY_SOCKS4) {
    // Plain SOCKS4 carries only an address.
    m_nError = PROXY_ERROR_UNRESOLVED;
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  m_strTargetHost = host ? host : "";
  // A zero address is what makes HasTargetName true, so the request builders send the name
  // instead.
  m_nTargetAddress = 0;
  m_nTargetPort = htons(uint16_t(port));
  m_nOperation = OP_CONNECT;
  m_nState = 0;
  return StartProxyConnection();
}

BOOL CProxySocket::ConnectAddress(const sockaddr* address, int length) {
  if (m_nProxyKind == PROXY_NONE) return CAsyncSocket::Connect(address, length);
  // Checked before the cast below reads the IPv4 address and port out of the structure.
  if (!address || length < int(sizeof(sockaddr_in))) {
    WSASetLastError(WSAEFAULT);
    return FALSE;
  }
  const auto* target = reinterpret_cast<const sockaddr_in*>(address);
  m_nTargetAddress = target->sin_addr.s_addr;
  // Port and address stay in network order, so the builders can append their bytes as they lie in
  // memory: port 443 goes out as 01 BB.
  m_nTargetPort = target->sin_port;
  m_nOperation = OP_CONNECT;
  m_nState = 0;
  return StartProxyConnection();
}

BOOL CProxySocket::StartProxyConnection() {
  uint32_t proxy = Resolve(m_strProxyHost);
  if (!proxy) {
    m_nError = PROXY_ERROR_UNRESOLVED;
    // Without this, Send and Receive would go on refusing for a handshake that never started.
    m_nOperation = OP_NONE;
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(m_nProxyPort));
  address.sin_addr.s_addr = proxy;
  return CAsyncSocket::Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Resets the handshake state along with the socket, so the object can start another connection.
// The proxy settings and m_nError are kept.
void CProxySocket::Close() {
  DropBuffers();
  m_nState = 0;
  m_nOperation = OP_NONE;
  CAsyncSocket::Close();
}

int CProxySocket::Receive(void* buffer, int length, int flags) {
  if (m_nOperation != OP_NONE) {
    WSASetLastError(WSAEWOULDBLOCK);
    return SOCKET_ERROR;
  }
  return CAsyncSocket::Receive(buffer, length, flags);
}

int CProxySocket::Send(const void* buffer, int length, int flags) {
  if (m_nOperation != OP_NONE) {
    WSASetLastError(WSAEWOULDBLOCK);
    return SOCKET_ERROR;
  }
  return CAsyncSocket::Send(buffer, length, flags);
}

void CProxySocket::DropBuffers() {
  m_reply.clear();
  m_nReceived = 0;
  m_strHttpReply.Empty();
}

void CProxySocket::Fail(int error) {
  // Saved first, because Close resets m_nOperation before OnProxyFailed gets to see it.
  int operation = m_nOperation;
  m_nError = error;
  Close();
  OnProxyFailed(operation);
}

// The state is cleared before OnSend is raised, so that an override may call Send and Receive at
// once without being refused.
void CProxySocket::Connected() {
  DropBuffers();
  m_nOperation = OP_NONE;
  m_nState = 0;
  OnSend(0);
}

// Uses the base class's Send, since this class's own refuses while the handshake runs. After FALSE
// the socket is already closed, so callers advance m_nState only on TRUE.
BOOL CProxySocket::SendHandshake(const void* bytes, size_t length) {
  int sent = CAsyncSocket::Send(bytes, int(length));
  if (sent == int(length)) return TRUE;
  // A short send of a few handshake bytes does not happen on a fresh
  // connection; it counts as a failure rather than a garbled handshake.
  if (sent == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK) return TRUE;
  Fail(PROXY_ERROR_SEND);
  return FALSE;
}

std::vector<uint8_t> CProxySocket::BuildSocks4Request() const {
  std::vector<uint8_t> out{kSocks4Version, kCommandConnect};
  AppendBytes(out, &m_nTargetPort, 2);
  if (HasTargetName()) {
    const uint8_t one[4] = {0, 0, 0, 1};  // 0.0.0.1: the name follows (SOCKS4A)
    AppendBytes(out, one, 4);
  } else {
    AppendBytes(out, &m_nTargetAddress, 4);
  }
  out.push_back(0);  // empty user id
  // One more than the length takes the name's closing zero along, which marks its end for the
  // proxy.
  if (HasTargetName()) AppendBytes(out, m_strTargetHost.GetString(), size_t(m_strTargetHost.GetLength()) + 1);
  return out;
}

// The second byte counts the methods that follow: 05 02 02 00 offers login and none, 05 01 00 only
// none.
std::vector<uint8_t> CProxySocket::BuildSocks5Greeting() const {
  // An empty user name has nothing to log in with: offer no login then.
  if (m_bUseCredentials && !m_strUser.IsEmpty()) return {kSocks5Version, 2, kMethodLogin, kMethodNone};
  return {kSocks5Version, 1, kMethodNone};
}

// The leading 1 is the version of the login exchange, not of SOCKS. User "ab" with password "c"
// gives 01 02 61 62 01 63.
std::vector<uint8_t> CProxySocket::BuildSocks5Login() const {
  std::vector<uint8_t> out{1};
  out.push_back(ShortLength(m_strUser));
  AppendBytes(out, m_strUser.GetString(), ShortLength(m_strUser));
  out.push_back(ShortLength(m_strPassword));
  AppendBytes(out, m_strPassword.GetString(), ShortLength(m_strPassword));
  return out;
}

// An IPv4 target makes 10 bytes and a name of n characters 7 + n, the port coming last in both.
std::vector<uint8_t> CProxySocket::BuildSocks5Request() const {
  std::vector<uint8_t> out{kSocks5Version, kCommandConnect, 0};
  if (HasTargetName()) {
    out.push_back(kAddressName);
    out.push_back(ShortLength(m_strTargetHost));
    AppendBytes(out, m_strTargetHost.GetString(), ShortLength(m_strTargetHost));
  } else {
    out.push_back(kAddressIpv4);
    AppendBytes(out, &m_nTargetAddress, 4);
  }
  AppendBytes(out, &m_nTargetPort, 2);
  return out;
}

CString CProxySocket::BuildHttpRequest() const {
  CString host = m_strTargetHost;
  if (!HasTargetName()) {
    in_addr a{m_nTargetAddress};
    // inet_ntoa returns a shared buffer, so its text is copied into the string at once.
    host = inet_ntoa(a);
  }
  int port = ntohs(m_nTargetPort);
  CString request;
  request.Format("CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", host.GetString(), port, host.GetString(), port);
  // An empty user name means no credentials: no Basic header then.
  if (m_bUseCredentials && !m_strUser.IsEmpty()) {
    CString pair = m_strUser + ":" + m_strPassword;
    // Encoded without line breaks, since a break inside the value would end the header line early.
    CString credentials = CBase64::EncodeOneLine(pair.GetString(), size_t(pair.GetLength()));
    request += "Authorization: Basic " + credentials + "\r\n";
    request += "Proxy-Authorization: Basic " + credentials + "\r\n";
  }
  request += "\r\n";
  return request;
}

void CProxySocket::OnConnect(int error) {
  if (error) {
    m_nOperation = OP_NONE;
    m_nState = 0;
    return;
  }
  // The first message goes out once: a connect notification without a pending operation, or after
  // that message was sent, is ignored.
  if (m_nOperation == OP_NONE || m_nState != 0) return;
  DropBuffers();
  BOOL sent = FALSE;
  switch (m_nProxyKind) {
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A: {
      std::vector<uint8_t> request = BuildSocks4Request();
      sent = SendHandshake(request.data(), request.size());
      break;
    }
    case PROXY_SOCKS5: {
      std::vector<uint8_t> greeting = BuildSocks5Greeting();
      sent = SendHandshake(greeting.data(), greeting.size());
      break;
    }
    case PROXY_HTTP: {
      CString request = BuildHttpRequest();
      sent = SendHandshake(request.GetString(), size_t(request.GetLength()));
      break;
    }
    default:
      return;
  }
  // When the send failed, Fail has already reset the state, and setting it here would undo that.
  if (sent) m_nState = 1;
}

// Progress is kept in m_nReceived between notifications, so a call may be repeated with the same
// or a larger total: after 5 bytes, a total of 10 reads only 5 more. It never reads past `total`,
// which leaves the target's first data in the socket.
int CProxySocket::ReadReply(size_t total) {
  if (m_reply.size() < total) m_reply.resize(total);
  while (m_nReceived < total) {
    int n = CAsyncSocket::Receive(m_reply.data() + m_nReceived, int(total - m_nReceived));
    if (n > 0) {
      m_nReceived += size_t(n);
      continue;
    }
    if (n == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK) return 0;
    return -1;  // closed by the proxy or a receive error
  }
  return 1;
}

void CProxySocket::OnReceive(int) {
  if (m_nOperation == OP_NONE) return;
  // The proxy spoke before it was sent anything, which none of these protocols allows.
  if (m_nState == 0) {
    Fail(PROXY_ERROR_REPLY);
    return;
  }
  switch (m_nProxyKind) {
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A: ReceiveSocks4(); break;
    case PROXY_SOCKS5: ReceiveSocks5(); break;
    case PROXY_HTTP: ReceiveHttp(); break;
    default: Fail(PROXY_ERROR_REPLY); break;
  }
}

void CProxySocket::ReceiveSocks4() {
  int read = ReadReply(8);
  if (read < 0) return Fail(PROXY_ERROR_RECEIVE);
  if (read == 0) return;
  // The reply starts with a zero byte, not the protocol version; the second byte is the verdict.
  if (m_reply[0] != 0 || m_reply[1] != kSocks4Granted) return Fail(PROXY_ERROR_REFUSED);
  Connected();
}

// State 1 awaits the method choice, state 2 the login's result and state 3 the connect reply. Each
// step sends the next message before it moves the state on, and the login step is skipped when the
// proxy asks for none.
void CProxySocket::ReceiveSocks5() {
  if (m_nState == 1 || m_nState == 2) {
    int read = ReadReply(2);
    if (read < 0) return Fail(PROXY_ERROR_RECEIVE);
    if (read == 0) return;
    uint8_t first = m_reply[0], second = m_reply[1];
    // The two bytes were copied out above; the buffer must be empty so that the next reply is read
    // from its start.
    DropBuffers();
    if (m_nState == 1) {
      if (first != kSocks5Version) return Fail(PROXY_ERROR_REPLY);
      // Login is followed only if the greeting offered it; otherwise the choice ends below as an
      // unusable method.
      if (second == kMethodLogin && m_bUseCredentials && !m_strUser.IsEmpty()) {
        std::vector<uint8_t> login = BuildSocks5Login();
        if (SendHandshake(login.data(), login.size())) m_nState = 2;
        return;
      }
      if (second != kMethodNone) return Fail(PROXY_ERROR_METHOD);
    } else if (second != 0) {
      return Fail(PROXY_ERROR_REFUSED);
    }
    std::vector<uint8_t> request = BuildSocks5Request();
    if (SendHandshake(request.data(), request.size())) m_nState = 3;
    return;
  }
  // State 3: the reply to the connect request, whose length depends on
  // the kind of bound address it carries.
  int read = ReadReply(5);
  if (read < 0) return Fail(PROXY_ERROR_RECEIVE);
  if (read == 0) return;
  if (m_reply[0] != kSocks5Version || m_reply[1] != 0) return Fail(PROXY_ERROR_REFUSED);
  size_t total = 0;
  switch (m_reply[3]) {
    // Four leading bytes, the address and a two-byte port: 4 + 4 + 2 for IPv4 and 4 + 16 + 2 for
    // IPv6. A name adds its length byte, so 12 characters give 4 + 1 + 12 + 2 = 19.
    case kAddressIpv4: total = 10; break;
    case kAddressName: total = 7 + size_t(m_reply[4]); break;
    case kAddressIpv6: total = 22; break;
    default: return Fail(PROXY_ERROR_REPLY);
  }
  read = ReadReply(total);
  if (read < 0) return Fail(PROXY_ERROR_RECEIVE);
  if (read == 0) return;
  Connected();
}

// The end of the header is not known beforehand, so single bytes are read to avoid swallowing data
// of the target that follows it.
void CProxySocket::ReceiveHttp() {
  static constexpr char kPrefix[] = "HTTP/";
  static constexpr int kPrefixLength = 5;
  for (;;) {
    char ch = 0;
    int n = CAsyncSocket::Receive(&ch, 1);
    if (n == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK) return;
    if (n != 1) return Fail(PROXY_ERROR_RECEIVE);
    m_strHttpReply += ch;
    const CString& text = m_strHttpReply;
    int length = text.GetLength();
    if (size_t(length) > kMaxHttpReply) return Fail(PROXY_ERROR_REPLY);
    // Only as many characters as have arrived are compared, so "HTT" passes for now while a wrong
    // first byte fails at once.
    int compared = length < kPrefixLength ? length : kPrefixLength;
    if (strncmp(text.GetString(), kPrefix, size_t(compared)) != 0) return Fail(PROXY_ERROR_REPLY);
    int line_end = text.Find("\r\n");
    if (line_end >= 0) {
      // The digit after the first blank decides: in "HTTP/1.1 200 OK" the blank is at 8 and the
      // '2' at 9, and any 2xx status passes.
      int blank = text.Find(' ');
      if (blank < 0 || blank > line_end || blank + 1 >= length || text[blank + 1] != '2')
        return Fail(PROXY_ERROR_REFUSED);
    }
    if (length >= 4 && text.Right(4) == "\r\n\r\n") return Connected();
  }
}
