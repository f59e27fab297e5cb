/*
 * Splits ini text into a vector of classified lines and joins them again, so a document that was
 * not edited serializes to the bytes it was parsed from. Lookups scan that vector, and edits
 * replace, insert or erase whole lines in it. A line's name and value are derived from its text by
 * Classify, so changed text has to go through Classify again. Sections are not stored as such:
 * FindSection works out an index range on each call, and that range goes stale once lines are
 * inserted or erased.
 */
#include "platform/core/profile_document.h"

#include "platform/core/gbk.h"

namespace plat {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// '\r' is included because Parse leaves a carriage return in the text when no line feed follows it
// directly.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Offset of the first single-byte `c`, stepping over double-byte characters.
size_t FindByte(std::string_view text, char c) {
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

// Takes off one pair only: a value wrapped in two pairs keeps the inner one. The length test keeps
// a lone quote from matching itself.
std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

// Folds ASCII only, so the result does not depend on the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    size_t n = GbkCharLength(a, i);
    if (n != GbkCharLength(b, i)) return false;
    // A GBK trail byte can fall in the range of ASCII letters, so double-byte characters must
    // match exactly. Folding their bytes would make different characters equal.
    if (n == 1 ? AsciiLower(a[i]) != AsciiLower(b[i]) : a.substr(i, 2) != b.substr(i, 2)) return false;
    i += n;
  }
  return true;
}

ProfileDocument::Line ProfileDocument::Classify(std::string text, std::string ending, bool first_line) {
  Line line{std::move(text), std::move(ending), Kind::kBlank, {}, {}};
  // The view points into line.text and not into the parameter, which has been moved from.
  std::string_view content = line.text;
  // The byte order mark is skipped for classification only and stays in the text, so it is written
  // back. Without the skip, a header on the first line would not be recognised.
  if (first_line && content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
  content = Trim(content);
  if (content.empty()) return line;
  // The first character is tested before any '=' is looked for, so ";a=b" is a comment and "[a=b]"
  // a section.
  if (content.front() == ';') {
    line.kind = Kind::kComment;
  } else if (content.front() == '[') {
    content.remove_prefix(1);
    line.kind = Kind::kSection;
    // Without a closing bracket FindByte returns npos and the rest of the line is the name: "[abc"
    // opens "abc". Text after the bracket is ignored.
    line.name = std::string(Trim(content.substr(0, FindByte(content, ']'))));
  } else if (size_t eq = FindByte(content, '='); eq != std::string_view::npos) {
    // The first '=' splits the line: "a = b=c" has the key "a" and the value "b=c".
    line.kind = Kind::kEntry;
    line.name = std::string(Trim(content.substr(0, eq)));
    line.value = std::string(Trim(content.substr(eq + 1)));
  } else {
    line.kind = Kind::kOther;
    line.name = std::string(content);
  }
  return line;
}

// "a=1\r\nb" becomes "a=1" with ending "\r\n" and "b" with an empty ending. A line feed at the
// very end of the file adds no empty line after it.
ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
  ProfileDocument doc;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    size_t end = nl == std::string_view::npos ? bytes.size() : nl;
    // A carriage return belongs to the ending only when a line feed follows. The end > pos test
    // stops an empty line from looking at a byte before its own start.
    size_t text_end = (end > pos && nl != std::string_view::npos && bytes[end - 1] == '\r') ? end - 1 : end;
    std::string text(bytes.substr(pos, text_end - pos));
    std::string ending(bytes.substr(text_end, (nl == std::string_view::npos ? end : end + 1) - text_end));
    doc.lines_.push_back(Classify(std::move(text), std::move(ending), doc.lines_.empty()));
    pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
  }
  return doc;
}

std::string ProfileDocument::Serialize() const {
  std::string out;
  for (const Line& line : lines_) out += line.text + line.ending;
  return out;
}

// The range runs to the next header or the end of the document, so comments and blank lines just
// above the next header count as part of this section.
size_t ProfileDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

std::optional<ProfileDocument::Range> ProfileDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection && ProfileNamesEqual(lines_[i].name, section)) {
      return Range{i, SectionEnd(i)};
    }
  }
  return std::nullopt;
}

bool ProfileDocument::HasSection(std::string_view section) const { return FindSection(section).has_value(); }

// Only the first section of the name is searched. A key that exists just in a later section of the
// same name is not found.
std::optional<std::string> ProfileDocument::Find(std::string_view section, std::string_view key) const {
  auto range = FindSection(section);
  if (!range) return std::nullopt;
  for (size_t i = range->begin + 1; i < range->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kEntry && ProfileNamesEqual(line.name, key)) return Unquote(line.value);
  }
  return std::nullopt;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != Kind::kSection) continue;
    bool seen = false;
    for (const auto& name : names) seen = seen || ProfileNamesEqual(name, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> ProfileDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  auto range = FindSection(section);
  if (!range) return names;
  for (size_t i = range->begin + 1; i < range->end; ++i) {
    if (lines_[i].kind != Kind::kEntry) continue;
    bool seen = false;
    for (const auto& name : names) seen = seen || ProfileNamesEqual(name, lines_[i].name);
    if (!seen) names.push_back(lines_[i].name);
  }
  return names;
}

// Unlike KeyNames this keeps repeated keys, and unlike Find it keeps quotes: k = "v" comes back as
// k="v".
std::optional<std::vector<std::string>> ProfileDocument::SectionLines(std::string_view section) const {
  auto range = FindSection(section);
  if (!range) return std::nullopt;
  std::vector<std::string> out;
  for (size_t i = range->begin + 1; i < range->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::kEntry) out.push_back(line.name + "=" + line.value);
    else if (line.kind == Kind::kOther) out.push_back(line.name);
  }
  return out;
}

// A single CRLF anywhere outweighs all plain line feeds. A document with no line endings at all
// gets CRLF.
std::string ProfileDocument::NewLineEnding() const {
  bool lf = false;
  for (const Line& line : lines_) {
    if (line.ending == "\r\n") return "\r\n";
    lf = lf || line.ending == "\n";
  }
  return lf ? "\n" : "\r\n";
}

// Must run before a line is appended; otherwise Serialize would join the last line "b" and a new
// "[s]" into "b[s]".
void ProfileDocument::EndLastLine() {
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = NewLineEnding();
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::string eol = NewLineEnding();
  auto range = FindSection(section);
  if (!range) {
    EndLastLine();
    // A blank line sets the new section apart, unless the document is empty or already ends in
    // one.
    if (!lines_.empty() && lines_.back().kind != Kind::kBlank) lines_.push_back(Classify("", eol, false));
    lines_.push_back(Classify("[" + std::string(section) + "]", eol, false));
    lines_.push_back(Classify(std::string(key) + "=" + std::string(value), eol, false));
    return true;
  }
  // Moves to just after the last entry seen, so a new key goes above the section's trailing blanks
  // and comments. With the header at 0, entries at 1 and 2 and a blank at 3, it ends as 3.
  size_t insert_at = range->begin + 1;
  for (size_t i = range->begin + 1; i < range->end; ++i) {
    Line& line = lines_[i];
    if (line.kind != Kind::kEntry) continue;
    if (ProfileNamesEqual(line.name, key)) {
      // The key keeps the spelling it has in the file, but blanks around it and the value are
      // lost: "a = 1" set to 1 becomes "a=1" and counts as a change.
      std::string text = line.name + "=" + std::string(value);
      if (text == line.text) return false;
      line = Classify(std::move(text), line.ending, i == 0);
      return true;
    }
    insert_at = i + 1;
  }
  if (insert_at == lines_.size()) EndLastLine();
  else if (lines_[insert_at - 1].ending.empty()) lines_[insert_at - 1].ending = eol;
  lines_.insert(lines_.begin() + std::ptrdiff_t(insert_at),
                Classify(std::string(key) + "=" + std::string(value), eol, false));
  return true;
}

bool ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
  auto range = FindSection(section);
  if (!range) return false;
  bool changed = false;
  // Goes backwards so that an erase does not shift lines still to be visited. It stops before the
  // header, and it removes every duplicate, as a remaining one would otherwise become the value
  // that is read.
  for (size_t i = range->end; i-- > range->begin + 1;) {
    if (lines_[i].kind == Kind::kEntry && ProfileNamesEqual(lines_[i].name, key)) {
      lines_.erase(lines_.begin() + std::ptrdiff_t(i));
      changed = true;
    }
  }
  return changed;
}

bool ProfileDocument::DeleteSection(std::string_view section) {
  bool changed = false;
  // Searches again after each erase because the indices have moved. Each pass removes at least a
  // header, so the loop ends.
  while (auto range = FindSection(section)) {
    lines_.erase(lines_.begin() + std::ptrdiff_t(range->begin), lines_.begin() + std::ptrdiff_t(range->end));
    changed = true;
  }
  return changed;
}

}  // namespace plat
