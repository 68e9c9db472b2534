#include "Common/CommandLine.h"

#include "Common/TextHelpers.h"

namespace Nivra {

std::vector<String> ParseCommandLine(Text text) {
  std::vector<String> arguments;
  Text p = text ? text : u"";
  for (;;) {
    while (*p == u' ' || *p == u'\t') ++p;
    if (*p == 0) break;
    String argument;
    bool quoted = false;
    while (*p && (quoted || (*p != u' ' && *p != u'\t'))) {
      if (*p == u'\\') {
        int32_t backslashes = 0;
        while (*p == u'\\') ++backslashes, ++p;
        if (*p == u'"') {
          for (int32_t i = 0; i < backslashes / 2; ++i) argument.AppendChar(u'\\');
          if (backslashes % 2) {
            argument.AppendChar(u'"');
            ++p;
          }
        } else {
          for (int32_t i = 0; i < backslashes; ++i) argument.AppendChar(u'\\');
        }
      } else if (*p == u'"') {
        if (quoted && p[1] == u'"') {
          argument.AppendChar(u'"');
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        argument.AppendChar(*p++);
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::vector<String> ParseProgramCommandLine(Text text) {
  Text p = text ? text : u"";
  while (*p == u' ' || *p == u'\t') ++p;
  if (*p == 0) return {};
  String program;
  bool quoted = false;
  for (; *p && (quoted || (*p != u' ' && *p != u'\t')); ++p) {
    if (*p == u'"') quoted = !quoted;
    else program.AppendChar(*p);
  }
  std::vector<String> arguments = ParseCommandLine(p);
  arguments.insert(arguments.begin(), program);
  return arguments;
}

String QuoteArgument(Text argument) {
  int32_t length = TextLength(argument);
  bool needsQuotes = length == 0;
  for (int32_t i = 0; i < length; ++i)
    if (argument[i] == u' ' || argument[i] == u'\t' || argument[i] == u'"') needsQuotes = true;
  if (!needsQuotes) return String(argument);
  String quoted(u"\"");
  int32_t backslashes = 0;
  for (int32_t i = 0; i < length; ++i) {
    char16_t ch = argument[i];
    if (ch == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are doubled only where a quote follows them.
    int32_t repeat = ch == u'"' ? backslashes * 2 + 1 : backslashes;
    for (int32_t k = 0; k < repeat; ++k) quoted.AppendChar(u'\\');
    backslashes = 0;
    quoted.AppendChar(ch);
  }
  for (int32_t k = 0; k < backslashes * 2; ++k) quoted.AppendChar(u'\\');
  quoted.AppendChar(u'"');
  return quoted;
}

String JoinCommandLine(const std::vector<String>& arguments) {
  String line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line.AppendChar(u' ');
    line += QuoteArgument(arguments[i]);
  }
  return line;
}

}  // namespace Nivra
