#include "Launcher/Install/IniLookup.h"

#include "Common/TextReader.h"
#include "Platform/FileFunctions.h"

namespace Nivra {

namespace {

constexpr char16_t kLineTrim[] = u" \t\r\n";

enum class LineResult { kNext, kFound, kStop };

// One trimmed line inside the wanted section.
LineResult MatchKey(const String& line, Text key, String& value) {
  String name;
  String rest;
  char16_t quote = line.Buffer()[0];
  if (quote == u'"' || quote == u'\'') {
    String inside = line.SubString(1);
    int32_t close = inside.SearchChar(quote);
    if (close < 0) return LineResult::kStop;
    name = inside.SubString(0, close);
    rest = inside.SubString(close + 1);
    rest.TrimLeft(kLineTrim);
    if (!rest.StartsWithChar(u'=')) return LineResult::kStop;
  } else {
    int32_t equals = line.SearchChar(u'=');
    if (equals < 0) return LineResult::kStop;
    name = line.SubString(0, equals);
    name.TrimRight(kLineTrim);
    rest = line.SubString(equals);
  }
  if (!name.EqualsIgnoreCase(key)) return LineResult::kNext;
  rest.TrimLeftChar(u'=');
  rest.Trim(kLineTrim);
  value = rest;
  return LineResult::kFound;
}

}  // namespace

String iniValue(Text file, Text section, Text key) {
  TextReader reader;
  String text;
  if (!LoadTextFile(reader, file) || !reader.ReadRest(text)) return String();
  bool inSection = false;
  int32_t start = 0;
  while (start < text.Length()) {
    int32_t end = start;
    while (end < text.Length() && text.Buffer()[end] != u'\r' && text.Buffer()[end] != u'\n') ++end;
    String line = text.SubString(start, end - start);
    start = end + (text.Buffer()[end] == u'\r' && text.Buffer()[end + 1] == u'\n' ? 2 : 1);
    if (line.StartsWithChar(u';')) continue;
    line.Trim(kLineTrim);
    if (line.IsEmpty()) continue;
    if (line.StartsWithChar(u'[') && line.Buffer()[line.Length() - 1] == u']') {
      if (inSection) return String();
      inSection = line.SubString(1, line.Length() - 2).EqualsIgnoreCase(section);
      continue;
    }
    if (!inSection) continue;
    String value;
    LineResult result = MatchKey(line, key, value);
    if (result == LineResult::kFound) return value;
    if (result == LineResult::kStop) return String();
  }
  return String();
}

}  // namespace Nivra
