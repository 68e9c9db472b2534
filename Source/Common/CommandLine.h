#pragma once
// Command lines by the Windows quoting rules: the launcher hands scripts one
// command-line text (as the system would) and starts programs from such texts
// without a shell, so both directions must agree with those rules exactly.
//
// Parsing: arguments are separated by spaces and tabs; a double quote toggles
// quoted mode; 2n backslashes before a quote give n backslashes and the quote
// acts; 2n+1 give n backslashes and a literal quote; "" inside quotes is a
// literal quote; other backslashes are literal.
#include <string>
#include <vector>

#include "Common/String.h"

namespace Nivra {

// Splits a command-line text into its arguments.
std::vector<String> ParseCommandLine(Text text);
// Joins arguments into one text that ParseCommandLine splits back into them.
String JoinCommandLine(const std::vector<String>& arguments);
// Quotes one argument when it needs it.
String QuoteArgument(Text argument);

}  // namespace Nivra
