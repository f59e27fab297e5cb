// Pages for the layout budget, shared by the web tests, the program's
// tests and the benchmarks: hostile ones that pass the page check but
// drive litehtml's layout, style matching or drawing far past any bound
// (each hung the user-interface thread for seconds to hours), and ordinary
// ones that must still be shown.
#pragma once

#include <string>
#include <vector>

namespace layout_pages {

struct Page {
  const char* id;
  std::string html;
};

inline std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Nesting just within the page check's 80.
constexpr int kDeep = 76;

// Each is refused by the layout budget, whatever the view's width.
inline std::vector<Page> Hostile() {
  std::string mixed;
  const char* kinds[] = {"<div style='display:table'>", "<div style='float:left'>a ",
                         "<span style='display:inline-block'>a ", "<div style='position:absolute'>a ",
                         "<div style='display:table-cell'>"};
  for (int i = 0; i < kDeep; ++i) mixed += kinds[i % 5];
  std::string z_indexes;
  for (int i = 0; i < 3000; ++i) z_indexes += "<p style='z-index:" + std::to_string(i) + "'>a</p>";
  return {
      // 38 pairs of a table and its cell, made by style: about 5 KB.
      {"StyleMadeTables",
       Repeat("<div style=\"display:table\"><div style=\"display:table-cell\">", kDeep / 2) + "x"},
      {"TablesFromAStyleSheet",
       "<style>.t{display:table}.c{display:table-cell}</style>" + Repeat("<div class=t><div class=c>", kDeep / 2) +
           "x"},
      {"TableCells", Repeat("<div style=\"display:table-cell\">", kDeep) + "x"},
      {"InlineTables", Repeat("<span style=\"display:inline-table\">", kDeep) + "x"},
      {"Floats", Repeat("<div style=\"float:left\">a ", kDeep) + "x"},
      {"InlineBlocks", Repeat("<span style=\"display:inline-block\">a b ", kDeep) + "x"},
      {"MixedNesting", mixed + "x"},
      {"DescendantSelectors",
       "<style>" + Repeat("div ", 24) + "p{color:red}</style>" + Repeat("<div>", 23) + "<p>x</p>"},
      {"NthChildSiblings",
       "<style>" + Repeat("li:nth-child(3n+1){color:red}", 50) + "</style><ul>" + Repeat("<li>a</li>", 4000) +
           "</ul>"},
      {"SiblingFloats", "<style>i{float:left;width:3px;height:1px}</style>" + Repeat("<i></i>", 3000)},
      {"ZIndexes", "<style>p{position:relative;margin:0}</style>" + z_indexes},
      {"WideColumnSpans",
       "<table><tr>" + Repeat("<td colspan=1000>x</td>", 10) + "</tr>" + Repeat("<tr><td>x</td></tr>", 2000) +
           "</table>"},
  };
}

// Cheap at the advert pane's width, past the budget once the view is wide
// enough for the media query to float its blocks.
inline std::string WideOnlyFloats() {
  return "<style>@media (min-width: 500px) { .f{float:left} }</style>" + Repeat("<div class=f>a ", kDeep) + "x";
}

// An article of sections of text, a picture floated beside it, a table
// and a list, as long as `bytes`.
inline std::string ArticleOf(size_t bytes) {
  std::string article = "<html><head><title>Article</title><style>"
                        "body{font-family:sans-serif;margin:8px} h2{color:#336} .side{float:right;width:80px}"
                        "td{border:1px solid #999;padding:2px} tr:nth-child(odd){background:#eef}"
                        "</style></head><body><h1>Mahjong</h1>";
  for (int section = 0; article.size() < bytes; ++section) {
    article += "<h2>Part " + std::to_string(section) + "</h2><div class=side><img src='p.png' width=60 height=40>"
               "<p>A note beside the text.</p></div>";
    for (int p = 0; p < 4; ++p) article += "<p>" + Repeat("The wall is built and the dice decide the wild tile. ", 8) + "</p>";
    article += "<table>";
    for (int row = 0; row < 12; ++row) {
      article += "<tr>" + Repeat("<td>" + std::to_string(row) + " silver</td>", 5) + "</tr>";
    }
    article += "</table><ol>" + Repeat("<li>A rule of the table</li>", 6) + "</ol>";
  }
  article += Repeat("<table><tr><td>", 3) + "nested" + Repeat("</td></tr></table>", 3) + "</body></html>";
  return article;
}

// A long article a news host may serve.
constexpr size_t kLongArticleBytes = 150 * 1024;

// What a web host serves as adverts and notices, and articles.
inline std::vector<Page> Ordinary() {
  return {
      {"Advert",
       "<html><body style='margin:0'><div style='background:#fc0;padding:4px'><a href='/win'>"
       "<img src='/ad.png' width=200 height=60></a></div><p style='font-size:14px'>Join the spring "
       "tournament: <b>8 tables</b>, <i>prizes</i> every round.</p><div style='display:inline-block;"
       "width:100px'>today</div><div style='float:left;width:40px'>new</div><table><tr><td>1</td><td>2</td>"
       "</tr></table></body></html>"},
      {"Article", ArticleOf(25 * 1024)},
      {"LongArticle", ArticleOf(kLongArticleBytes)},
      {"Notice", "<pre>" + Repeat("The server restarts at midnight for ten minutes.\n", 40) + "</pre>"},
  };
}

// Pages of text that costs far more to draw than to read: one long word
// that turns huge under the pointer, one huge word of many distinct
// letters, and a page of every Hangul syllable at a large size.
inline std::string Alphabets(int letters) {
  std::string word;
  word.reserve(size_t(letters));
  for (int i = 0; i < letters; ++i) word += char('a' + i % 26);
  return word;
}
inline std::string HugeOnHover(int letters) {
  return "<html><body style='margin:0'><style>.w{min-height:400px;background:#f0f;font-size:12px}"
         ".w:hover{font-size:1000px}</style><div class=w>" +
         Alphabets(letters) + "</div></body></html>";
}
inline std::string HugeWord(int letters, int px) {
  const std::string word = Alphabets(letters);
  return "<html><body style='margin:0'><div style='font-size:" + std::to_string(px) + "px'>" + word +
         "</div></body></html>";
}
inline std::string HangulPage(int px) {
  std::string text;
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {  // three bytes of UTF-8 each
    text += char(0xE0 | (c >> 12));
    text += char(0x80 | ((c >> 6) & 0x3F));
    text += char(0x80 | (c & 0x3F));
    if (c % 16 == 0) text += ' ';
  }
  return "<html><head><meta charset=utf-8></head><body style='font-size:" + std::to_string(px) + "px'>" + text +
         "</body></html>";
}

}  // namespace layout_pages
