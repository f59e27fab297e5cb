// Small text helpers of the engine: case folding, tag values, numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lower-cases A to Z in place; both bytes of a GBK double-byte character
// are left alone, even when the trail byte looks like a capital.
void ToLowerAscii(std::string& text);
void ToLowerAscii(char* text);

// The text between the first and the last double quote; the text itself
// when it holds fewer than two quotes. The view points into `text`.
std::string_view StripQuotes(std::string_view text);

// Appends the comma-separated parts of `text` to `values` and returns the
// list's size. A trailing comma adds no empty last part.
size_t SplitStringToValues(std::string_view text, std::vector<std::string>& values);

// Decimal text to integer as atoi: leading blanks, a sign, digits.
int StrToInt(const char* text);
