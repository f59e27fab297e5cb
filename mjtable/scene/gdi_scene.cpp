// The GDI table's pictures from the skin, its geometry, and the start of
// its table.
#include "mjtable/scene/gdi_scene.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "framework/skin_library.h"
#include "mjtable/mj_game_app.h"

namespace {
// StripName indexes this list with the Strip value, so the order must match the enum from kClock
// to kHu.
constexpr const char* kStripNames[CMJGdiScene::kDice1] = {
    "CLOCK",       "CLOCK_HAND",  "CLOCK_DIGIT", "MJ_SMALLBACK0", "MJ_SMALLBACK1", "MJ_BACK0",   "MJ_BACK1",
    "MJ_LARGE1",   "MJ_LARGE2",   "MJ_MIDDLE0",  "MJ_MIDDLE1",    "MJ_MIDDLE2",    "MJ_MIDDLE3", "MJ_SIDE0",
    "MJ_SIDE1",    "MJ_SIDE2",    "MJ_SMALL0",   "MJ_SMALL1",     "MJ_JOKER",      "MJ_HU"};
constexpr int kDiceStrips = CMJGdiScene::kStripCount - CMJGdiScene::kDice1;
}  // namespace

const char* CMJGdiScene::StripName(int strip) {
  // The names are built once and kept in a static, so the returned c_str() stays valid after the
  // call. kDice1 gives DICE1 and kDice1 + 11 gives DICE12.
  static const std::array<std::string, kDiceStrips> dice = [] {
    std::array<std::string, kDiceStrips> names;
    for (int i = 0; i < kDiceStrips; ++i) names[size_t(i)] = "DICE" + std::to_string(i + 1);
    return names;
  }();
  if (strip >= 0 && strip < kDice1) return kStripNames[strip];
  if (strip >= kDice1 && strip < kStripCount) return dice[size_t(strip - kDice1)].c_str();
  return "";
}

CMJGdiScene::CMJGdiScene() {
  SetTableViewType(kTableViewGdi);
  Metrics().nOwnWidth = kOwnTileWidth;
  Metrics().nOwnHeight = kOwnTileHeight;
  LOGFONT label{};
  // A negative height asks GDI for a character height of 16 units, not a cell height.
  label.lfHeight = -16;
  label.lfWeight = 700;
  label.lfCharSet = GB2312_CHARSET;
  constexpr char kFace[] = "楷体_GB2312";
  // sizeof counts the closing zero, which the copy below takes along too.
  static_assert(sizeof kFace <= LF_FACESIZE);
  std::copy(std::begin(kFace), std::end(kFace), label.lfFaceName);
  m_labelFont.CreateFontIndirect(&label);
}

void CMJGdiScene::SetViewSize(int width, int height) {
  SetScreenSize(width, height);
  Metrics().nOwnWidth = kOwnTileWidth;
  Metrics().nOwnHeight = kOwnTileHeight;
}

void CMJGdiScene::StartTable() {
  ClearHandRunning();
  ResetTable();
  LayoutOperationButtons();
  ShowOperationButtons(0);
}

HBITMAP CMJGdiScene::LoadSkinBitmap(const char* name) { return CSkinLibrary::Instance().GetBitmapRes(name); }

void CMJGdiScene::ApplySkin() {
  for (int strip = 0; strip < kStripCount; ++strip) {
    // A CBitmap holds one handle, so the old picture is deleted before the new one is attached. A
    // picture the skin lacks leaves its strip empty instead of keeping the former skin's.
    m_strips[size_t(strip)].DeleteObject();
    if (HBITMAP bitmap = LoadSkinBitmap(StripName(strip))) m_strips[size_t(strip)].Attach(bitmap);
  }
}

int CMJGdiScene::IsWatching() { return GetApp() && GetApp()->IsWatching(); }

// --- Geometry ---

int CMJGdiScene::GetHandAreaLength(int view) {
  // With a hand size of 13 this gives 42 * 13 + 12 = 558 for the own row and 26 * 13 + 62 = 400
  // for another seat.
  return view == kMJViewOwn ? kOwnTileWidth * GetHandSize() + 12 : 26 * GetHandSize() + 62;
}

int CMJGdiScene::GetHandAreaDepth(int view) { return view == kMJViewOwn ? 70 : 49; }

RECT CMJGdiScene::GetHandAreaRect(int view) {
  RECT r{};
  if (!IsViewPos(view)) return r;
  const int w = ScreenWidth(), h = ScreenHeight();
  const int len = GetHandAreaLength(view), depth = GetHandAreaDepth(view);
  const int s = IsSmallScreen() ? 16 : 0;
  switch (view) {
    case kMJViewLeft:
    case kMJViewRight:
      r.left = view == kMJViewLeft ? 10 : w - 10 - depth;
      r.right = r.left + depth;
      // Side hands run down the screen, centred and then lifted. With h = 768, len = 400 and no
      // lift, top is 384 - 200 = 184 and bottom is 584.
      r.top = h / 2 - len / 2 - s - GetLabelLift();
      r.bottom = r.top + len;
      break;
    case kMJViewTop:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.top = 4;
      r.bottom = depth + 4;
      break;
    default:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.bottom = h - 4;
      r.top = r.bottom - depth;
      break;
  }
  return r;
}
