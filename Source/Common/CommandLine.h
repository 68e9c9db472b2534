#pragma once
// Command lines by the Windows quoting rules: the launcher hands scripts one
// command-line text (as the system would) and starts programs from such texts
// without a shell, so both directions must agree with those rules exactly.
//
// Parsing: arguments are separated by spaces and tabs; a double quote toggles
// quoted mode; 2n backslashes before a quote give n backslashes and the quote
// acts; 2n+1 give n backslashes and a literal quote; "" inside quotes is a
// literal quote; other backslashes are literal.
//
// A whole command line begins with the program name, which has a rule of its
// own: a double quote toggles quoted mode and is dropped, a backslash is always
// literal (a folder path may end in one), and a space or tab outside quotes
// ends it. The arguments after it follow the rules above.
#include <string>
#include <vector>

#include "Common/String.h"

namespace Nivra {

// Splits a text of arguments (no program name) into its arguments.
std::vector<String> ParseCommandLine(Text text);
// Splits a whole command line: the program name, then its arguments.
std::vector<String> ParseProgramCommandLine(Text text);
// Joins arguments into one text that ParseCommandLine splits back into them.
String JoinCommandLine(const std::vector<String>& arguments);
// Quotes one argument when it needs it.
String QuoteArgument(Text argument);

}  // namespace Nivra
