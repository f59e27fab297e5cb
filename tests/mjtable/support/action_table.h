// The engine-drawn scene seated at a table whose game requests go to the
// stand-in server on loopback with canned answers. One trace shows, in
// order, the voices the own seat plays, the requests it sends and the own
// hand's redraws; every request's record is kept as it went out.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mjrules/rule_flags.h"
#include "mjtable/scene/mj_scene.h"
#include "platform/core/le_bytes.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/loopback_table.h"
#include "tests/mjtable/support/record_scene.h"
#include "tests/mjtable/support/seated_scene.h"
#include "tests/mjtable/support/thrown_tile.h"

namespace mj_test {

struct SentRequest {
  DWORD id = 0;
  std::vector<uint8_t> bytes;
  int32_t At(size_t offset) const { return offset + 4 <= bytes.size() ? Le32(bytes, offset) : INT32_MIN; }
};

class ActionScene : public CMJScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  DWORD GetRuleFlags() override { return MJ_RULE_JOKERS; }
  int GetTileCount() override { return 136; }
  std::string GetGameIniPath() override { return ini_path; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  void PlaySeatSound(int view, const char* name) override {
    trace->push_back("voice " + std::to_string(view) + " " + name);
    CMJScene::PlaySeatSound(view, name);
  }
  void PlayTileVoice(int view, int32_t tile) override {
    trace->push_back("tile voice " + std::to_string(view) + " " + std::to_string(tile));
    CMJScene::PlayTileVoice(view, tile);
  }
  void UpdateHand(int view) override {
    if (view == kMJViewOwn) trace->push_back("hand");
    CMJScene::UpdateHand(view);
  }
  void AppendChat(const char* markup) override { chat.emplace_back(markup); }
  void PauseMs(DWORD) override {}
  void StartTableTimer(uint32_t id, uint32_t ms) override { timers.push_back({id, ms}); }

  std::vector<std::string>* trace = nullptr;
  std::string ini_path;
  std::vector<std::string> log;
  std::vector<std::string> chat;
  std::vector<std::pair<uint32_t, uint32_t>> timers;
};

class TraceConnection : public TestConnection {
 public:
  BOOL Request(CString& error, DWORD id, LONG& length, const BYTE* body, DWORD& code,
               std::unique_ptr<BYTE[]>& reply, BOOL need_reply) override {
    if (id > mj_request::kLastPlatformRequest) {
      trace->push_back("request " + std::to_string(id));
      sent.push_back({id, std::vector<uint8_t>(body, body + (length > 0 ? length : 0))});
    }
    return TestConnection::Request(error, id, length, body, code, reply, need_reply);
  }
  std::vector<std::string>* trace = nullptr;
  std::vector<SentRequest> sent;
};

// A 32-byte tile answer: the arrived tile, its wall place, the option bits.
inline std::vector<uint8_t> TileAnswer(int32_t tile, int32_t wall, uint32_t options) {
  std::vector<uint8_t> b(mj_request::kTileAnswerBytes, 0);
  StoreLe32(b.data() + mj_request::kAnswerTile, uint32_t(tile));
  StoreLe32(b.data() + mj_request::kAnswerWallIndex, uint32_t(wall));
  StoreLe32(b.data() + mj_request::kAnswerOptions, options);
  return b;
}

class ActionTable : public LoopbackTable {
 protected:
  void SetUp() override {
    LoopbackTable::SetUp();
    // The loopback table's connection is replaced by the tracing one.
    connection.Close();
    trace_connection.trace = &trace;
    ASSERT_NO_FATAL_FAILURE(ConnectLoopback(trace_connection, app, uint16_t(server.port())));
    scene.trace = &trace;
    info.SetWord(18, 15);  // seconds to throw
    info.SetWord(39, 8);   // seconds to claim
    info.SetWord(28, 1);   // chows allowed
    ASSERT_NO_FATAL_FAILURE(StartSeatedScene(scene, app, info, host, SIZE{1024, 768}));
    scene.SetHandRunning();
  }
  void TearDown() override {
    trace_connection.Close();
    LoopbackTable::TearDown();
  }
  // The own hand: `codes` standing from record 1, the drawn slot as given.
  void Deal(std::vector<int32_t> codes, int32_t drawn = kMJNoTile) {
    for (int i = 0; i < CMJSceneBase::kHandCapacity; ++i) {
      MJTileRecord& r = Own(i);
      r.bVisible = r.bStanding = 0;
      r.nMeldKind = kMeldNone;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      MJTileRecord& r = Own(int(i) + 1);
      r.nCode = codes[i];
      r.bVisible = r.bStanding = 1;
      r.nFace = kFaceUp;
    }
    if (drawn != kMJNoTile) {
      Own(0).nCode = drawn;
      Own(0).bVisible = Own(0).bStanding = 1;
    }
    scene.RedrawPart(kRedrawAll);
    trace.clear();
  }
  MJTileRecord& Own(int i) { return *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i); }
  // Standing visible own codes from record `first`.
  std::vector<int32_t> Standing(int first = 1) {
    std::vector<int32_t> codes;
    for (int i = first; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && Own(i).bStanding) codes.push_back(Own(i).nCode);
    return codes;
  }
  // The own laid records' codes in record order.
  std::vector<int32_t> Laid() {
    std::vector<int32_t> codes;
    for (int i = 0; i < scene.GetHandCapacity(); ++i)
      if (Own(i).bVisible && !Own(i).bStanding) codes.push_back(Own(i).nCode);
    return codes;
  }
  // Points the clock at the own seat with a hand running.
  void OwnTurn() { scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 2 * kMJViewOwn); }
  // Another chair's throw as the server tells it, with the own chair's
  // claim options on the tile: the offers come as in play.
  void Discard(int32_t chair, int32_t tile, uint32_t own_options) {
    std::array<uint32_t, 4> options{};
    options[size_t(app.chair)] = own_options;
    scene.OnTileThrown(ThrownTileBody(chair, tile, options));
  }
  const SentRequest* Last(DWORD id) {
    for (auto it = trace_connection.sent.rbegin(); it != trace_connection.sent.rend(); ++it)
      if (it->id == id) return &*it;
    return nullptr;
  }
  // Index of the first trace line equal to `line`, or -1.
  int TraceAt(const std::string& line) const {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i] == line) return int(i);
    return -1;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host.Frame(clock, 30);
  }

  std::vector<std::string> trace;
  TraceConnection trace_connection;
  WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  ActionScene scene;
};

}  // namespace mj_test
