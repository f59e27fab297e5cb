// The toolbar's actions beside the game: a screenshot as a JPEG file,
// auto-play on and off, asking the watched player to show the hand; and
// the scene's entry for the toolbar's and the buttons' engine events.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/control.h"
#include "engine/core/input_state.h"
#include "mjtable/mj_connection.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/jpeg_file.h"
#include "mjtable/scene/mj_scene.h"
#include "platform/core/paths.h"
#include "platform/core/time.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/paint.h"
#include "platform/win/message_box.h"

namespace {
constexpr uint32_t kSeeHandLockMs = 15000;
constexpr DWORD kAsync = 1;
constexpr DWORD kClickFlags = 5;
// COLORREF keeps red in the low byte, and the chat lines write the whole value in decimal:
// 0x2C5858 goes out as 2906200.
constexpr COLORREF kSeeHandColour = 0x2C5858;
constexpr COLORREF kSystemColour = 0xFF;
constexpr COLORREF kAutoPlayColour = 0x4B967D;
constexpr COLORREF kShotColour = 0xFF0000;
constexpr size_t kPathBytes = 260;
constexpr int kMonthDay = 100;
constexpr int kHourScale = 10000;

// With no app this answers false, so a caller that needs the app must still test the pointer
// itself.
bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }

// The file a program path names, as the player's system writes its path.
std::string ShownPath(const std::string& path) { return ToProgramPath(ResolveFilePath(path)); }

// A handle from GetDC goes back through ReleaseDC, while one made by CreateCompatibleDC is
// destroyed with DeleteDC; hence two separate deleters.
struct DcRelease {
  void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};
struct DcDelete {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct BitmapDelete {
  void operator()(HBITMAP b) const { DeleteObject(b); }
};
}  // namespace

void CMJScene::AppendChat(const char* markup) {
  if (CMJGameApp* app = GetApp()) app->AppendChatLine(markup);
}

// A toggle, with m_bAutoPlayShown choosing the branch. Switching on ties the table's left click
// and right press to events that OnToolbarEvent sends back here, so the next click takes the
// second branch and undoes the first.
void CMJScene::SetAutoPlay() {
  if (Watching(GetApp())) return;
  using namespace control_event;
  char line[256];
  if (!m_bAutoPlayShown) {
    m_bAutoPlayShown = 1;
    snprintf(line, sizeof line, "<c=%d>[系统]<c=%d>游戏已进入系统托管状态，点击鼠标左键解除!\r\n", int(kSystemColour),
             int(kAutoPlayColour));
    AppendChat(line);
    ShowAutoPlayIndicator(1);
    // The button's own click is muted while the table-wide clicks are live; otherwise one click on
    // the button could toggle twice and leave auto-play on.
    SetAutoPlayButtonClick(0);
    m_nAutoPlayState = kAutoPlayOn;
    SetMouseControlState(kLeftClick, kEventAutoPlayLeftClick, 0);
    SetMouseControlState(kRightDown, kEventAutoPlayRightDown, 0);
    return;
  }
  m_bAutoPlayShown = 0;
  ShowAutoPlayIndicator(0);
  snprintf(line, sizeof line, "<c=%d>[系统]<c=%d>系统托管终止!\r\n", int(kSystemColour), int(kAutoPlayColour));
  AppendChat(line);
  m_nAutoPlayState = 0;
  m_nAutoPlayTicks = 0;
  // Both table-wide clicks are cleared before the button gets its own click back, so the two ways
  // in are not live together.
  SetMouseControlState(kLeftClick, 0, 0);
  SetMouseControlState(kRightDown, 0, 0);
  SetAutoPlayButtonClick(1);
}

// An empty answer stands for a missing app as well as for a path that leaves no room for the
// terminator in 260 bytes.
std::string CMJScene::ScreenshotPath(const SYSTEMTIME& t) {
  CMJGameApp* app = GetApp();
  if (!app) return std::string();
  char name[kPathBytes];
  // Month with day, and the time, are each packed into one number without zero padding: 5 March at
  // 09:07:03 gives 305, straight after the year, and 90703. Two shots by one user in the same
  // second get the same name.
  snprintf(name, sizeof name, "%s_%d_%d%d_%d", app->GetGameCode().GetString(), int(app->GetMyUserId()),
           int(t.wYear), t.wMonth * kMonthDay + t.wDay, t.wHour * kHourScale + t.wMinute * 100 + t.wSecond);
  std::string path = std::string(app->GetExeDir().GetString());
  // A trailing separator is dropped because the folder part appended next begins with its own.
  if (!path.empty() && IsPathSeparator(path.back())) path.pop_back();
  path += "\\temp\\";
  path += name;
  path += ".jpg";
  // The path is kept to the platform's limit; a longer one is not written.
  if (path.size() >= kPathBytes) return std::string();
  return path;
}

void CMJScene::SaveScreenshot() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::string path = ScreenshotPath(now);
  if (path.empty()) {
    LogLine("截图路径过长");
    return;
  }
  // A failed write has already been told in the chat by the capture, and its other failures are
  // silent, so nothing is added here.
  if (!CaptureDesktopToJpeg(path.c_str(), kScreenshotQuality)) return;
  const std::string shown = ShownPath(path);
  char line[kPathBytes + 128];
  snprintf(line, sizeof line, "<c=255>[系统]：<c=%d>游戏截图已保存到%s\r\n", int(kShotColour), shown.c_str());
  AppendChat(line);
}

// Copies the whole screen, not just the game's window, into a memory bitmap, reads that back as
// raw rows and passes them on for JPEG writing. Answers 1 only once the file is written; the
// owning pointers release the handles on every early return.
int CMJScene::CaptureDesktopToJpeg(const char* path, int quality) {
  std::unique_ptr<std::remove_pointer_t<HDC>, DcRelease> screen(GetDC(nullptr));
  if (!screen) return 0;
  const int depth = GetDeviceCaps(screen.get(), BITSPIXEL);
  const int width = GetDeviceCaps(screen.get(), HORZRES), height = GetDeviceCaps(screen.get(), VERTRES);
  if (width <= 0 || height <= 0) return 0;
  std::unique_ptr<std::remove_pointer_t<HDC>, DcDelete> memory(CreateCompatibleDC(screen.get()));
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDelete> bitmap(
      CreateCompatibleBitmap(screen.get(), width, height));
  if (!memory || !bitmap) return 0;
  HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
  BitBlt(memory.get(), 0, 0, width, height, screen.get(), 0, 0, SRCCOPY);
  // GetDIBits requires a bitmap that is not selected into a device context, so the old object goes
  // back before the pixels are read.
  SelectObject(memory.get(), old);
  BITMAP header{};
  GetObject(bitmap.get(), sizeof header, &header);
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = header.bmWidth;
  // A positive height makes GetDIBits deliver the rows bottom first.
  info.bmiHeader.biHeight = header.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = WORD(depth);
  info.bmiHeader.biCompression = BI_RGB;
  // Rows are padded to whole 4-byte units: 1367 pixels at 16 bits take 2734 bytes, and the formula
  // gives 2736.
  const size_t stride = (size_t(header.bmWidth) * size_t(depth) + 31) / 32 * 4;
  info.bmiHeader.biSizeImage = DWORD(stride * size_t(header.bmHeight));
  // Other depths, 24 bits among them, end here without a message, before the pixel buffer is
  // allocated.
  if (depth != 16 && depth != 32) return 0;
  std::vector<uint8_t> bits(stride * size_t(header.bmHeight));
  GetDIBits(memory.get(), bitmap.get(), 0, UINT(header.bmHeight), bits.data(), &info, DIB_RGB_COLORS);
  const std::vector<uint8_t> rgb = mj_jpeg::DibToRgb(bits, header.bmWidth, header.bmHeight, depth, stride);
  if (rgb.empty()) return 0;
  if (!mj_jpeg::WriteRgbJpeg(ResolveFilePath(path).c_str(), rgb, header.bmWidth, header.bmHeight, quality)) {
    // Told in the chat, not in a box that stops the game.
    const std::string shown = ShownPath(path);
    char line[kPathBytes + 128];
    snprintf(line, sizeof line, "<c=255>[系统]：<c=%d>游戏截图无法保存到%s\r\n", int(kShotColour), shown.c_str());
    AppendChat(line);
    return 0;
  }
  return 1;
}

void CMJScene::AskToSeeHand() {
  CMJGameApp* app = GetApp();
  // The game info still reads "running" after a result until the table
  // restarts: the scene's own flag ends with the result.
  if (!app || !app->IsWatching() || KnowsHand(kMJViewOwn) || !GetGameInfo()->IsHandRunning() || !m_bHandRunning)
    return;
  PlayAppSound(kSoundClick, kClickFlags);
  // No second ask for 15 seconds: the see-hand timer gives the control back.
  StartTableTimer(kSeeHandTimer, kSeeHandLockMs);
  // The lock is set before the refresh because UpdateSeeHandControl reads it to decide on dimming.
  m_bSeeHandLocked = true;
  UpdateSeeHandControl();
  if (CMJConnection* connection = app->GetConnection()) connection->SendSeeHandAsk();
  char line[256];
  snprintf(line, sizeof line, " <c=%d>请求%s给我看牌\r\n", int(kSeeHandColour),
           app->GetPlayerLabelByChair(app->GetMyChair()).GetString());
  AppendChat(line);
}

void CMJScene::UpdateSeeHandControl() {
  CMJGameApp* app = GetApp();
  // The same conditions as for asking, plus the lock; a missing app counts as off, and the app
  // test comes first so the null pointer is not followed.
  const bool on = app && app->IsWatching() && m_bHandRunning && GetGameInfo()->IsHandRunning() &&
                  !KnowsHand(kMJViewOwn) && !m_bSeeHandLocked;
  Control* control = Entities().GetControl(m_seeHandControl);
  // Dimming and lighting are steps of the display factor: each is taken once.
  if (!control || on == !m_bSeeHandDimmed) return;
  HighlightControl(control, on ? 1 : 0);
  // Remembers the step just taken: a lit control that must go off is dimmed once and the flag
  // turns true, so a repeat call with the same answer returns above.
  m_bSeeHandDimmed = !on;
}

int CMJScene::OnToolbarEvent(const EngineEvent& event) {
  // A click of the player's own breaks the run of time-outs.
  if (event.id != kEventButtonEnter) m_nAutoPlayState = 0;
  // The state is cleared before the dispatch, so the kAutoPlayOn that SetAutoPlay stores survives
  // the very click that switched it on.
  switch (event.id) {
    case kEventStartClick: OnStartPressed(); break;
    case kEventSeeHandClick: AskToSeeHand(); break;
    case kEventChiClick: OnChiButton(); break;
    case kEventPengClick: OnPengButton(); break;
    case kEventGangClick: OnGangButton(); break;
    case kEventHuClick: OnHuButton(); break;
    case kEventPassClick: OnPassButton(); break;
    case kEventAutoPlayClick:
    case kEventAutoPlayLeftClick:
    case kEventAutoPlayRightDown: SetAutoPlay(); break;
    case kEventScreenshotClick: SaveScreenshot(); break;
    case kEventMusicClick: ToggleMusic(); break;
    case kEventSkinClick: ChangeSkin(); break;
    case kEventSortClick: OnSortButton(); break;
    case kEventButtonEnter: {
      PlayAppSound(kSoundMenu, kAsync);
      const auto* input = static_cast<const InputState*>(event.param);
      // The event names the hovered control, which leads to its entity; if any link is missing the
      // sound still plays and only the brightening to full factor is skipped.
      Control* c = input ? Entities().GetControl(uint32_t(input->words[InputState::kHoverControl])) : nullptr;
      if (Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr) {
        e->SetDisplayFactor(1.0);
        e->Commit();
      }
      break;
    }
    default: break;
  }
  return 1;
}
