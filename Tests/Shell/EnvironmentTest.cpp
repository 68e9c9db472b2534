#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../Common/TestText.h"
#include "Shell/EnvironmentNumbers.h"
#include "ShellTestSupport.h"

using namespace Nivra;

namespace {

TEST(EnvironmentNumberTest, NumbersAreEightLowercaseHexDigitsAndReadBack) {
  ShellTest::ScopedVariable cleanup("[MICRO-CLIENT]", nullptr);
  struct Case {
    uint64_t value;
    const char* text;
  } cases[] = {
      {1, "00000001"},
      {0, "00000000"},
      {0xABCDEF12u, "abcdef12"},
      {0x7FFC12345678ull, "7ffc12345678"},  // an address keeps all its digits
  };
  for (const Case& test : cases) {
    ASSERT_TRUE(setEnvironmentNumber(test.value, u"[MICRO-CLIENT]"));
    EXPECT_STREQ(std::getenv("[MICRO-CLIENT]"), test.text);
    uint64_t value = 12345;
    ASSERT_TRUE(getEnvironmentNumber(u"[MICRO-CLIENT]", value));
    EXPECT_EQ(value, test.value);
  }
}

TEST(EnvironmentNumberTest, ReadingWhatOthersWrote) {
  ShellTest::ScopedVariable cleanup("[NIVRA-3D]", nullptr);
  struct Case {
    const char* text;  // null: unset
    bool found;
    uint64_t value;
  } cases[] = {
      {"0", true, 0},          {"1A", true, 0x1A},    {"0x10", true, 16}, {" ff", true, 255},
      {"12zz", true, 0x12},    {"zz", true, 0},       {"", false, 0},     {nullptr, false, 0},
  };
  for (const Case& test : cases) {
    ShellTest::ScopedVariable variable("[NIVRA-3D]", test.text);
    uint64_t value = 99;
    EXPECT_EQ(getEnvironmentNumber(u"[NIVRA-3D]", value), test.found) << (test.text ? test.text : "(unset)");
    if (test.found) {
      EXPECT_EQ(value, test.value) << test.text;
    }
  }
  ShellTest::ScopedVariable tooLong("[NIVRA-3D]", std::string(1024, '1').c_str());
  uint64_t value = 0;
  EXPECT_FALSE(getEnvironmentNumber(u"[NIVRA-3D]", value));
}

TEST(EnvironmentTextTest, FoundOnlyWhenSetAndNotEmpty) {
  ShellTest::ScopedVariable debug("[NIVRA-DEBUG]", "yes \xE4\xB8\xAD");
  String text;
  ASSERT_TRUE(getEnvironmentText(u"[NIVRA-DEBUG]", text));
  EXPECT_TEXT(text, u"yes \u4E2D");
  ShellTest::ScopedVariable empty("[NIVRA-DEBUG]", "");
  EXPECT_FALSE(getEnvironmentText(u"[NIVRA-DEBUG]", text));
  ShellTest::ScopedVariable unset("[NIVRA-DEBUG]", nullptr);
  EXPECT_FALSE(getEnvironmentText(u"[NIVRA-DEBUG]", text));
  ShellTest::ScopedVariable longest("[NIVRA-DEBUG]", std::string(1023, 'x').c_str());
  EXPECT_TRUE(getEnvironmentText(u"[NIVRA-DEBUG]", text));
  EXPECT_EQ(text.Length(), 1023);
}

}  // namespace
