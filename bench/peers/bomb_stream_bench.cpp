// How long a well-behaved client waits for its version check while another
// streams 1,000 compressed requests that each inflate to just past the
// largest message (some 100 KB on the wire each, over as many connections
// as the server leaves it). Reported: the slowest and the mean answer, in
// milliseconds, and how many bombs went out whole.
//   build/bench/peers/bench_peers_bomb_stream_bench
// The baseline is the same program built against the code before the
// server inflated against its cap; BOMBS=N in the environment sends N
// bombs instead (the baseline takes about a tenth of a second per bomb).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "messaging/frame_reader.h"
#include "messaging/message_assembler.h"
#include "messaging/message_codec.h"
#include "messaging/message_limits.h"
#include "messaging/transform_flags.h"
#include "messaging/transport_frame.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"

namespace {

int Bombs() {
  const char* set = std::getenv("BOMBS");
  return set && std::atoi(set) > 0 ? std::atoi(set) : 1000;
}
constexpr uint32_t kVersionCheck = 201001;
constexpr uint32_t kChat = 201210;

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::vector<uint8_t> Hello() {
  static const char kHello[] = "\x15\0\0\0Hello! Game Channel.";
  return std::vector<uint8_t>(kHello, kHello + 4 + 21);
}

std::vector<uint8_t> Frames(uint32_t code, const std::vector<uint8_t>& body, bool need_reply, DWORD compress) {
  OzlMsgRecord record;
  record.SetCode(code);
  record.SetBody(body.data(), LONG(body.size()));
  COzlBuffer pieces;
  OzlPackMessage(record, OzlTransformSettings{gameserver::kChannelKey, 128, OZL_CIPHER_AES, compress}, 4000, pieces);
  COzlBuffer out;
  OzlTransportHead head;
  head.dwFrameType = OZL_FRAME_MESSAGE;
  head.dwMsgId = 1;
  head.dwNeedResponse = need_reply;
  std::span<const BYTE> s = pieces.View();
  while (s.size() > 4) {
    uint32_t n = LoadLe32(s.data());
    s = s.subspan(4);
    ++head.dwSerial;
    ++head.dwPieceIndex;
    head.dwLastPiece = s.size() - n < 5;
    OzlAppendFrame(out, head, s.data(), n, true);
    s = s.subspan(n);
  }
  return std::vector<uint8_t>(out.View().begin(), out.View().end());
}

// Waits for the reply frame of a version check; false when none came.
bool AwaitReply(int fd, COzlBuffer& in) {
  for (;;) {
    bool replied = false;
    OzlCutFrames(in, 4000, [&](BYTE* frame, UINT) {
      replied = replied || OzlTransportHead::Decode(frame).dwFrameType == OZL_FRAME_RESPONSE;
      return true;
    });
    if (replied) return true;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 120000) != 1) return false;
    char chunk[8192];
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    in.Append(chunk, UINT(n));
  }
}

void BM_VersionCheckDuringABombStream(benchmark::State& state) {
  gameserver::GameServer server;
  server.Start(0);
  const int bystander = Connect(server.port());
  SendAll(bystander, Hello());
  const std::vector<uint8_t> check = Frames(kVersionCheck, {}, true, 0);
  const std::vector<uint8_t> bomb = Frames(kChat, std::vector<uint8_t>(OZL_MAX_MESSAGE_BYTES, 0), false, OZL_COMPRESS_ZLIB);
  COzlBuffer in;
  for (auto _ : state) {
    std::atomic<bool> streaming{true};
    std::atomic<int> sent{0};
    const int bombs = Bombs();
    std::thread attacker([&] {
      while (sent < bombs) {
        const int fd = Connect(server.port());
        if (fd < 0 || !SendAll(fd, Hello())) break;
        while (sent < bombs && SendAll(fd, bomb)) ++sent;
        close(fd);
      }
      streaming = false;
    });
    std::vector<double> waits;
    while (streaming) {
      const double start = NowMs();
      if (!SendAll(bystander, check) || !AwaitReply(bystander, in)) break;
      waits.push_back(NowMs() - start);
    }
    attacker.join();
    double sum = 0;
    for (double w : waits) sum += w;
    state.counters["slowest_ms"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
    state.counters["mean_ms"] = waits.empty() ? 0 : sum / double(waits.size());
    state.counters["checks"] = double(waits.size());
    state.counters["bombs_sent"] = double(sent.load());
  }
  close(bystander);
  server.Stop();
}
BENCHMARK(BM_VersionCheckDuringABombStream)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
