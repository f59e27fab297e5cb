// 创建平面, 创建图片: new entities off-screen, hidden, with an empty name.
#include "engine/core/game_base.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "script/builtins/builtin_call.h"
#include "script/builtins/function_tables.h"

namespace {

constexpr int32_t kOffScreen = -100000;
constexpr int kDefaultLayer = 4;
// Full red and full blue, so the value is the same whichever of the two sits in the low byte.
constexpr uint32_t kMagenta = 0xFF00FF;  // default back colour and image key colour

}  // namespace

// 创建平面 reads width, height, back colour and layer; 创建图片 reads image name, frame index and layer.
// Either way the new entity's id becomes the result, ready to be the first argument of the entity
// functions. Other names fall through to kScriptNotHandled.
uint32_t CreateFunctions::Call(ScriptInterpreter& interpreter, ScriptRecord& instance) {
  BuiltinCall call(interpreter, instance);
  if (call.Is("创建平面")) {
    if (call.Count() < 2) return call.Fail(kTooFewArguments);
    // Tested by count because the colour is optional: 100, 50 alone makes a 100 by 50 plane with a
    // magenta back.
    uint32_t back = call.Count() > 2 ? call.Colour(2) : kMagenta;
    int layer = call.IntOr(3, kDefaultLayer);
    PlaneEntity* plane =
        engine_.game.CreatePlaneEntity(layer, kOffScreen, kOffScreen, call.Int(0), call.Int(1), back, 0);
    if (!plane) return call.Fail(kCallFailed);
    call.Return(ScriptValue::FromUnsigned(plane->GetId()));
    return kScriptGoOn;
  }
  if (call.Is("创建图片")) {
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    ImageFrame frame = GameBase::GetImageFrameByName(call.Text(0), static_cast<uint32_t>(call.IntOr(1, 0)));
    int layer = call.IntOr(2, kDefaultLayer);
    ImageEntity* image = engine_.game.CreateImageEntityEx(layer, kOffScreen, kOffScreen, frame, 0, kMagenta);
    if (!image) return call.Fail(kCallFailed);
    call.Return(ScriptValue::FromUnsigned(image->GetId()));
    return kScriptGoOn;
  }
  return kScriptNotHandled;
}
