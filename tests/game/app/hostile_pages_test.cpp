// The qorv program, started by the hall at the stand-in server's table,
// whose advert and notice hosts are hostile: advert pages of tables or
// blocks nested thousands deep, a page of a thousand huge pictures, small
// pages that drive the layout (tables made by style, floats, shrink-to-fit
// boxes, selectors, z-indexes, column spans: tests/platform/web/
// layout_pages.h), and hosts that send a byte a second while the notice
// timer ticks every second. Throughout, the interface answers a probe within a second; the
// program holds no more than 50 MB beyond what it held before the page
// came, keeps its threads and descriptors, and closes within two seconds
// of the hall asking. Loopback only.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/time.h"
#include "support/costly_notice.h"
#include "support/loopback_http_server.h"
#include "support/pictures.h"
#include "support/piped_program.h"
#include "support/process_counts.h"
#include "support/pace.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"
#include "tests/platform/web/layout_pages.h"

namespace {


constexpr uint32_t kProbeWaitMs = 1000;
constexpr long kRssSlackKb = 50 * 1024;
constexpr ULONGLONG kCloseMs = 2000;
constexpr uint32_t kHallWaitMs = 30000;
constexpr uint32_t kSampleEveryMs = 250;
// What the room names for game 36 of HallArgs.
constexpr char kAdvertPath[] = "/advert/window/36/qv.htm";
constexpr char kNoticePath[] = "/notify/game/36.txt";
// Just under the size a page may have: its shape, not its size, is refused.
constexpr size_t kHostilePageBytes = 1000000;
constexpr int kSlowHostByteMs = 1000;
constexpr ULONGLONG kSlowWatchMs = 5000;
constexpr uint32_t kSlowWatchEveryMs = 500;
// The page's fetch and one notice download, each on a thread of its own.
// Threads that answer calls to the program's windows are not counted: the
// probes are such calls, and so are other processes' looks for a window.
constexpr size_t kSlowHostThreads = 2;
// Once both slow hosts were asked, their connections are open: more would
// be downloads piling up. Network connections are counted, not all
// descriptors: the program opens files as it plays (pictures, sounds, its
// log) whenever it will, and calls to its windows, the probes' and other
// processes', each hold a local socket while they are answered.
// The most a notice may have, as the program takes it, and what the chat
// may add to the program's memory over a game however they are formatted.
constexpr size_t kNoticeBytes = 64 * 1024;
constexpr long kNoticeSlackKb = 30 * 1024;
constexpr uint32_t kNoticeEveryMs = 1000;
constexpr size_t kNoticesBetweenFigures = 20;

// The address sanitizer's allocator holds freed memory back to catch late
// uses: the figure would measure the sanitizer, so the bound holds in a
// plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuresTheProgramsOwnMemory = false;
constexpr size_t kNoticesKept = 8;
#else
constexpr bool kMeasuresTheProgramsOwnMemory = true;
// Enough for a chat that kept them by characters alone to pass the bound.
constexpr size_t kNoticesKept = 100;
#endif

std::string RepeatedTo(const std::string& piece, size_t bytes) {
  std::string out;
  out.reserve(bytes);
  while (out.size() + piece.size() <= bytes) out += piece;
  return out;
}

class HostileHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
  }
  void TearDown() override { server.Stop(); }

  // The hall starts the program at the table with the advert and notice
  // hosts given; back when the program's window answers.
  void StartProgram(const std::vector<std::string>& extra_args = {}, const std::string& hands = "3") {
    std::vector<std::string> args = qorv_test::HallArgs(server.port(), 1001, 0);
    args.insert(args.end(), {"--no-web", "--advert-host", "127.0.0.1:" + std::to_string(adverts.port()),
                             "--notice-host", "127.0.0.1:" + std::to_string(notices.port())});
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    const ULONGLONG launched = GetTickCount64();
    hall = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, args, std::vector<std::string>{"QORV_SHOTS=" + shots_dir, "QORV_AUTOPLAY_HANDS=" + hands},
        pace.Ms(kHallWaitMs), /*error_too=*/true);
    ASSERT_TRUE(hall->Started());
    ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
    ASSERT_TRUE(server.WaitForRequest(qorv_test::kStartRequest, int(pace.Ms(kHallWaitMs)))) << hall->Seen();
    pace.Note(GetTickCount64() - launched, qorv_test::kQuietStartMs);
    pace.Print("the start");
    const std::string seen = hall->Seen();
    const size_t at = seen.find("game window ");
    ASSERT_NE(at, std::string::npos) << seen;
    window = uint32_t(std::stoul(seen.substr(at + 12)));
    ASSERT_TRUE(Probe("the deal"));
    start_kb = testsupport::ResidentKb(pid);
    start_threads = testsupport::ThreadsBesidesWindowCalls(pid);
    start_descriptors = testsupport::OpenDescriptors(pid);
    ASSERT_GT(start_kb, 0);
    peak_resets = testsupport::ResetPeakResident(pid);
  }

  // The interface answers a message sent to its main window in time.
  ::testing::AssertionResult Probe(const std::string& after) {
    uint32_t process_id = 0;
    ::testing::AssertionResult answered = qorv_test::AnswersProbe(window, pace.Ms(kProbeWaitMs), after, &process_id);
    if (answered) pid = int(process_id);
    return answered;
  }

  // The most the program has held since its start figures were taken.
  long PeakKb() {
    const long now = testsupport::ResidentKb(pid);
    sampled_kb = std::max(sampled_kb, now);
    peak_kb = std::max(peak_kb, peak_resets ? std::max(testsupport::PeakResidentKb(pid), now) : sampled_kb);
    return peak_kb;
  }

  // Waits for the program's line `what`, following its memory meanwhile.
  bool WaitForLogLine(const std::string& what) {
    for (const ULONGLONG end = GetTickCount64() + pace.Ms(kHallWaitMs); GetTickCount64() < end;) {
      if (hall->WaitForLine(what, kSampleEveryMs)) return true;
      PeakKb();
    }
    return false;
  }

  // The hall asks the program to close; it is gone within kCloseMs at the
  // program's pace. The
  // figures go to the output beside the bounds.
  void CloseAndReport(const std::string& what, long slack_kb = kRssSlackKb) {
    const long peak = PeakKb();
    const size_t threads = testsupport::ThreadsBesidesWindowCalls(pid),
                 descriptors = testsupport::OpenDescriptors(pid);
    const ULONGLONG asked = GetTickCount64();
    const bool told = hall->Say("close");
    const bool exited = told && hall->WaitForLine("client exited with code");
    const ULONGLONG took = GetTickCount64() - asked;
    std::printf("%s: memory %ld kB -> peak %ld kB (+%ld kB), threads %zu -> %zu, descriptors %zu -> %zu, %s %llu ms\n",
                what.c_str(), start_kb, peak, peak - start_kb, start_threads, threads, start_descriptors, descriptors,
                !told ? "gone before the hall asked it to close, after" : exited ? "closed within" : "still running after",
                static_cast<unsigned long long>(took));
    EXPECT_NE(hall->Seen().find("client exited with code 0"), std::string::npos) << hall->Seen();
    EXPECT_TRUE(told);
    EXPECT_LE(took, pace.Ms(kCloseMs)) << what;
    if (kMeasuresTheProgramsOwnMemory) {
      EXPECT_LE(peak, start_kb + slack_kb) << what;
    }
  }

  testsupport::Pace pace;
  gameserver::GameServer server;
  LoopbackHttpServer adverts;
  LoopbackHttpServer notices;
  TempFolder shots;
  std::string shots_dir;
  std::unique_ptr<testsupport::PipedProgram> hall;
  uint32_t window = 0;
  int pid = 0;
  long start_kb = 0;
  long sampled_kb = 0;
  long peak_kb = 0;
  bool peak_resets = false;
  size_t start_threads = 0;
  size_t start_descriptors = 0;
};

struct PageCase {
  const char* id;
  const char* name;
  std::function<void(LoopbackHttpServer&)> serve;  // the advert page, and what else it asks for
  const char* logged;                               // the program's log line once it has dealt with it
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.name; }

std::vector<PageCase> PageCases() {
  std::vector<PageCase> cases = {
      {"NestedTables", "nested tables",
       [](LoopbackHttpServer& web) {
         web.Serve(kAdvertPath, LoopbackHttpServer::Route::Held(
                                    "text/html", RepeatedTo("<table><tr><td>", kHostilePageBytes)));
       },
       "refused: nested deeper"},
      {"NestedBlocks", "nested blocks",
       [](LoopbackHttpServer& web) {
         web.Serve(kAdvertPath,
                   LoopbackHttpServer::Route::Held("text/html", RepeatedTo("<div>", kHostilePageBytes)));
       },
       "refused: nested deeper"},
      {"AThousandHugePictures", "a thousand huge pictures",
       [](LoopbackHttpServer& web) {
         std::string page;
         for (int i = 0; i < 1000; ++i) page += "<img src='/big.png?" + std::to_string(i) + "'>";
         web.Serve(kAdvertPath, LoopbackHttpServer::Route::Held("text/html", page));
         web.Serve("/big.png", LoopbackHttpServer::Route::Page(
                                   "image/png", TwoBandPng(4096, 4096, RGB(200, 0, 0), RGB(0, 0, 200))));
       },
       "pictures and style sheets left out"},
  };
  for (const layout_pages::Page& page : layout_pages::Hostile()) {
    cases.push_back({page.id, page.id,
                     [html = page.html](LoopbackHttpServer& web) {
                       web.Serve(kAdvertPath, LoopbackHttpServer::Route::Held("text/html", html));
                     },
                     "refused: its layout takes more than"});
  }
  return cases;
}

class HostilePages : public HostileHosts, public ::testing::WithParamInterface<PageCase> {};

// A hostile advert page is dealt with on its own: refused, or shown without
// what is beyond its budget, while the program goes on answering.
TEST_P(HostilePages, AreBoundedWhileTheProgramAnswers) {
  const PageCase& page = GetParam();
  page.serve(adverts);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(adverts.WaitForRequests(1, int(pace.Ms(kHallWaitMs))));
  adverts.Release();  // the page comes once the figures before it are taken
  EXPECT_TRUE(WaitForLogLine(page.logged)) << hall->Seen();
  EXPECT_TRUE(Probe(page.name));
  CloseAndReport(page.name);
}

INSTANTIATE_TEST_SUITE_P(Advert, HostilePages, ::testing::ValuesIn(PageCases()),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.id); });

// Advert and notice hosts that send a byte a second, with the notice timer
// ticking every second: the program holds one fetch of each, goes on
// answering, and stops them when it closes.
TEST_F(HostileHosts, SlowOnesHoldOneFetchEachAndDoNotDelayClosing) {
  const std::string page = "<html><body><p>" + std::string(200, 'x') + "</p></body></html>";
  adverts.Serve(kAdvertPath, LoopbackHttpServer::Route::Trickle("text/html", page, kSlowHostByteMs));
  notices.Serve(kNoticePath, LoopbackHttpServer::Route::Trickle("text/plain", "<notify>" + std::string(200, 'n'),
                                                                kSlowHostByteMs));
  ASSERT_NO_FATAL_FAILURE(StartProgram({"--notice-interval", "1"}));
  ASSERT_TRUE(adverts.WaitForRequests(1, int(pace.Ms(kHallWaitMs))));
  ASSERT_TRUE(notices.WaitForRequests(1, int(pace.Ms(kHallWaitMs))));
  const size_t asked_sockets = testsupport::OpenNetworkSockets(pid);
  size_t most_threads = 0, most_sockets = 0;
  // Watched for some ticks of the notice timer: the threads and sockets
  // of downloads that pile up would show here.
  for (const ULONGLONG end = GetTickCount64() + kSlowWatchMs; GetTickCount64() < end;) {
    ASSERT_TRUE(Probe("a tick of the slow hosts"));
    most_threads = std::max(most_threads, testsupport::ThreadsBesidesWindowCalls(pid));
    most_sockets = std::max(most_sockets, testsupport::OpenNetworkSockets(pid));
    PeakKb();
    hall->ReadFor(kSlowWatchEveryMs);
  }
  std::printf("slow hosts: at most %zu threads (%zu before) and %zu connections (%zu once both were asked)\n",
              most_threads, start_threads, most_sockets, asked_sockets);
  EXPECT_LE(most_threads, start_threads + kSlowHostThreads);
  EXPECT_LE(most_sockets, asked_sockets);
  ASSERT_NO_FATAL_FAILURE(CloseAndReport("slow hosts"));
}

// A notice host that serves 64 KB of one-letter runs, each in a format of
// its own and each notice in formats of its own, fetched every second
// through a game: the chat keeps what it shows of them within its bound in
// bytes, so the program holds no more than 30 MB beyond what it held at
// the deal, and goes on answering.
TEST_F(HostileHosts, NoticesOfFormatsEverySecondKeepTheProgramsMemoryBounded) {
  notices.Serve(kNoticePath, LoopbackHttpServer::Route::Each("text/plain", [](size_t n) {
    constexpr char kNoticeMark[] = "<notify>";
    return kNoticeMark + testsupport::CostlyNotice(int(n), kNoticeBytes - sizeof kNoticeMark -
                                                              testsupport::kCostlyNoticeRunBytes);
  }));
  ASSERT_NO_FATAL_FAILURE(StartProgram({"--notice-interval", "1"}, "endless"));
  const ULONGLONG end = GetTickCount64() + pace.Ms(uint32_t(kNoticesKept) * kNoticeEveryMs + kHallWaitMs);
  // How the memory goes, every so many notices: it levels off once the
  // chat is at its bound.
  for (size_t told = 0, fetched = 0; (fetched = notices.Requests().size()) < kNoticesKept;) {
    ASSERT_LT(GetTickCount64(), end) << fetched << " notices fetched";
    ASSERT_TRUE(Probe("notice " + std::to_string(fetched)));
    PeakKb();
    if (fetched >= told + kNoticesBetweenFigures) {
      told = fetched;
      std::printf("after %zu notices: %ld kB resident\n", fetched, testsupport::ResidentKb(pid));
    }
    hall->ReadFor(kNoticeEveryMs);
  }
  ASSERT_NO_FATAL_FAILURE(CloseAndReport("notices of formats", kNoticeSlackKb));
}

}  // namespace
