// The qorv program, started by the hall, seated and dealt at the stand-in
// server's table, then fed what a hostile server may send: every message
// the client reads with short and empty bodies, out-of-range chairs, tiles,
// positions and counts, garbage of several lengths, and a flood of each.
// Throughout, the interface answers a probe within a second; afterwards the
// program holds no more than 50 MB beyond what it held at the start, and
// leaves cleanly when the hall goes. Loopback only, bounded in count.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "support/piped_program.h"
#include "support/process_counts.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"

namespace {

constexpr uint32_t kProbeWaitMs = 1000;
constexpr long kRssSlackKb = 50 * 1024;
constexpr int kFlood = 100;

// What the client reads, with the bytes its reader needs (a guess of 64
// where the record has no fixed size). Messages that end the session by
// design (the session closed, the connection broken, too little silver or
// score) are left out.
struct Kind {
  uint32_t code;
  size_t bytes;
};
constexpr Kind kKinds[] = {
    {211040, 948},  {211080, 3224}, {201160, 16}, {221170, 88}, {229160, 12}, {221050, 24}, {221160, 24},
    {221200, 140},  {229165, 16},   {229170, 16}, {229185, 32}, {229175, 16}, {229190, 32}, {229180, 32},
    {229195, 48},   {229197, 48},   {229199, 48}, {229210, 28}, {229500, 20}, {211030, 320},
    {201210, 128},  {201200, 40},   {211025, 64}, {211020, 320}, {400006, 80}, {400007, 40}, {123456, 64},
};

std::vector<uint8_t> Words(size_t bytes, uint32_t word) {
  std::vector<uint8_t> body(bytes, 0);
  for (size_t at = 0; at + 4 <= bytes; at += 4) StoreLe32(body.data() + at, word);
  return body;
}

// The bodies one kind of message gets: cut short, out of range, garbage.
std::vector<std::vector<uint8_t>> Hostile(const Kind& kind, std::mt19937& random) {
  std::vector<std::vector<uint8_t>> bodies;
  bodies.push_back({});
  bodies.push_back(std::vector<uint8_t>(3, 0xFF));
  if (kind.bytes > 0) bodies.push_back(Words(kind.bytes - 1, 1));
  // Chairs, tiles, positions and counts past their ranges, and negative.
  for (uint32_t word : {4u, 136u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u}) bodies.push_back(Words(kind.bytes, word));
  for (size_t length : {kind.bytes, 3 * kind.bytes + 1, size_t(4096), size_t(61 * 1024)}) {
    std::vector<uint8_t> garbage(length);
    for (uint8_t& b : garbage) b = uint8_t(random());
    bodies.push_back(std::move(garbage));
  }
  return bodies;
}

// A body a reader takes as a real message: small words, chair 1, tile 5.
std::vector<uint8_t> Plausible(const Kind& kind) {
  std::vector<uint8_t> body = Words(kind.bytes, 1);
  if (kind.bytes >= 88) StoreLe32(body.data() + 84, 5);
  return body;
}

class HostileServer : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
  }
  void TearDown() override { server.Stop(); }

  // The interface answers a message sent to its main window in time.
  ::testing::AssertionResult Probe(const std::string& after) {
    return qorv_test::AnswersProbe(window, pace.Ms(kProbeWaitMs), after, &pid);
  }

  testsupport::Pace pace;
  gameserver::GameServer server;
  TempFolder shots;
  std::string shots_dir;
  uint32_t window = 0;
  uint32_t pid = 0;
};

// The address sanitizer's allocator holds freed memory back to catch late
// uses and keeps a region per block size that it never gives back: the
// figure would measure the sanitizer, so the bound holds in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresTheProgramsOwnMemory = false;
#else
constexpr bool kMeasuresTheProgramsOwnMemory = true;
#endif

TEST_F(HostileServer, NoMessageCrashesStallsOrBloatsTheClient) {
  const ULONGLONG launched = GetTickCount64();
  testsupport::PipedProgram hall(MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), 1001, 0),
                                 {"QORV_SHOTS=" + shots_dir, "QORV_AUTOPLAY_HANDS=3"}, pace.Ms(qorv_test::kStartWaitMs));
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("sent table information")) << hall.Seen();
  ASSERT_TRUE(qorv_test::WaitForStart(server, pace, launched)) << hall.Seen();
  // The hall names the client's main window once it is up.
  window = qorv_test::AnnouncedGameWindow(hall.Seen());
  ASSERT_NE(window, 0u) << hall.Seen();
  ASSERT_TRUE(Probe("the deal"));
  const long start_kb = testsupport::ResidentKb(int(pid));
  ASSERT_GT(start_kb, 0);

  std::mt19937 random(39);
  long peak_kb = start_kb;
  for (const Kind& kind : kKinds) {
    for (const auto& body : Hostile(kind, random)) server.Notify(kind.code, body);
    ASSERT_TRUE(Probe("hostile " + std::to_string(kind.code) + " messages"));
    const std::vector<uint8_t> plausible = Plausible(kind);
    for (int i = 0; i < kFlood; ++i) server.Notify(kind.code, plausible);
    ASSERT_TRUE(Probe("a flood of " + std::to_string(kind.code)));
    peak_kb = std::max(peak_kb, testsupport::ResidentKb(int(pid)));
  }
  if (kMeasuresTheProgramsOwnMemory) {
    EXPECT_LE(peak_kb, start_kb + kRssSlackKb) << "started at " << start_kb << " kB";
  }

  // The hall goes: the client follows at once, whatever it was sent.
  ASSERT_TRUE(hall.Say("close"));
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
}

}  // namespace
