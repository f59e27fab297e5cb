// Which face names can land anywhere of their own. fontconfig finds a face
// for a name by the installed families and the rules of its configuration,
// comparing family names without regard to case or blanks. A name that no
// installed family carries and no rule mentions lands where every such name
// lands: the font engine asks fontconfig once for all of them, so that a
// peer who writes ten thousand made-up names costs one lookup, not ten
// thousand. Rules are found by what the configuration files say: every
// text in them counts as a name a rule may mention (more than the rules
// test, never less).
#pragma once

#include <fontconfig/fontconfig.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace gdi {

// The names one configuration file mentions: its texts, folded, and the
// texts that rules look for inside family names ("contains" tests).
struct ConfigNames {
  std::unordered_set<std::string> mentioned;
  std::vector<std::string> contained;
};
void ReadConfigNames(std::string_view xml, ConfigNames& into);

class FaceNames {
 public:
  // The installed families and the configuration files of `config`.
  explicit FaceNames(FcConfig* config);

  // A family name as fontconfig compares it: case folded, blanks dropped.
  static std::string Folded(std::string_view name);

  // What the lookup of `name` (UTF-8) may be remembered under: nothing for
  // a name that lands where every unknown name lands.
  std::optional<std::string> KeyOf(std::string_view name) const;

 private:
  std::unordered_set<std::string> installed_;
  ConfigNames config_;
};

}  // namespace gdi
