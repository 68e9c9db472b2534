#pragma once
// FormatArgument: one typed argument of the engine formatter. The variadic
// Format/PrintMessage templates turn their arguments into an array of these, so
// the formatter knows how many arguments there are and what they hold: a
// conversion without an argument prints nothing, and a text conversion given a
// number never dereferences it.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Common/String.h"

namespace Nivra {

class FormatArgument {
 public:
  enum class Kind : uint8_t { Signed, Unsigned, Double, Text16, Text8, Pointer };

  FormatArgument() : mKind(Kind::Pointer) { mValue.pointer = nullptr; }
  FormatArgument(const String& text) : mKind(Kind::Text16) { mValue.text16 = text.Buffer(); }
  FormatArgument(const char16_t* text) : mKind(Kind::Text16) { mValue.text16 = text; }
  FormatArgument(const char* text) : mKind(Kind::Text8) { mValue.text8 = text; }
  FormatArgument(std::nullptr_t) : mKind(Kind::Pointer) { mValue.pointer = nullptr; }
  FormatArgument(const void* pointer) : mKind(Kind::Pointer) { mValue.pointer = pointer; }

  template <typename T, typename = std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
  FormatArgument(T value) {
    if constexpr (std::is_enum_v<T>) {
      mKind = Kind::Signed;
      mValue.integer = static_cast<int64_t>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
      mKind = Kind::Double;
      mValue.real = static_cast<double>(value);
    } else if constexpr (std::is_signed_v<T>) {
      mKind = Kind::Signed;
      mValue.integer = static_cast<int64_t>(value);
    } else {
      mKind = Kind::Unsigned;
      mValue.integer = static_cast<int64_t>(static_cast<uint64_t>(value));
    }
  }

  Kind GetKind() const { return mKind; }
  int64_t Integer() const { return mValue.integer; }
  double Real() const { return mValue.real; }
  const char16_t* Text16() const { return mValue.text16; }
  const char* Text8() const { return mValue.text8; }
  const void* Pointer() const { return mValue.pointer; }

 private:
  Kind mKind;
  union {
    int64_t integer;
    double real;
    const char16_t* text16;
    const char* text8;
    const void* pointer;
  } mValue;
};

// A view of the arguments of one call.
struct FormatArguments {
  const FormatArgument* items;
  int32_t count;
};

}  // namespace Nivra
