#include "Common/Utf8Text.h"

#include "Common/StringEncoding.h"

namespace Nivra {

std::string ToUtf8(Text text) { return ToUtf8(text, -1); }

std::string ToUtf8(Text text, int32_t count) {
  if (text == nullptr || count == 0 || (count < 0 && text[0] == 0)) return std::string();
  int32_t length = 0;
  char* utf8 = UnicodeToUtf8(nullptr, 0, text, count, &length);
  if (utf8 == nullptr) return std::string();
  std::string result(utf8, size_t(length));
  delete[] utf8;
  return result;
}

String FromUtf8(const char* text) {
  if (text == nullptr || text[0] == 0) return String();
  int32_t length = 0;
  char16_t* wide = Utf8ToUnicode(nullptr, 0, text, -1, &length);
  if (wide == nullptr) return String();
  String result(wide, length);
  delete[] wide;
  return result;
}

String FromUtf8(const std::string& text) { return FromUtf8(text.c_str()); }

}  // namespace Nivra
