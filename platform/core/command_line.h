// Windows command lines and their arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line as the Windows C runtime does. Arguments are
// separated by blanks and tabs; double quotes group and are removed; inside
// quotes "" is one quote; 2n backslashes before a quote give n backslashes
// and the quote groups, 2n+1 give n backslashes and a literal quote;
// backslashes elsewhere are literal. With `first_is_program` the first
// token is a program name: it runs to the next blank, or, when it starts
// with a quote, to the next quote, with no escapes. GBK double-byte
// characters are taken whole, so a trail byte 0x5C never escapes a quote.
std::vector<std::string> SplitCommandLine(std::string_view line, bool first_is_program);
