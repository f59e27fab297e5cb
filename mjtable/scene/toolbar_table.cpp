// The toolbar's actions on the table itself: background music, the next
// skin, sorting the own hand, and the win picture at a winner's seat.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "engine/sound/sound_player.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/event_body.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr const char* kMusicFile = "default.mp3";
constexpr COLORREF kSystemColour = 0xFF;
constexpr COLORREF kNoticeColour = 0x4B967D;
constexpr UINT kWinSound = 29107;
constexpr DWORD kAsyncNoStop = 0x11;
constexpr int kWinLayer = 2;
constexpr int32_t kWinDepth = 5000;
constexpr int kSparkCells = 5;
constexpr int kSparkWaves = 10;
constexpr int32_t kSparkSize = 20;
constexpr int kImageSparks = 23;
}  // namespace

// The decision rests on the player itself, so a file that is open but no longer playing takes the
// start path. SetMusic follows what really happened: 1 just after PlayMusic succeeds, 0 after a
// close or a failed start.
void CMJScene::ToggleMusic() {
  SoundPlayer& player = Entities().Sound();
  if (player.IsMusicOpen() && player.IsMusicPlaying()) {
    player.MciClose();
    SetMusic(0);
    return;
  }
  // The current skin's music (its sound folder is set with the skin).
  if (player.PlayMusic(kMusicFile)) {
    SetMusic(1);
    return;
  }
  SetMusic(0);
  char line[320];
  std::snprintf(line, sizeof line, "<c=%d>[系统]<c=%d>背景音乐%s无法播放\r\n", int(kSystemColour), int(kNoticeColour),
                player.GetMusicPath().c_str());
  AppendChat(line);
}

void CMJScene::ChangeSkin() {
  const int current = GetSkinIndex();
  int chosen = -1;
  // Tries the next style and then the one after it, wrapping round, and passes over an unnamed one
  // or one with the current skin's name. With three styles and current 2 the candidates are 0 and
  // then 1.
  for (int step : {1, 2}) {
    const int candidate = (current + step) % kStyleCount;
    const std::string& name = GetStyleName(candidate);
    if (!name.empty() && name != GetStyleName(current)) {
      chosen = candidate;
      break;
    }
  }
  // Leaves before anything is unbound or rebuilt, so the table stays as it is when there is no
  // other skin.
  if (chosen < 0) return;
  LoadSkin(GetStyleName(chosen).c_str());
  SetSkinIndex(chosen);
  // Every tile is drawn again from the new pictures.
  UnbindAllEntities();
  SetTableCloth();
  // Setting each button to the frame it already has keeps its state while its picture is taken
  // from the new skin. Buttons count from 1.
  for (int i = 1; i <= kButtonCount; ++i) SetOperationButtonFrame(i, GetOperationButtonFrame(i));
  // The bar takes the new skin's pieces.
  RebuildBarPieces();
  if (BUTTONFRAME* bar = SystemBar()) {
    bar->SetButtons(-1, BarStyle(), 0);
    bar->LayoutPieces();
    LayoutToolbar();
    ShowToolbar(1);
  }
  RedrawPart(kRedrawAll);
  RefreshRenderer();
  SoundPlayer& player = Entities().Sound();
  if (player.IsMusicOpen() && player.IsMusicPlaying()) {
    // Closing first makes ToggleMusic take its start path, which plays the new skin's file; with
    // the music still playing it would only stop it.
    player.MciClose();
    ToggleMusic();
  }
  PostEvent(kEventHideTip, nullptr, 0, kPostQueued);
}

// Cuts one tile's cell from the win strip, which holds as many cells as the large-face strip. With
// faces 1260 wide and a face width of 30 there are 42 cells; a win strip of 4200 then has cells of
// 100, and image index 5 starts at x 500. An empty frame means no usable cell, so callers test
// imageId.
ImageFrame CMJScene::WinPictureCell(int32_t tile) {
  const ImageFrame picture = GetImageFrameById(GetImageId(kImageWin), 0);
  const ImageFrame faces = GetImageFrameById(GetImageId(kImageLarge), 0);
  const int32_t face_width = Metrics().nOwnWidth;
  if (!picture.imageId || !faces.imageId || face_width <= 0 || faces.width < face_width) return {};
  const int32_t cells = faces.width / face_width;
  const int32_t width = picture.width / cells;
  // A code that is no tile falls back to the first cell.
  const int32_t cell = IsTileCode(tile) ? GetTileImageIndex(tile) : 0;
  if (width <= 0 || cell < 0 || cell >= cells) return {};
  return {picture.imageId, cell * width, 0, width, picture.height, 0};
}

void CMJScene::PlayWinEffect(int view) {
  if (!IsViewPos(view)) return;
  const POINT anchor = GetSeatAnchor(view);
  // One circled face, the winning tile's, grows at the seat.
  const ImageFrame win = WinPictureCell(m_nWinningTile);
  if (!win.imageId || win.width <= 0 || win.height <= 0) {
    LogLine("胡牌图片未能载入");
    return;
  }
  std::vector<uint32_t>& effect = m_winEffectIds[size_t(view)];
  // The seat's list is emptied as its old ids go for deletion, so a repeated win replaces the
  // earlier picture and sparks instead of piling up.
  DeleteTrackedIds(std::exchange(effect, {}));
  if (ImageEntity* picture = CreateImageEntityEx(kWinLayer, anchor.x, anchor.y, win, 0, kNoColourKey)) {
    AddTrackedId(picture->GetId());
    effect.push_back(picture->GetId());
    picture->SetDepth(kWinDepth);
    picture->Show();
    picture->Commit();
    AddResizeApply(picture, 1, 1, win.width, win.height, 3, 3, 0, 0, 0, nullptr, 0);
  }
  const int32_t w = win.width, h = win.height;
  // Five spark cells times ten waves ask for up to 50 sparks; one that can't be created is
  // skipped.
  for (int cell = 0; cell < kSparkCells; ++cell)
    for (int k = 0; k < kSparkWaves; ++k) {
      const ImageFrame frame{GetImageId(kImageSparks), cell * kSparkSize, 0, kSparkSize, kSparkSize, 0};
      ImageEntity* spark = CreateImageEntityEx(kWinLayer, anchor.x, anchor.y, frame, 0, kNoColourKey);
      if (!spark) continue;
      // Scatters around the anchor: a width of 100 gives offsets from -50 to 49. The size check
      // above keeps both divisors above zero.
      spark->MoveBy(rand() % w - w / 2, rand() % h - h / 2);
      spark->SetDepth(spark->GetDepth() + kWinDepth + 1);
      const int s = rand() % 30 + 1, d = rand() % 4 + 1;
      // Taken after the scatter but before the downward shift below, so the move's target is
      // measured from the scattered point.
      const int32_t x0 = spark->GetX(), y0 = spark->GetY();
      AddShowHideApply(spark, 1, 0, 100 * k, 0, nullptr, 0);
      // Later waves start lower and with a larger factor, both by the same 100 * k / 30 term. With
      // d 2, s 10 and k 3 the spark starts 20 below y0, ends 20 above it, and its factor starts at
      // 1 - 0.1 + 1 = 1.9.
      spark->MoveBy(0, 100 * d * k / 30);
      spark->SetDisplayFactor(1.0 - 1.0 / s + (10.0 / 3.0) * k / s);
      spark->Commit();
      AddMoveToApply(spark, 0, x0, y0 - d * s, d, 0, 0, nullptr, 0);
      AddFactorApply(spark, -1.0 / s, 0.0, 0, 0, 0, nullptr, 0, 0);
      AddTrackedId(spark->GetId());
      effect.push_back(spark->GetId());
    }
  PlayAppSound(kWinSound, kAsyncNoStop);
}
