// GBK (code page 936) helpers. The program's text is GBK throughout; UTF-8
// appears only where text leaves for the platform's edges (fonts, window
// titles, file names).
#pragma once

#include <string>
#include <string_view>

// True for a byte that starts a GBK double-byte character.
constexpr bool IsGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
inline bool IsDBCSLeadByte(unsigned char b) { return IsGbkLeadByte(b); }

// Length in bytes of the character starting at `text[i]` (1 or 2); a lead
// byte with nothing after it counts as 1.
size_t GbkCharLength(std::string_view text, size_t i);

// The longest prefix of `text` of at most `max_bytes` bytes that does not
// end inside a double-byte character.
size_t GbkCutLength(std::string_view text, size_t max_bytes);

// Conversions. Invalid input bytes become '?' (U+003F) rather than failing,
// so untrusted text always converts.
std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u32string GbkToUtf32(std::string_view gbk);
// `text` holds Unicode characters, up to U+10FFFF.
std::string Utf32ToUtf8(std::u32string_view text);
