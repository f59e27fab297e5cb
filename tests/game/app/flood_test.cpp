// The qorv program, started by the hall and playing its hand on its own,
// flooded by a hostile server with messages it must take: 10,000 chat lines
// of a watcher, plain and then with markup, each flood sent as fast as the
// server can, and then one hand result sent 10,000 times. After each flood
// the program's next play request comes within a second of when it is due,
// its main window answers every probe within a second and nearly all within
// 100 ms throughout, and it leaves within two seconds when the hall goes.
// Loopback only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/rules/game_records.h"
#include "platform/core/le_bytes.h"
#include "tests/game/app/flood_fixture.h"

namespace {

using namespace qorv_test;

std::string PlainLine(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "第%d句: 快点出牌吧,大家都在等你呢", i);
  return text;
}

// Three runs of their own formats a line: colours all different, sizes,
// effects and faces turning over. They ask for 32 fonts, as many as the
// font engine keeps made at once.
std::string MarkupLine(int i) {
  static const int kTwips[] = {120, 180, 240, 300};
  static const char* const kEffects[] = {"", "b", "i", "u"};
  static const char* const kFaces[] = {"宋体", "黑体"};
  char text[64];
  std::snprintf(text, sizeof text, "<s=%d,c=%d,e=%s,f=%s,>第%d句<c=%d>快点<>出牌", kTwips[i % 4],
                (i * 7919) % 0x1000000, kEffects[(i / 4) % 4], kFaces[(i / 16) % 2], i, (i * 104729) % 0x1000000);
  return text;
}

std::vector<uint8_t> HandResult() {
  HandResultRecord result;
  const int32_t silver[] = {-10, 30, -10, -10};
  for (int chair = 0; chair < 4; ++chair) StoreLe32(result.bytes().data() + 320 + 4 * chair, uint32_t(silver[chair]));
  return std::vector<uint8_t>(result.bytes().begin(), result.bytes().end());
}

TEST_F(Flood, FloodsOfLegalMessagesDoNotStallThePlayersTable) {
  ASSERT_NO_FATAL_FAILURE(StartToAQuietTurn());

  // From the floods on, the window is probed all the time.
  begun = GetTickCount64();
  Prober prober(window, begun, ProbeMs() / 2, ProbeMs());

  struct ChatFlood {
    const char* name;
    std::string (*line)(int);
  };
  for (const ChatFlood& flood : {ChatFlood{"plain", PlainLine}, ChatFlood{"markup", MarkupLine}}) {
    SCOPED_TRACE(flood.name);
    const Throw thrown = ChatFloodAtADraw(flood.name, flood.line);
    ASSERT_NE(thrown.after_draw_ms, 0u);
    EXPECT_LE(thrown.after_draw_ms, kThrowDueMs + LateMs() + kTickSlackMs);
    if (kMeasuresTheProgramsOwnMemory && flood.line == PlainLine) {
      EXPECT_LE(thrown.resident_kb, start_kb + kChatSlackKb);
    }
  }

  // A hand result, sent again and again: the first ends the hand, and the
  // program asks for the next one.
  ASSERT_NE(Next(kDrawRequest, pace.Ms(5000)), 0u);
  Step("results");
  const ULONGLONG results_at = GetTickCount64();
  const ULONGLONG sent_ms = Send(kHandResult, {HandResult()});
  const ULONGLONG started = Next(kStartRequest, pace.Ms(kGiveUpMs));
  ASSERT_NE(started, 0u) << "no start " << pace.Ms(kGiveUpMs) << " ms after " << kFlood << " results";
  std::printf("results: %d sent in %llu ms; start %llu ms after the first; %ld kB resident (%ld at the first throw)\n",
              kFlood, Ms(sent_ms), Ms(started - results_at), testsupport::ResidentKb(int(client)), start_kb);
  EXPECT_LE(started - results_at, LateMs());

  ExpectAnsweredThroughout(prober);

  // The hall goes: the client follows at once.
  const ULONGLONG closed_ms = CloseThroughTheHall();
  EXPECT_LE(closed_ms, CloseMs());
}

}  // namespace
