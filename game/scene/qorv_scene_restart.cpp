// Between two hands: the ready icons of players who pressed start, the
// settlement panel with its confirm button, and the restart that clears the
// table once a result has been confirmed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/kinds/plane_entity.h"
#include "framework/frame_link.h"
#include "game/dialogs/result_dlg.h"
#include "game/rules/game_records.h"
#include "game/scene/qorv_table_scene.h"
#include "mjtable/seat_painter.h"

namespace {
constexpr COLORREF kPanelBack = 0x1E3C1E;
constexpr COLORREF kPanelTitle = 0x00FFFF;
constexpr COLORREF kPanelText = 0xFFFFFF;
constexpr int32_t kPanelMargin = 24;
// The panel's picture carries its own title band above this line.
constexpr int32_t kPanelTextTop = 70;
constexpr int32_t kPanelLine = 24;
constexpr int32_t kScoreColumn = 220;
constexpr int32_t kSilverColumn = 320;
constexpr int32_t kButtonGap = 28;
constexpr int kChairs = 4;
constexpr int kMeldKinds = 5;
constexpr int kMeldsPerKind = 6;
constexpr int32_t kTileGap = 8;

// The winner's melds, then the hand with its wild tiles first and the rest
// by face, as small faces in one row that fits the panel.
void DrawWinnerTiles(CQorvTableScene& scene, PlaneEntity& panel, const HandResultRecord& result, int32_t top) {
  // Each group is drawn as a block with a gap after it. Ids are checked against the tile count
  // here because they later pick a source cell of the tile picture.
  std::vector<std::vector<int32_t>> groups;
  for (int kind = 0; kind < kMeldKinds; ++kind)
    for (int i = 0; i < std::min(result.WinnerMeldCount(kind), kMeldsPerKind); ++i) {
      std::vector<int32_t> meld;
      for (int32_t id : result.WinnerMeld(kind, i).ids)
        if (id >= 0 && id < scene.GetTileCount()) meld.push_back(id);
      // An empty group would still cost a gap in the row.
      if (!meld.empty()) groups.push_back(meld);
    }
  std::vector<int32_t> hand;
  for (int i = 0; i < kTileListSize; ++i) {
    const int32_t id = result.WinnerHandTile(i);
    // The first negative id ends the hand, while an id past the tile set is only skipped.
    if (id < 0) break;
    if (id < scene.GetTileCount()) hand.push_back(id);
  }
  // Wild tiles compare lower than the rest. Being stable, the sort keeps tiles of one face in the
  // record's order.
  std::stable_sort(hand.begin(), hand.end(), [&scene](int32_t a, int32_t b) {
    const bool wa = scene.IsJokerTile(a) != 0, wb = scene.IsJokerTile(b) != 0;
    if (wa != wb) return wa;
    return scene.GetTileIndex(a) < scene.GetTileIndex(b);
  });
  // Pushed even when empty, so groups.size() - 1 below cannot wrap around.
  groups.push_back(hand);
  if (const int32_t won = result.WinnerTile(); won >= 0 && won < scene.GetTileCount()) groups.push_back({won});
  size_t count = 0;
  for (const auto& g : groups) count += g.size();
  // Also keeps the division by count below from dividing by zero.
  if (count == 0) return;
  const MJTileMetrics& m = scene.Metrics();
  // A panel 457 wide with two groups leaves 457 - 48 - 8 = 401. Fourteen tiles then get at most
  // 401 / 14 = 28 pixels each, or half the own tile's width if that is smaller.
  const int32_t room = panel.GetWidth() - 2 * kPanelMargin - kTileGap * int32_t(groups.size() - 1);
  const int32_t w = std::min<int32_t>(m.nOwnWidth / 2, room / int32_t(count));
  // Keeps the tile's proportions at the reduced width.
  const int32_t h = w * m.nOwnHeight / std::max<int32_t>(m.nOwnWidth, 1);
  int32_t x = kPanelMargin;
  for (const auto& g : groups) {
    for (int32_t id : g) {
      const ImageRef face{scene.GetImageId(kImageLarge), scene.GetTileImageIndex(id) * m.nOwnWidth, 0, m.nOwnWidth,
                          m.nOwnHeight};
      panel.DrawImage(x, top, face, w, h, 0, 1.0, kNoColourKey);
      x += w;
    }
    x += kTileGap;
  }
}
}  // namespace

// Returns 0 with the table untouched when the frame window is missing or a hand is running, 1 once
// the table is cleared.
int CQorvTableScene::RestartTable() {
  // A late confirm must not clear a hand that has begun meanwhile.
  CMJGameApp* app = GetApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  if (!frame || !frame->GetSafeHwnd() || app->IsGamePlaying() || IsHandRunningHere()) return 0;
  GetGameInfo()->SetStatusWord(0);
  ResetTable();
  if (CMJSeatPainter* painter = app->GetPlayerTable()) {
    painter->SetAllStarted(0);
    painter->SetAllDealerMarks(0);
  }
  ShowEntityById(LabelPlaneEntity(), 0);
  HideClock();
  ShowEntityById(nWildTilePlane, 0);
  RedrawPart(kRedrawAll);
  // A watcher has no seat to start from, so the own controls stay as they are.
  if (app->IsWatching()) return 1;
  ShowOperationButtons(0);
  ShowStartControl(1);
  // Automatic play presses start itself, after the control has been shown.
  if (IsAutoPlayOn()) OnStartPressed();
  return 1;
}

void CQorvTableScene::RedrawSeat(int chair) {
  // The chair indexes nReadyIcon below, so a bad one is logged and dropped.
  if (chair < 0 || chair >= kMJChairCount) return LogLine("错误的游戏数据：准备的座位无效");
  CMJGameApp* app = GetApp();
  // The own start also takes away the wild tile still shown from the last hand.
  if (app && chair == app->GetMyChair()) ShowEntityById(nWildTilePlane, 0);
  ShowEntityById(nReadyIcon[chair], 1);
  RefreshRenderer();
}

void CQorvTableScene::ConfirmSettlement() {
  if (pConfirmButton && pConfirmButton->IsVisible()) pConfirmButton->Hide();
  CMJGameApp* app = GetApp();
  // During a running game the frame shows the current wild tile and stays; RestartTable then
  // refuses as well.
  if (!app || !app->IsGamePlaying()) ShowEntityById(nWildTilePlane, 0);
  ShowEntityById(nSettlePanel, 0);
  RestartTable();
}

void CQorvTableScene::DrawSettlement() {
  auto* panel = static_cast<PlaneEntity*>(Entities().GetEntity(nSettlePanel));
  if (!panel) return LogLine("结算面板不存在");
  // Without a dialog an empty record stands in. The reference keeps the temporary alive to the end
  // of the function.
  const HandResultRecord& result = pResultDlg ? pResultDlg->Result() : HandResultRecord();
  CMJGameApp* app = GetApp();
  const int32_t w = panel->GetWidth(), h = panel->GetHeight();
  panel->SetBackColor(kPanelBack);
  panel->FillBackColor();
  const ImageFrame back = GetImageFrameByName("结算", 0);
  // The picture is stretched over the whole panel; without it the plain fill remains.
  if (back.imageId) panel->DrawImage(0, 0, ImageRef{back.imageId, back.sourceX, back.sourceY, back.width, back.height}, w, h, 0, 1.0, kNoColourKey);
  panel->SetFontFace(16, 400, "宋体");
  panel->SetTextAttr(kPanelTitle);
  char line[128];
  const int32_t winner = result.FirstWinner();
  const bool won = winner >= 0 && winner < kChairs;
  const CString winner_name = won && app ? app->GetPlayerNameByChair(winner) : CString();
  if (won)
    std::snprintf(line, sizeof line, "胡牌玩家：%s", winner_name.GetString());
  else
    std::snprintf(line, sizeof line, "流局！！");
  int32_t y = kPanelTextTop;
  panel->DrawText(kPanelMargin, y, line);
  panel->SetTextAttr(kPanelText);
  y += kPanelLine;
  if (won) {
    long long total = 1;
    for (int item = 1; item < CResultDlg::kItemCount; ++item) {
      const int32_t value = result.Triple(winner, item).multiplier;
      // Multiplies the positive multipliers, so 2, 0 and 4 give 8. A factor that would bring the
      // total to 2^31 or more is left out.
      if (value > 0 && total < (1LL << 31) / value) total *= value;
    }
    std::snprintf(line, sizeof line, "总计 %lld花", total);
    panel->DrawText(kPanelMargin, y, line);
    y += kPanelLine;
  }
  for (int c = 0; c < kChairs; ++c) {
    // Stepping first leaves a blank line above the rows. After a win they stand at 142, 166, 190
    // and 214, and the tiles at 262.
    y += kPanelLine;
    const CString name = app ? app->GetPlayerNameByChair(c) : CString();
    char label[64];
    if (c == result.Banker())
      std::snprintf(label, sizeof label, "%s(庄)", name.GetString());
    else
      std::snprintf(label, sizeof label, "%s", name.GetString());
    std::snprintf(line, sizeof line, "%-14s", label);
    panel->DrawText(kPanelMargin, y, line);
    std::snprintf(line, sizeof line, "%d分", int(result.Points(c)));
    panel->DrawText(kScoreColumn, y, line);
    std::snprintf(line, sizeof line, "%d两", int(result.Silver(c)));
    panel->DrawText(kSilverColumn, y, line);
  }
  if (won) DrawWinnerTiles(*this, *panel, result, y + 2 * kPanelLine);
  const int32_t cx = GameBase::GetViewWidth() / 2, cy = GameBase::GetViewHeight() / 2;
  panel->SetPosition(cx, cy);
  panel->Show();
  panel->Commit();
  if (pConfirmButton) {
    // Positions are centres, so the button sits 28 pixels above the panel's lower edge.
    pConfirmButton->MoveTo(cx, cy + h / 2 - kButtonGap);
    pConfirmButton->Show();
  }
}
