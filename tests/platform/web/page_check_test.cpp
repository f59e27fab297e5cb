/*
 * Hands web::CheckPage pages assembled in memory and checks both outcomes: an outline, or none and
 * a reason in words. A table of cases runs against the default limits, parse time aside, and each
 * refusal is recognised by a fragment of its reason, so a page stopped by a different limit fails.
 * The other tests cap the parser's memory, abandon a parse through the callback, and compare the
 * names listed in the outline.
 */
#include "platform/web/page_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// With a piece that is not empty, times must not be negative: the cast would make it a huge size
// and reserve would throw.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * size_t(times));
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Puts a counter between the two pieces, so ten b tags get the ids 0 to 9. The ids must differ: an
// HTML parser reopens at most three identical formatting elements, and equal tags would give a
// much smaller tree.
std::string Numbered(const std::string& before, int times, const std::string& after) {
  std::string out;
  for (int i = 0; i < times; ++i) out += before + std::to_string(i) + after;
  return out;
}

struct Case {
  const char* name;
  std::string page;
  const char* refused;  // a part of the reason; null: the page passes
};

// Pages as hostile hosts make them, each just past one limit, beside
// pages as advert hosts make them.
std::vector<Case> Cases() {
  // The pages nested far too deep stay smaller than the first one's 1,048,579 bytes: 200,000 tags
  // of 5 bytes make 1,000,000, and 60,000 groups of 15 bytes make 900,000. A chain of 76 divs
  // passes alone, while 300 of them, 22,800 divs, are refused for their sum.
  return {
      {"too many bytes", "<p>" + std::string(size_t(1) << 20, 'x'), "larger than"},
      {"tables nested too deep", Repeat("<table><tr><td>", 11) + "x", "tables nested deeper"},
      {"cells in deep tables", Repeat("<table><tr><td>", 8) + Repeat("<b>a</b> ", 150), "tables would take"},
      {"elements nested too deep", Repeat("<div>", 81) + "x", "nested deeper than 80"},
      {"too many words", Repeat("word ", 30001), "pieces"},
      {"too many characters of CJK text", "<p>" + Repeat("\xE4\xBD\xA0", 60001), "pieces"},
      // Each paragraph reopens every formatting element the first one left
      // open: forty thousand bytes become sixty thousand elements.
      {"misnested formatting", "<p>" + Numbered("<b id=", 10, ">") + "</p>" + Repeat("<p>x</p>", 5100), "pieces"},
      {"many deep chains", Repeat(Repeat("<div>", 76) + "x" + Repeat("</div>", 76), 300), "nesting would take"},
      {"too much style text", "<style>" + Repeat(".a { color: red }\n", 8000) + "</style>", "style text"},
      {"nested far too deep for the parser", Repeat("<div>", 200000), "nested deeper than 80"},
      {"nested far too deep, with the tables' own tags", Repeat("<table><tr><td>", 60000), "nested deeper"},
      {"an advert", "<html><body><table><tr><td><a href='x'><img src='a.png'></a></td><td>" +
                        Repeat("<p>Play mahjong tonight", 200) + "</td></tr></table></body></html>", nullptr},
      {"four nested layout tables", Repeat("<table><tr><td>", 4) + Repeat("<div>a b c</div>", 1000), nullptr},
      {"unclosed list items", "<ul>" + Repeat("<li>item", 3000) + "</ul>", nullptr},
      {"deep but within", Repeat("<div>", 76) + "x", nullptr},
      {"sloppy markup", Repeat("<a href=x><font color=red><b>x</font><br/>y</b><p>z", 400), nullptr},
  };
}

TEST(CheckPage, RefusesPagesBeyondTheLimitsAndPassesOrdinaryOnes) {
  // Each case is about the tree the parser builds, not how long it takes
  // to build it: a sanitizer's build on a busy machine may take longer
  // than the program allows.
  web::PageLimits limits;
  limits.max_parse_ms = 60000;
  for (const Case& c : Cases()) {
    std::string reason;
    std::optional<web::PageOutline> outline = web::CheckPage(c.page, limits, &reason);
    if (c.refused) {
      EXPECT_FALSE(outline) << c.name;
      EXPECT_NE(reason.find(c.refused), std::string::npos) << c.name << ": " << reason;
    } else {
      EXPECT_TRUE(outline) << c.name << ": " << reason;
    }
  }
}

// One page of 110,000 bytes serves all three calls, so only the lowered limit or the callback can
// account for a refusal.
TEST(CheckPage, GivesUpAParseBeyondItsMemoryOrWhenTheCallerLeaves) {
  const std::string page = Repeat("<span class=a>x</span>", 5000);
  web::PageLimits limits;
  limits.max_nodes = 1000000;
  std::string reason;
  EXPECT_TRUE(web::CheckPage(page, limits, &reason)) << reason;
  limits.max_parser_bytes = 64 << 10;
  EXPECT_FALSE(web::CheckPage(page, limits, &reason));
  EXPECT_NE(reason.find("more than 65536 bytes"), std::string::npos) << reason;

  // Lifts the cap of 64 << 10 = 65536 bytes, which would refuse this page before the callback was
  // put to the test.
  limits = {};
  limits.max_nodes = 1000000;
  EXPECT_FALSE(web::CheckPage(page, limits, &reason, [] { return true; }));
  EXPECT_EQ(reason, "left before it was parsed");
}

TEST(CheckPage, ListsThePicturesAndStyleSheetsThePageNames) {
  const std::string page = R"page(<html><head><base href="http://ads.example/x/">
<link rel="StyleSheet" href="site.css"><link rel="icon" href="fav.ico">
<style>@import url("more.css"); /* url(commented.png) */ body { background: url( 'ground.png' ) }</style></head>
<body background="body.jpg"><img src="a.png"><img src="a.png"><img>
<div style="background-image:url(tile.bmp)">x</div></body></html>)page";
  std::string reason;
  std::optional<web::PageOutline> outline = web::CheckPage(page, web::PageLimits{}, &reason);
  ASSERT_TRUE(outline) << reason;
  EXPECT_EQ(outline->base, "http://ads.example/x/");
  // The rel value matches whatever its case, the icon is left out, and an @import counts as a
  // style sheet, not as a picture.
  EXPECT_EQ(outline->style_sheets, (std::vector<std::string>{"site.css", "more.css"}));
  // a.png is named twice but listed once, the img without a src adds nothing, and the url in the
  // CSS comment is skipped. Names stay as written, not joined to the base.
  EXPECT_EQ(outline->images, (std::vector<std::string>{"ground.png", "body.jpg", "a.png", "tile.bmp"}));
}

}  // namespace
