#pragma once
// Helpers for comparing engine texts in tests.
#include <gtest/gtest.h>

#include <string>

#include "Common/String.h"

namespace NivraTest {

inline std::u16string U(const Nivra::String& text) { return std::u16string(text.Buffer(), size_t(text.Length())); }
inline std::u16string U(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
inline std::u16string U(const std::u16string& text) { return text; }

// Printable form for failure messages (non-ASCII as \uXXXX).
inline std::string Show(const std::u16string& text) {
  std::string out;
  for (char16_t ch : text) {
    if (ch >= 32 && ch < 127) out += char(ch);
    else {
      char buffer[8];
      snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(ch));
      out += buffer;
    }
  }
  return out;
}

}  // namespace NivraTest

#define EXPECT_TEXT(actual, expected)                                                 \
  EXPECT_EQ(NivraTest::Show(NivraTest::U(actual)), NivraTest::Show(NivraTest::U(expected)))
