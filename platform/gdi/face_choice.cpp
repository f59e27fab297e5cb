#include "platform/gdi/face_choice.h"

#include <memory>
#include <optional>
#include <tuple>

#include "platform/core/lru_map.h"
#include "platform/gdi/face_names.h"

namespace gdi {

namespace {

size_t lookups = 0;

// fontconfig's best face for a family, language, weight and slant.
FaceChoice Match(const std::string& family, bool chinese, int weight, bool italic) {
  ++lookups;
  FaceChoice choice;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (chinese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return choice;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  FcCharSet* charset = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) choice.file = reinterpret_cast<char*>(file);
  if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) choice.family = reinterpret_cast<char*>(fam);
  FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &choice.weight);
  // A regular face that fontconfig would embolden reports the asked weight:
  // it is regular, and we embolden it ourselves.
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) {
    choice.weight = FC_WEIGHT_REGULAR;
  }
  FcPatternGetInteger(match, FC_SLANT, 0, &choice.slant);
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    choice.has_cjk = FcCharSetHasChar(charset, 0x4E2D) != 0;  // 中
  }
  FcPatternDestroy(match);
  return choice;
}

// A remembered answer: the name as fontconfig tells names apart, or none
// for the names that land where every unknown name lands.
using ChoiceKey = std::tuple<std::optional<std::string>, bool, int, bool>;

struct Choices {
  FcConfig* config = nullptr;  // the configuration the names were read from
  std::unique_ptr<FaceNames> names;
  plat::LruMap<ChoiceKey, FaceChoice> kept{kKeptFaceChoices};
};

// The names and answers of the configuration in use; fontconfig takes up a
// new one when the installed fonts change, and then all are read again.
Choices& Current() {
  static Choices choices;
  FcConfig* config = FcConfigGetCurrent();
  if (!choices.names || config != choices.config) {
    choices.config = config;
    choices.names = std::make_unique<FaceNames>(config);
    choices.kept.Clear();
  }
  return choices;
}

}  // namespace

FaceChoice ChooseFace(std::string_view name, bool chinese, int weight, bool italic) {
  Choices& choices = Current();
  const ChoiceKey key{choices.names->KeyOf(name), chinese, weight, italic};
  if (const FaceChoice* kept = choices.kept.Find(key)) return *kept;
  const std::string family(name);
  FaceChoice choice = Match(family, chinese, weight, italic);
  if (chinese && !choice.has_cjk) choice = Match("", true, weight, italic);
  choices.kept.Put(key, choice);
  return choice;
}

size_t FaceLookups() { return lookups; }

}  // namespace gdi
