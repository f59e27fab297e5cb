// The result dialog filled from hand results that the game's rules model
// settled: the scoring items and their total, the players' silver, points
// and marks, the stakes; confirming hides it and asks for the restart.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "events_fixture.h"
#include "platform/gdi/gdi.h"
#include "tests/support/pump_messages.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"

namespace events_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows Read(CListCtrl& list, int columns) {
  Rows rows;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(list.GetItemText(i, c).str());
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Marks(CResultDlg& dlg) {
  std::vector<std::string> marks;
  for (const auto& row : Read(dlg.m_listPlayers, 4)) marks.push_back(row[3]);
  return marks;
}

// The dark pixels of a rectangle of a saved PNG: text and grid lines.
int DarkPixels(const std::string& path, const RECT& r) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
  int dark = 0;
  for (int y = std::max<int>(0, r.top); y < std::min<int>(int(image.height), r.bottom); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min<int>(int(image.width), r.right); ++x) {
      const uint8_t* p = &rgb[(size_t(y) * image.width + size_t(x)) * 3];
      dark += p[0] + p[1] + p[2] < 3 * 100;
    }
  return dark;
}

void SetWord(HandResultRecord& r, size_t index, int32_t value) { StoreLe32(r.bytes().data() + 4 * index, uint32_t(value)); }

class ResultDialog : public EventSceneTest {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    dlg.SetApp(&app);
    dlg.SetOnConfirm([this] { ++confirms; });
    ASSERT_TRUE(dlg.Create(CResultDlg::kTemplateId, nullptr));
  }
  void Show(const HandResultRecord& r) {
    dlg.Result() = r;
    dlg.ShowResult();
  }
  std::string Text(int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return text.str();
  }

  CResultDlg dlg;
  int confirms = 0;
};

TEST_F(ResultDialog, SelfDrawnWinListsItsFactorsTotalAndMarks) {
  // Dice 3 and 5 (双头子), 靠响, one kong since the winner's last discard.
  const HandResultRecord r = Settle(1, -1, HandResultRecord::kSelfDrawn, 1, 0);
  Show(r);
  EXPECT_EQ(dlg.m_bClosed, 0);
  EXPECT_EQ(Text(CResultDlg::kWinnerId), "p1");
  EXPECT_EQ(Read(dlg.m_listFans, 2),
            (Rows{{"靠响", "*2"}, {"双头子", "*2"}, {"杠开 * 1", "*2"}, {"总计", "8番"}}));
  EXPECT_EQ(Marks(dlg), (std::vector<std::string>{"", "自摸", "", ""}));
  const Rows players = Read(dlg.m_listPlayers, 3);
  ASSERT_EQ(players.size(), 4u);
  EXPECT_EQ(players[0][0], "p0(庄)");
  EXPECT_EQ(players[1][0], "p1");
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(players[size_t(c)][1], std::to_string(r.Silver(c)) + "两");
    EXPECT_EQ(players[size_t(c)][2], std::to_string(r.Points(c)) + "分");
  }
  EXPECT_EQ(r.Points(1), 240);
  EXPECT_EQ(Text(CResultDlg::kStakeId), "本局底注：" + std::to_string(r.Stake()) + "两");
  EXPECT_EQ(Text(CResultDlg::kNextStakeId), "下一局底注：" + std::to_string(r.NextStake()) + "两");
}

TEST_F(ResultDialog, MarksOfEachKindOfResult) {
  struct Case {
    const char* what;
    int32_t winner, discarder;
    uint32_t flags;
    std::vector<std::string> marks;
  };
  const Case cases[] = {
      {"on a discard", 2, 3, HandResultRecord::kWonOnDiscard, {"", "", "胡", "放冲"}},
      {"self-drawn", 0, -1, HandResultRecord::kSelfDrawn, {"自摸", "", "", ""}},
      {"drawn", -1, -1, HandResultRecord::kRoundDrawn, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(Settle(c.winner, c.discarder, c.flags));
    EXPECT_EQ(Marks(dlg), c.marks);
  }
}

TEST_F(ResultDialog, DrawnHandShowsNoItemsAndTheReadyPlayers) {
  HandResultRecord r = Settle(-1, -1, HandResultRecord::kRoundDrawn);
  SetWord(r, 176 + 1, 1);
  SetWord(r, 176 + 3, 1);
  // A discarder left in a drawn record still gets no 放冲.
  SetWord(r, 169, 2);
  Show(Settle(1, 2, HandResultRecord::kWonOnDiscard));
  Show(r);
  EXPECT_EQ(Text(CResultDlg::kWinnerId), "流局!!");
  EXPECT_EQ(dlg.m_listFans.GetItemCount(), 0);
  EXPECT_EQ(Marks(dlg), (std::vector<std::string>{"", "听牌", "", "听牌"}));
}

TEST_F(ResultDialog, KongAndPiaoRunsShareOneRow) {
  Show(Settle(3, -1, HandResultRecord::kSelfDrawn, 1, 2));
  const Rows fans = Read(dlg.m_listFans, 2);
  ASSERT_FALSE(fans.empty());
  EXPECT_EQ(fans[fans.size() - 2], (std::vector<std::string>{"1杠2飘", "*8"}));
  // 靠响 2, 双头子 2 and the runs' 8.
  EXPECT_EQ(fans.back(), (std::vector<std::string>{"总计", "32番"}));
}

TEST_F(ResultDialog, ContractPayerMarkReplacesAnEarlierMark) {
  HandResultRecord r = Settle(2, -1, HandResultRecord::kSelfDrawn);
  SetWord(r, 174, int32_t(app.GetTableState().GetUserIdByChair(2)));
  Show(r);
  EXPECT_EQ(Marks(dlg), (std::vector<std::string>{"", "", "承包", ""}));
  // A user not at the table marks nobody.
  SetWord(r, 174, 99999);
  Show(r);
  EXPECT_EQ(Marks(dlg), (std::vector<std::string>{"", "", "自摸", ""}));
}

TEST_F(ResultDialog, HugeFactorsFromTheWireStopAtTheLargestTotal) {
  HandResultRecord r = Settle(1, -1, HandResultRecord::kSelfDrawn);
  for (int item = 1; item < 10; ++item) {
    StoreLe32(r.bytes().data() + 1620 + 4 * (36 * 1 + 3 * size_t(item) + 2), uint32_t(1 << 20));
  }
  Show(r);
  EXPECT_EQ(Read(dlg.m_listFans, 2).back(), (std::vector<std::string>{"总计", "2147483647番"}));
}

TEST_F(ResultDialog, ConfirmHidesTheDialogAndAsksForTheRestart) {
  Show(Settle(1, -1, HandResultRecord::kSelfDrawn));
  dlg.ShowWindow(SW_SHOW);
  ASSERT_TRUE(dlg.IsWindowVisible());
  dlg.OnOK();
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(dlg.m_bClosed, 1);
  EXPECT_FALSE(dlg.IsWindowVisible());
  // Escape confirms as well; the window is kept for the next hand.
  Show(Settle(1, -1, HandResultRecord::kSelfDrawn));
  dlg.ShowWindow(SW_SHOW);
  dlg.OnCancel();
  EXPECT_EQ(confirms, 2);
  EXPECT_NE(dlg.m_hWnd, nullptr);
}

// The dialog's picture: both lists hold text where the layout puts them.
TEST_F(ResultDialog, ScreenshotShowsItemsAndPlayersInTheirLists) {
  Show(Settle(1, -1, HandResultRecord::kSelfDrawn, 1, 0));
  dlg.ShowWindow(SW_SHOW);
  dlg.UpdateWindow();
  PumpMessagesUntil([] { return true; });
  const std::string path = ShotPath(folder, "result_dialog.png");
  ASSERT_TRUE(display::SavePng(dlg.m_hWnd, path));
  RECT fans{}, players{};
  dlg.m_listFans.GetWindowRect(&fans);
  dlg.m_listPlayers.GetWindowRect(&players);
  // The lists' rectangles inside the dialog, from the dialog-unit layout.
  RECT fans_du{99, 7, 99 + 120, 7 + 59}, players_du{7, 76, 7 + 212, 76 + 60};
  dlg.MapDialogRect(&fans_du);
  dlg.MapDialogRect(&players_du);
  POINT origin{0, 0};
  ::ClientToScreen(dlg.m_hWnd, &origin);
  EXPECT_EQ(fans.left - origin.x, fans_du.left);
  EXPECT_EQ(players.top - origin.y, players_du.top);
  // The picture is the client area: text in the lists' rows below their
  // headers, none in the static the layout leaves empty.
  auto in_client = [&](const RECT& r, int skip_top) {
    return RECT{r.left - origin.x + 4, r.top - origin.y + skip_top, r.right - origin.x - 4, r.bottom - origin.y - 4};
  };
  EXPECT_GT(DarkPixels(path, in_client(fans, 20)), 40);
  EXPECT_GT(DarkPixels(path, in_client(players, 20)), 40);
  RECT empty_du{11, 33, 11 + 79, 33 + 22};
  dlg.MapDialogRect(&empty_du);
  EXPECT_EQ(DarkPixels(path, empty_du), 0);
}

}  // namespace
}  // namespace events_test
