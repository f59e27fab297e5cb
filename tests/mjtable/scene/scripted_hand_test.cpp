// A whole hand fed to the engine-drawn table as server messages, in the
// order of play: every seat pongs, chows, and makes an exposed, a concealed
// and an added kong, drawing from the front of the wall and taking its
// kong replacements from the back. After each message the table the events
// built must be the table that a client joining at that moment rebuilds
// from the hand data, record for record; every shown tile is drawn, and the
// pool of bindings and tile controls is never exhausted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/event_scene.h"
#include "tests/mjtable/support/record_scene.h"

namespace mj_test {
namespace {

constexpr int kChairs = 4;
constexpr int kOwnChair = 0;
constexpr int kBreak = 40;
constexpr int kDealt = 14 + 3 * 13;
constexpr int kTiles = 136;

// Tile codes by face: a suit's copy k of a value, an honour's copy k.
constexpr int32_t Suit(int shape, int value, int copy) { return shape * 36 + copy * 9 + value - 1; }
constexpr int32_t Honour(int value, int copy) { return 108 + copy * 7 + value - 1; }

// Hand-data layout: the meld lists, the discards.
constexpr size_t kMeldListBytes = 688, kMeldChairBytes = 168, kMeldEntryBytes = 28, kMeldCountsAt = 672;
constexpr size_t kDiscardsAt = 3440, kDiscardChairBytes = 144, kDiscardCountsAt = 4016;
enum MeldList { kPongs, kChows, kKongs, kConcealed, kAdded };

struct Entry {
  std::array<int32_t, 4> codes{-1, -1, -1, -1};
  int32_t source = -1;
};

// What the server knows of the hand, written into the game info as the
// hand data a joining client reads.
struct ServerHand {
  std::array<int, kChairs> held{13, 13, 13, 13};
  std::vector<int32_t> own;
  std::array<std::array<std::vector<Entry>, 5>, kChairs> melds;
  std::array<std::vector<int32_t>, kChairs> discards;
  int front = kBreak + kDealt;
  int back = 0;
  int current = kOwnChair;
  bool must_throw = true;

  void Write(WordGameInfo& info) const {
    info.SetWord(13, current);
    info.SetWord(14, int32_t(CMJGameInfo::kHandRunning | (must_throw ? CMJGameInfo::kOwnTurnOpen : 0)));
    info.SetWord(37, back);
    info.SetWord(38, front % kTiles);
    for (int c = 0; c < kChairs; ++c) {
      info.chair_values[size_t(c)] = held[size_t(c)];
      for (size_t l = 0; l < 5; ++l) {
        const auto& list = melds[size_t(c)][l];
        const size_t at = l * kMeldListBytes;
        info.SetEx(at + kMeldCountsAt + 4 * size_t(c), int32_t(list.size()));
        for (size_t k = 0; k < list.size(); ++k) {
          const size_t entry = at + kMeldChairBytes * size_t(c) + kMeldEntryBytes * k;
          for (size_t i = 0; i < 4; ++i) info.SetEx(entry + 4 * i, list[k].codes[i]);
          info.SetEx(entry + 16, list[k].source);
        }
      }
      const auto& thrown = discards[size_t(c)];
      info.SetEx(kDiscardCountsAt + 4 * size_t(c), int32_t(thrown.size()));
      for (size_t k = 0; k < 36; ++k)
        info.SetEx(kDiscardsAt + kDiscardChairBytes * size_t(c) + 4 * k, k < thrown.size() ? thrown[k] : -1);
    }
    info.own_tiles.fill(-1);
    for (size_t i = 0; i < own.size(); ++i) info.own_tiles[i] = own[i];
  }
};

class ScriptedHand : public ArtSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override {
    Open(GetParam());
    info.SetWord(34, -1);  // no wild tiles
    info.SetWord(11, kOwnChair);
    info.SetWord(18, 15);
    info.SetWord(39, 8);
    info.SetWord(32, kBreak);
    info.SetWord(33, 100);  // the indicator lies far from every back draw
    for (size_t d = 0; d < 4; ++d) info.SetWord(23 + d, 0);  // the deal needs no dice here
    rebuilt.tile_count = kTiles;
    rebuilt.SetApp(&app);
    rebuilt.SetScreenSize(screen.cx, screen.cy);
    for (int32_t code = 0; code < kTiles; ++code) free_.insert(code);
  }

  int View(int chair) { return scene.ChairToViewPos(chair); }
  // A tile nobody holds or shows yet.
  int32_t Fresh() {
    const int32_t code = *free_.begin();
    free_.erase(free_.begin());
    return code;
  }
  void Use(int32_t code) { ASSERT_EQ(free_.erase(code), 1u) << code; }

  void Deal(const std::vector<int32_t>& own) {
    server.own = own;
    server.held[kOwnChair] = 14;
    server.Write(info);
    scene.OnNewHandData();
    for (int i = 0; i < 60; ++i) host.Frame(clock, 50);
    Check("deal");
  }
  void DrawFront(int chair, int32_t tile) {
    const int position = server.front++ % kTiles;
    Body b(3);
    b.Set(0, chair).Set(1, chair == kOwnChair ? tile : -1).Set(2, position);
    Drawn(chair, tile);
    scene.OnTileDrawn(b.Span());
    Check("draw of chair " + std::to_string(chair));
  }
  void Drawn(int chair, int32_t tile) {
    ++server.held[size_t(chair)];
    if (chair == kOwnChair) server.own.push_back(tile);
    server.current = chair;
    server.must_throw = true;
    server.Write(info);
  }
  void Throw(int chair, int32_t tile) {
    Body b(22);
    b.Set(1, chair).Set(21, tile);
    --server.held[size_t(chair)];
    Remove(chair, {tile});
    server.discards[size_t(chair)].push_back(tile);
    server.must_throw = false;
    server.current = (chair + 3) % kChairs;
    server.Write(info);
    scene.OnTileThrown(b.Span());
    Check("throw of chair " + std::to_string(chair));
  }
  void Remove(int chair, const std::vector<int32_t>& tiles) {
    if (chair != kOwnChair) return;
    for (int32_t t : tiles) {
      auto it = std::find(server.own.begin(), server.own.end(), t);
      ASSERT_NE(it, server.own.end()) << t;
      server.own.erase(it);
    }
  }
  Body MeldBody(int chair, int source, int32_t fourth, std::array<int32_t, 3> hand, int32_t replacement,
                int wall) {
    Body b(12);
    b.Set(3, chair).Set(4, source).Set(5, fourth).Set(6, hand[0]).Set(7, hand[1]).Set(8, hand[2]);
    b.Set(10, replacement).Set(11, wall);
    return b;
  }
  // A claim of the last thrown tile: it leaves the source's discards.
  void Claimed(int chair, int source, int32_t tile) {
    auto& thrown = server.discards[size_t(source)];
    ASSERT_FALSE(thrown.empty());
    ASSERT_EQ(thrown.back(), tile);
    thrown.pop_back();
    server.current = chair;
    server.must_throw = true;
  }
  void Pong(int chair, int source, int32_t tile, int32_t a, int32_t b) {
    Claimed(chair, source, tile);
    Remove(chair, {a, b});
    server.held[size_t(chair)] -= 2;
    server.melds[size_t(chair)][kPongs].push_back({{a, b, tile, -1}, source});
    server.Write(info);
    scene.OnPengMeld(MeldBody(chair, source, tile, {a, b, -1}, -1, 0).Span());
    Check("pong of chair " + std::to_string(chair));
  }
  void Chow(int chair, int source, int32_t tile, int32_t a, int32_t b) {
    Claimed(chair, source, tile);
    Remove(chair, {a, b});
    server.held[size_t(chair)] -= 2;
    server.melds[size_t(chair)][kChows].push_back({{a, b, tile, -1}, source});
    server.Write(info);
    scene.OnChiMeld(MeldBody(chair, source, tile, {a, b, -1}, -1, 0).Span());
    Check("chow of chair " + std::to_string(chair));
  }
  // The next replacement from the back: the stacks behind the break, the
  // upper tile of a stack first.
  int BackPosition() {
    const int n = server.back++;
    return kBreak - 2 - 2 * (n / 2) + n % 2;
  }
  void Kong(int chair, int source, int32_t tile, std::array<int32_t, 3> hand, int32_t replacement) {
    Claimed(chair, source, tile);
    Remove(chair, {hand[0], hand[1], hand[2]});
    server.held[size_t(chair)] -= 2;
    if (chair == kOwnChair) server.own.push_back(replacement);
    server.melds[size_t(chair)][kKongs].push_back({{hand[0], hand[1], hand[2], tile}, source});
    const int wall = BackPosition();
    server.Write(info);
    scene.OnGangMeld(CMJScene::kMsgGangOnDiscard, MeldBody(chair, source, tile, hand, replacement, wall).Span());
    Check("kong of chair " + std::to_string(chair));
  }
  void Concealed(int chair, int32_t fourth, std::array<int32_t, 3> hand, int32_t replacement) {
    Remove(chair, {hand[0], hand[1], hand[2], fourth});
    server.held[size_t(chair)] -= 3;
    if (chair == kOwnChair) server.own.push_back(replacement);
    server.melds[size_t(chair)][kConcealed].push_back({{hand[0], hand[1], hand[2], fourth}, chair});
    const int wall = BackPosition();
    server.Write(info);
    scene.OnGangMeld(CMJScene::kMsgConcealedGang, MeldBody(chair, chair, fourth, hand, replacement, wall).Span());
    Check("concealed kong of chair " + std::to_string(chair));
  }
  void Added(int chair, int32_t tile, int32_t replacement) {
    Remove(chair, {tile});
    if (chair == kOwnChair) server.own.push_back(replacement);
    server.melds[size_t(chair)][kAdded].push_back({{-1, -1, -1, tile}, chair});
    const int wall = BackPosition();
    server.Write(info);
    scene.OnGangMeld(CMJScene::kMsgAddedGang, MeldBody(chair, chair, tile, {-1, -1, -1}, replacement, wall).Span());
    Check("added kong of chair " + std::to_string(chair));
  }

  // The table a client joining now builds from the hand data.
  void Rebuild() {
    rebuilt.LayoutWall();
    rebuilt.SetWallVisible(1);
    rebuilt.ResetHands();
    rebuilt.ResetDiscards();
    rebuilt.ResetThrownMarks();
    rebuilt.ResetFlowers();
    rebuilt.ComputeWallStart();
    rebuilt.RebuildDiscardsFromInfo();
    rebuilt.RebuildMeldsFromInfo();
    rebuilt.RefillHandsFromInfo(0);
  }

  void Check(const std::string& step) {
    host.Frame(clock, 30);
    SCOPED_TRACE(step);
    for (const std::string& line : scene.log) ADD_FAILURE() << line;
    scene.log.clear();
    Rebuild();
    for (const std::string& line : rebuilt.log) ADD_FAILURE() << "rebuilt: " << line;
    rebuilt.log.clear();
    for (int p = 0; p < kTiles; ++p)
      ASSERT_EQ(scene.GetTileRecord(kAreaWall, 0, p)->bVisible, rebuilt.W(p).bVisible) << "wall " << p;
    for (int c = 0; c < kChairs; ++c) {
      const int v = View(c);
      SCOPED_TRACE("view " + std::to_string(v));
      int standing = 0, rebuilt_standing = 0;
      std::multiset<int32_t> codes, rebuilt_codes;
      for (int i = 0; i < scene.GetHandCapacity(); ++i) {
        const MJTileRecord& a = *scene.GetTileRecord(kAreaHandStanding, v, i);
        const MJTileRecord& b = rebuilt.H(v, i);
        if (a.bVisible && a.bStanding) ++standing, codes.insert(a.nCode);
        if (b.bVisible && b.bStanding) ++rebuilt_standing, rebuilt_codes.insert(b.nCode);
        // The melds lie record for record where the rebuild lays them.
        if ((a.bVisible && !a.bStanding) || (b.bVisible && !b.bStanding)) {
          EXPECT_EQ(a.nCode, b.nCode) << "record " << i;
          EXPECT_EQ(a.bVisible, b.bVisible) << "record " << i;
          EXPECT_EQ(a.bStanding, b.bStanding) << "record " << i;
          EXPECT_EQ(a.nX, b.nX) << "record " << i;
          EXPECT_EQ(a.nY, b.nY) << "record " << i;
          EXPECT_EQ(a.nFace, b.nFace) << "record " << i;
          EXPECT_EQ(a.nDirection, b.nDirection) << "record " << i;
          EXPECT_EQ(a.nMeldKind, b.nMeldKind) << "record " << i;
          EXPECT_EQ(a.nLayer, b.nLayer) << "record " << i;
        }
      }
      EXPECT_EQ(standing, server.held[size_t(c)]);
      EXPECT_EQ(rebuilt_standing, server.held[size_t(c)]);
      if (c == kOwnChair) {
        EXPECT_EQ(codes, std::multiset<int32_t>(server.own.begin(), server.own.end()));
        EXPECT_EQ(rebuilt_codes, codes);
      }
      // The shown discards, and the last throw while it lies enlarged.
      std::vector<int32_t> thrown;
      for (int i = 0; i < 36; ++i) {
        const MJTileRecord& r = *scene.GetTileRecord(kAreaDiscards, v, i);
        if (r.bVisible) thrown.push_back(r.nCode);
        const MJTileRecord& b = rebuilt.D(v, i);
        if (r.bVisible && b.bVisible) {
          EXPECT_EQ(r.nX, b.nX);
          EXPECT_EQ(r.nY, b.nY);
        }
      }
      const MJTileRecord& mark = *scene.GetTileRecord(kAreaThrownMark, v, 0);
      if (mark.bVisible) thrown.push_back(mark.nCode);
      EXPECT_EQ(thrown, server.discards[size_t(c)]);
    }
    // Every shown tile is drawn by its own binding, from the fixed pools.
    auto drawn = [&](int kind, int view, int count) {
      for (int i = 0; i < count; ++i) {
        const MJTileRecord& r = *scene.GetTileRecord(kind, view, i);
        if (!r.bVisible) continue;
        ASSERT_GT(r.nObject, 0) << "kind " << kind << " view " << view << " record " << i;
        EXPECT_EQ(scene.Binding(r.nObject).nCode, r.nCode) << "kind " << kind << " view " << view << " " << i;
        EXPECT_TRUE(scene.Entities().GetEntity(scene.Binding(r.nObject).nEntity)->IsVisible());
      }
    };
    for (int v = 0; v < 4; ++v) {
      drawn(kAreaHandStanding, v, scene.GetHandCapacity());
      drawn(kAreaDiscards, v, 36);
      drawn(kAreaThrownMark, v, 1);
    }
    drawn(kAreaWall, 0, kTiles);
    EXPECT_LE(scene.CountBindingsInUse(), CMJScene::kBindingCount - 1);
    EXPECT_LE(scene.CountControlsInUse(), CMJScene::kTileControlCount);
    ++steps_;
  }

  ServerHand server;
  RecordScene rebuilt;
  std::set<int32_t> free_;
  int steps_ = 0;
};

TEST_P(ScriptedHand, EverySeatMeldsEveryWayWhileTheWallShrinksFromBothEnds) {
  // Per chair: a pong of an honour (its fourth copy added later), a chow of
  // a run, an exposed kong and a concealed kong of a face each.
  auto pong = [](int c, int copy) { return Honour(c + 1, copy); };
  auto kong = [](int c, int copy) { return c < 3 ? Honour(c + 5, copy) : Suit(2, 9, copy); };
  auto concealed = [](int c, int copy) { return Suit(c % 2, 9 - c / 2, copy); };
  auto run = [](int c, int k) { return Suit(c / 2, 1 + 3 * (c % 2) + k, 0); };
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < 4; ++k) Use(pong(c, k)), Use(kong(c, k)), Use(concealed(c, k));
    for (int k = 0; k < 3; ++k) Use(run(c, k));
  }
  // The own hand: its pong pair, its run's upper tiles, two triples, the
  // tile the next chair chows, and three more.
  const int32_t fillers[3] = {Fresh(), Fresh(), Fresh()};
  Deal({pong(0, 0), pong(0, 1), run(0, 1), run(0, 2), kong(0, 0), kong(0, 1), kong(0, 2), concealed(0, 0),
        concealed(0, 1), concealed(0, 2), run(3, 0), fillers[0], fillers[1], fillers[2]});
  Throw(kOwnChair, fillers[0]);

  // Pongs, each of the opposite seat's throw; the turn jumps to the ponger.
  int turn = 3;
  for (int c : {1, 2, 3, 0}) {
    const int source = (c + 2) % kChairs;
    ASSERT_EQ(source, turn);
    DrawFront(turn, pong(c, 2));
    Throw(turn, pong(c, 2));
    Pong(c, source, pong(c, 2), pong(c, 0), pong(c, 1));
    Throw(c, c == kOwnChair ? fillers[1] : Fresh());
    turn = (c + 3) % kChairs;
  }
  // Chows round the table, each of the throw just before.
  ASSERT_EQ(turn, 3);
  DrawFront(turn, Fresh());
  Throw(turn, run(2, 0));
  for (int c : {2, 1, 0, 3}) {
    Chow(c, (c + 1) % kChairs, run(c, 0), run(c, 1), run(c, 2));
    Throw(c, c == 3 ? Fresh() : run((c + 3) % kChairs, 0));
  }
  // Exposed kongs round the table; the own replacement is the tile the next
  // chair kongs.
  turn = 2;
  DrawFront(turn, Fresh());
  Throw(turn, kong(1, 3));
  for (int c : {1, 0, 3, 2}) {
    const int32_t replacement = c == kOwnChair ? kong(3, 3) : -1;
    Kong(c, (c + 1) % kChairs, kong(c, 3), {kong(c, 0), kong(c, 1), kong(c, 2)}, replacement);
    Throw(c, c == 2 ? Fresh() : kong((c + 3) % kChairs, 3));
  }
  // Concealed kongs, then added kongs, each on a drawn tile, in turn.
  for (int c : {1, 0, 3, 2}) {
    DrawFront(c, concealed(c, 3));
    const int32_t replacement = c == kOwnChair ? Fresh() : -1;
    Concealed(c, concealed(c, 3), {concealed(c, 0), concealed(c, 1), concealed(c, 2)}, replacement);
    Throw(c, c == kOwnChair ? replacement : Fresh());
  }
  for (int c : {1, 0, 3, 2}) {
    DrawFront(c, pong(c, 3));
    const int32_t replacement = c == kOwnChair ? Fresh() : -1;
    Added(c, pong(c, 3), replacement);
    Throw(c, c == kOwnChair ? replacement : Fresh());
  }
  // Every seat ends with four groups and one standing tile; the wall lost
  // the deal, fourteen front draws and twelve back draws.
  for (int c = 0; c < kChairs; ++c) EXPECT_EQ(server.held[size_t(c)], 1) << c;
  EXPECT_EQ(server.own, std::vector<int32_t>{fillers[2]});
  int in_wall = 0;
  for (int p = 0; p < kTiles; ++p) in_wall += scene.GetTileRecord(kAreaWall, 0, p)->bVisible;
  EXPECT_EQ(in_wall, kTiles - kDealt - 14 - 12);
  EXPECT_GT(steps_, 60);
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("scripted_" + std::to_string(screen.cx) + ".png");
}

// A wall position a message names outside the wall is logged and hides
// nothing; the draw or kong it came with still happens.
TEST_P(ScriptedHand, WallPositionsOutsideTheWallAreLoggedAndHideNothing) {
  const int32_t own[14] = {0, 9, 18, 1, 10, 19, 2, 11, 20, 3, 12, 21, 4, 13};
  Deal({own, own + 14});
  Throw(kOwnChair, 13);
  auto in_wall = [&] {
    int n = 0;
    for (int p = 0; p < kTiles; ++p) n += scene.GetTileRecord(kAreaWall, 0, p)->bVisible;
    return n;
  };
  const int before = in_wall();
  for (int32_t position : {kTiles, -1, 168, 1 << 30}) {
    scene.log.clear();
    scene.OnTileDrawn(Body(3).Set(0, 3).Set(1, -1).Set(2, position).Span());
    EXPECT_EQ(scene.log.size(), 1u) << position;
    EXPECT_TRUE(scene.GetTileRecord(kAreaHandStanding, View(3), 0)->bVisible) << position;
    scene.OnTileThrown(Body(22).Set(1, 3).Set(21, Fresh()).Span());
    scene.log.clear();
    scene.OnGangMeld(CMJScene::kMsgConcealedGang, MeldBody(3, 3, 80, {81, 82, 83}, -1, position).Span());
    EXPECT_EQ(scene.log.size(), 1u) << position;
    EXPECT_EQ(in_wall(), before) << position;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScriptedHand, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace mj_test
