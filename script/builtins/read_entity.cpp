// 读取实体 (entity id, then words): their values, in order, as one
// comma-separated text that replaces the value list.
#include <cstdio>
#include <string>

#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "script/builtins/entity_operations.h"

namespace {

// Gives six decimals, so 0.5 becomes 0.500000. snprintf cuts a text longer than the buffer instead
// of overrunning it.
std::string Decimal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

// Gathers all the values before setting the result, so a bad word or a missing child fails the
// call with no partial text returned. 坐标 contributes two fields: id, 坐标, 显示 on a visible entity at
// 10, 20 gives 10,20,TRUE.
uint32_t ReadEntity(BuiltinCall& call, BuiltinEngine engine) {
  const Entity* entity = engine.game.Entities().GetEntity(static_cast<uint32_t>(call.Int(0)));
  if (!entity) return call.Fail(kCallFailed);
  std::string joined;
  auto add = [&joined](const std::string& value) {
    // Works as a separator test because none of the values added below is empty.
    if (!joined.empty()) joined += ',';
    joined += value;
  };
  for (size_t i = 1; i < call.Count(); ++i) {
    if (call.WordIs(i, "坐标")) {
      add(std::to_string(entity->GetX()));
      add(std::to_string(entity->GetY()));
    } else if (call.WordIs(i, "左边")) {
      add(std::to_string(entity->GetLeft()));
    } else if (call.WordIs(i, "右边")) {
      add(std::to_string(entity->GetRight()));
    } else if (call.WordIs(i, "上边")) {
      add(std::to_string(entity->GetTop()));
    } else if (call.WordIs(i, "下边")) {
      add(std::to_string(entity->GetBottom()));
    } else if (call.WordIs(i, "宽度")) {
      add(std::to_string(entity->GetWidth()));
    } else if (call.WordIs(i, "高度")) {
      add(std::to_string(entity->GetHeight()));
    } else if (call.WordIs(i, "显示")) {
      add(entity->IsVisible() ? "TRUE" : "FALSE");
    } else if (call.WordIs(i, "半透明")) {
      add(Decimal(entity->GetDisplayFactor()));
    } else if (call.WordIs(i, "图层")) {
      add(std::to_string(entity->GetDepth()));
    } else if (call.WordIs(i, "角度")) {
      add(Decimal(entity->GetAngle()));
    } else if (call.WordIs(i, "老爸")) {
      const Entity* parent = entity->GetParent();
      // An entity without a parent reads as 0.
      add(std::to_string(parent ? parent->GetId() : 0));
    } else if (call.WordIs(i, "类型")) {
      add(std::to_string(entity->GetType()));
    } else if (call.WordIs(i, "儿子")) {
      // This word takes the child's index from the next value, so there has to be one.
      if (i + 1 >= call.Count()) return call.Fail(kTooFewArguments);
      // The increment steps over the index, which would otherwise be read as the next word.
      const int k = call.Int(++i);
      // A negative index is sorted out before the cast, which would turn -1 into 4294967295.
      const Entity* child = k >= 0 ? entity->GetChild(static_cast<uint32_t>(k)) : nullptr;
      if (!child) return call.Fail(kCallFailed);
      add(std::to_string(child->GetId()));
    } else {
      return call.Fail(kInvalidArgument);
    }
  }
  call.ReturnText(joined);
  return kScriptGoOn;
}
