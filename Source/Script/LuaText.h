#pragma once
// Text conversions at the script boundary: UTF-8 on the script side, UTF-16 on
// the native side. Each converter uses a 1024-unit buffer of its own and falls
// back to an exact heap buffer for longer text, so nothing is ever cut.
#include <cstddef>
#include <cstdint>

#include "Common/Types.h"

struct lua_State;

namespace Nivra {

class WideText {
 public:
  WideText() = default;
  WideText(const char* utf8, size_t length) { Set(utf8, length); }
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;
  ~WideText();

  Text Set(const char* utf8, size_t length);
  Text Get() const { return mText; }
  int32_t Length() const { return mLength; }

 private:
  char16_t mLocal[1024];
  char16_t* mHeap = nullptr;
  Text mText = u"";
  int32_t mLength = 0;
};

class Utf8Text {
 public:
  Utf8Text() = default;
  explicit Utf8Text(Text text, int32_t count = -1) { Set(text, count); }
  Utf8Text(const Utf8Text&) = delete;
  Utf8Text& operator=(const Utf8Text&) = delete;
  ~Utf8Text();

  const char* Set(Text text, int32_t count = -1);
  const char* Get() const { return mText; }
  size_t Length() const { return mLength; }

 private:
  char mLocal[1024];
  char* mHeap = nullptr;
  const char* mText = "";
  size_t mLength = 0;
};

// Converts into the caller's buffer (size units) or, when the text does not
// fit, into a new exact buffer (delete[]); *allocated tells which.
char16_t* Utf8ToWideInto(char16_t* buffer, int32_t size, const char* utf8, size_t length, bool* allocated);
// count is the number of units of text to convert, -1 up to its NUL.
char* WideToUtf8Into(char* buffer, int32_t size, Text text, size_t* outLength, bool* allocated,
                     int32_t count = -1);

// Pushes the text form of the value at index as a script string: strings as
// they are, numbers as tostring gives them, "nil", "true"/"false", tables by
// __tostring or "table: 0x%08x", functions "function: 0x%08x", anything else
// the empty text. A failing __tostring raises its error in the script.
void PushTextForm(lua_State* state, int index);

}  // namespace Nivra
