// Request/response round trip on loopback through COzlSocket (frames, CRC,
// AES, worker thread, waiting request) against a bare TCP echo of the same
// bytes, in the same run. Compare the medians.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/le_bytes.h"
#include "messaging/frame_reader.h"
#include "messaging/message_assembler.h"
#include "messaging/message_codec.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "messaging/transform_flags.h"
#include "platform/net/winsock.h"

namespace {

// Two benchmarks send a message of the same wire size to a Server thread and wait until it has
// come back. ServeRequests, the peer of OzlRequest, cuts, checks, unpacks, repacks and frames each
// request, so that work counts in the time, while ServeEcho hands the bytes straight back.
// WireBytes ties the two together by working out how many bytes a body takes once packed and
// framed. A client must close its socket before its Server is destroyed, since the destructor
// waits for the serving thread, which returns when the client is gone.
const BYTE kKey[16] = {0x51, 0x6f, 0x72, 0x76, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A listening socket on 127.0.0.1 and one accepted client, served on a
// thread until the client goes.
class Server {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back. Listening
  // starts before the thread does, so a client may connect as soon as the constructor returns,
  // even if accept has not run yet.
  template <class Serve>
  explicit Server(Serve serve) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, serve] {
      SOCKET client = accept(listener_, nullptr, nullptr);
      int one = 1;
      setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
      serve(client);
      closesocket(client);
    });
  }
  ~Server() {
    thread_.join();
    closesocket(listener_);
  }
  int port() const { return port_; }

 private:
  SOCKET listener_;
  int port_;
  std::thread thread_;
};

// send may take only part of the bytes, so the loop moves on by what was taken. An n of 0 returns
// true without sending.
bool WriteAll(SOCKET fd, const BYTE* bytes, size_t n) {
  while (n) {
    int sent = send(fd, reinterpret_cast<const char*>(bytes), int(n), 0);
    if (sent <= 0) return false;
    bytes += sent;
    n -= size_t(sent);
  }
  return true;
}

// The game server's side: every request is answered with its own body.
void ServeRequests(SOCKET client) {
  COzlBuffer in;
  OzlMessageAssembler assembler;
  char chunk[65536];
  // The hello frame first.
  bool hello_done = false;
  DWORD serial = 0;
  for (;;) {
    int n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    in.Append(chunk, UINT(n));
    if (!hello_done) {
      // The hello is a 4-byte length and that many bytes: with a length of 20, nothing goes on
      // until 24 bytes are in. The size test comes first because the length needs 4 bytes to be
      // read. Bytes behind the hello stay for the frame cutting below.
      if (in.GetSize() < 4 || in.GetSize() < 4 + LoadLe32(in.GetAt(0))) continue;
      in.Discard(4 + LoadLe32(in.GetAt(0)));
      hello_done = true;
    }
    OzlCutFrames(in, OZL_MAX_PIECE_SIZE, [&](BYTE* frame, UINT length) {
      if (!OzlCheckFrameCrc(frame - 4, length)) return false;
      OzlTransportHead head = OzlTransportHead::Decode(frame);
      auto result = assembler.Offer(head, {frame + OZL_FRAME_OVERHEAD, length - OZL_FRAME_OVERHEAD}, {});
      if (result != OzlMessageAssembler::Result::kComplete) return true;
      std::unique_ptr<OzlMsgContext> context;
      std::unique_ptr<OzlMsgRecord> record;
      const COzlBuffer& b = assembler.Buffer();
      if (!OzlUnpackMessage(b.GetAt(0), b.GetSize(), context, record, kKey, 128, OZL_CIPHER_AES, 0, 4000))
        return false;
      COzlBuffer pieces, out;
      // The reply is packed with the settings the request was unpacked with, the same ones
      // OzlRequest gives its socket; key, cipher, compression and piece size have to agree on both
      // ends.
      OzlPackMessage(*record, OzlTransformSettings{kKey, 128, OZL_CIPHER_AES, 0}, 4000, pieces);
      std::span<const BYTE> stream = pieces.View();
      OzlTransportHead reply;
      reply.dwFrameType = OZL_FRAME_RESPONSE;
      reply.dwMsgId = context->dwMsgId;
      while (stream.size() > 4) {
        UINT piece = LoadLe32(stream.data());
        stream = stream.subspan(4);
        reply.dwSerial = ++serial;
        ++reply.dwPieceIndex;
        // Fewer than 5 bytes left is exactly when the loop stops. Pieces of 4000 and 100 bytes
        // make a stream of 4108: after the first, 104 bytes remain, so it is not the last; after
        // the second, 0 remain.
        reply.dwLastPiece = stream.size() - piece < 5;
        OzlAppendFrame(out, reply, stream.data(), piece, true);
        stream = stream.subspan(piece);
      }
      return WriteAll(client, out.GetAt(0), out.GetSize());
    });
  }
}

void ServeEcho(SOCKET client) {
  char chunk[65536];
  for (;;) {
    int n = recv(client, chunk, sizeof chunk, 0);
    if (n <= 0 || !WriteAll(client, reinterpret_cast<const BYTE*>(chunk), size_t(n))) return;
  }
}

// Bytes a request of `body` bytes puts on the wire (each way).
size_t WireBytes(size_t body) {
  OzlMsgRecord record;
  std::vector<BYTE> bytes(body, 7);
  record.SetBody(bytes.data(), LONG(body));
  COzlBuffer pieces;
  OzlPackMessage(record, OzlTransformSettings{kKey, 128, OZL_CIPHER_AES, 0}, 4000, pieces);
  size_t count = 0;
  std::span<const BYTE> stream = pieces.View();
  while (stream.size() > 4) {
    UINT n = LoadLe32(stream.data());
    stream = stream.subspan(4 + n);
    // Each piece costs its own 4-byte length and frame overhead: pieces of 4000 and 100 bytes
    // count as 4108 plus twice OZL_FRAME_OVERHEAD.
    count += 4 + OZL_FRAME_OVERHEAD + n;
  }
  return count;
}

void OzlRequest(benchmark::State& state) {
  OzlLogInit(nullptr, OZL_LOG_CRLF);
  RegisterSocketWindowClass();
  size_t body = size_t(state.range(0));
  Server server(ServeRequests);
  COzlSocket socket(kKey, 128, OZL_CIPHER_AES, 0, TRUE, 4000);
  const char hello[] = "Hello! Game Channel.";
  if (!socket.Open("127.0.0.1", server.port(), 5, nullptr, 0, 0, reinterpret_cast<const BYTE*>(hello),
                   sizeof hello - 1, 0)) {
    state.SkipWithError("connect failed");
    return;
  }
  int one = 1;
  setsockopt(socket.GetSocket(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  OzlMsgContext context;
  context.dwNeedResponse = 1;
  OzlMsgRecord request;
  std::vector<BYTE> bytes(body, 0x5A);
  request.SetCode(221080);
  request.SetBody(bytes.data(), LONG(body));
  for (auto _ : state) {
    OzlMsgRecord reply;
    BOOL timed_out = FALSE;
    if (!socket.SendRequest(&context, &request, &reply, &timed_out, 2000, 0, 0, FALSE, nullptr, 0)) {
      // Stopping here, not skipping: every repetition skipped would leave
      // the benchmark library nothing to compute its statistics from.
      state.counters["failed_requests"] = 1;
      break;
    }
  }
  socket.Close();
  state.counters["wire_bytes"] = double(WireBytes(body));
}

void BareEcho(benchmark::State& state) {
  size_t n = WireBytes(size_t(state.range(0)));
  Server server(ServeEcho);
  SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(u_short(server.port()));
  connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  std::vector<BYTE> out(n, 0x5A), in(n);
  for (auto _ : state) {
    WriteAll(fd, out.data(), n);
    size_t got = 0;
    // TCP may bring the echo in several parts. Reading exactly n bytes keeps the rest of one echo
    // from being counted in the next round.
    while (got < n) {
      int r = recv(fd, reinterpret_cast<char*>(in.data() + got), int(n - got), 0);
      if (r <= 0) break;
      got += size_t(r);
    }
  }
  closesocket(fd);
  state.counters["wire_bytes"] = double(n);
}

}  // namespace

// Real time is measured because much of a round trip passes on other threads or in waiting, which
// this thread's CPU time would leave out.
BENCHMARK(OzlRequest)->Arg(64)->Arg(3000)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BareEcho)->Arg(64)->Arg(3000)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
