#include <gtest/gtest.h>

#include <string>

#include "Common/AnsiCodePage.h"
#include "Common/StringEncoding.h"
#include "TestText.h"

using namespace Nivra;

TEST(Encoding, UnicodeToUtf8) {
  struct Case {
    const char16_t* text;
    std::string bytes;
  } cases[] = {
      {u"\u00E9", "\xC3\xA9"},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {u"a\u07FF\u0800", "a\xDF\xBF\xE0\xA0\x80"},
      {u"\U0001F600", "\xED\xA0\xBD\xED\xB8\x80"},  // surrogate halves encoded one by one
  };
  for (const Case& c : cases) {
    int32_t length = -1, truncated = -1;
    char* out = UnicodeToUtf8(nullptr, 0, c.text, -1, &length, &truncated);
    EXPECT_EQ(std::string(out, size_t(length)), c.bytes);
    EXPECT_EQ(truncated, 0);
    delete[] out;
  }
}

TEST(Encoding, Utf8TruncationKeepsRoomForTheNul) {
  char buffer[3] = {'#', '#', '#'};
  int32_t length = 0, truncated = 0;
  UnicodeToUtf8(buffer, 3, u"abc", -1, &length, &truncated);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(length, 2);
  EXPECT_EQ(truncated, 1);
  // A multi-byte character that does not fit whole is left out whole.
  char four[4];
  UnicodeToUtf8(four, 4, u"a\u4E2D", -1, &length, &truncated);
  EXPECT_STREQ(four, "a");
  EXPECT_EQ(truncated, 1);
  // count limits the input.
  UnicodeToUtf8(four, 4, u"xyz", 2, &length, &truncated);
  EXPECT_STREQ(four, "xy");
  EXPECT_EQ(truncated, 0);
}

TEST(Encoding, Utf8ToUnicodeByTheEngineRules) {
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\xFF\x41\x42", u"AB"},
      {"\xF0\x9F\x98\x80\x41", u"A"},  // four-byte lead skipped, its continuation bytes too
      {"\xC3\xA9", u"\u00E9"},
      {"\xE4\xB8\xAD", u"\u4E2D"},
      {"a\xE4\xB8", u"a"},       // a sequence running past the end is dropped
      {"\xC3\x29", u"\u00E9"},  // continuation bytes are not validated: 0x29 gives its low 6 bits
  };
  for (const Case& c : cases) {
    int32_t length = 0, truncated = 0;
    char16_t* out = Utf8ToUnicode(nullptr, 0, c.bytes.c_str(), -1, &length, &truncated);
    EXPECT_EQ(NivraTest::Show(std::u16string(out, size_t(length))), NivraTest::Show(c.text));
    delete[] out;
  }
  char16_t small[3];
  int32_t length = 0, truncated = 0;
  Utf8ToUnicode(small, 3, "abcd", -1, &length, &truncated);
  EXPECT_TEXT(small, u"ab");
  EXPECT_EQ(truncated, 1);
  // count cuts inside a sequence: the partial sequence is dropped.
  Utf8ToUnicode(small, 3, "\xE4\xB8\xAD", 2, &length, &truncated);
  EXPECT_EQ(length, 0);
}

TEST(Encoding, AnsiCodePageIsASetting) {
  SetAnsiCharset("936");
  EXPECT_EQ(AnsiCharset(), "GBK");
  int32_t length = 0;
  char* gbk = UnicodeToAnsi(nullptr, 0, u"\u4E2D\u6587", -1, &length);
  EXPECT_EQ(std::string(gbk, size_t(length)), "\xD6\xD0\xCE\xC4");
  char16_t* back = AnsiToUnicode(nullptr, 0, gbk, -1, &length);
  EXPECT_TEXT(back, u"\u4E2D\u6587");
  delete[] gbk;
  delete[] back;

  // A result that does not fit is cut, never in the middle of a double-byte character.
  char buffer[4];
  UnicodeToAnsi(buffer, 4, u"\u4E2D\u6587", -1, &length);
  EXPECT_EQ(length, 2);
  EXPECT_STREQ(buffer, "\xD6\xD0");

  SetAnsiCharset("CP1252");
  char* latin = UnicodeToAnsi(nullptr, 0, u"\u00E9\u4E2D", -1, &length);
  EXPECT_EQ(std::string(latin, size_t(length)), "\xE9?");  // unmappable characters become "?"
  delete[] latin;
  SetAnsiCharset("");
}

TEST(Encoding, NullTextIsReported) {
  char buffer[4] = {'x', 'x', 'x', 0};
  EXPECT_EQ(UnicodeToUtf8(buffer, 4, nullptr), buffer);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(Utf8ToUnicode(nullptr, 0, nullptr), nullptr);
}
