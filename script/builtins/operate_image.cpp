// 操作图片 (image entity id, word, arguments).
#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "engine/kinds/image_entity.h"
#include "script/builtins/entity_operations.h"
#include "script/builtins/image_frames.h"

namespace {

// Frame-animation modes of the play word.
constexpr int32_t kPlayRounds = 0;   // 轮数
constexpr int32_t kPlayFrames = 1;   // 帧数
constexpr int32_t kPlayTime = 2;     // 时间
constexpr int kPlayForever = -1;

}  // namespace

uint32_t OperateImage(BuiltinCall& call, BuiltinEngine engine) {
  Entity* entity = engine.game.Entities().GetEntity(static_cast<uint32_t>(call.Int(0)));
  if (!entity || entity->GetType() != entity_type::kImage) return call.Fail(kCallFailed);
  auto* image = static_cast<ImageEntity*>(entity);
  if (call.WordIs(1, "切帧")) {
    image->SelectFrame(image->GetFrameIndex() + static_cast<uint32_t>(call.IntOr(2, 1)));
  } else if (call.WordIs(1, "跳帧")) {
    image->SelectFrame(static_cast<uint32_t>(call.IntOr(2, 1)));
  } else if (call.WordIs(1, "载入")) {
    if (call.Count() < 3) return call.Fail(kTooFewArguments);
    const ImageRef frame = ImageRefByName(call.Text(2), call.IntOr(3, 0));
    image->SetImageVirtual(frame.imageId, frame.sourceX, frame.sourceY, frame.width, frame.height, 0,
                           kScriptKeyColour);
    image->Commit();
  } else if (call.WordIs(1, "背景色")) {
    if (call.Count() < 3) return call.Fail(kTooFewArguments);
    image->SetDrawValue(call.Colour(2));
    image->Commit();
  } else if (call.WordIs(1, "播放")) {
    int32_t mode = kPlayRounds;
    int count = kPlayForever;
    if (call.Count() >= 4) {
      if (call.WordIs(2, "时间")) {
        mode = kPlayTime;
        count = call.Int(3);
      } else if (call.WordIs(2, "帧数")) {
        mode = kPlayFrames;
        count = call.Int(3);
      } else if (call.WordIs(2, "轮数")) {
        count = call.Int(3);
      }
    }
    engine.game.AddFrameAnimApply(image, mode, static_cast<uint32_t>(count), 0, 0, 0, nullptr, 0);
  } else {
    // Not a word of this function: the call goes on to the other tables
    // and the scripts, and ends as an unsupported function.
    return kScriptNotHandled;
  }
  return kScriptGoOn;
}
