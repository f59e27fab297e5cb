/*
 * Checks the way of an event from PostEvent to the scene or to a control's handler, and who frees
 * its param on each path. An event without a target goes to OnGameEvent, one with a control id to
 * that control's handler. Posted now it arrives inside the call, while a queued one waits until
 * the queue is processed. Targets are named by id, so an event whose target has gone can be
 * dropped and its param still freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_base.h"
#include "engine/core/input_state.h"
#include "../support/headless_host.h"

namespace {

using enginetest::FakeClock;
using enginetest::HeadlessHost;

// Params that count their frees.
struct Counted {
  // Counts over all params and is set back to 0 in SetUp, so the numbers in a test are running
  // totals.
  static inline int freed = 0;
  static void Release(void* p) {
    ++freed;
    delete static_cast<int*>(p);
  }
};

// A control handler that records what it receives and answers `result`.
struct Recorder : EngineObject {
  Recorder(std::vector<uint32_t>* log, int result) : log(log), result(result) {}
  // The answer decides about the param: 1 leaves it to the engine to free, 0 means the handler has
  // taken it over.
  int HandleEvent(EngineEvent* e) override {
    log->push_back(e->id);
    const int answer = result;
    // The callback may delete this handler: nothing of it is read afterwards.
    if (onEvent) onEvent(*e);
    return answer;
  }
  std::vector<uint32_t>* log;
  int result;
  std::function<void(const EngineEvent&)> onEvent;
};

class Scene : public GameBase {
 public:
  int OnGameEvent(EngineEvent e) override {
    events.push_back(e.id);
    // Posts a further event while the queue is being processed, to show where such a late arrival
    // ends up.
    if (e.id == 500) PostEvent(501, nullptr, 0, kPostQueued);
    return 1;
  }
  std::vector<uint32_t> events;
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Counted::freed = 0;
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(200, 150);
    host.Start();
  }
  EntityManager& M() { return scene.Entities(); }
  Recorder* NewRecorder(int result) {
    auto* r = new Recorder(&received, result);
    // The manager takes ownership and gives the object a control of its own, whose id serves the
    // tests as the event target. The test must not delete the recorder.
    M().AdoptObject(r);
    return r;
  }
  Entity* Tile(int layer = 1) {
    Entity* e = M().CreateEntity(entity_type::kPlain, 0, 50, 50, 10, 10, 0, 1, 1, 1.0);
    e->AttachToRenderer(M().GetRenderSurface(), layer);
    return e;
  }

  FakeClock clock;
  HeadlessHost host;
  Scene scene;
  std::vector<uint32_t> received;
};

TEST_F(EventsTest, QueuedEventsArriveInOrderWithinOnePass) {
  scene.PostEvent(500, nullptr, 0, kPostQueued);
  scene.PostEvent(600, nullptr, 0, kPostQueued);
  scene.ProcessEvents();
  // Event 501 joins the end of the queue behind 600 and is still handled in the same pass.
  EXPECT_EQ(scene.events, (std::vector<uint32_t>{500, 600, 501}));
  // Id 0 stands for no event and is refused.
  EXPECT_EQ(scene.PostEvent(0, nullptr, 0, kPostQueued), 0);
}

TEST_F(EventsTest, TargetedEventsNowOrOnTheNextTick) {
  Recorder* r = NewRecorder(1);
  const uint32_t target = r->GetOwnControlId();
  scene.PostEvent(700, nullptr, target, kPostNow);
  EXPECT_EQ(received, (std::vector<uint32_t>{700}));
  scene.PostEvent(701, nullptr, target, kPostQueued);
  // A queued event has not reached its handler yet; it does so in the tick below.
  EXPECT_EQ(received.size(), 1u);
  host.Tick();
  EXPECT_EQ(received, (std::vector<uint32_t>{700, 701}));
}

TEST_F(EventsTest, ParamsAreFreedOnlyByTheirOwner) {
  Recorder* keeps = NewRecorder(0);
  Recorder* frees = NewRecorder(1);
  int* kept = new int(1);
  scene.PostEvent(1, kept, keeps->GetOwnControlId(), kPostNow, Counted::Release);
  EXPECT_EQ(Counted::freed, 0);
  delete kept;  // the handler that answered 0 owns it now
  scene.PostEvent(1, new int(2), frees->GetOwnControlId(), kPostNow, Counted::Release);
  EXPECT_EQ(Counted::freed, 1);

  // An action entry's own param is lent to every event raised from it.
  static int shared = 7;
  Control* control = frees->GetControl();
  control->SetEventAction(control_event::kOwnAction, 800, frees->GetOwnControlId(), &shared);
  scene.PostEventToControl(control->GetEventAction(control_event::kOwnAction), kPostNow);
  scene.PostEventToControl(control->GetEventAction(control_event::kOwnAction), kPostNow);
  EXPECT_EQ(shared, 7);
  EXPECT_EQ(Counted::freed, 1);

  // An event for a control deleted meanwhile is dropped, and what it owns freed.
  const uint32_t gone = keeps->GetOwnControlId();
  // The event is queued while its control still exists, and the control is deleted before the
  // tick. The handler hears nothing, but the param is freed, which brings the count to 2.
  scene.PostEvent(2, new int(3), gone, kPostQueued, Counted::Release);
  M().DeleteControl(gone);
  const size_t before = received.size();
  host.Tick();
  EXPECT_EQ(received.size(), before);
  EXPECT_EQ(Counted::freed, 2);
  // A post that fails has freed its param as well, so the caller must not free it after a return
  // of 0.
  EXPECT_EQ(scene.PostEvent(3, new int(4), gone, kPostNow, Counted::Release), 0);
  EXPECT_EQ(Counted::freed, 3);

  // An unhandled system callback is logged and its param freed.
  scene.PostEvent(31, new int(5), 0, kPostQueued, Counted::Release);
  host.Tick();
  EXPECT_EQ(Counted::freed, 4);
}

TEST_F(EventsTest, DefaultActionsChangeTheHoveredEntity) {
  Entity* e = Tile();
  Control* control = M().ApplyControl(e->GetId(), 0);
  Recorder* r = NewRecorder(1);
  control->SetEventAction(control_event::kOwnAction, 900, r->GetOwnControlId(), nullptr);
  // Each event needs a new state, because the queue frees it through InputState::Release after the
  // event is handled.
  auto post = [&](uint32_t controlEvent) {
    auto* state = new InputState();
    state->words[InputState::kHoverControl] = int32_t(control->GetId());
    state->words[InputState::kMoveX] = 4;
    state->words[InputState::kMoveY] = -2;
    scene.PostEvent(engine_event::kDefaultActionBase + controlEvent, state, 0, kPostQueued, InputState::Release);
    host.Tick();
  };
  post(control_event::kLeave);
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), 0.8);
  post(control_event::kLeftDown);
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), 0.3);
  post(control_event::kLeftUp);
  EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), 1.0);
  // The click's default action raises the control's own action entry, which sends event 900 on to
  // the recorder.
  post(control_event::kLeftClick);
  EXPECT_EQ(received, (std::vector<uint32_t>{900}));
  post(control_event::kLeftDrag);
  // The drag adds the move in the state to the position: 50 + 4 and 50 - 2.
  EXPECT_EQ(e->GetX(), 54);
  EXPECT_EQ(e->GetY(), 48);
}

TEST_F(EventsTest, DeletionCallbacksFindNothingOnceTheTargetsAreGone) {
  Entity* e = Tile();
  const uint32_t entityId = e->GetId();
  Control* control = M().ApplyControl(entityId, kControlDiesWithEntity);
  Recorder* handler = NewRecorder(1);
  const uint32_t objectId = handler->GetObjectId();
  const uint32_t controlId = control->GetId();
  // The control releases its handler when it is deleted. Deleting the entity therefore takes the
  // control and the object with it, and the four events queued next have lost their targets.
  control->SetHandler(handler);
  // The param carries an id and not a pointer, so a late event looks its target up and finds
  // nothing.
  scene.PostEvent(engine_event::kDeleteEntity, IdParam(entityId), 0, kPostQueued);
  scene.PostEvent(engine_event::kDeleteControl, IdParam(controlId), 0, kPostQueued);
  scene.PostEvent(engine_event::kReleaseObject, IdParam(objectId), 0, kPostQueued);
  scene.PostEvent(700, nullptr, controlId, kPostQueued);
  // Everything goes before the queue runs; under ASan nothing freed is touched.
  M().DeleteEntity(entityId);
  EXPECT_EQ(M().FindObject(objectId), nullptr);
  host.Tick();
  EXPECT_TRUE(received.empty());

  // And deletion through the queue works when the targets are still there.
  Entity* other = Tile();
  const uint32_t otherId = other->GetId();
  scene.PostEvent(engine_event::kDeleteEntity, IdParam(otherId), 0, kPostQueued);
  host.Tick();
  EXPECT_EQ(M().GetEntity(otherId), nullptr);
}

TEST_F(EventsTest, HandlersMayDeleteThemselvesWhileHandling) {
  Recorder* r = NewRecorder(1);
  const uint32_t controlId = r->GetOwnControlId();
  // The id is captured by value because the callback destroys the recorder, and the control with
  // it, while the event is still being handled. The param must be freed once all the same, as the
  // answer was 1.
  r->onEvent = [this, controlId](const EngineEvent&) { M().DeleteControl(controlId); };
  scene.PostEvent(1, new int(9), controlId, kPostNow, Counted::Release);
  EXPECT_EQ(M().GetControl(controlId), nullptr);
  EXPECT_EQ(Counted::freed, 1);
}

TEST_F(EventsTest, EnablingSendsItsEventAtOnce) {
  Recorder* r = NewRecorder(1);
  r->GetControl()->SetEnabled(0);
  r->GetControl()->SetEnabled(1);
  // No tick is run: both events arrive inside SetEnabled, in the order of the calls.
  EXPECT_EQ(received, (std::vector<uint32_t>{engine_event::kDisabled, engine_event::kEnabled}));
}

}  // namespace
