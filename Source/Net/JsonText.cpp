// getMemberText: decoding a member's raw string bytes into engine text.
#include <cstdint>
#include <string>

#include "Common/StringEncoding.h"
#include "Net/Json.h"

namespace Nivra {

namespace {

constexpr int32_t kTextLimit = 1024;  // key bytes and decoded units, terminator included

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of "\uXXXX" at text (which points at the backslash), or -1. Stops at
// the terminating zero: a short escape is never read past its end.
int32_t UnitEscapeAt(const char* text) {
  if (text[0] != '\\' || text[1] != 'u') return -1;
  int32_t value = 0;
  for (int i = 2; i < 6; ++i) {
    int digit = HexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// Calls emit with each UTF-16 unit of a display text: "\\uXXXX" gives that unit,
// any other escape is dropped, every other byte gives the unit of its value.
// A zero unit is dropped (it would end the text).
template <typename Emit>
void WalkUnits(const char* text, Emit emit) {
  for (const char* p = text; *p != '\0';) {
    if (*p != '\\') {
      emit(static_cast<char16_t>(static_cast<unsigned char>(*p++)));
      continue;
    }
    int32_t unit = UnitEscapeAt(p);
    if (unit >= 0) {
      if (unit != 0) emit(static_cast<char16_t>(unit));
      p += 6;
    } else {
      p += (p[1] != '\0') ? 2 : 1;  // any other escape is dropped
    }
  }
}

// Counted first, then written into one buffer of the exact length: appending
// unit by unit to a string that grows exactly would copy it once per unit.
String DecodeUnits(const char* text) {
  int64_t count = 0;
  WalkUnits(text, [&count](char16_t) { ++count; });
  String result;
  if (count >= INT32_MAX) return result;
  char16_t* out = result.Allocate(int32_t(count));
  if (out != nullptr) WalkUnits(text, [&out](char16_t unit) { *out++ = unit; });
  return result;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code <= 0x7F) {
    out += static_cast<char>(code);
  } else if (code <= 0x7FF) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// JSON escapes decoded into UTF-8 bytes. A high surrogate is joined with a
// following low surrogate escape; a lone one is written as its own 3 bytes.
std::string DecodeEscapes(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0';) {
    if (*p != '\\') {
      out += *p++;
      continue;
    }
    char e = p[1];
    if (e == '\0') break;
    if (e == 'u') {
      int32_t code = UnitEscapeAt(p);
      if (code < 0) break;  // cannot happen in parsed text; never read further
      p += 6;
      if (code >= 0xD800 && code <= 0xDBFF) {
        int32_t low = UnitEscapeAt(p);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          code = 0x10000 + (code - 0xD800) * 0x400 + (low - 0xDC00);
          p += 6;
        }
      }
      AppendUtf8(out, static_cast<uint32_t>(code));
      continue;
    }
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: out += e; break;  // '"', '/', '\\'
    }
    p += 2;
  }
  return out;
}

}  // namespace

String getMemberText(const JsonNode* node, Text key, bool unitEscapes) {
  if (node == nullptr || node->type != _JSON_OBJECT) return String();
  char narrowKey[kTextLimit] = {};
  UnicodeToAnsi(narrowKey, kTextLimit, key);
  const JsonNode* member = findMember(node, narrowKey);
  if (member == nullptr || member->firstChild == nullptr || member->firstChild->text == nullptr)
    return String();
  const char* raw = member->firstChild->text;
  if (unitEscapes) return DecodeUnits(raw);

  std::string bytes = DecodeEscapes(raw);
  char16_t units[kTextLimit] = {};
  AnsiToUnicode(units, kTextLimit, bytes.c_str());
  return String(units);
}

}  // namespace Nivra
