// 绑定实体 (parent id, child id, then link words) and 解除绑定 (parent id,
// then child ids).
#include <string_view>

#include "engine/core/entity.h"
#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "script/builtins/entity_operations.h"

namespace {

using namespace link_flag;

// What the child follows of its parent.
constexpr uint32_t kFollowPosition = kMove | kZOrder | kRotation;
constexpr uint32_t kFollowStandard = kFollowPosition | kCommit | kFactor | kShowHide;
// Adds size, ownership and clipping to the standard set; kHideWithParent stays outside and needs
// its own word.
constexpr uint32_t kFollowAll = kFollowPosition | kFactor | kShowHide | kSize | kCommit | kOwned | kClip;

struct LinkWord {
  std::string_view word;
  uint32_t flags;
};

constexpr LinkWord kLinkWords[] = {
    {"位置", kFollowPosition}, {"半透明", kFactor},         {"显示", kShowHide},
    {"放缩", kSize},           {"刷新", kCommit},           {"删除", kOwned},
    {"全部", kFollowAll},      {"标准", kFollowStandard},   {"记忆显示", kHideWithParent},
};

}  // namespace

// Gathers the flags first and calls LinkChild once, after all the words are recognised, so a bad
// word fails the call before anything is linked. Words combine by OR: 位置 with 删除 gives kMove,
// kZOrder, kRotation and kOwned.
uint32_t BindEntity(BuiltinCall& call, BuiltinEngine engine) {
  EntityManager& entities = engine.game.Entities();
  Entity* parent = entities.GetEntity(static_cast<uint32_t>(call.Int(0)));
  Entity* child = entities.GetEntity(static_cast<uint32_t>(call.Int(1)));
  if (!parent || !child) return call.Fail(kCallFailed);
  uint32_t flags = 0;
  for (size_t i = 2; i < call.Count(); ++i) {
    const LinkWord* found = nullptr;
    for (const LinkWord& w : kLinkWords) {
      if (call.WordIs(i, w.word)) found = &w;
    }
    if (!found) return call.Fail(kInvalidArgument);
    flags |= found->flags;
  }
  // Two ids alone select the standard set instead of an empty one.
  if (call.Count() <= 2) flags = kFollowStandard;
  entities.LinkChild(parent, child, flags);
  return kScriptGoOn;
}

// Values from index 1 on are child ids, each removed by its own call; the two-value minimum
// guarantees at least one. A parent id of zero is refused before that.
uint32_t UnbindEntity(BuiltinCall& call, BuiltinEngine engine) {
  const uint32_t parent = static_cast<uint32_t>(call.Int(0));
  if (parent == 0) return call.Fail(kCallFailed);
  for (size_t i = 1; i < call.Count(); ++i) {
    engine.game.Entities().RemoveChildEntity(parent, static_cast<uint32_t>(call.Int(i)));
  }
  return kScriptGoOn;
}
