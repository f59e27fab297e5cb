#include "mjtable/scene/mj_scene.h"

#include <algorithm>
#include <string_view>

#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "engine/render/render_surface.h"
#include "engine/resource/resource_manager.h"
#include "engine/sound/sound_player.h"
#include "framework/kept_settings.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/seat_painter.h"
#include "platform/core/profile.h"

namespace {
constexpr uint32_t kDiceKey = 0xFF0000;
constexpr uint32_t kDigitKey = 0x00FF00;
constexpr const char* kImageCategory = ".imge";
// The program's own sound effects are resources of this type.
constexpr const char* kSoundResourceType = "sound";
// The engine's text: the names on the seat plates.
constexpr int32_t kPlateFontSize = 16, kPlateFontWeight = 400;
// The part of the cloth picture that covers the table.
constexpr int32_t kClothWidth = 744, kClothHeight = 710;
// The engine redraws only what changed, never the whole screen each frame.
constexpr int kInvalidateDirtyRects = 0;

// A picture loaded with a colour key: the pixels of that colour become
// see-through (COLORREF keys are red in the low byte; pixels are stored
// blue, green, red, alpha).
void ApplyColourKey(ImageRecord& image, uint32_t key) {
  image.colourKey = key;
  if (key == kNoColourKey || image.IsPaletted()) return;
  const uint8_t red = key & 0xFF, green = key >> 8 & 0xFF, blue = key >> 16 & 0xFF;
  for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    uint8_t* p = &image.pixels[i];
    p[3] = p[0] == blue && p[1] == green && p[2] == red ? 0 : 255;
  }
  image.flags |= kImageOwnAlpha | kImageTransparent;
}
}  // namespace

CMJScene::CMJScene() { SetTableViewType(kTableViewEngine); }

CMJScene::~CMJScene() = default;

std::string CMJScene::GetProgramFolder() {
  CMJGameApp* app = GetApp();
  return app ? std::string(app->GetExeDir().GetString()) : std::string();
}

std::string CMJScene::GetGameIniPath() {
  CMJGameApp* app = GetApp();
  return app ? std::string(app->GetGameIniPath().GetString()) : std::string();
}

void CMJScene::SetSkinFolder(const char* name) {
  const std::string folder = GetProgramFolder() + "skins\\" + name + "\\";
  ResourceManager::GetInstance().SetBaseDirectory(folder.c_str());
}

void CMJScene::SetSoundFolder(const char* name) {
  const std::string folder = GetProgramFolder() + "sound\\" + name + "\\";
  Entities().Sound().SetSoundFolder(folder.c_str());
}

uint32_t CMJScene::LoadPicture(int index, const char* file, const char* key, uint32_t colour_key) {
  ResourceManager& resources = ResourceManager::GetInstance();
  const uint32_t id = resources.AddResource(file, key, kImageCategory, 1, 1);
  if (ImageRecord* image = resources.GetImage(id)) ApplyColourKey(*image, colour_key);
  if (index >= 0 && index < kImageCount) m_images[index] = id;
  return id;
}

void CMJScene::LoadSkin(const char* name) {
  m_skinName = name;
  SetSoundFolder(name);
  SetSkinFolder(name);
  LoadPicture(kImageCloth, "TableCloth0.bmp", "桌面", kNoColourKey);
  LoadPicture(kImageWallBack0, "mj_smallback0.bmp", "牌墙背面0", kNoColourKey);
  LoadPicture(kImageWallBack1, "mj_smallback1.bmp", "牌墙背面1", kNoColourKey);
  LoadPicture(kImageWallFace0, "mj_small0.bmp", "牌墙正面0", kNoColourKey);
  LoadPicture(kImageWallFace1, "mj_small1.bmp", "牌墙正面1", kNoColourKey);
  LoadPicture(kImageBack0, "mj_back0.bmp", "背面0", kNoColourKey);
  LoadPicture(kImageBack1, "mj_back1.bmp", "背面1", kNoColourKey);
  LoadPicture(kImageLarge, IsSmallScreen() ? "mj_large800.bmp" : "mj_large1024.bmp", "正面大图", kNoColourKey);
  static const char* const kMiddle[4][2] = {{"mj_middle0.bmp", "正面中图0"},
                                            {"mj_middle1.bmp", "正面中图1"},
                                            {"mj_middle2.bmp", "正面中图2"},
                                            {"mj_middle3.bmp", "正面中图3"}};
  for (int i = 0; i < 4; ++i) LoadPicture(kImageMiddle0 + i, kMiddle[i][0], kMiddle[i][1], kNoColourKey);
  static const char* const kSide[3][2] = {
      {"mj_side0.bmp", "侧面0"}, {"mj_side1.bmp", "侧面1"}, {"mj_side2.bmp", "侧面2"}};
  for (int i = 0; i < 3; ++i) LoadPicture(kImageSide0 + i, kSide[i][0], kSide[i][1], kNoColourKey);
  LoadPicture(kImageClock, "clock.bmp", "计时钟", kNoColourKey);
  LoadPicture(kImageClockHand, "clock_hand.bmp", "钟指针", kNoColourKey);
  LoadPicture(42, "mj_joker.bmp", "财神", kNoColourKey);
  LoadPicture(43, "PGCHG.png", "碰杠吃胡过", kNoColourKey);
  LoadPicture(44, "frame0_left.bmp", "操作栏左", kNoColourKey);
  LoadPicture(45, "frame0_main.bmp", "操作栏中", kNoColourKey);
  LoadPicture(46, "frame0_right.bmp", "操作栏右", kNoColourKey);
  LoadPicture(47, "frame1_left.bmp", "系统栏左", kNoColourKey);
  LoadPicture(48, "frame1_main.bmp", "系统栏中", kNoColourKey);
  LoadPicture(49, "frame1_right.bmp", "系统栏右", kNoColourKey);
  Metrics() = MJTileMetrics{};
  Metrics().SetSmallScreen(IsSmallScreen());
}

void CMJScene::OnScreenReady() {
  SetScreenSize(LogicalWidth(), LogicalHeight());
  SetSkinFolder("Common");
  for (int i = 0; i < 12; ++i) {
    const std::string file = "dice" + std::to_string(i + 1) + ".bmp";
    const std::string key = "骰子" + std::to_string(i + 1);
    LoadPicture(kImageDice1 + i, file.c_str(), key.c_str(), kDiceKey);
  }
  LoadPicture(kImageWin, "hu.bmp", "胡牌", kNoColourKey);
  LoadPicture(kImageDigits, "clock_digit.bmp", "数字", kDigitKey);
  LoadPicture(kImageWinds, "dnxb.png", "东南西北", kNoColourKey);
  LoadPicture(16, "AskKanPai.bmp", "看牌", kNoColourKey);
  LoadPicture(17, "Autoplay.bmp", "托管", kNoColourKey);
  LoadPicture(18, "start.bmp", "开始", kNoColourKey);
  LoadPicture(kImageBuff, "buff.bmp", "BUFF", kNoColourKey);
  LoadPicture(20, "arrowhead.bmp", "系统栏箭头", kNoColourKey);
  LoadPicture(21, "note.bmp", "说明板", kNoColourKey);
  LoadPicture(22, "hand.png", "手", kNoColourKey);
  LoadPicture(23, "partical.png", "粒子", kNoColourKey);
  // The player's skin and settings from the game's ini file.
  const std::string ini = GetGameIniPath();
  constexpr DWORD kNameBytes = 256;
  for (int i = 0; i < kStyleCount; ++i) {
    char name[kNameBytes] = {};
    const std::string key = "Style" + std::to_string(i);
    if (!ini.empty()) GetPrivateProfileString("SKIN", key.c_str(), "Classic", name, kNameBytes, ini.c_str());
    // An empty or unusable name keeps the default folder.
    const std::string_view text(name);
    const bool usable = !text.empty() && text.find_first_of("\\/:") == std::string_view::npos && text.compare("..") != 0;
    m_styleNames[i] = usable ? std::string(text) : "Classic";
  }
  const int index = ini.empty() ? 0 : int(GetPrivateProfileInt("SKIN", "Default", 0, ini.c_str()));
  if (index < 0 || index >= kStyleCount) LogLine("游戏配置：皮肤序号超出范围，使用第一个");
  SetSkinIndex(index);
  LoadSkin(m_styleNames[m_nSkinIndex].c_str());
  m_bMusic = ini.empty() ? 0 : GetPrivateProfileInt("GAMESET", "Music", 0, ini.c_str()) != 0;
  m_bRobot = ini.empty() ? 0 : GetPrivateProfileInt("AI", "bn_Robot", 0, ini.c_str()) != 0;
  SetTableCloth();
}

void CMJScene::SetTableCloth() {
  if (!Surface() || !ResourceManager::GetInstance().GetImage(m_images[kImageCloth])) {
    LogLine("桌面图片未能载入");
    return;
  }
  Surface()->SetBackgroundImage(m_images[kImageCloth], 0, 0, kClothWidth, kClothHeight, kBackgroundCached);
}

void CMJScene::OnStart() {
  SetInvalidateMode(kInvalidateDirtyRects);
  Log("游戏数据初始化开始");
  SetTableCloth();
  // The toolbar first: what is made after it is placed by its bar (the
  // tip above the bar, the hand areas and the seat anchors clear of it).
  CreateToolbar();
  CreateTileEntities();
  CreateTileControls();
  CreateClockEntities();
  CreateLabelEntities();
  CreateWindMarks();
  CreateSeatFrames();
  CreateDiceEntities();
  SetupOperationEvents();
  CreateExtraEntities();
  CreateTableEntities();
  LoadAiWeights();
  CreateFont(kPlateFontSize, kPlateFontWeight, "宋体");
  ClearHandRunning();
  ResetTable();
  CreateCommonEntities();
  LayoutOperationButtons();
  // Effects and voices play through the sound library beside the program,
  // side by side and never waited for; without it they fall back.
  Entities().Sound().InitSoundDll(GetProgramFolder().c_str());
  m_started = true;
  Log("游戏数据初始化完毕");
}

bool CMJScene::PlayEffectResource(UINT resource_id) {
  SoundPlayer& player = Entities().Sound();
  if (!player.Library().IsLoaded()) return false;
  player.PlayEffectResource(resource_id, kSoundResourceType);
  return true;
}

void CMJScene::OnStarted() {
  Log("游戏开始!...");
  CMJGameApp* app = GetApp();
  const bool watching = app && app->IsWatching();
  const bool rejoined = app && app->IsRejoined();
  CMJSeatPainter* painter = app ? app->GetPlayerTable() : nullptr;
  if (painter) painter->LoadSeatData();
  // A player coming back to a running hand, or a watcher, sees it as it stands.
  if ((watching || rejoined) && GetGameInfo()->IsHandRunning()) {
    RebuildTable();
    if (painter) painter->RefreshAllSeats();
  }
  // A seated player coming fresh to the table starts the first hand himself.
  if (app && !watching && !rejoined) ShowStartControl(1);
  OnStartedPlay();
  RedrawPart(kRedrawAll);
  if (IsMusicOn()) ToggleMusic();
}

void CMJScene::OnViewChanged() {
  SetScreenSize(LogicalWidth(), LogicalHeight());
  if (!m_started) return;
  // The view keeps its place across and shows the bottom of the table.
  const ViewState view = GetViewInfo();
  ScrollViewTo(view.centreX, view.worldHeight - view.height / 2);
  // Every area is laid out again for the new size and drawn afresh.
  LayoutOperationButtons();
  UnbindAllEntities();
  RedrawPart(kRedrawAll);
  RefreshRenderer();
}

void CMJScene::OnShutdown() {
  UnbindAllEntities();
  HideDice();
  for (FrameSequence& faces : m_diceSequences) faces.frames.clear();
  m_started = false;
  const std::string ini = GetGameIniPath();
  if (ini.empty()) return;
  // Both keys are tried; a file that takes neither is told once.
  const bool skin = WritePrivateProfileString("SKIN", "Default", std::to_string(m_nSkinIndex).c_str(), ini.c_str());
  const bool music = WritePrivateProfileString("GAMESET", "Music", std::to_string(m_bMusic).c_str(), ini.c_str());
  if (skin && music) return;
  TellSettingsNotSaved(ini.c_str());
}

void CMJScene::ResetTable() {
  // The last win's picture and sparks go with the hand they celebrated.
  ClearTrackedIds();
  for (std::vector<uint32_t>& ids : m_winEffectIds) ids.clear();
  ReleaseAllTileEntities();
  LayoutWall();
  SetWallVisible(1);
  ResetHands();
  ResetDiscards();
  ResetThrownMarks();
  ResetFlowers();
  ResetClock();
  m_bClockRanOut = false;
  m_bRunOutDuringDeal = false;
  m_bDealShown = false;
  m_bTurnMovedSinceReset = false;
  DrawClock();
  HideDice();
  // The dealer marks and the seats' winds belong to the hand that ended;
  // the next hand's deal sets them again.
  ResetRoundCounters();
  HideWindMarks();
}

void CMJScene::RebuildTable() {
  // A player coming back tells the server so; a watcher has nothing to say.
  CMJGameApp* app = GetApp();
  if (app && !app->IsWatching())
    if (CMJConnection* connection = app->GetConnection()) connection->SendReturnNotice(1);
  ResetTable();
  ComputeWallStart();
  RebuildDiscardsFromInfo();
  RebuildFlowersFromInfo();
  RebuildMeldsFromInfo();
  RefillHandsFromInfo(0);
  SetHandRunning();
  UpdateSeatLabels();
  StartTurnClock();
  SortHandRange(kMJViewOwn, HasDrawnTile(kMJViewOwn) ? 0 : 1, CountHandRecords(kMJViewOwn));
  RedrawPart(kRedrawAll);
}

void CMJScene::RedrawPart(int area) {
  if (area == kRedrawAll) InvalidateAll();
  const bool all = area == kRedrawAll;
  if (all || area == kAreaWall) UpdateWall();
  const int chairs = std::clamp(GetPlayerCount(), 0, kMJChairCount);
  auto each_seat = [&](void (CMJScene::*update)(int)) {
    for (int chair = 0; chair < chairs; ++chair) {
      const int view = CheckedViewOfChair(chair);
      if (view >= 0) (this->*update)(view);
    }
  };
  if (all || area == kAreaHandStanding) each_seat(&CMJScene::UpdateHand);
  if (all || area == kAreaDiscards) each_seat(&CMJScene::UpdateDiscards);
  if (all || area == kAreaFlowers) each_seat(&CMJScene::UpdateFlowers);
  if (all || area == kAreaThrownMark) each_seat(&CMJScene::UpdateThrownMark);
  if (all) {
    DrawClock();
    UpdateSeatLabels();
    each_seat(&CMJScene::UpdatePlayerTexts);
  }
  // Last the entities of the area's bindings are committed, those numbered
  // below the tile count; each update above commits what it binds itself.
  const int bindings = std::clamp(GetTileCount(), 0, int(kBindingCount));
  for (int n = 1; n < bindings; ++n) {
    const MJEntityBinding& b = Binding(n);
    if (b.nKind == kAreaFree || (!all && b.nKind != area)) continue;
    if (Entity* e = Entities().GetEntity(b.nEntity)) e->Commit();
  }
}
