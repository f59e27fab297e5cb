// What the program reaches on its own objects: the framework's skin on the
// panes, the skins its Qorv.ini names and the skin button's turn through
// them, the keys it saves when it ends, the sound library that plays
// effects and voices side by side, the skin's music and a music file that
// cannot be played, the script interpreter in its engine, the dealer mark
// on the dealer's plate, the screenshot's file named in the chat, and a
// rules page that no browser could open told in the chat.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/kinds/image_entity.h"
#include "engine/resource/resource_manager.h"
#include "engine/sound/sound_player.h"
#include "game/dialogs/result_dlg.h"
#include "mjtable/panes/mj_frame_wnd.h"
#include "mjtable/panes/mj_operate_view.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "platform/core/paths.h"
#include "platform/media/audio_backend.h"
#include "platform/media/sdl_mixer_backend.h"
#include "script/script_interpreter.h"
#include "script/script_status.h"
#include "tests/game/app/program_objects.h"

namespace qorv_test {
namespace {

// The generated skins' colours (assets/table_art.py): the cloth, the dots of
// its pattern, and the tile's back, which is also the thickness under an
// own tile's face.
struct SkinColours {
  const char* name;
  uint32_t cloth, pattern, back;
};
constexpr SkinColours kClassic{"Classic", 0x12603A, 0x187044, 0x1A784A};
constexpr SkinColours kJade{"Jade", 0x164E60, 0x1E5C70, 0x289678};
constexpr SkinColours kNight{"Night", 0x222448, 0x2C305A, 0x96282E};
// The framework's own skin (skins/skin1): the splitter bar's ground, its
// light and dark edges and its dots, and the operation pane's ground.
constexpr uint32_t kBarGround = 0x3E4858, kBarLight = 0x5D6C84, kBarDark = 0x1F242C, kBarDot = 0xD6C8A0;
constexpr uint32_t kOperateGround = 0x343D4A;

bool Near(uint32_t a, uint32_t b, int tolerance = 10) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

// Share of the rectangle's pixels near one of the colours.
double Share(const PngPicture& shot, const RECT& r, std::initializer_list<uint32_t> colours) {
  int near = 0, all = 0;
  for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, shot.height); ++y)
    for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, shot.width); ++x, ++all) {
      const uint32_t c = shot.At(x, y);
      near += std::any_of(colours.begin(), colours.end(), [&](uint32_t k) { return Near(c, k); });
    }
  return all ? double(near) / all : 0;
}

// A body of `words` 32-bit words, the given ones set.
std::vector<uint8_t> Words(size_t words, std::initializer_list<std::pair<size_t, int32_t>> set) {
  std::vector<uint8_t> body(words * 4, 0);
  for (const auto& [at, value] : set) StoreLe32(body.data() + at * 4, uint32_t(value));
  return body;
}

class ProgramParts : public ProgramObjects {
 protected:
  static constexpr const char* kThreeSkins = "[SKIN]\r\nStyle0=Night\r\nStyle1=Jade\r\nStyle2=Classic\r\n";
  // The system bar's buttons: music, skin, sort, auto-play, screenshot.
  static constexpr int kToolMusic = 0, kToolSkin = 1, kToolScreenshot = 4;

  // A hand that chair 1 deals and begins: the own chair (0) holds thirteen
  // tiles.
  static QorvHand SecondChairDeals() {
    QorvHand hand;
    hand.dealer = 1;
    hand.current = 1;
    hand.status = CMJGameInfo::kHandRunning;
    hand.own = {0, 10, 20, 30, 40, 50, 54, 55, 60, 70, 80, 90, 100};
    return hand;
  }
  // Chair 1 throws `tile`; the own chair may pong it.
  void SecondChairThrows(int32_t tile, int32_t own_options) {
    constexpr size_t kChairWord = 1, kOptionsWord = 6, kTileWord = 21;
    app.Router().Dispatch(mj_message::kTileThrown,
                          Words(22, {{kChairWord, 1}, {kOptionsWord, own_options}, {kTileWord, tile}}));
    Frames(3);
  }
  // The table in a hand: the tool bar is up for the whole of it.
  void OpenAtAHand(const char* ini) {
    ASSERT_NO_FATAL_FAILURE(Start(ini));
    NewHand(SecondChairDeals());
  }

  // The table view's rectangle in the main window's picture.
  POINT TableOrigin() const {
    RECT window{};
    ::GetWindowRect(frame, &window);
    POINT origin{0, 0};
    ::ClientToScreen(table, &origin);
    return {origin.x - window.left, origin.y - window.top};
  }
  RECT InShot(RECT r) const {
    const POINT o = TableOrigin();
    return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  }
  RECT EntityRect(uint32_t id) {
    Entity* e = app.Scene().Entities().GetEntity(id);
    if (!e) return {};
    return InShot({e->GetX() - e->GetWidth() / 2, e->GetY() - e->GetHeight() / 2, e->GetX() + e->GetWidth() / 2,
                   e->GetY() + e->GetHeight() / 2});
  }
  // Bare cloth: right of the left seat's hand, below the top seat's.
  RECT ClothRect() {
    const RECT left = app.Scene().GetHandAreaRect(kMJViewLeft), top = app.Scene().GetHandAreaRect(kMJViewTop);
    return InShot({left.right + 40, top.bottom + 30, left.right + 100, top.bottom + 60});
  }
  // The thickness under the first own tile's face (record 0 holds the drawn tile).
  RECT OwnTileEdge() {
    const MJTileRecord* r = app.Scene().GetTileRecord(kAreaHandStanding, kMJViewOwn, 1);
    const RECT tile = EntityRect(app.Scene().TileEntityId(r ? r->nObject : 0));
    return {tile.left + 4, tile.bottom - 4, tile.right - 4, tile.bottom - 1};
  }
  // What stands behind the first own tile, for a failure's message: its
  // record, the entity bound to it and that entity's size.
  std::string OwnTileState() {
    const MJTileRecord* r = app.Scene().GetTileRecord(kAreaHandStanding, kMJViewOwn, 1);
    if (!r) return "no record";
    std::string state = "record: visible " + std::to_string(r->bVisible) + ", standing " +
                        std::to_string(r->bStanding) + ", code " + std::to_string(r->nCode) + ", binding " +
                        std::to_string(r->nObject);
    if (const Entity* e = app.Scene().Entities().GetEntity(app.Scene().TileEntityId(r->nObject)))
      state += "; entity " + std::to_string(e->GetWidth()) + "x" + std::to_string(e->GetHeight()) + " at " +
               std::to_string(e->GetX()) + "," + std::to_string(e->GetY());
    else
      state += "; no entity";
    return state + "; the program's log:\n" + Logs();
  }
  // A child window's place in the main window's picture.
  RECT WindowInShot(HWND window) const {
    RECT main{}, r{};
    ::GetWindowRect(frame, &main);
    ::GetWindowRect(window, &r);
    return {r.left - main.left, r.top - main.top, r.right - main.left, r.bottom - main.top};
  }
  // The framework's skin on the panes around the table: the bar between the
  // table and the right column, and the operation pane's ground between its
  // first two buttons, are skin1's pictures.
  void ExpectFrameworkSkin(const PngPicture& shot) {
    auto* main = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
    ASSERT_NE(main, nullptr);
    const RECT table_pane = WindowInShot(table), right = WindowInShot(main->RightColumn().GetSafeHwnd());
    const RECT bar{table_pane.right, table_pane.top, right.left, table_pane.bottom};
    ASSERT_GE(bar.right - bar.left, 2);
    EXPECT_GT(Share(shot, bar, {kBarGround, kBarLight, kBarDark, kBarDot}), 0.95) << "the splitter bar";
    EXPECT_GT(Share(shot, bar, {kBarGround}), 0.25) << "the splitter bar";
    CMJOperateView* operate = main->GetOperateView();
    ASSERT_NE(operate, nullptr);
    const RECT first = WindowInShot(operate->Button(CMJOperateView::kRulesButton).GetSafeHwnd());
    const RECT second = WindowInShot(operate->Button(CMJOperateView::kSettingsButton).GetSafeHwnd());
    const RECT gap{first.right, first.top, second.left, first.bottom};
    ASSERT_GE(gap.right - gap.left, 2);
    EXPECT_GT(Share(shot, gap, {kOperateGround}), 0.95) << "the operation pane's ground";
  }
  void ExpectSkin(const PngPicture& shot, const SkinColours& skin) {
    SCOPED_TRACE(skin.name);
    EXPECT_EQ(app.Scene().GetSkinName(), skin.name);
    const RECT edge = OwnTileEdge();
    ASSERT_GT(edge.right - edge.left, 20) << "an own tile is shown: " << OwnTileState();
    EXPECT_GT(Share(shot, ClothRect(), {skin.cloth, skin.pattern}), 0.95) << "the cloth";
    EXPECT_GT(Share(shot, edge, {skin.back}), 0.8) << "the own tile's face";

  }
};

TEST_F(ProgramParts, TheIniNamesTheSkinsTheButtonTurnsThroughThemAndTheExitSavesTheLastOne) {
  ASSERT_NO_FATAL_FAILURE(OpenAtAHand(kThreeSkins));
  const PngPicture first = Shot("skin_0.png");
  ExpectSkin(first, kNight);
  ExpectFrameworkSkin(first);
  const SkinColours turn[] = {kJade, kClassic, kNight, kJade};
  for (int press = 1; press <= 4; ++press) {
    ASSERT_NO_FATAL_FAILURE(ClickTool(kToolSkin));
    ExpectSkin(Shot("skin_" + std::to_string(press) + ".png"), turn[press - 1]);
  }
  EXPECT_EQ(app.Scene().GetSkinIndex(), 1);
  // The table goes with the main window, and writes what the player chose.
  Close();
  const std::string ini = ReadIni();
  EXPECT_NE(ini.find("Default=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Music=0"), std::string::npos) << ini;
}

// The mixer is held while the test counts its voices, so that none ends
// between the asking and the counting: a sound that was waited for would
// hold the interface for good.
class HeldMixer {
 public:
  // What plays already is stopped: the count starts from silence.
  HeldMixer() : backend_(std::dynamic_pointer_cast<media::SdlMixerBackend>(media::Audio())) {
    if (!backend_) return;
    backend_->HoldOutput(true);
    Mix_HaltChannel(-1);
  }
  ~HeldMixer() {
    if (backend_) backend_->HoldOutput(false);
  }
  bool Held() const { return backend_ != nullptr; }
  int Voices() const { return Mix_Playing(-1); }

 private:
  std::shared_ptr<media::SdlMixerBackend> backend_;
};

TEST_F(ProgramParts, AThrowsSoundAndItsTileNamePlayTogetherWithoutHoldingTheTable) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr));
  ASSERT_TRUE(app.Scene().Entities().Sound().Library().IsLoaded()) << "the table loads the sound library";
  NewHand(SecondChairDeals());
  HeldMixer mixer;
  ASSERT_TRUE(mixer.Held());
  ASSERT_EQ(mixer.Voices(), 0);
  SecondChairThrows(72, 0);
  EXPECT_EQ(mixer.Voices(), 2) << "the throw's sound and the thrown tile's name";
  // The next seat throws at once: nothing is cut off.
  constexpr size_t kChairWord = 1, kTileWord = 21;
  app.Router().Dispatch(mj_message::kTileThrown, Words(22, {{kChairWord, 2}, {kTileWord, 73}}));
  EXPECT_EQ(mixer.Voices(), 4);
}

TEST_F(ProgramParts, TheMusicButtonPlaysTheSkinsMusicAndAFileThatCannotPlayIsReported) {
  EmptySoundFolder("Jade");
  ASSERT_NO_FATAL_FAILURE(OpenAtAHand(kThreeSkins));
  SoundPlayer& player = app.Scene().Entities().Sound();
  {
    HeldMixer mixer;
    ASSERT_NO_FATAL_FAILURE(ClickTool(kToolMusic));
    EXPECT_EQ(app.Scene().IsMusicOn(), 1);
    EXPECT_TRUE(player.IsMusicPlaying());
    EXPECT_NE(player.GetMusicPath().find("sound\\Night\\default.mp3"), std::string::npos) << player.GetMusicPath();
    EXPECT_EQ(mixer.Voices(), 1) << "the music is heard";
  }

  // The next skin has no music: the player is told, and the music is off.
  ASSERT_NO_FATAL_FAILURE(ClickTool(kToolSkin));
  EXPECT_EQ(app.Scene().IsMusicOn(), 0);
  EXPECT_FALSE(player.IsMusicOpen());
  EXPECT_NE(ChatText().find("sound\\Jade\\default.mp3"), std::string::npos) << ChatText();
  const std::string logged = Logs();
  EXPECT_NE(logged.find("sound\\Jade\\default.mp3"), std::string::npos) << logged;
  // The next press plays the next skin's music again.
  ASSERT_NO_FATAL_FAILURE(ClickTool(kToolSkin));
  ASSERT_NO_FATAL_FAILURE(ClickTool(kToolMusic));
  EXPECT_EQ(app.Scene().IsMusicOn(), 1);
  Close();
  EXPECT_NE(ReadIni().find("Music=1"), std::string::npos) << ReadIni();
}

TEST_F(ProgramParts, AScriptResourceCompilesIntoTheProgramsEngineAndRunsThere) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr));
  auto* interpreter = dynamic_cast<ScriptInterpreter*>(ResourceManager::GetInstance().GetScriptInterpreter());
  ASSERT_NE(interpreter, nullptr) << "the program's engine made its interpreter";
  const std::string script = folder.Write("scripts/table.xys",
                                          "脚本开始 开场(); 创建平面(40, 30); 脚本结束;\n"
                                          "脚本开始 收场(); 脚本结束;\n");
  EXPECT_NE(ResourceManager::GetInstance().AddResource(script.c_str(), nullptr, ".script", 1, 0), 0u);
  EXPECT_EQ(interpreter->GetLoadedScriptCount(), 2u);
  const size_t entities = app.Scene().Entities().EntityCount();
  EXPECT_EQ(interpreter->StartScript(ScriptValue::Text("开场"), ScriptValue::Text("")), kScriptEnded);
  EXPECT_EQ(app.Scene().Entities().EntityCount(), entities + 1);
  // A script that is not there: the engine's own popup says so on the table.
  EXPECT_EQ(interpreter->StartScript(ScriptValue::Text("无"), ScriptValue::Text("")), kScriptError);
  Frames(20);
  const PngPicture shot = Shot("script_popup.png");
  RECT client{};
  ::GetClientRect(table, &client);
  const RECT middle = InShot({client.right / 2 - 40, client.bottom / 2 - 8, client.right / 2 + 40, client.bottom / 2 + 8});
  EXPECT_GT(Share(shot, middle, {0x69C03F}), 0.3) << "the popup's green box";
}

TEST_F(ProgramParts, TheDealersPlateCarriesTheDealerMark) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr));
  CQorvTableScene& scene = app.Scene();
  for (int dealer = 0; dealer < 4; ++dealer) {
    SCOPED_TRACE(dealer);
    QorvHand hand;
    hand.dealer = dealer;
    hand.current = dealer;
    NewHand(hand);
    scene.RedrawPart(kRedrawAll);  // a second full redraw adds no second mark
    Frames(2);
    const int dealer_view = scene.ChairToViewPos(dealer);
    for (int view = 0; view < 4; ++view) {
      int shown = 0;
      for (uint32_t id : scene.SeatPlate(view).nMarkerEntities)
        if (Entity* e = scene.Entities().GetEntity(id); e && e->IsVisible()) ++shown;
      EXPECT_EQ(shown, view == dealer_view ? 1 : 0) << "view " << view;
    }
    if (dealer_view != kMJViewOwn && dealer_view != kMJViewTop) continue;
    // The unturned plates: the mark 10 pixels left of the mahjong layer's
    // place, beside the name, drawn from the dealer's picture.
    Entity* plate = scene.Entities().GetEntity(scene.SeatPlate(dealer_view).nPlate);
    Entity* mark = scene.Entities().GetEntity(scene.SeatPlate(dealer_view).nMarkerEntities[0]);
    ASSERT_TRUE(plate && mark);
    EXPECT_EQ(mark->GetX(), plate->GetX() - CMJScene::kPlateWidth / 2 - 10 + 30);
    EXPECT_EQ(mark->GetY(), plate->GetY());
    const PngPicture shot = Shot("dealer_" + std::to_string(dealer) + ".png");
    const RECT r = EntityRect(mark->GetId());
    EXPECT_LT(Share(shot, r, {kClassic.cloth, kClassic.pattern}), 0.5) << "a mark, not bare cloth";
  }
}

// A watcher's table goes on as soon as the players press start: the next
// hand can come before the result's pictures were due. They are taken as
// it comes, of the result and its dialog (owned by the main window), and
// not again of the new hand.
TEST_F(ProgramParts, TheResultsPicturesShowTheResultWhenTheNextHandComesFirst) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr));
  const std::string shots = folder.path() + "/run";
  std::filesystem::create_directories(shots);
  app.Unattended().Configure(&app, 0, shots);
  NewHand(QorvHand{});
  HandResultRecord drawn;
  StoreLe32(drawn.bytes().data(), uint32_t(HandResultRecord::kRoundDrawn));
  StoreLe32(drawn.bytes().data() + 8, 4);
  StoreLe32(drawn.bytes().data() + 2196, uint32_t(-1));
  app.Router().Dispatch(mj_message::kHandResult, drawn.bytes());
  // The dialog belongs to the main window: a window manager keeps it above.
  ASSERT_NE(app.Scene().GetResultDlg(), nullptr);
  EXPECT_EQ(::GetWindow(app.Scene().GetResultDlg()->GetSafeHwnd(), GW_OWNER), frame);
  QorvHand next;
  next.hand_number = 2;
  app.Router().Dispatch(mj_message::kHandData, next.Record().bytes());
  ASSERT_TRUE(std::filesystem::exists(shots + "/result-1.png"));
  EXPECT_TRUE(std::filesystem::exists(shots + "/result-1-dialog.png")) << "the dialog was up when the hand ended";
  const auto taken = std::filesystem::last_write_time(shots + "/result-1.png");
  // The result's time comes during the new hand: nothing is taken again.
  app.AfterHandResultShown();
  EXPECT_EQ(std::filesystem::last_write_time(shots + "/result-1.png"), taken);
  app.Unattended().Configure(&app, 0, "");
}

TEST_F(ProgramParts, TheScreenshotIsWhereTheChatSaysItIsInThisSystemsWayOfWritingPaths) {
  std::filesystem::create_directories(program + "/temp");
  ASSERT_NO_FATAL_FAILURE(OpenAtAHand(nullptr));
  ASSERT_NO_FATAL_FAILURE(ClickTool(kToolScreenshot));
  const std::string chat = ChatText(), said = "游戏截图已保存到";
  const size_t at = chat.find(said);
  ASSERT_NE(at, std::string::npos) << chat;
  const size_t start = at + said.size(), end = chat.find(".jpg", start);
  ASSERT_NE(end, std::string::npos) << chat;
  const std::string shown = chat.substr(start, end + 4 - start);
  EXPECT_EQ(shown.rfind(ToProgramPath(program) + "/temp/Qorv_1001_", 0), 0u) << shown;
  EXPECT_EQ(shown.find('\\'), std::string::npos) << shown;
  ASSERT_TRUE(std::filesystem::is_regular_file(shown)) << "no file where the chat says: " << shown;
  EXPECT_GT(std::filesystem::file_size(shown), 1000u);
}

// The rules button hands the page to the desktop's opener. One that cannot
// open it ends with an error at once, as xdg-open does without a browser:
// nothing comes up on the screen, so the chat tells the player that the
// opener failed.
TEST_F(ProgramParts, ARulesPageThatNoBrowserOpenedIsToldInTheChat) {
  ASSERT_NO_FATAL_FAILURE(Start(nullptr));
  auto* main = dynamic_cast<CMJGameFrameWnd*>(app.m_pMainWnd);
  ASSERT_NE(main, nullptr);
  CMJOperateView* operate = main->GetOperateView();
  ASSERT_NE(operate, nullptr);
  const std::string asked = folder.path() + "/asked.txt";
  const std::string rules(app.GetRulesUrl().GetString());
  const std::string told = "无法打开" + rules + "：打开网页的程序出错";
  struct Case {
    int exit_code;
    bool told;
  } cases[] = {{0, false}, {3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_code);
    const std::string opener = folder.Write("opener" + std::to_string(c.exit_code),
                                            "#!/bin/sh\necho \"$1\" >> '" + asked + "'\nexit " +
                                                std::to_string(c.exit_code) + "\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    EnvVar use("MJ_SHELL_OPEN", opener);
    ASSERT_NO_FATAL_FAILURE(ClickWindow(operate->Button(CMJOperateView::kRulesButton).GetSafeHwnd()));
    // The opener's answer comes back to the main window from its thread.
    app.GetWorkers().JoinAll();
    afx_test::Pump();
    EXPECT_EQ(ChatText().find(told) != std::string::npos, c.told) << ChatText();
  }
  std::ifstream in(asked);
  const std::string pages((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(pages, GbkToUtf8(rules) + "\n" + GbkToUtf8(rules) + "\n") << "each click asked the opener";
}

}  // namespace
}  // namespace qorv_test
