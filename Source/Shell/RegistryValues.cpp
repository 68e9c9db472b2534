#include "Shell/RegistryValues.h"

#include "Common/TextHelpers.h"
#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

std::string Quote(const std::u16string& text) {
  std::string utf8 = ToUtf8(text.c_str());
  std::string out = "\"";
  for (char ch : utf8) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += ch;
    }
  }
  return out + "\"";
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
bool Unquote(const std::string& line, size_t& pos, std::u16string& out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  std::string utf8;
  for (++pos; pos < line.size(); ++pos) {
    char ch = line[pos];
    if (ch == '"') {
      ++pos;
      String text = FromUtf8(utf8);
      out.assign(text.Buffer(), size_t(text.Length()));
      return true;
    }
    if (ch != '\\') {
      utf8 += ch;
      continue;
    }
    if (++pos >= line.size()) return false;
    switch (line[pos]) {
      case 'n': utf8 += '\n'; break;
      case 'r': utf8 += '\r'; break;
      case '\\': utf8 += '\\'; break;
      case '"': utf8 += '"'; break;
      default: return false;
    }
  }
  return false;
}

bool ParseLine(const std::string& line, std::u16string& name, std::u16string& data) {
  size_t pos = 0;
  if (line.compare(0, 2, "@=") == 0) {
    name.clear();
    pos = 1;
  } else if (!Unquote(line, pos, name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  ++pos;
  return Unquote(line, pos, data) && pos == line.size();
}

}  // namespace

RegistryValueList ParseRegistryValues(const std::string& fileText) {
  RegistryValueList values;
  size_t start = 0;
  while (start < fileText.size()) {
    size_t end = fileText.find('\n', start);
    if (end == std::string::npos) end = fileText.size();
    std::u16string name, data;
    if (ParseLine(fileText.substr(start, end - start), name, data) && !FindRegistryValue(values, name.c_str()))
      values.emplace_back(std::move(name), std::move(data));
    start = end + 1;
  }
  return values;
}

std::string FormatRegistryValues(const RegistryValueList& values) {
  std::string out;
  for (const auto& [name, data] : values) out += (name.empty() ? std::string("@") : Quote(name)) + "=" + Quote(data) + "\n";
  return out;
}

std::pair<std::u16string, std::u16string>* FindRegistryValue(RegistryValueList& values, Text name) {
  for (auto& value : values)
    if (CompareText(value.first.c_str(), name, 0) == 0) return &value;
  return nullptr;
}

}  // namespace Nivra
