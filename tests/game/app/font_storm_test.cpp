// The qorv program, started by the hall and playing its hand on its own,
// stormed by a hostile server with chat lines of a watcher that each ask
// for fonts and faces of their own: 10,000 lines whose four runs each name
// a font nobody has, or 10,000 lines of seven face pictures, or 10,000
// lines that mix new names, sizes, colours, effects and faces. After the
// storm the program's next play request comes within a second of when it
// is due and it holds at most 50 MB more than before; its main window
// answers every probe (each waits a second) throughout, and it leaves
// within two seconds when the hall goes. Loopback only.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "support/process_counts.h"
#include "tests/game/app/flood_fixture.h"

namespace {

using namespace qorv_test;

// The program holds more after a storm than before it by at most this:
// fonts, glyphs and pictures kept, and a chat history full of runs.
constexpr long kStormSlackKb = 50 * 1024;

// The address sanitizer's build checks every byte of every run and picture
// the storms lay out, and pays for it many times over what the floods of
// plain lines cost: there a storm must end (the throw within the give-up
// bound) and touch nothing wrongly; how late the throw comes is measured
// in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresTheProgramsOwnSpeed = false;
#else
constexpr bool kMeasuresTheProgramsOwnSpeed = true;
#endif

// Four runs, each in a font of a name no machine has.
std::string NewNamesLine(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "<f=F%05dA,>风<f=F%05dB,>雨<f=F%05dC,>交<f=F%05dD,>加", i, i, i, i);
  return text;
}

// Seven of the hall's 21 faces, a different seven each line.
std::string FacesLine(int i) {
  std::string text;
  for (int k = 0; k < 7; ++k) text += "<><z=" + std::to_string((i * 7 + k) % 21 + 1) + ">";
  return text;
}

// A run whose size, colour, effects and font name are all new, a face,
// and a run in another new font.
std::string MixedLine(int i) {
  static const char* const kEffects[] = {"", "b", "i", "u", "bi", "bu", "iu", "biu"};
  char text[64];
  std::snprintf(text, sizeof text, "<s=%d,c=%d,e=%s,f=M%d,>风<><z=%d><f=N%d,>雨", 20 + (i * 37) % 281,
                (i * 7919) % 0x1000000, kEffects[i % 8], i, i % 21 + 1, i);
  return text;
}

struct Storm {
  const char* name;
  std::string (*line)(int);
};

void PrintTo(const Storm& storm, std::ostream* out) { *out << storm.name; }

class FontStorm : public Flood, public ::testing::WithParamInterface<Storm> {};

TEST_P(FontStorm, DoesNotStallThePlayersTable) {
  const Storm& storm = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartToAQuietTurn());
  begun = GetTickCount64();
  Prober prober(window, begun, ProbeMs() / 2, ProbeMs());

  const Throw thrown = ChatFloodAtADraw(storm.name, storm.line);
  ASSERT_NE(thrown.after_draw_ms, 0u);
  if (kMeasuresTheProgramsOwnSpeed) {
    EXPECT_LE(thrown.after_draw_ms, kThrowDueMs + LateMs() + kTickSlackMs);
  }
  if (kMeasuresTheProgramsOwnMemory) {
    EXPECT_LE(thrown.resident_kb, start_kb + kStormSlackKb);
    std::printf("at most %ld kB resident (%ld at the first throw)\n", testsupport::PeakResidentKb(int(client)),
                start_kb);
  }

  ExpectAnsweredThroughout(prober);

  EXPECT_LE(CloseThroughTheHall(), CloseMs());
}

INSTANTIATE_TEST_SUITE_P(Storms, FontStorm,
                         ::testing::Values(Storm{"NewNames", NewNamesLine}, Storm{"Faces", FacesLine},
                                           Storm{"Mixed", MixedLine}),
                         [](const ::testing::TestParamInfo<Storm>& info) { return std::string(info.param.name); });

}  // namespace
