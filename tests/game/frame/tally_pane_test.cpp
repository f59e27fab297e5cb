// The tally-and-advert pane: the silver list starts from the table's
// totals when the game is entered and grows by one column per hand, the
// newest next to the totals, up to its bound; the tabs switch between the
// advert page and the list, and the list goes away again by itself.
#include <gtest/gtest.h>

#include "game/frame/ad_combat_info_view.h"
#include "platform/afx/afx.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "support/shot_path.h"
#include "support/source_tree.h"
#include "tests/game/support/png_reader.h"
#include "tests/game/support/qorv_test_app.h"
#include "tests/platform/afx/afx_fixture.h"

namespace {

using qorv_test::QorvTestApp;

// The tests feed the pane raw little-endian records and read the outcome back through its list
// control. A test may first write words into the app's snapshot; entering the pane then takes
// names, totals and the count of played hands from the app, and results follow after that. A
// result of full length adds its silver to the totals and puts its own column at index 2, pushing
// older hands to the right. Mouse and timer handlers are called directly, so nothing waits for
// real input or elapsed time.
constexpr size_t kHandNumberAt = 4 * 8;
// Offsets are in bytes, four to a word: the hand number is word 8, at byte 32, and the status word
// is word 14, at byte 56.
constexpr size_t kStatusWordAt = 4 * 14;
constexpr size_t kResultSilverAt = 320;

// Chair i's silver lies at 320 + 4 * i, so chair 3's is at byte 332. The cast to uint32_t keeps
// the bit pattern of a loss, which reads back as a negative int32_t. A body one byte shorter than
// these 3224 is refused.
std::vector<uint8_t> HandResult(std::array<int32_t, 4> silver) {
  std::vector<uint8_t> body(3224, 0);
  for (int i = 0; i < 4; ++i) StoreLe32(body.data() + kResultSilverAt + 4 * size_t(i), uint32_t(silver[size_t(i)]));
  return body;
}

class TallyPane : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without the
    // resources or the host window.
    ASSERT_TRUE(afx::LoadResourceFolder(ResourceFolder().string()));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 260, 160, nullptr, nullptr));
  }
  void TearDown() override {
    // Destroying the host takes its child pane along, and the pane then deletes itself; deleting
    // it here as well would free it twice.
    host.DestroyWindow();
    Screen::TearDown();
  }
  // Call this before Enter, because the pane takes its starting values from the snapshot there.
  void SetWord(size_t at, int32_t value) { StoreLe32(app.Info().SnapshotStorage().data() + at, uint32_t(value)); }
  // The pane made and entered: the game-ready message without an address.
  void Enter() {
    pane = new CAdCombatInfoView;  // a view deletes itself with its window
    ASSERT_TRUE(pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 260, 160), &host, AFX_IDW_PANE_FIRST));
    pane->OnInitialUpdate();
    pane->OnGameReady(0, 0);
    afx_test::Pump();
  }
  std::string Cell(int row, int column) { return pane->TallyList().GetItemText(row, column).str(); }
  std::string Title(int column) {
    char text[64] = {};
    LVCOLUMN info;
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    // The marker tells a column that does not exist from one with an empty title.
    if (!pane->TallyList().GetColumn(column, &info)) return "(none)";
    return text;
  }
  // Probes column indexes from 0 until GetColumn fails, so the result is also the first free
  // index.
  int Columns() {
    int n = 0;
    char text[64];
    LVCOLUMN info;
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    while (pane->TallyList().GetColumn(n, &info)) ++n;
    return n;
  }

  QorvTestApp app;
  CWnd host;
  CAdCombatInfoView* pane = nullptr;
  TempFolder shots;
};

TEST_F(TallyPane, HandsEnteredFromTheStartStandNewestFirstAndAddUp) {
  // An ASSERT inside Enter leaves only Enter itself; this wrapper stops the test too, before it
  // uses a null or half-made pane.
  ASSERT_NO_FATAL_FAILURE(Enter());
  EXPECT_EQ(pane->GetHandCount(), 0);
  ASSERT_EQ(Columns(), 2);
  EXPECT_EQ(Title(0), "用户名");
  EXPECT_EQ(Title(1), "累计银子");
  EXPECT_EQ(Cell(2, 0), "p2");
  EXPECT_EQ(Cell(2, 1), "0");

  pane->SetRoundNo(HandResult({20, -20, 0, 0}));
  pane->SetRoundNo(HandResult({-10, 0, 10, 0}));
  pane->SetRoundNo(HandResult({5, 0, 0, -5}));
  ASSERT_EQ(Columns(), 5);
  EXPECT_EQ(Title(2), "  第3局");
  EXPECT_EQ(Title(3), "  第2局");
  EXPECT_EQ(Title(4), "  第1局");
  // Rows are chairs. Chair 0 has 20 - 10 + 5 = 15, and with three hands played hand n stands in
  // column 2 + (3 - n).
  EXPECT_EQ(Cell(0, 1), "15");
  EXPECT_EQ(Cell(0, 2), "5");
  EXPECT_EQ(Cell(0, 3), "-10");
  EXPECT_EQ(Cell(0, 4), "20");
  EXPECT_EQ(Cell(1, 1), "-20");
  EXPECT_EQ(Cell(3, 2), "-5");
  EXPECT_EQ(pane->GetTotal(0), 15);
}

TEST_F(TallyPane, PastItsBoundTheOldestHandsColumnGoesAndTheTotalsCountOn) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  // Three hands too many push out hands 1 to 3, so the last column belongs to hand 4. The total
  // still holds them: chair 0 wins n in hand n, which adds up to hands * (hands + 1) / 2.
  const int hands = CAdCombatInfoView::kMaxHandColumns + 3;
  for (int hand = 1; hand <= hands; ++hand) pane->SetRoundNo(HandResult({hand, -hand, 0, 0}));
  ASSERT_EQ(Columns(), 2 + CAdCombatInfoView::kMaxHandColumns);
  EXPECT_EQ(Title(2), "  第" + std::to_string(hands) + "局");
  EXPECT_EQ(Title(1 + CAdCombatInfoView::kMaxHandColumns), "  第4局");
  EXPECT_EQ(Cell(0, 2), std::to_string(hands));
  EXPECT_EQ(Cell(0, 1), std::to_string(hands * (hands + 1) / 2));
  EXPECT_EQ(pane->GetHandCount(), hands);
}

TEST_F(TallyPane, ARunningTableStartsFromItsTotalsAndCountsThePlayedHands) {
  SetWord(kHandNumberAt, 5);
  SetWord(kStatusWordAt, 1);  // hand 5 is being played
  for (int i = 0; i < 4; ++i) SetWord(CQorvGameInfo::kSilverTotals + 4 * size_t(i), 100 * (i + 1));
  ASSERT_NO_FATAL_FAILURE(Enter());
  // Hand 5 is still running, so 4 hands count as played and the next result is titled as the
  // fifth. Chair 3 then goes from 400 to 350.
  EXPECT_EQ(pane->GetHandCount(), 4);
  EXPECT_EQ(Cell(3, 1), "400");
  pane->SetRoundNo(HandResult({0, 0, 0, -50}));
  EXPECT_EQ(Title(2), "  第5局");
  EXPECT_EQ(Cell(3, 1), "350");
  EXPECT_EQ(Cell(3, 2), "-50");
}

TEST_F(TallyPane, RowNamesAreTheOnesOfTheEntry) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  // The rename comes after the entry, and a further result must not make the list fetch the names
  // again.
  app.GetTableState().Player(1).SetName("later");
  pane->SetRoundNo(HandResult({1, -1, 0, 0}));
  EXPECT_EQ(Cell(1, 0), "p1");
}

TEST_F(TallyPane, AShortHandResultChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  std::vector<uint8_t> short_body = HandResult({9, 9, 9, 9});
  short_body.resize(3223);
  pane->SetRoundNo(short_body);
  EXPECT_EQ(pane->GetHandCount(), 0);
  EXPECT_EQ(Columns(), 2);
  EXPECT_EQ(pane->GetTotal(0), 0);
}

TEST_F(TallyPane, TheTallyTabShowsTheListForAWhile) {
  ASSERT_NO_FATAL_FAILURE(Enter());
  pane->SetRoundNo(HandResult({20, -20, 0, 0}));
  EXPECT_EQ(pane->GetCurrentTab(), CAdCombatInfoView::kWebPage);
  const int h = CAdCombatInfoView::kTabHeight;
  // The captions: the first at h / 2, the next a caption and h / 2 further.
  const int web_left = h / 2;
  // Tab widths depend on the caption text, so the second tab is found by scanning. If it is never
  // hit, second stays -1 and the assertion below ends the test before it is used as a position.
  int second = -1;
  for (int x = web_left; x < 260 && second < 0; ++x)
    if (pane->HitTestTab(x, h / 2) == CAdCombatInfoView::kTallyPage) second = x;
  ASSERT_GT(second, web_left) << "the tally's tab lies right of the page's";
  EXPECT_EQ(pane->HitTestTab(200, 100), CAdCombatInfoView::kWebPage) << "below the strip: the shown tab";

  EXPECT_FALSE(pane->KillTimer(CAdCombatInfoView::kPageTimer)) << "no page timer before";
  pane->OnMouseMove(0, CPoint(second + 10, h / 2));
  EXPECT_EQ(pane->GetCurrentTab(), CAdCombatInfoView::kTallyPage);
  // KillTimer succeeds for a running timer, so it serves as the check and also removes the timer.
  EXPECT_TRUE(pane->KillTimer(CAdCombatInfoView::kPageTimer)) << "the tally brings its timer";
  pane->UpdateWindow();
  EXPECT_TRUE(pane->TallyList().IsWindowVisible());
  EXPECT_FALSE(pane->Browser().IsWindowVisible());
  display::SavePng(host.m_hWnd, ShotPath(shots, "tally_pane.png"));

  // Back over the page's tab: the page at once.
  pane->OnMouseMove(0, CPoint(web_left + 5, h / 2));
  EXPECT_EQ(pane->GetCurrentTab(), CAdCombatInfoView::kWebPage);
  pane->UpdateWindow();
  EXPECT_FALSE(pane->TallyList().IsWindowVisible());

  // A click shows the list; the pane's timer brings the page back.
  pane->OnLButtonDown(0, CPoint(second + 10, h / 2));
  EXPECT_EQ(pane->GetCurrentTab(), CAdCombatInfoView::kTallyPage);
  // A foreign timer id must leave the tab alone; the pane's own id brings the page back.
  pane->OnTimer(CAdCombatInfoView::kPageTimer + 1);
  EXPECT_EQ(pane->GetCurrentTab(), CAdCombatInfoView::kTallyPage) << "another timer";
  pane->OnTimer(CAdCombatInfoView::kPageTimer);
  EXPECT_EQ(pane->GetCurrentTab(), CAdCombatInfoView::kWebPage);
}

}  // namespace
