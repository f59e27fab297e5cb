/*
 * Turns the text of a resource file into a ResourceSet. A Reader goes through the text once:
 * NextLine cuts one line into words_, Run picks the parser for the statement, and a block parser
 * then pulls further lines itself up to its `end`. The parsers share words_, so what they need of
 * a line has to be taken before NextLine is called again. The first failure is kept in error_ and
 * makes further NextLine calls return false, which ends nested loops too. ParseResourceText reads
 * into a set of its own and merges it only after a full read, so a refused text leaves `out`
 * alone.
 */
#include "platform/afx/resource_file.h"

#include <charconv>
#include <cstdio>

#include "platform/afx/control_styles.h"
#include "platform/afx/menu_flags.h"
#include "platform/core/gbk.h"

namespace afx {

namespace {

struct NamedStyle {
  std::string_view name;
  DWORD value;
};

// `#name` keeps the spelling and `name` gives the value, so the two cannot drift apart:
// AFX_STYLE(WS_CHILD) becomes {"WS_CHILD", WS_CHILD}.
#define AFX_STYLE(name) {#name, name}
// Searched from the front by StyleValue. A style missing here is refused when a file names it,
// though the file can still give its number. Two names may share a value, since the lookup goes
// from name to value only.
constexpr NamedStyle kStyles[] = {
    AFX_STYLE(WS_OVERLAPPED), AFX_STYLE(WS_POPUP), AFX_STYLE(WS_CHILD), AFX_STYLE(WS_MINIMIZE),
    AFX_STYLE(WS_VISIBLE), AFX_STYLE(WS_DISABLED), AFX_STYLE(WS_CLIPSIBLINGS), AFX_STYLE(WS_CLIPCHILDREN),
    AFX_STYLE(WS_MAXIMIZE), AFX_STYLE(WS_CAPTION), AFX_STYLE(WS_BORDER), AFX_STYLE(WS_DLGFRAME),
    AFX_STYLE(WS_VSCROLL), AFX_STYLE(WS_HSCROLL), AFX_STYLE(WS_SYSMENU), AFX_STYLE(WS_THICKFRAME),
    AFX_STYLE(WS_GROUP), AFX_STYLE(WS_TABSTOP), AFX_STYLE(WS_MINIMIZEBOX), AFX_STYLE(WS_MAXIMIZEBOX),
    AFX_STYLE(WS_OVERLAPPEDWINDOW), AFX_STYLE(WS_POPUPWINDOW),
    AFX_STYLE(WS_EX_DLGMODALFRAME), AFX_STYLE(WS_EX_TOPMOST), AFX_STYLE(WS_EX_TRANSPARENT),
    AFX_STYLE(WS_EX_TOOLWINDOW), AFX_STYLE(WS_EX_WINDOWEDGE), AFX_STYLE(WS_EX_CLIENTEDGE),
    AFX_STYLE(WS_EX_CONTROLPARENT), AFX_STYLE(WS_EX_STATICEDGE), AFX_STYLE(WS_EX_APPWINDOW), AFX_STYLE(WS_EX_NOACTIVATE),
    AFX_STYLE(DS_3DLOOK), AFX_STYLE(DS_FIXEDSYS), AFX_STYLE(DS_NOFAILCREATE), AFX_STYLE(DS_SETFONT),
    AFX_STYLE(DS_MODALFRAME), AFX_STYLE(DS_SETFOREGROUND), AFX_STYLE(DS_CONTROL), AFX_STYLE(DS_CENTER),
    AFX_STYLE(BS_PUSHBUTTON), AFX_STYLE(BS_DEFPUSHBUTTON), AFX_STYLE(BS_CHECKBOX), AFX_STYLE(BS_AUTOCHECKBOX),
    AFX_STYLE(BS_RADIOBUTTON), AFX_STYLE(BS_3STATE), AFX_STYLE(BS_AUTO3STATE), AFX_STYLE(BS_GROUPBOX),
    AFX_STYLE(BS_AUTORADIOBUTTON), AFX_STYLE(BS_OWNERDRAW), AFX_STYLE(BS_LEFTTEXT), AFX_STYLE(BS_ICON),
    AFX_STYLE(BS_BITMAP), AFX_STYLE(BS_LEFT), AFX_STYLE(BS_RIGHT), AFX_STYLE(BS_CENTER),
    AFX_STYLE(BS_MULTILINE), AFX_STYLE(BS_NOTIFY), AFX_STYLE(BS_FLAT),
    AFX_STYLE(SS_LEFT), AFX_STYLE(SS_CENTER), AFX_STYLE(SS_RIGHT), AFX_STYLE(SS_ICON), AFX_STYLE(SS_BLACKRECT),
    AFX_STYLE(SS_GRAYRECT), AFX_STYLE(SS_WHITERECT), AFX_STYLE(SS_BLACKFRAME), AFX_STYLE(SS_SIMPLE),
    AFX_STYLE(SS_LEFTNOWORDWRAP), AFX_STYLE(SS_OWNERDRAW), AFX_STYLE(SS_BITMAP), AFX_STYLE(SS_ETCHEDHORZ),
    AFX_STYLE(SS_ETCHEDVERT), AFX_STYLE(SS_ETCHEDFRAME), AFX_STYLE(SS_NOPREFIX), AFX_STYLE(SS_NOTIFY),
    AFX_STYLE(SS_CENTERIMAGE), AFX_STYLE(SS_REALSIZEIMAGE), AFX_STYLE(SS_SUNKEN),
    AFX_STYLE(ES_LEFT), AFX_STYLE(ES_CENTER), AFX_STYLE(ES_RIGHT), AFX_STYLE(ES_MULTILINE),
    AFX_STYLE(ES_UPPERCASE), AFX_STYLE(ES_LOWERCASE), AFX_STYLE(ES_PASSWORD), AFX_STYLE(ES_AUTOVSCROLL),
    AFX_STYLE(ES_AUTOHSCROLL), AFX_STYLE(ES_NOHIDESEL), AFX_STYLE(ES_READONLY), AFX_STYLE(ES_WANTRETURN),
    AFX_STYLE(ES_NUMBER), AFX_STYLE(ES_SAVESEL), AFX_STYLE(ES_SUNKEN),
    AFX_STYLE(CBS_SIMPLE), AFX_STYLE(CBS_DROPDOWN), AFX_STYLE(CBS_DROPDOWNLIST), AFX_STYLE(CBS_AUTOHSCROLL),
    AFX_STYLE(CBS_SORT), AFX_STYLE(CBS_HASSTRINGS),
    AFX_STYLE(LVS_ICON), AFX_STYLE(LVS_REPORT), AFX_STYLE(LVS_SMALLICON), AFX_STYLE(LVS_LIST),
    AFX_STYLE(LVS_SINGLESEL), AFX_STYLE(LVS_SHOWSELALWAYS), AFX_STYLE(LVS_NOSORTHEADER),
    AFX_STYLE(LVS_NOCOLUMNHEADER), AFX_STYLE(LVS_OWNERDRAWFIXED),
    AFX_STYLE(HDS_BUTTONS), AFX_STYLE(HDS_FULLDRAG),
};
#undef AFX_STYLE

// Dialog compares a control's class with these exactly, upper and lower case included, and refuses
// the file on another class.
constexpr std::string_view kKnownClasses[] = {"Button", "Static", "Edit", "ComboBox", "SysListView32",
                                              "SysHeader32", "RichEdit20A", "AfxWnd"};

// One line cut into words; texts keep their quotes off and escapes undone.
struct Token {
  std::string text;
  // Tells the keyword end from the text "end": Is, Number and Styles turn down quoted words, while
  // Text accepts nothing else.
  bool quoted = false;
};

// Good for one Run, as the position, line number and error are not reset. It keeps views of the
// text, name and folder, so those must outlive it.
class Reader {
 public:
  Reader(std::string_view text, std::string_view name, std::string_view folder)
      : text_(text), name_(name), folder_(folder) {}

  bool Run(ResourceSet& out);
  const std::string& error() const { return error_; }

 private:
  bool NextLine();  // fills words_; false at the end or on an error
  // Keeps the first message only, so outer parsers may call it again while unwinding: a bad escape
  // inside a dialog also brings Dialog to "dialog without end", yet the escape is what gets
  // reported. Returns false so that a caller can fail in one statement.
  bool Fail(const char* why) {
    if (error_.empty()) {
      char line[32];
      std::snprintf(line, sizeof line, ":%d: ", line_number_);
      error_ = std::string(name_) + line + why;
    }
    return false;
  }
  // Both limits are inclusive, and `value` is written only on success.
  bool Number(size_t index, long long low, long long high, long long* value);
  bool Styles(size_t index, DWORD* value);
  bool Text(size_t index, std::string* value);
  // An index past the end of the line is simply no match, so optional words can be tested without
  // a size check.
  bool Is(size_t index, std::string_view word) const {
    return index < words_.size() && !words_[index].quoted && words_[index].text == word;
  }
  // The limits include the keyword itself: a lone `separator` counts as 1.
  bool Count(size_t low, size_t high) {
    if (words_.size() < low || words_.size() > high) return Fail("wrong number of words");
    return true;
  }

  bool Dialog(ResourceSet& out);
  bool Menu(ResourceSet& out);
  // `total` is shared by the levels of one menu, so the item limit holds for the whole tree and
  // not for a single popup.
  bool MenuItems(std::vector<MenuItemTemplate>& items, int depth, size_t& total);
  bool Toolbar(ResourceSet& out);
  std::string ImagePath(const std::string& file) const;

  std::string_view text_;
  std::string_view name_;
  std::string_view folder_;
  // Start of the next unread line. After a last line without a newline it stands one past the
  // size, which the loop condition in NextLine catches before it is used.
  size_t at_ = 0;
  int line_number_ = 0;
  std::vector<Token> words_;
  std::string error_;
};

bool Reader::NextLine() {
  while (at_ < text_.size() && error_.empty()) {
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at_, end - at_);
    // Moved on before the words are cut, so a `return` from the middle of the line still leaves
    // the position at the next one.
    at_ = end + 1;
    ++line_number_;
    words_.clear();
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      // Counting '\r' as a blank lets files with CRLF line ends read the same as those with LF.
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      // Only a '#' where a word would begin starts a comment; inside quotes or in the middle of a
      // bare word it is an ordinary character.
      if (c == '#') break;
      Token word;
      if (c == '"') {
        word.quoted = true;
        ++i;
        bool closed = false;
        // Bounded by the line, so a text cannot run over a line end; it has to write \n instead.
        while (i < line.size()) {
          char d = line[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          if (d == '\\') {
            // A backslash as the last character leaves `closed` false, so the line is refused as
            // unterminated.
            if (i >= line.size()) break;
            char e = line[i++];
            switch (e) {
              case 'n': d = '\n'; break;
              case 'r': d = '\r'; break;
              case 't': d = '\t'; break;
              case '"': d = '"'; break;
              case '\\': d = '\\'; break;
              default: return Fail("unknown escape in a text");
            }
          }
          // Counts UTF-8 bytes with escapes already undone, before the conversion to GBK: 4096
          // bytes pass and the next one is refused.
          if (word.text.size() >= kMaxTextBytes) return Fail("text too long");
          word.text.push_back(d);
        }
        if (!closed) return Fail("unterminated text");
        // Converted only after quotes and escapes are dealt with. In UTF-8 the bytes of a
        // multi-byte character are all 0x80 or above, but the second byte of a GBK character may
        // equal a backslash and would be mistaken for an escape.
        word.text = Utf8ToGbk(word.text);
      } else {
        // A quote also ends a bare word, so `string 5"x"` gives three words. The first character
        // is known to be neither blank nor quote, so at least one is taken and the outer loop
        // moves on.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"') {
          word.text.push_back(line[i++]);
        }
      }
      words_.push_back(std::move(word));
    }
    // Blank and comment-only lines yield no words and are passed over, though they still count in
    // line_number_.
    if (!words_.empty()) return true;
  }
  return false;
}

// Takes decimal or 0x hexadecimal with an optional minus in front: "-0x10" sets `negative`,
// switches to base 16, reads 16 and ends as -16.
bool Reader::Number(size_t index, long long low, long long high, long long* value) {
  if (index >= words_.size() || words_[index].quoted) return Fail("a number is missing");
  const std::string& s = words_[index].text;
  long long v = 0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  bool negative = false;
  if (first != last && *first == '-') {
    negative = true;
    ++first;
  }
  int base = 10;
  // Needs a digit after the prefix. A bare "0x" stays decimal, stops at the 'x' and is refused
  // below.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    base = 16;
    first += 2;
  }
  auto [end, err] = std::from_chars(first, last, v, base);
  // `end` must reach the end of the word, so "12px" is refused, and a value too big for long long
  // comes back as an error instead of wrapping.
  if (err != std::errc() || end != last || first == last) return Fail("not a number");
  if (negative) v = -v;
  if (v < low || v > high) return Fail("number out of range");
  *value = v;
  return true;
}

// The list is one word, so there can be no blanks around '|'. The parts are joined by OR: "0x10|3"
// gives 16, then 16|3 = 19. `value` keeps its old content when a part fails.
bool Reader::Styles(size_t index, DWORD* value) {
  if (index >= words_.size() || words_[index].quoted) return Fail("a style is missing");
  std::string_view list = words_[index].text;
  DWORD result = 0;
  while (!list.empty()) {
    size_t bar = list.find('|');
    std::string_view part = list.substr(0, bar);
    list = bar == std::string_view::npos ? std::string_view() : list.substr(bar + 1);
    if (part.empty()) return Fail("empty style name");
    DWORD v = 0;
    if (part[0] >= '0' && part[0] <= '9') {
      // Read wider than a DWORD so that 0x100000000 is seen as too large and not cut down to 0.
      unsigned long long n = 0;
      int base = part.size() > 2 && part[1] == 'x' ? 16 : 10;
      const char* first = part.data() + (base == 16 ? 2 : 0);
      auto [end, err] = std::from_chars(first, part.data() + part.size(), n, base);
      if (err != std::errc() || end != part.data() + part.size() || n > 0xFFFFFFFFull) {
        return Fail("bad style number");
      }
      v = DWORD(n);
    } else if (!StyleValue(part, &v)) {
      return Fail("unknown style name");
    }
    result |= v;
  }
  *value = result;
  return true;
}

bool Reader::Text(size_t index, std::string* value) {
  if (index >= words_.size() || !words_[index].quoted) return Fail("a quoted text is missing");
  *value = words_[index].text;
  return true;
}

// With folder "res", "a.png" becomes "res/a.png" and "/x/a.png" stays as it is. The empty-folder
// test must come first, because back() needs a character to look at.
std::string Reader::ImagePath(const std::string& file) const {
  if (!file.empty() && file[0] == '/') return file;
  if (folder_.empty()) return file;
  std::string path(folder_);
  if (path.back() != '/') path.push_back('/');
  return path + file;
}

// Entered with the `dialog` line in words_. The lines inside may come in any order; a repeated
// `style`, `exstyle` or `font` replaces the earlier one, while controls add up in file order.
bool Reader::Dialog(ResourceSet& out) {
  // dialog <id> <x> <y> <cx> <cy> ["caption"]
  if (!Count(6, 7)) return false;
  DialogTemplate dialog;
  long long id, x, y, cx, cy;
  if (!Number(1, 0, 65535, &id) || !Number(2, -32768, 32767, &x) || !Number(3, -32768, 32767, &y) ||
      !Number(4, 0, 32767, &cx) || !Number(5, 0, 32767, &cy)) {
    return false;
  }
  // Copied out before the loop, which reuses x, y, cx and cy for the controls. The ranges above
  // fit a short, so the casts lose nothing.
  dialog.id = int(id);
  dialog.x = short(x);
  dialog.y = short(y);
  dialog.cx = short(cx);
  dialog.cy = short(cy);
  // Holds only for a dialog without a `style` line; such a line replaces this value and does not
  // add to it.
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  if (words_.size() == 7 && !Text(6, &dialog.caption)) return false;
  while (NextLine()) {
    if (Is(0, "end")) {
      if (!Count(1, 1)) return false;
      // Stored only once `end` is read. A second dialog with the same id in the file replaces the
      // first.
      out.dialogs[dialog.id] = std::move(dialog);
      return true;
    }
    if (Is(0, "style")) {
      if (!Count(2, 2) || !Styles(1, &dialog.style)) return false;
    } else if (Is(0, "exstyle")) {
      if (!Count(2, 2) || !Styles(1, &dialog.ex_style)) return false;
    } else if (Is(0, "font")) {
      long long points;
      if (!Count(3, 3) || !Number(1, 1, 72, &points) || !Text(2, &dialog.face)) return false;
      // Measured in bytes after the conversion to GBK, so at most 31 bytes pass.
      if (dialog.face.empty() || dialog.face.size() >= 32) return Fail("bad font face");
      dialog.point_size = int(points);
    } else if (Is(0, "control")) {
      // control <id> <class> "text" x y cx cy [styles] [exstyle <styles>]
      if (!Count(8, 11)) return false;
      if (dialog.items.size() >= kMaxDialogItems) return Fail("too many controls");
      DialogItemTemplate item;
      long long cid;
      // Unlike the ids of dialogs and menus, a control's id may be -1.
      if (!Number(1, -1, 65535, &cid)) return false;
      if (words_[2].quoted) return Fail("a class name is missing");
      item.class_name = words_[2].text;
      bool known = false;
      for (auto k : kKnownClasses) known = known || k == item.class_name;
      if (!known) return Fail("unknown control class");
      if (!Text(3, &item.text)) return false;
      if (!Number(4, -32768, 32767, &x) || !Number(5, -32768, 32767, &y) || !Number(6, 0, 32767, &cx) ||
          !Number(7, 0, 32767, &cy)) {
        return false;
      }
      // Traced for `control 1 Button "OK" 5 5 40 14 WS_TABSTOP exstyle WS_EX_TOPMOST`, 11 words:
      // word 8 is a style list, so `next` becomes 9; there stands `exstyle`, and 9 + 2 = 11
      // confirms that exactly one list follows.
      size_t next = 8;
      if (next < words_.size() && !Is(next, "exstyle")) {
        if (!Styles(next, &item.style)) return false;
        ++next;
      }
      if (next < words_.size()) {
        if (!Is(next, "exstyle") || next + 2 != words_.size()) return Fail("unexpected words after a control");
        if (!Styles(next + 1, &item.ex_style)) return false;
      }
      item.id = int(cid);
      item.x = short(x);
      item.y = short(y);
      item.cx = short(cx);
      item.cy = short(cy);
      dialog.items.push_back(std::move(item));
    } else {
      return Fail("unknown word in a dialog");
    }
  }
  // NextLine gives false both at the end of the text and after an error; in the second case Fail
  // keeps the earlier message.
  return Fail("dialog without end");
}

// Reads the lines of one level up to its own `end` and calls itself for a popup's children. Menu
// starts it at depth 1, and the depth limit also bounds the recursion on the stack.
bool Reader::MenuItems(std::vector<MenuItemTemplate>& items, int depth, size_t& total) {
  if (depth > kMaxMenuDepth) return Fail("menus nested too deep");
  while (NextLine()) {
    if (Is(0, "end")) return Count(1, 1);
    // Separators and popups count as well as items; `end` is dealt with above and does not.
    if (++total > kMaxMenuItems) return Fail("too many menu items");
    MenuItemTemplate item;
    // Index of the first option word. 0 means that no options are allowed and switches off the
    // loop below, which would otherwise take the word `separator` itself for an option.
    size_t options = 0;
    if (Is(0, "separator")) {
      if (!Count(1, 1)) return false;
      item.flags = MF_SEPARATOR;
    } else if (Is(0, "popup")) {
      if (!Count(2, 4) || !Text(1, &item.text)) return false;
      item.flags = MF_POPUP;
      options = 2;
    } else if (Is(0, "item")) {
      long long id;
      if (!Count(3, 5) || !Number(1, 0, 65535, &id) || !Text(2, &item.text)) return false;
      item.id = UINT(id);
      options = 3;
    } else {
      return Fail("unknown word in a menu");
    }
    for (size_t i = options; options && i < words_.size(); ++i) {
      if (Is(i, "checked")) {
        item.flags |= MF_CHECKED;
      } else if (Is(i, "grayed")) {
        item.flags |= MF_GRAYED;
      } else {
        return Fail("unknown menu item option");
      }
    }
    if (item.flags & MF_POPUP) {
      // Must follow the option loop, because reading the children overwrites words_.
      if (!MenuItems(item.children, depth + 1, total)) return false;
    }
    items.push_back(std::move(item));
  }
  return Fail("menu without end");
}

// The item count starts afresh for each menu, and the menu is stored only when its outermost `end`
// was found.
bool Reader::Menu(ResourceSet& out) {
  long long id;
  if (!Count(2, 2) || !Number(1, 0, 65535, &id)) return false;
  MenuTemplate menu;
  menu.id = int(id);
  size_t total = 0;
  if (!MenuItems(menu.items, 1, total)) return false;
  out.menus[menu.id] = std::move(menu);
  return true;
}

bool Reader::Toolbar(ResourceSet& out) {
  // toolbar <id> <width> <height> "image"
  long long id, width, height;
  ToolbarTemplate bar;
  if (!Count(5, 5) || !Number(1, 0, 65535, &id) || !Number(2, 1, 256, &width) ||
      !Number(3, 1, 256, &height) || !Text(4, &bar.image)) {
    return false;
  }
  bar.id = int(id);
  bar.width = int(width);
  bar.height = int(height);
  // Resolved here, so the stored path no longer depends on where the resource file lies.
  bar.image = ImagePath(bar.image);
  while (NextLine()) {
    if (Is(0, "end")) {
      if (!Count(1, 1)) return false;
      out.toolbars[bar.id] = std::move(bar);
      return true;
    }
    if (bar.buttons.size() >= kMaxMenuItems) return Fail("too many toolbar buttons");
    if (Is(0, "separator")) {
      if (!Count(1, 1)) return false;
      // 0 marks a separator, which is why a button's command id below has to start at 1.
      bar.buttons.push_back(0);
    } else if (Is(0, "button")) {
      long long command;
      if (!Count(2, 2) || !Number(1, 1, 65535, &command)) return false;
      bar.buttons.push_back(UINT(command));
    } else {
      return Fail("unknown word in a toolbar");
    }
  }
  return Fail("toolbar without end");
}

// May leave `out` partly filled on failure, so it should be given a scratch set, as
// ParseResourceText does.
bool Reader::Run(ResourceSet& out) {
  // Checked before any line is read, so this refusal carries line number 0.
  if (text_.size() > kMaxResourceFileBytes) return Fail("file too large");
  while (NextLine()) {
    if (Is(0, "dialog")) {
      if (!Dialog(out)) return false;
    } else if (Is(0, "menu")) {
      if (!Menu(out)) return false;
    } else if (Is(0, "toolbar")) {
      if (!Toolbar(out)) return false;
    } else if (Is(0, "string")) {
      long long id;
      std::string value;
      if (!Count(3, 3) || !Number(1, 0, 65535, &id) || !Text(2, &value)) return false;
      out.strings[UINT(id)] = std::move(value);
    } else if (Is(0, "bitmap") || Is(0, "icon")) {
      long long id;
      std::string file;
      if (!Count(3, 3) || !Number(1, 0, 65535, &id) || !Text(2, &file)) return false;
      // An empty name would otherwise turn into the path of the folder itself.
      if (file.empty()) return Fail("empty file name");
      (Is(0, "bitmap") ? out.bitmaps : out.icons)[int(id)] = ImagePath(file);
    } else {
      return Fail("unknown statement");
    }
  }
  // The loop ends the same way at the end of the text and on a line that could not be cut into
  // words; only error_ tells them apart.
  return error_.empty();
}

}  // namespace

bool StyleValue(std::string_view name, DWORD* value) {
  for (const NamedStyle& s : kStyles) {
    if (s.name == name) {
      *value = s.value;
      return true;
    }
  }
  return false;
}

// An entry with a known id is replaced whole: a dialog read later does not mix its controls with
// those of the earlier one. The values are moved out, so `other` is not to be used afterwards.
void ResourceSet::Merge(ResourceSet&& other) {
  for (auto& [k, v] : other.dialogs) dialogs[k] = std::move(v);
  for (auto& [k, v] : other.menus) menus[k] = std::move(v);
  for (auto& [k, v] : other.strings) strings[k] = std::move(v);
  for (auto& [k, v] : other.bitmaps) bitmaps[k] = std::move(v);
  for (auto& [k, v] : other.icons) icons[k] = std::move(v);
  for (auto& [k, v] : other.toolbars) toolbars[k] = std::move(v);
}

bool ParseResourceText(std::string_view text, std::string_view name, std::string_view folder,
                       ResourceSet& out, std::string* error) {
  ResourceSet read;
  Reader reader(text, name, folder);
  if (!reader.Run(read)) {
    if (error) *error = reader.error();
    return false;
  }
  out.Merge(std::move(read));
  return true;
}

}  // namespace afx
