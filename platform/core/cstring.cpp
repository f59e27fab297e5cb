/*
 * Edits, searches, compares and formats a byte string held in the one member text_. Work that must
 * respect character borders goes through ForEachChar, which measures each character with
 * GbkCharLength and passes offset and length to a lambda; a length of 1 marks a byte that may be
 * treated as ASCII. Case changes and single-character replacement write into text_ in place, while
 * MakeReverse, Remove and the text form of Replace build a second string and move it in. Indexes
 * out of range are clamped, ignored or answered with NUL or -1. After GetBuffer, ReleaseBuffer has
 * to set the length again.
 */
#include "platform/core/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/gbk.h"

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Calls fn(offset, length) for each character of the text.
template <typename Fn>
void ForEachChar(std::string_view text, Fn fn) {
  for (size_t i = 0; i < text.size();) {
    // The length is measured before fn runs, so fn may overwrite the character in place without
    // upsetting the step. It must not resize the string behind the view, which would leave the
    // view pointing at old storage.
    size_t n = GbkCharLength(text, i);
    // A false answer ends the walk; the forward searches use it to stop at their first hit.
    if (!fn(i, n)) return;
    i += n;
  }
}

}  // namespace

// Reads at most `length` bytes and stops at an earlier NUL, so the source needs no terminator when
// `length` is right. A null text or a length of 0 or less gives an empty string.
CString::CString(const char* text, int length) {
  if (text && length > 0) text_.assign(text, strnlen(text, size_t(length)));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) text_.assign(size_t(repeat), ch);
}

CString& CString::operator=(const char* text) {
  text_ = text ? text : "";
  return *this;
}

CString& CString::operator=(char ch) {
  text_.assign(1, ch);
  return *this;
}

// The index equal to GetLength() also answers NUL, so a loop that runs until NUL ends properly.
char CString::GetAt(int index) const {
  return (index >= 0 && index < GetLength()) ? text_[size_t(index)] : '\0';
}

void CString::SetAt(int index, char ch) {
  if (index >= 0 && index < GetLength()) text_[size_t(index)] = ch;
}

CString& CString::operator+=(const CString& other) {
  text_ += other.text_;
  return *this;
}
CString& CString::operator+=(const char* text) {
  if (text) text_ += text;
  return *this;
}
CString& CString::operator+=(char ch) {
  text_ += ch;
  return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const char* a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(char a, const CString& b) { CString r(a, 1); r += b; return r; }

int CString::Compare(const char* other) const { return std::strcmp(text_.c_str(), other ? other : ""); }

int CString::CompareNoCase(const char* other) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(text_.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(other ? other : "");
  // Letters fold only outside two-byte characters, whose trail bytes may
  // look like letters.
  bool a_trail = false, b_trail = false;
  // The trail flags hold whether the current byte is the second of a pair. A byte that follows a
  // lead byte is compared as it is: C4 41 against C4 61 gives 0x41 - 0x61 = -32, although 41 and
  // 61 alone would fold to the same letter. The !a_trail test keeps a trail byte in the lead-byte
  // range from starting another pair.
  for (;; ++a, ++b) {
    int ca = a_trail ? *a : static_cast<unsigned char>(AsciiLower(char(*a)));
    int cb = b_trail ? *b : static_cast<unsigned char>(AsciiLower(char(*b)));
    if (ca != cb || ca == 0) return ca - cb;
    a_trail = !a_trail && IsGbkLeadByte(*a);
    b_trail = !b_trail && IsGbkLeadByte(*b);
  }
}

// The whole length is passed as the count and cut down to what is left after `first` by the other
// overload.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // `first` is clamped before `count`, because the room left depends on it. For "abcdef", Mid(4,
  // 10) gives first 4 and count 2, so "ef"; a negative `first` starts at 0 with `count` unchanged.
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(std::string_view(text_).substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  // Clamped here as well as in Mid, since the start offset is computed from it: an oversized count
  // would give a negative start, and a negative count a start past the end.
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

// The span is counted in bytes and ends at the first NUL, as strspn works on the C string.
CString CString::SpanIncluding(const char* chars) const {
  return Left(int(std::strspn(text_.c_str(), chars ? chars : "")));
}

CString CString::SpanExcluding(const char* chars) const {
  return Left(int(std::strcspn(text_.c_str(), chars ? chars : "")));
}

CString& CString::MakeUpper() {
  // Overwriting single bytes keeps the size and storage of text_, so the view that ForEachChar
  // walks stays valid.
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 1) text_[i] = AsciiUpper(text_[i]);
    return true;
  });
  return *this;
}

CString& CString::MakeLower() {
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 1) text_[i] = AsciiLower(text_[i]);
    return true;
  });
  return *this;
}

CString& CString::MakeReverse() {
  // Reverse by characters so double-byte characters stay intact.
  std::string out;
  // Each character is put in front of those before it, so 'a', C4 E3, 'b' becomes 'b', C4 E3, 'a'.
  // Reserving the full size first means the inserts only shift bytes and do not reallocate.
  out.reserve(text_.size());
  ForEachChar(text_, [&](size_t i, size_t n) {
    out.insert(0, text_, i, n);
    return true;
  });
  text_ = std::move(out);
  return *this;
}

int CString::Replace(char old_ch, char new_ch) {
  int count = 0;
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 1 && text_[i] == old_ch) {
      text_[i] = new_ch;
      ++count;
    }
    return true;
  });
  return count;
}

int CString::Replace(const char* old_text, const char* new_text) {
  if (!old_text || !*old_text) return 0;
  std::string_view from(old_text);
  std::string_view to(new_text ? new_text : "");
  std::string out;
  int count = 0;
  size_t i = 0;
  while (i < text_.size()) {
    // After a match the scan goes on behind the matched text, and the replacement is not searched
    // again: replacing "aa" by "b" in "aaa" gives "ba" and a count of 1. Without a match it moves
    // one whole character, so a match cannot begin on a trail byte.
    if (text_.compare(i, from.size(), from) == 0) {
      out += to;
      i += from.size();
      ++count;
    } else {
      size_t n = GbkCharLength(text_, i);
      out.append(text_, i, n);
      i += n;
    }
  }
  // text_ stays untouched until here, so both arguments may point into this same string.
  if (count) text_ = std::move(out);
  return count;
}

int CString::Remove(char ch) {
  std::string out;
  int count = 0;
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 1 && text_[i] == ch) {
      ++count;
    } else {
      out.append(text_, i, n);
    }
    return true;
  });
  text_ = std::move(out);
  return count;
}

int CString::Insert(int index, char ch) {
  // A negative index inserts at the front, and one past the end appends.
  index = std::clamp(index, 0, GetLength());
  text_.insert(size_t(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = std::clamp(index, 0, GetLength());
  if (text) text_.insert(size_t(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) {
    // The count is cut to the bytes after `index`, which avoids adding `index` and `count` and so
    // any overflow for a huge count.
    text_.erase(size_t(index), size_t(std::min(count, GetLength() - index)));
  }
  return GetLength();
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

// No walk by characters is needed here: the scan starts on a character border and stops at the
// first non-blank byte, and a GBK lead byte is never a blank.
CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < text_.size() && IsBlank(text_[i])) ++i;
  text_.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  char set[2] = {ch, '\0'};
  return TrimLeft(set);
}

CString& CString::TrimLeft(const char* chars) {
  if (!chars) return *this;
  // strchr also finds the terminator of the set, so without the NUL test an embedded NUL in the
  // text would count as a listed character and be trimmed.
  size_t i = 0;
  while (i < text_.size() && text_[i] != '\0' && std::strchr(chars, text_[i])) ++i;
  text_.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  // Walk by characters: a trail byte that looks like a blank is not one.
  size_t keep = 0;
  // `keep` ends up just behind the last character that is not a blank. For "a b  " it goes 1, then
  // 3, and the resize leaves "a b"; a text of blanks leaves it at 0.
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 2 || !IsBlank(text_[i])) keep = i + n;
    return true;
  });
  text_.resize(keep);
  return *this;
}

CString& CString::TrimRight(char ch) {
  char set[2] = {ch, '\0'};
  return TrimRight(set);
}

CString& CString::TrimRight(const char* chars) {
  if (!chars) return *this;
  size_t keep = 0;
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 2 || text_[i] == '\0' || !std::strchr(chars, text_[i])) keep = i + n;
    return true;
  });
  text_.resize(keep);
  return *this;
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  int found = -1;
  // The walk begins at offset 0 even when `start` is larger, because only from the beginning can
  // lead and trail bytes be told apart. If `start` falls on a trail byte, the first candidate is
  // the next character.
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (i >= size_t(start) && n == 1 && text_[i] == ch) {
      found = int(i);
      return false;
    }
    return true;
  });
  return found;
}

int CString::Find(const char* text, int start) const {
  // Unlike the single-character form, `start` may equal the length here, so an empty needle is
  // found at the very end.
  if (!text || start < 0 || start > GetLength()) return -1;
  std::string_view needle(text);
  int found = -1;
  if (needle.empty()) return start;
  ForEachChar(text_, [&](size_t i, size_t) {
    if (i >= size_t(start) && text_.compare(i, needle.size(), needle) == 0) {
      found = int(i);
      return false;
    }
    return true;
  });
  return found;
}

int CString::ReverseFind(char ch) const {
  int found = -1;
  // Walks forward and keeps the last hit, since a byte seen from the end cannot be classed as lead
  // or trail.
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 1 && text_[i] == ch) found = int(i);
    return true;
  });
  return found;
}

int CString::FindOneOf(const char* chars) const {
  if (!chars) return -1;
  int found = -1;
  ForEachChar(text_, [&](size_t i, size_t n) {
    if (n == 1 && text_[i] != '\0' && std::strchr(chars, text_[i])) {
      found = int(i);
      return false;
    }
    return true;
  });
  return found;
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  CString tail;
  va_list args;
  va_start(args, format);
  // The tail is formatted apart, so arguments may point into this string, and a format that fails
  // appends nothing.
  tail.FormatV(format, args);
  va_end(args);
  text_ += tail.text_;
}

void CString::FormatV(const char* format, va_list args) {
  if (!format) {
    text_.clear();
    return;
  }
  va_list copy;
  // vsnprintf uses up the argument list it is given, so the measuring pass works on a copy and
  // leaves `args` for the real one.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    text_.clear();
    return;
  }
  // One byte extra holds the NUL that vsnprintf writes, and the resize drops it: "%d" with 123
  // measures 3, prints into 4 bytes and keeps 3. Printing into `out` lets arguments point into
  // text_.
  std::string out(size_t(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(size_t(n));
  text_ = std::move(out);
}

char* CString::GetBuffer(int min_length) {
  // Only ever grows the string. GetLength() counts the added NULs until ReleaseBuffer cuts them
  // off, and the pointer is good only until the string is next resized or reassigned.
  if (min_length > GetLength()) text_.resize(size_t(min_length), '\0');
  return text_.data();
}

char* CString::GetBufferSetLength(int length) {
  text_.resize(size_t(std::max(length, 0)), '\0');
  return text_.data();
}

void CString::ReleaseBuffer(int new_length) {
  if (new_length < 0) {
    text_.resize(strnlen(text_.c_str(), text_.size()));
  } else {
    // Capped at the present size, so a length that is too large does not extend the string.
    text_.resize(std::min(size_t(new_length), text_.size()));
  }
}

// Two CStrings are equal only when all their bytes agree, embedded NULs included; the forms taking
// a C string and the ordering operators go through Compare and stop at the first NUL.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
