// One ini file held as its lines, for the profile functions (profile.h).
//
// Reading: "[name]" opens a section; "key = value" is an entry, the key and
// the value trimmed of blanks and the value of one pair of matching quotes;
// lines starting with ';' are comments; entries before the first section
// belong to none. Names compare without regard to ASCII case, stepping over
// GBK double-byte characters. The first of several sections or keys of one
// name is the one read. Values are kept byte for byte.
//
// Writing changes only the lines it must: every other line, its bytes and
// its line ending stay as they were. New lines take the file's line ending
// (CRLF for a new file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ASCII case-insensitive equality of GBK texts.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

class ProfileDocument {
 public:
  static ProfileDocument Parse(std::string_view bytes);
  std::string Serialize() const;

  bool HasSection(std::string_view section) const;
  // The value as read (trimmed, quotes removed); nullopt when missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // Each name once, in file order, spelled as first written.
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The section's entries as "key=value" (trimmed, quotes kept) and its
  // other non-comment lines trimmed; nullopt when there is no such section.
  std::optional<std::vector<std::string>> SectionLines(std::string_view section) const;

  // Each returns true when the text changed.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Every entry of that key in the section that is read.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Every section of that name, with its lines.
  bool DeleteSection(std::string_view section);

 private:
  enum class Kind { kBlank, kComment, kSection, kEntry, kOther };
  struct Line {
    std::string text;    // without its line ending
    std::string ending;  // "\r\n", "\n" or "" for a last line without one
    Kind kind = Kind::kBlank;
    std::string name;    // section name or key, trimmed
    std::string value;   // entry value, trimmed, quotes kept
  };
  // [begin, end) of the lines of the first section of that name, the header
  // included; nullopt when missing.
  struct Range {
    size_t begin;
    size_t end;
  };

  static Line Classify(std::string text, std::string ending, bool first_line);
  std::optional<Range> FindSection(std::string_view section) const;
  size_t SectionEnd(size_t header) const;
  std::string NewLineEnding() const;
  void EndLastLine();

  std::vector<Line> lines_;
};

}  // namespace plat
