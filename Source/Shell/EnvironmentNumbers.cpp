#include "Shell/EnvironmentNumbers.h"

#include <cinttypes>
#include <cstdio>

#include "Platform/Environment.h"
#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

constexpr int32_t kMaxVariableLength = 1023;

int HexDigit(char16_t ch) {
  if (ch >= u'0' && ch <= u'9') return ch - u'0';
  if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
  if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
  return -1;
}

uint64_t ParseHex64(Text text) {
  while (*text == u' ' || *text == u'\t') ++text;
  if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && HexDigit(text[2]) >= 0) text += 2;
  uint64_t value = 0;
  for (; HexDigit(*text) >= 0; ++text) value = (value << 4) | uint64_t(HexDigit(*text));
  return value;
}

}  // namespace

int setEnvironmentNumber(uint64_t value, Text name) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.8" PRIx64, value);
  return SetEnvironmentText(name, FromUtf8(digits));
}

bool getEnvironmentText(Text name, String& text) {
  String value = GetEnvironmentText(name);
  if (value.IsEmpty() || value.Length() > kMaxVariableLength) return false;
  text = value;
  return true;
}

bool getEnvironmentNumber(Text name, uint64_t& value) {
  String text;
  if (!getEnvironmentText(name, text)) return false;
  value = ParseHex64(text);
  return true;
}

}  // namespace Nivra
