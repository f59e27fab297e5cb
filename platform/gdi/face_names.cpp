/*
 * Decides which font names can matter to fontconfig and turns a requested name into a key for
 * remembered answers. The constructor collects the installed families, then passes the
 * configuration files to ReadConfigNames, which gathers the texts they mention. Both sets hold
 * names in the form made by Folded, and KeyOf looks names up in that same form. A name found in
 * neither set, and touched by no "contains" rule, gets no key of its own. The sets are a snapshot
 * of one configuration, so a changed configuration needs a new object.
 */
#include "platform/gdi/face_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/core/gbk.h"

namespace gdi {

namespace {

// Past this a file is no font configuration; it is not read.
constexpr off_t kMaxConfigBytes = off_t{4} << 20;

constexpr std::string_view kCommentStart = "<!--", kCommentEnd = "-->";
constexpr std::string_view kCdataStart = "<![CDATA[", kCdataEnd = "]]>";

// XML character data with its references replaced; a reference that is
// not one stays as it stands.
void AppendDecoded(std::string& out, std::string_view text) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  size_t i = 0;
  while (i < text.size()) {
    const size_t amp = text.find('&', i);
    const size_t semi = amp == std::string_view::npos ? amp : text.find(';', amp);
    // With no ampersand, or none closed by a semicolon, the rest is copied unchanged after the
    // loop.
    if (semi == std::string_view::npos) break;
    out.append(text.substr(i, amp - i));
    const std::string_view name = text.substr(amp + 1, semi - amp - 1);
    bool replaced = false;
    for (const auto& [entity, c] : kNamed) {
      if (name == entity) {
        out.push_back(c);
        replaced = true;
      }
    }
    // Eight characters are enough for the highest code point, as "#x10FFFF" or "#1114111".
    if (!replaced && name.size() > 1 && name.size() <= 8 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* end = nullptr;
      const unsigned long c = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
      // The whole of digits must parse and give a value from 1 to 0x10FFFF; "&#65;" becomes "A",
      // while "&#6z;" stays as written.
      if (!digits.empty() && end && *end == '\0' && c > 0 && c < 0x110000) {
        out += Utf32ToUtf8(std::u32string(1, char32_t(c)));
        replaced = true;
      }
    }
    if (!replaced) out.append(text.substr(amp, semi + 1 - amp));
    i = semi + 1;
  }
  out.append(text.substr(i));
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// A test element that looks for a text inside the family name.
bool IsContainsTest(std::string_view tag) {
  // A plain search of the tag's text, so "not_contains" passes as well.
  return tag.substr(0, 4) == "test" && tag.find("compare") != std::string_view::npos &&
         tag.find("contains") != std::string_view::npos;
}

// The copy supplies the terminating NUL that FcStrDowncase needs. Its result is allocated by
// fontconfig and must go back through FcStrFree; if allocation fails, the name is returned
// unchanged.
std::string Downcased(std::string_view name) {
  const std::string text(name);
  FcChar8* low = FcStrDowncase(reinterpret_cast<const FcChar8*>(text.c_str()));
  if (!low) return text;
  std::string out(reinterpret_cast<const char*>(low));
  FcStrFree(low);
  return out;
}

}  // namespace

// A single scan for tags, not a full XML parser. Text from any element is recorded, so mentioned
// may hold words that are no family names; they merely get keys of their own.
void ReadConfigNames(std::string_view xml, ConfigNames& into) {
  std::string text;  // the character data since the last tag
  bool in_contains_test = false;
  auto flush = [&] {
    const std::string folded = FaceNames::Folded(Trimmed(text));
    text.clear();
    // An empty entry in contained would be found inside every name, so blank text between tags
    // must be dropped here.
    if (folded.empty()) return;
    if (in_contains_test) into.contained.push_back(folded);
    into.mentioned.insert(folded);
  };
  size_t i = 0;
  while (i < xml.size()) {
    const size_t open = xml.find('<', i);
    AppendDecoded(text, xml.substr(i, open == std::string_view::npos ? open : open - i));
    if (open == std::string_view::npos) break;
    const std::string_view rest = xml.substr(open);
    if (rest.starts_with(kCommentStart)) {
      const size_t end = rest.find(kCommentEnd, kCommentStart.size());
      i = end == std::string_view::npos ? xml.size() : open + end + kCommentEnd.size();
      // Comments and CDATA sections do not flush, so "Ari<!-- x -->al" is collected as the one
      // name "Arial".
      continue;
    }
    if (rest.starts_with(kCdataStart)) {
      const size_t end = std::min(rest.find(kCdataEnd, kCdataStart.size()), rest.size());
      text.append(rest.substr(kCdataStart.size(), end - kCdataStart.size()));
      i = end == rest.size() ? xml.size() : open + end + kCdataEnd.size();
      continue;
    }
    // Must come before the flag changes below, because the collected text belongs to the state
    // before this tag.
    flush();
    const size_t close = rest.find('>');
    const std::string_view tag = rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    // The flag stays set through inner tags such as string until the closing test tag. A
    // self-closing test has no content, so it must not set it.
    if (IsContainsTest(tag) && !tag.ends_with("/")) in_contains_test = true;
    if (tag.starts_with("/test")) in_contains_test = false;
    i = close == std::string_view::npos ? xml.size() : open + close + 1;
  }
  flush();
}

std::string FaceNames::Folded(std::string_view name) {
  std::string folded = Downcased(name);
  // "Sim Sun" and "simsun" both become "simsun", in line with fontconfig, which ignores case and
  // blanks when it compares families.
  std::erase(folded, ' ');
  return folded;
}

FaceNames::FaceNames(FcConfig* config) {
  // An empty pattern matches every font, so the list covers all the installed families.
  FcPattern* any = FcPatternCreate();
  FcObjectSet* families = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* fonts = FcFontList(config, any, families)) {
    for (int f = 0; f < fonts->nfont; ++f) {
      FcChar8* family = nullptr;
      // A font can carry several family names, for example in different languages, so they are
      // read by index until one is missing. The strings belong to the font set and are copied
      // before it is destroyed.
      for (int n = 0; FcPatternGetString(fonts->fonts[f], FC_FAMILY, n, &family) == FcResultMatch; ++n)
        installed_.insert(Folded(reinterpret_cast<const char*>(family)));
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(families);
  FcPatternDestroy(any);

  FcStrList* files = FcConfigGetConfigFiles(config);
  while (const FcChar8* file = files ? FcStrListNext(files) : nullptr) {
    const char* path = reinterpret_cast<const char*>(file);
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxConfigBytes) continue;
    std::ifstream in(path, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadConfigNames(xml, config_);
  }
  if (files) FcStrListDone(files);
}

std::optional<std::string> FaceNames::KeyOf(std::string_view name) const {
  std::string folded = Folded(name);
  // A rule that looks inside names may tell blanks apart: such a name keeps them.
  for (const std::string& inside : config_.contained)
    if (folded.find(inside) != std::string::npos) return Downcased(name);
  // An empty name keeps an empty key, which is distinct from having no key.
  if (folded.empty() || installed_.contains(folded) || config_.mentioned.contains(folded)) return folded;
  return std::nullopt;
}

}  // namespace gdi
