// 操作实体 (entity id, then words each followed by its arguments).
#include <string_view>

#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "script/builtins/entity_operations.h"

namespace {

enum class Word { kPosition, kMove, kShow, kHide, kFactor, kDepth, kDepthBy, kAngle, kRotate, kRotateAbout, kSize, kGrow, kDelete };

struct EntityWord {
  std::string_view word;
  Word what;
  // How many values the word takes after itself, and so how far the loop steps to the next word.
  size_t arguments;
};

constexpr EntityWord kWords[] = {
    {"坐标", Word::kPosition, 2}, {"位移", Word::kMove, 2},    {"显示", Word::kShow, 0},
    {"隐藏", Word::kHide, 0},     {"半透明", Word::kFactor, 1}, {"图层", Word::kDepth, 1},
    {"图层升降", Word::kDepthBy, 1}, {"角度", Word::kAngle, 1}, {"旋转", Word::kRotate, 1},
    {"绕点旋转", Word::kRotateAbout, 3}, {"宽高", Word::kSize, 2}, {"放缩", Word::kGrow, 2},
    {"删除", Word::kDelete, 0},
};

// Null means an unknown word, which the caller turns into kInvalidArgument.
const EntityWord* FindWord(const BuiltinCall& call, size_t i) {
  for (const EntityWord& w : kWords) {
    if (call.WordIs(i, w.word)) return &w;
  }
  return nullptr;
}

}  // namespace

// Applies each word as it is read, so a failure further on leaves the earlier changes in place and
// skips Commit. For id, 坐标, 10, 20, 显示 the index goes from 1 to 4 and then to 5, which ends the
// loop.
uint32_t OperateEntity(BuiltinCall& call, BuiltinEngine engine) {
  EntityManager& entities = engine.game.Entities();
  const uint32_t id = static_cast<uint32_t>(call.Int(0));
  Entity* entity = entities.GetEntity(id);
  if (!entity) return call.Fail(kCallFailed);
  for (size_t i = 1; i < call.Count();) {
    const EntityWord* word = FindWord(call, i);
    if (!word) return call.Fail(kInvalidArgument);
    // Checked before the arguments are read: 坐标 at index 1 needs at least four values in the list.
    if (call.Count() < i + 1 + word->arguments) return call.Fail(kTooFewArguments);
    const size_t a = i + 1;
    switch (word->what) {
      case Word::kPosition: entity->SetPosition(call.Int(a), call.Int(a + 1)); break;
      case Word::kMove: entity->MoveBy(call.Int(a), call.Int(a + 1)); break;
      case Word::kShow: entity->Show(); break;
      case Word::kHide: entity->Hide(); break;
      case Word::kFactor: entity->SetDisplayFactor(call.Double(a)); break;
      case Word::kDepth: entity->SetDepth(call.Int(a)); break;
      case Word::kDepthBy: entity->AddDepth(call.Int(a)); break;
      case Word::kAngle: entity->SetAngle(call.Double(a)); break;
      case Word::kRotate: entity->RotateBy(call.Double(a)); break;
      // Takes the point's x and y, then the angle; the entity is passed as the one to turn.
      case Word::kRotateAbout: entity->RotateChildAbout(entity, call.Int(a), call.Int(a + 1), call.Double(a + 2)); break;
      case Word::kSize: entity->SetSize(call.Int(a), call.Int(a + 1)); break;
      case Word::kGrow: entity->Grow(call.Int(a), call.Int(a + 1)); break;
      case Word::kDelete:
        // Nothing after it: the entity is gone.
        entities.DeleteEntity(id);
        // Leaves without Commit too, since entity no longer points to a live object.
        return kScriptGoOn;
    }
    i = a + word->arguments;
  }
  // One commit covers all the words of the call.
  entity->Commit();
  return kScriptGoOn;
}
