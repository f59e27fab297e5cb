// The installed face a font request lands on: fontconfig's best match for
// a family name, in Chinese text or not, at a weight and slant. Answers are
// remembered, the least recently asked going first when too many are kept;
// names that can land nowhere of their own share one answer (face_names.h),
// so a made-up name costs fontconfig nothing after the first.
// Under FontEngineLock(), like all of the font engine.
#pragma once

#include <fontconfig/fontconfig.h>

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace gdi {

struct FaceChoice {
  std::string file;  // empty when fontconfig has no face at all
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;  // the face's own
  int slant = FC_SLANT_ROMAN;
  bool has_cjk = false;
  auto operator<=>(const FaceChoice&) const = default;
};

// Answers kept: more than every name a configuration mentions in the
// styles text asks for, so that going through them costs each one lookup.
inline constexpr size_t kKeptFaceChoices = 4096;

// The face for `name` (UTF-8) at a fontconfig weight; Chinese text that
// the face lacks takes the best face for Chinese instead.
FaceChoice ChooseFace(std::string_view name, bool chinese, int weight, bool italic);

// fontconfig's lookups so far: what the memory above saves.
size_t FaceLookups();

}  // namespace gdi
