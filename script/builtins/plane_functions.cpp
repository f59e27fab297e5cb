// 贴图 (plane id, image name, frame index, x, y, width, height) and
// 操作平面 (plane id, then words each followed by its arguments).
#include <string_view>

#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "engine/kinds/plane_entity.h"
#include "script/builtins/entity_operations.h"
#include "script/builtins/image_frames.h"

namespace {

// Null for an unknown id and for an entity of another kind alike; the type test is what makes the
// static_cast valid.
PlaneEntity* PlaneOf(BuiltinCall& call, BuiltinEngine engine) {
  Entity* entity = engine.game.Entities().GetEntity(static_cast<uint32_t>(call.Int(0)));
  return entity && entity->GetType() == entity_type::kPlane ? static_cast<PlaneEntity*>(entity) : nullptr;
}

enum class Word { kSize, kBackColour, kBlendColour, kBorder, kText, kImage };

struct PlaneWord {
  std::string_view word;
  Word what;
  size_t arguments;
};

constexpr PlaneWord kWords[] = {
    {"宽高", Word::kSize, 2},   {"底色", Word::kBackColour, 1}, {"背景色", Word::kBlendColour, 1},
    {"边界色", Word::kBorder, 1}, {"文字", Word::kText, 3},     {"贴图", Word::kImage, 4},
};

}  // namespace

uint32_t DrawOnPlane(BuiltinCall& call, BuiltinEngine engine) {
  PlaneEntity* plane = PlaneOf(call, engine);
  if (!plane) return call.Fail(kCallFailed);
  // Each default holds until the list reaches its group; 0 for a size is
  // the plane's own.
  const int index = call.Count() >= 3 ? call.Int(2) : 0;
  // Position and size count only as complete pairs: with four values the single x is ignored, and
  // with six the single width is.
  const bool at = call.Count() >= 5;
  const bool sized = call.Count() >= 7;
  plane->DrawImage(at ? call.Int(3) : 0, at ? call.Int(4) : 0, ImageRefByName(call.Text(1), index),
                   sized ? call.Int(5) : 0, sized ? call.Int(6) : 0, 0.0, 1.0, kScriptKeyColour);
  return kScriptGoOn;
}

// Applies the words in list order, each at once, so a later word acts on what earlier ones left.
// With id, 底色, a colour, 文字, 5, 6 and a text, the index runs 1, 3, 7 and the loop ends.
uint32_t OperatePlane(BuiltinCall& call, BuiltinEngine engine) {
  PlaneEntity* plane = PlaneOf(call, engine);
  if (!plane) return call.Fail(kCallFailed);
  for (size_t i = 1; i < call.Count();) {
    const PlaneWord* word = nullptr;
    for (const PlaneWord& w : kWords) {
      // The search runs on after a match, which changes nothing as long as the table's words stay
      // distinct.
      if (call.WordIs(i, w.word)) word = &w;
    }
    if (!word) return call.Fail(kInvalidArgument);
    // Guards the reads below: 文字 at index 3 needs seven values in the list.
    if (call.Count() < i + 1 + word->arguments) return call.Fail(kTooFewArguments);
    const size_t a = i + 1;
    switch (word->what) {
      case Word::kSize: plane->Resize(call.Int(a), call.Int(a + 1)); break;
      case Word::kBackColour: plane->SetBackColor(call.Colour(a)); break;
      case Word::kBlendColour: plane->SetBlendColor(call.Colour(a)); break;
      case Word::kBorder: plane->DrawBorder(call.Colour(a)); break;
      case Word::kText: plane->DrawText(call.Int(a), call.Int(a + 1), call.Text(a + 2)); break;
      // The order differs from DrawOnPlane: x and y come before the name and index, all four are
      // required, and no size can be given.
      case Word::kImage:
        plane->DrawImage(call.Int(a), call.Int(a + 1), ImageRefByName(call.Text(a + 2), call.Int(a + 3)), 0, 0, 0.0,
                         1.0, kScriptKeyColour);
        break;
    }
    i = a + word->arguments;
  }
  return kScriptGoOn;
}
