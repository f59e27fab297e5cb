// The tag grammar of tagged text: <name=value;name=value>, lower-cased.
#include <string>

#include "engine/text/font_object.h"
#include "engine/util/text.h"

namespace {

constexpr size_t kTagBytes = 255;
constexpr int32_t kBoldWeight = 700;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int32_t Number(std::string_view value) { return StrToInt(std::string(value).c_str()); }

}  // namespace

// Reads one bracket's content from a lower-cased copy, so values such as face names arrive
// lower-cased too. Returns 0 at the first part that ApplyTag refuses, upon which Layout draws the
// bracket as ordinary text.
int FontObject::ParseTag(std::string_view tagText) {
  std::string tag(tagText.substr(0, kTagBytes));
  ToLowerAscii(tag);
  size_t i = 0;
  while (i < tag.size() && IsBlank(tag[i])) ++i;
  // Stopping at a colon lets a script tag be known by its first word; the whole tag is then
  // stored.
  size_t end = i;
  while (end < tag.size() && tag[end] != ':' && tag[end] != '>') ++end;
  const std::string_view first = std::string_view(tag).substr(i, end - i);
  if (first == "script") {
    scripts_.push_back(tag);
    scriptIndex_ = 0;
    return 1;
  }
  if (first == "//") return 1;
  size_t at = 0;
  // Walks the parts between semicolons. For "color = 255;size=20" the first name is cut from
  // "color " to "color", the blank after the equals sign is skipped, and ApplyTag gets color with
  // 255 and then size with 20.
  while (at < tag.size()) {
    while (at < tag.size() && (IsBlank(tag[at]) || tag[at] == ';')) ++at;
    if (at >= tag.size()) break;
    size_t nameEnd = at;
    while (nameEnd < tag.size() && tag[nameEnd] != '=' && tag[nameEnd] != '>' && tag[nameEnd] != ';') ++nameEnd;
    std::string_view name = std::string_view(tag).substr(at, nameEnd - at);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    std::string_view value;
    at = nameEnd;
    if (at < tag.size() && tag[at] == '=') {
      ++at;
      while (at < tag.size() && (IsBlank(tag[at]) || tag[at] == '=')) ++at;
      size_t valueEnd = at;
      while (valueEnd < tag.size() && tag[valueEnd] != ';' && tag[valueEnd] != '>') ++valueEnd;
      value = std::string_view(tag).substr(at, valueEnd - at);
      at = valueEnd;
    }
    if (!ApplyTag(name, value)) return 0;
  }
  return 1;
}

// Applies one name and value to the current attributes. Most closing tags restore from start_,
// taken when the text began, not from the tag before: after size=20, size=30 and /size the size is
// the starting one.
int FontObject::ApplyTag(std::string_view name, std::string_view value) {
  FontAttributes& a = attributes_;
  const std::string face(a.face);
  if (name == "color" || name == "c") {
    // One colour is remembered, not a stack: after c=1, c=2 and two /color tags the colour is 1
    // both times.
    savedColour_ = a.colour;
    SetColor(COLORREF(Number(value)));
  } else if (name == "rgb") {
    std::vector<std::string> parts;
    if (SplitStringToValues(value, parts) != 3) return 0;
    savedColour_ = a.colour;
    SetColor(RGB(Number(parts[0]), Number(parts[1]), Number(parts[2])));
  } else if (name == "/color") {
    SetColor(savedColour_);
  } else if (name == "size") {
    SetSize(Number(value));
  } else if (name == "/size") {
    SetSize(start_.size);
  } else if (name == "fontname") {
    SelectFont(a.size, a.weight, StripQuotes(value), 0, 0);
  } else if (name == "/fontname") {
    SelectFont(a.size, a.weight, start_.face, 0, 0);
  } else if (name == "bold") {
    // Size, face and weight tags pass 0 for italic and underline and so switch them off; the
    // underline and italic tags keep each other.
    SelectFont(a.size, value.empty() ? kBoldWeight : Number(value), face, 0, 0);
  } else if (name == "/bold") {
    SelectFont(a.size, start_.weight, face, 0, 0);
  } else if (name == "underline") {
    SelectFont(a.size, a.weight, face, a.italic, 1);
  } else if (name == "/underline") {
    SelectFont(a.size, a.weight, face, a.italic, 0);
  } else if (name == "italic") {
    SelectFont(a.size, a.weight, face, 1, a.underline);
  } else if (name == "/italic") {
    SelectFont(a.size, a.weight, face, 0, a.underline);
  } else if (name == "rowspace") {
    a.rowSpacing = Number(value);
  } else if (name == "/rowspace") {
    a.rowSpacing = start_.rowSpacing;
  } else if (name == "pitch") {
    a.pitch = Number(value);
  } else if (name == "/pitch") {
    a.pitch = start_.pitch;
  } else if (name == "rightmargin") {
    a.rightMargin = Number(value);
  } else if (name == "/rightmargin") {
    a.rightMargin = start_.rightMargin;
  } else if (name == "leftmargin") {
    a.leftMargin = Number(value);
    // Moves the row's start as well, because the drawing pass begins at lineStartX_ and DrawChar
    // draws nothing left of the margin.
    if (lineStartX_ < a.leftMargin) lineStartX_ = a.leftMargin;
  } else if (name == "/leftmargin") {
    a.leftMargin = start_.leftMargin;
  } else if (name == "break") {
    // The pen at the right margin makes Layout call NextRow as soon as the tag is done.
    penX_ = targetWidth_ - a.rightMargin;
  } else {
    return 0;
  }
  return 1;
}
