// Which face a name lands on. Text from a peer may name any font: a name
// the machine lacks and no rule maps costs one fontconfig lookup for all
// such names, while installed families and the names the configuration's
// rules map land where fontconfig puts them, as they always did.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/gbk.h"
#include "platform/gdi/face_choice.h"
#include "platform/gdi/face_names.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_faces.h"

namespace {

// Parses configuration text into a fresh set of names, so nothing carries over between calls.
gdi::ConfigNames Read(const std::string& xml) {
  gdi::ConfigNames names;
  gdi::ReadConfigNames(xml, names);
  return names;
}

TEST(ConfigNames, AreTheTextsOfTheFileFoldedAsFontconfigComparesFamilies) {
  // Folding drops spaces and line breaks and lowers case, so "  Times New Roman" becomes
  // timesnewroman. Entities, numeric references and CDATA have to be decoded first: &#x5B8B; and
  // &#20307; are the two characters of 宋体. Names inside comments do not count.
  const gdi::ConfigNames names = Read(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <!-- <family>Commented Out</family> -->
  <alias binding="same">
    <family>  Times New Roman
    </family>
    <prefer><family>Tinos</family></prefer>
  </alias>
  <match target="pattern">
    <test name="family"><string>AT&amp;T Sans</string></test>
    <test name="family"><string>&#x5B8B;&#20307;</string></test>
    <edit name="family" mode="prepend"><string><![CDATA[Fancy <Name>]]></string></edit>
  </match>
</fontconfig>)");
  const std::string song(reinterpret_cast<const char*>(u8"宋体"));  // configurations are UTF-8
  for (const std::string& name : {std::string("timesnewroman"), std::string("tinos"), std::string("at&tsans"), song,
                                  std::string("fancy<name>")})
    EXPECT_TRUE(names.mentioned.contains(name)) << name;
  EXPECT_FALSE(names.mentioned.contains("commentedout"));
  EXPECT_TRUE(names.contained.empty());
}

TEST(ConfigNames, KeepWhatContainsTestsLookForInsideNames) {
  const gdi::ConfigNames names = Read(R"(<match>
  <test qual="any" name="family" compare="contains"><string>Mono</string></test>
  <test name="family" compare='not_contains'><string>Sans Serif</string></test>
  <test name="family" compare="eq"><string>Plain</string></test>
</match>)");
  // Both contains and not_contains tests are kept, whichever quotes the attribute uses, folded and
  // in file order. An eq test compares whole names, so its text counts only as mentioned.
  EXPECT_EQ(names.contained, (std::vector<std::string>{"mono", "sansserif"}));
  EXPECT_TRUE(names.mentioned.contains("plain"));
}

TEST(ConfigNames, SurviveFilesCutAnywhere) {
  const std::string xml =
      R"(<fontconfig><!-- x --><alias><family>A &amp; B</family><![CDATA[C]]></alias></fontconfig>)";
  // Tries every prefix, from the empty text to the whole file, so the cut falls inside each tag,
  // comment, entity and CDATA mark. Nothing is compared: the point is that the reader returns
  // without running past the end.
  for (size_t cut = 0; cut <= xml.size(); ++cut) Read(xml.substr(0, cut));
}

// fontconfig's own answer, asked directly; Chinese text takes the best
// face for Chinese when the answer lacks it.
std::string FontconfigFile(const std::string& name, bool chinese) {
  // Called for its effect before fontconfig is first used here; the returned value is not needed.
  gdi::FontLibrary();
  FcPattern* pattern = FcPatternCreate();
  // An empty name adds no family at all, leaving language, weight and slant to decide. The
  // fallback at the end relies on this.
  if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  if (chinese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions must come before the match: the first applies the configuration's rules to
  // the pattern, the second fills in the properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  FcCharSet* charset = nullptr;
  bool has_cjk = false;
  // The path belongs to match, so it is copied into a string before match is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
  if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch)
    has_cjk = FcCharSetHasChar(charset, U'中');
  if (match) FcPatternDestroy(match);
  // 中 serves as the probe for Chinese coverage. If the chosen face lacks it, the question is asked
  // again without a family, so that the zh-cn language tag steers the answer.
  return chinese && !has_cjk ? FontconfigFile("", true) : file;
}

gdi::FaceChoice Choose(const std::string& name, bool chinese) {
  // ChooseFace runs under the engine lock. It is taken here and released on return, so callers
  // must not already hold this non-recursive mutex.
  std::lock_guard<std::mutex> hold(gdi::FontEngineLock());
  gdi::FontLibrary();
  return gdi::ChooseFace(name, chinese, FC_WEIGHT_REGULAR, false);
}

TEST(FaceChoice, NamesTheMachineKnowsLandWhereFontconfigPutsThem) {
  // Mixes names in Chinese and English, generic families, and spellings that differ only in case
  // or spaces, such as "helve TICA" and "dejavusans".
  for (const char* name : {"宋体", "SimSun", "黑体", "Arial", "Helvetica", "helve TICA", "Courier New",
                           "Times New Roman", "DejaVu Sans", "dejavusans", "DEJAVU SERIF", "sans-serif", "monospace",
                           "serif", "WenQuanYi Zen Hei", "文泉驿正黑", "System"}) {
    const std::string utf8 = GbkToUtf8(name);  // this file's text is GBK
    for (bool chinese : {false, true}) {
      const gdi::FaceChoice choice = Choose(utf8, chinese);
      EXPECT_EQ(choice.file, FontconfigFile(utf8, chinese)) << utf8 << (chinese ? " in Chinese" : "");
    }
  }
}

TEST(FaceChoice, NamesNobodyHasCostOneLookupForAll) {
  // The first unknown name pays for the shared lookup, so the count is read only after it.
  const gdi::FaceChoice first = Choose("Nobody Has This 0", false);
  // The lambda limits the lock to this one read; holding it any longer would block the Choose
  // calls in the loop.
  const size_t lookups = [] {
    std::lock_guard<std::mutex> hold(gdi::FontEngineLock());
    return gdi::FaceLookups();
  }();
  for (int i = 1; i < 2000; ++i) {
    const std::string name = "Nobody Has This " + std::to_string(i);
    const gdi::FaceChoice choice = Choose(name, false);
    ASSERT_EQ(choice, first) << name;
    // At 500, 1000 and 1500 the shared answer is also compared with fontconfig's own. That
    // question goes to fontconfig directly, so it leaves the lookup count alone.
    if (i % 500 == 0) {
      EXPECT_EQ(choice.file, FontconfigFile(name, false)) << name;
    }
  }
  std::lock_guard<std::mutex> hold(gdi::FontEngineLock());
  EXPECT_EQ(gdi::FaceLookups(), lookups);
}

LOGFONT Log(const char* face, LONG height, LONG weight = FW_NORMAL) {
  // Zeroed first, because strncpy adds no terminator when it fills its limit. Copying at most
  // LF_FACESIZE - 1 bytes leaves the last one zero.
  LOGFONT log{};
  log.lfHeight = height;
  log.lfWeight = weight;
  log.lfCharSet = GB2312_CHARSET;
  std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return log;
}

// A font is made once for every name that lands on its face: a new name
// costs no FreeType size and no glyph drawn again.
TEST(FaceChoice, NamesThatLandOnOneFaceShareOneFont) {
  const auto first = gdi::RealizedFont::For(Log("Nobody Has This A", -13));
  // Compares the font objects themselves: two different unknown names must give the very same one,
  // not just an equal one.
  EXPECT_EQ(gdi::RealizedFont::For(Log("Nobody Has This B", -13)), first);
  const auto song = gdi::RealizedFont::For(Log("宋体", -13));
  // Whether 宋体 lands on the same face as an unknown name depends on the fonts installed, so
  // sharing is demanded only when the families agree.
  if (song->family() == first->family()) {
    EXPECT_EQ(song, first);
  }
  // Height and weight are part of a font's identity. Sharing by face alone would give text of the
  // wrong size or boldness.
  EXPECT_NE(gdi::RealizedFont::For(Log("Nobody Has This B", -14)), first);
  EXPECT_NE(gdi::RealizedFont::For(Log("Nobody Has This B", -13, FW_BOLD)), first);
}

}  // namespace
