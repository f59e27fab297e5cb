/*
 * A small proxy that serves one client on its own thread, started by the constructor. Run accepts
 * the client, Handshake speaks the chosen protocol and yields a target, and Relay then copies
 * bytes both ways until one side closes. Bytes read during the handshake are kept under a lock for
 * the test to inspect. Waiting loops poll in short steps, so that the destructor can set the stop
 * flag and join.
 */
#include "framework/proxy/test_proxy.h"

#include <cstring>

namespace proxy_test {

namespace {

// True also when the peer has closed, in which case recv returns 0. The wait is split for timeval:
// 1500 ms becomes 1 s and 500000 µs.
bool Readable(SOCKET s, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval t{ms / 1000, (ms % 1000) * 1000};
  return select(0, &set, nullptr, nullptr, &t) == 1;
}

}  // namespace

// Members are built in the order of their declaration, and Run starts at once, so thread_ must be
// declared after everything Run uses.
TestProxy::TestProxy(ProxyOptions options)
    : options_(std::move(options)), port_(listener_.port), thread_([this] { Run(); }) {}

TestProxy::~TestProxy() {
  stop_ = true;
  thread_.join();
}

std::string TestProxy::handshake() const {
  std::lock_guard<std::mutex> lock(lock_);
  return handshake_;
}

// Collects exactly n bytes over as many reads as it takes; n of 0 succeeds at once. False means
// stop, a closed peer or an error, and bytes that came before that stay recorded.
bool TestProxy::ReadExactly(SOCKET s, void* buffer, size_t n) {
  auto* p = static_cast<char*>(buffer);
  while (n > 0) {
    if (stop_) return false;
    if (!Readable(s, 50)) continue;
    int got = recv(s, p, int(n), 0);
    if (got <= 0) return false;
    {
      // Held for the append only, so handshake() never waits on the network.
      std::lock_guard<std::mutex> lock(lock_);
      handshake_.append(p, size_t(got));
    }
    p += got;
    n -= size_t(got);
  }
  return true;
}

bool TestProxy::ReadLineBlock(SOCKET s, std::string& text) {
  char ch;
  // Reading single bytes leaves anything after the blank line in the socket for Relay. The size
  // test comes first because size() - 4 would wrap on a shorter text.
  while (text.size() < 4 || text.compare(text.size() - 4, 4, "\r\n\r\n") != 0) {
    if (!ReadExactly(s, &ch, 1)) return false;
    text += ch;
  }
  return true;
}

void TestProxy::Write(SOCKET s, const std::vector<uint8_t>& bytes) {
  if (!options_.byte_by_byte) {
    send(s, reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), 0);
    return;
  }
  // Dribbling forces the client to assemble a reply from several reads.
  for (uint8_t b : bytes) {
    send(s, reinterpret_cast<const char*>(&b), 1, 0);
    std::this_thread::yield();
    Readable(s, 5);  // a short pause between the bytes
  }
}

// Returns true only when the client was granted a connection. Address and port stay in network
// byte order, ready for sockaddr_in.
bool TestProxy::Handshake(SOCKET client, uint32_t& address, uint16_t& port) {
  if (options_.answer == Answer::kSilent) {
    while (!stop_) Readable(client, 50);
    return false;
  }
  const bool grant = options_.answer == Answer::kGrant;
  if (options_.kind == Kind::kSocks4) {
    uint8_t head[8];
    if (!ReadExactly(client, head, 8)) return false;
    // For example, 04 01 00 50 7F 00 00 01 asks for port 80 at 127.0.0.1.
    memcpy(&port, head + 2, 2);
    memcpy(&address, head + 4, 4);
    // Starts nonzero so that the loop reads at least the terminator of an empty user id.
    char ch = 1;
    while (ch != 0)
      if (!ReadExactly(client, &ch, 1)) return false;  // user id
    if (ntohl(address) == 1) {  // SOCKS4A: a name follows
      do {
        if (!ReadExactly(client, &ch, 1)) return false;
      } while (ch != 0);
      address = htonl(INADDR_LOOPBACK);
    }
    Write(client, {0, uint8_t(grant ? 0x5A : 0x5B), 0, 0, 0, 0, 0, 0});
    return grant;
  }
  if (options_.kind == Kind::kSocks5) {
    uint8_t greeting[2];
    if (!ReadExactly(client, greeting, 2)) return false;
    // The second greeting byte counts the methods: 05 02 02 00 offers two, 2 and 0. The choice
    // below depends on the options, not on this list.
    std::vector<uint8_t> methods(greeting[1]);
    if (!ReadExactly(client, methods.data(), methods.size())) return false;
    bool login = !options_.user.empty();
    Write(client, {5, uint8_t(login ? 2 : 0)});
    if (login) {
      uint8_t v_len[2];
      if (!ReadExactly(client, v_len, 2)) return false;
      std::string user(v_len[1], '\0');
      if (!ReadExactly(client, user.data(), user.size())) return false;
      uint8_t p_len;
      if (!ReadExactly(client, &p_len, 1)) return false;
      std::string password(p_len, '\0');
      if (!ReadExactly(client, password.data(), password.size())) return false;
      bool ok = user == options_.user && password == options_.password;
      Write(client, {1, uint8_t(ok ? 0 : 1)});
      if (!ok) return false;
    }
    uint8_t request[4];
    if (!ReadExactly(client, request, 4)) return false;
    if (request[3] == 1) {
      if (!ReadExactly(client, &address, 4)) return false;
    } else {
      uint8_t n;
      if (!ReadExactly(client, &n, 1)) return false;
      std::string name(n, '\0');
      if (!ReadExactly(client, name.data(), n)) return false;
      address = htonl(INADDR_LOOPBACK);
    }
    if (!ReadExactly(client, &port, 2)) return false;
    // The reply length depends on the address type: 10 bytes for IPv4, 19 for the name, 22 for
    // IPv6. A client that assumes 10 would take the rest for server data.
    std::vector<uint8_t> reply{5, uint8_t(grant ? 0 : 5), 0};
    switch (options_.bound) {
      case Bound::kIpv4: reply.insert(reply.end(), {1, 127, 0, 0, 1}); break;
      case Bound::kName: {
        const std::string name = "proxy.local1";  // 12 characters: 19 bytes in all
        reply.push_back(3);
        reply.push_back(uint8_t(name.size()));
        reply.insert(reply.end(), name.begin(), name.end());
        break;
      }
      case Bound::kIpv6:
        reply.push_back(4);
        reply.insert(reply.end(), 15, 0);
        reply.push_back(1);
        break;
    }
    reply.insert(reply.end(), {0x12, 0x34});
    Write(client, reply);
    return grant;
  }
  std::string request;
  if (!ReadLineBlock(client, request)) return false;
  address = htonl(INADDR_LOOPBACK);
  size_t colon = request.find(':', 8);
  port = htons(uint16_t(std::stoi(request.substr(colon + 1))));
  const char* answer = grant ? "HTTP/1.0 200 Connection established\r\nProxy-agent: test\r\n\r\n"
                             : "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n";
  Write(client, std::vector<uint8_t>(answer, answer + strlen(answer)));
  return grant;
}

// Traffic here bypasses ReadExactly, so handshake() holds the negotiation alone.
void TestProxy::Relay(SOCKET client, SOCKET target) {
  char buffer[8192];
  while (!stop_) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(client, &set);
    FD_SET(target, &set);
    timeval t{0, 50 * 1000};
    if (select(0, &set, nullptr, nullptr, &t) <= 0) continue;
    for (auto [from, to] : {std::pair{client, target}, std::pair{target, client}}) {
      if (!FD_ISSET(from, &set)) continue;
      int n = recv(from, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      send(to, buffer, n, 0);
    }
  }
}

void TestProxy::Run() {
  // Polling instead of a blocking accept lets the destructor finish when no client ever comes.
  while (!stop_ && !Readable(listener_.handle, 50)) {
  }
  if (stop_) return;
  SOCKET client = listener_.Accept();
  // Set before the handshake, so that refused and unanswered clients count as accepted too.
  accepted_ = true;
  uint32_t address = 0;
  uint16_t port = 0;
  if (Handshake(client, address, port)) {
    SOCKET target = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = port;
    if (connect(target, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) Relay(client, target);
    closesocket(target);
  } else {
    while (!stop_) Readable(client, 50);  // hold the line until the client gives up
  }
  closesocket(client);
}

}  // namespace proxy_test
