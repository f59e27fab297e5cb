// The dice of a new hand: each die rolls through its strip into its face,
// stays a second and goes; when the last one is gone the deal begins.
#include "engine/actions/apply.h"
#include "engine/actions/apply_scheduler.h"
#include "engine/kinds/frame_anim_entity.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int32_t kDieWidth = 106, kDieHeight = 99;
constexpr int32_t kOffScreen = -100;
constexpr int32_t kDiceDepth = 5000;
// The play flags the dice start with: not yet looping, so nothing moves
// before a die's turn in its column comes.
constexpr uint32_t kDicePlayFlags = 4;
// A cleared table stops every step of a roll, whatever its level.
constexpr int kCancelAllLevels = 3;

FrameAnimEntity* AsDie(Entity* target) {
  return target && target->GetType() == entity_type::kFrameAnim ? static_cast<FrameAnimEntity*>(target) : nullptr;
}

// Plays the die's frames up to the time; done when its sequence has ended.
int RollingStep(Entity* target, ApplyTiming&, EntityManager&, uint32_t now) {
  FrameAnimEntity* die = AsDie(target);
  if (!die) return 1;
  if (!die->IsLooping()) die->SetLoop();
  if (die->Step(now) == 0) return 1;
  die->Show();
  die->Commit();
  return 0;
}

// Keeps the stopped die on the table for a second, then hides it.
int HoldingStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  int32_t& interval = timing.word[timing_word::kInterval];
  if (interval < int32_t(CMJScene::kDiceFrameMs) + 40) {
    interval = int32_t(CMJScene::kDiceHoldMs);
    return 0;
  }
  if (target) {
    target->Hide();
    target->Commit();
  }
  return 1;
}
}  // namespace

void CMJScene::CreateDiceEntities() {
  for (int k = 0; k < 2 * kDiceFaces; ++k)
    FrameSequence::Build(&m_diceSequences[size_t(k)], kDiceFrames, GetImageId(kImageDice1 + k), kDieWidth,
                         kDieHeight, kDiceFrameMs);
  for (uint32_t& id : m_dice) {
    FrameAnimEntity* die = CreateFrameAnimEntity(kTileLayer, kOffScreen, kOffScreen, nullptr, 0);
    id = 0;
    if (!die) continue;
    die->SetDepth(kDiceDepth);
    die->SetSize(kDieWidth, kDieHeight);
    die->Hide();
    die->Commit();
    id = die->GetId();
  }
  for (uint32_t& column : m_diceColumns) column = NewEventId();
}

void CMJScene::HideDice() {
  m_bDiceRolling = 0;
  for (uint32_t id : m_dice) {
    QueueCancelApplies(id, kCancelAllLevels, cancel_mode::kDropEvent);
    if (Entity* die = Entities().GetEntity(id)) {
      die->Hide();
      die->Commit();
    }
  }
}

void CMJScene::RollDiceAnimation() {
  HideDice();
  m_bDealShown = true;
  ShowOperationButtonSet(0);
  int32_t values[kDiceCount];
  GetGameInfo()->GetDice(values);
  const RECT rect = GetDiceRect();
  const bool second_pair = values[2] > 0 && values[3] > 0;
  // Which dice roll, from the values the hand data gives.
  bool rolls[kDiceCount] = {};
  int last = -1;
  for (int i = 0; i < kDiceCount; ++i) {
    if (values[i] <= 0 || (i >= 2 && !second_pair)) continue;
    if (values[i] > kDiceFaces) {
      LogLine("错误的游戏数据：骰子点数超出范围");
      continue;
    }
    rolls[i] = Entities().GetEntity(m_dice[i]) != nullptr;
    if (rolls[i]) last = i;
  }
  m_bDiceRolling = 1;
  if (last < 0) {
    // No die to show: the deal need not wait for one.
    AddDelayApply(0, kEventDiceDone, nullptr, 0, 0);
    return;
  }
  for (int i = 0; i < kDiceCount; ++i) {
    if (!rolls[i]) continue;
    auto* die = static_cast<FrameAnimEntity*>(Entities().GetEntity(m_dice[i]));
    const int column = i % 2;
    FrameSequence& faces = m_diceSequences[size_t(column * kDiceFaces + values[i] - 1)];
    die->Play(&faces, 1.0, kDicePlayFlags);
    die->SetPosition(rect.left + kDieWidth / 2 + column * kDieWidth, rect.top + kDieHeight / 2);
    die->Hide();
    die->Commit();
    const uint32_t sequence = m_diceColumns[column];
    AddApplyEx(die->GetId(), MakeApplyTiming(kDiceFrameMs, 0, nullptr, 0), RollingStep, sequence, 0, 0,
               kDefaultCancelLevel);
    const uint32_t done = i == last ? kEventDiceDone : 0;
    AddApplyEx(die->GetId(), MakeApplyTiming(kDiceFrameMs, done, nullptr, 0), HoldingStep, sequence, 0, 0,
               kDefaultCancelLevel);
  }
}
