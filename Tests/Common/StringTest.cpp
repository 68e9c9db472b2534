#include <gtest/gtest.h>

#include "Common/String.h"
#include "Common/TextHelpers.h"
#include "TestText.h"

using namespace Nivra;

TEST(String, EmptyConstantIsSharedAndNotOwned) {
  String a, b(u""), c(nullptr);
  EXPECT_EQ(a.Buffer(), String::Empty());
  EXPECT_EQ(b.Buffer(), String::Empty());
  EXPECT_EQ(c.Buffer(), String::Empty());
  EXPECT_EQ(a.Capacity(), 0);

  String owned(u"hello");
  EXPECT_EQ(owned.Capacity(), 6);  // exact growth: length + 1
  owned = u"";
  EXPECT_EQ(owned.Buffer(), String::Empty());
  EXPECT_EQ(owned.Capacity(), 0);
  owned.Assign(u"x");
  owned.Assign(nullptr);
  EXPECT_EQ(owned.Capacity(), 0);
}

TEST(String, AssignStopsAtEmbeddedNulAndReusesCapacity) {
  const char16_t text[] = {u'a', u'b', 0, u'c', u'd', 0};
  String s;
  s.Assign(text, 5);
  EXPECT_EQ(s.Length(), 2);
  EXPECT_EQ(s.Capacity(), 6);
  const char16_t* before = s.Buffer();
  s.Assign(u"xyz");
  EXPECT_EQ(s.Buffer(), before);  // no new allocation when capacity suffices
  EXPECT_TEXT(s, u"xyz");
  s.Assign(u"longer text");
  EXPECT_EQ(s.Capacity(), 12);
}

TEST(String, InsertRemoveSubString) {
  String s(u"abcde");
  s.Insert(7, u"x");
  EXPECT_TEXT(s, u"abcde");
  s.Insert(5, u"x");
  EXPECT_TEXT(s, u"abcdex");
  EXPECT_EQ(s.Capacity(), 7);
  s.Insert(0, u"12", 1);
  EXPECT_TEXT(s, u"1abcdex");
  s.InsertChar(3, u'_');
  EXPECT_TEXT(s, u"1ab_cdex");
  s.Insert(2, s.Buffer());  // inserting a text that lives in the string itself
  EXPECT_TEXT(s, u"1a1ab_cdexb_cdex");

  String t(u"abcdef");
  t.Remove(9, 1);
  EXPECT_TEXT(t, u"abcdef");
  t.Remove(2, 0);
  EXPECT_TEXT(t, u"abcdef");
  t.Remove(2);
  EXPECT_TEXT(t, u"ab");

  String u(u"abcdef");
  EXPECT_TEXT(u.SubString(3, 100), u"def");
  EXPECT_TEXT(u.SubString(6, 1), u"");
  EXPECT_TEXT(u.SubString(1, 2), u"bc");
}

TEST(String, CompareFoldsOnlyAscii) {
  String abc(u"abc");
  EXPECT_LT(abc.Compare(u"ABD", 0), 0);
  EXPECT_EQ(abc.Compare(u"ABC", 0), 0);
  EXPECT_EQ(abc.Compare(u"abd", 1), -1);
  EXPECT_EQ(abc.Compare(u"abb", 1), 1);
  EXPECT_EQ(String(u"\u00C4").Compare(u"\u00E4", 0) != 0, true);
  EXPECT_EQ(String(u"\u00C4").Compare(u"\u00E4", 1), -1);
  // Case-sensitive compares unsigned 16-bit units.
  EXPECT_EQ(String(u"\uFFFF").Compare(u"a", 1), 1);
  EXPECT_TRUE(String().Equals(nullptr));
  EXPECT_TRUE(String(u"Abc").EqualsIgnoreCase(u"aBC"));
}

TEST(String, Searches) {
  String s(u"Hello World");
  EXPECT_EQ(s.SearchChar(u'o'), 4);
  EXPECT_EQ(s.SearchCharReverse(u'o'), 7);
  EXPECT_EQ(s.SearchChar(u'w', 0), 6);
  EXPECT_EQ(s.SearchChar(u'w', 1), -1);
  EXPECT_EQ(s.SearchChar(0), -1);
  EXPECT_EQ(s.SearchString(u"WORLD", 0), 6);
  EXPECT_EQ(s.SearchString(u""), -1);
  EXPECT_EQ(s.StartsWith(u""), 0);
  EXPECT_EQ(s.StartsWith(u"hell", 0), 1);
  EXPECT_EQ(s.StartsWith(u"hell", 1), 0);
  EXPECT_EQ(s.StartsWithChar(0), 0);
  EXPECT_EQ(s.StartsWithChar(u'h', 0), 1);
}

TEST(String, TrimAndReplace) {
  String s(u"ab \t ");
  s.TrimRight(u" \t");
  EXPECT_TEXT(s, u"ab");
  String spaces(u"   ");
  spaces.TrimRight(u" \t");
  EXPECT_TEXT(spaces, u"");
  String both(u"xxaxbxx");
  both.Trim(u"x");
  EXPECT_TEXT(both, u"axb");
  String chars(u"--a--");
  chars.TrimLeftChar(u'-');
  EXPECT_TEXT(chars, u"a--");

  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    const char16_t* replacement;
    const char16_t* expected;
  } cases[] = {
      {u"xa", u"a", u"aa", u"xaa"},
      {u"aaa", u"a", u"aa", u"aaaaaa"},
      {u"abcabc", u"bc", u"", u"aa"},
      {u"aXa", u"x", u"-", u"aXa"},
  };
  for (const Case& c : cases) {
    String t(c.text);
    t.Replace(c.pattern, c.replacement, 1);
    EXPECT_TEXT(t, c.expected);
  }
  String ci(u"aXa");
  ci.Replace(u"x", u"-", 0);
  EXPECT_TEXT(ci, u"a-a");

  String lower(u"MiXeD \u00C4");
  lower.Lowercase();
  EXPECT_TEXT(lower, u"mixed \u00C4");
}

TEST(String, Concatenation) {
  String a(u"ab");
  EXPECT_TEXT(a + u"cd", u"abcd");
  EXPECT_TEXT(u"xy" + a, u"xyab");
  a += a;
  EXPECT_TEXT(a, u"abab");
}

TEST(TextHelpers, PlainPointerFunctions) {
  char16_t buffer[16];
  EXPECT_EQ(TextLength(nullptr), 0);
  CopyText(buffer, u"hello", 3);
  EXPECT_TEXT(buffer, u"hel");
  AppendText(buffer, u"p!");
  EXPECT_TEXT(buffer, u"help!");
  CopyText(buffer, u"ABC");
  EXPECT_TEXT(LowercaseText(buffer), u"abc");
  EXPECT_EQ(LowercaseText(nullptr)[0], 0);
  EXPECT_EQ(CompareAnsi("abc", "ABD", 0) < 0, true);
  EXPECT_EQ(CompareAnsi("\xff", "a", 1), 1);
  char narrow[8];
  CopyAnsi(narrow, "abcdef", 2);
  EXPECT_STREQ(narrow, "ab");
  EXPECT_EQ(AnsiLength(nullptr), 0);
}

TEST(TextHelpers, ParseNumbers) {
  struct HexCase {
    const char16_t* text;
    uint32_t value;
  } hex[] = {{u"1f", 0x1F},           {u"  0xFFff", 0xFFFF},    {u"-1", 0xFFFFFFFF}, {u"+10", 16},
             {u"123456789", 0xFFFFFFFF}, {u"zz", 0},           {u"", 0},            {u"0x", 0},
             {u"12g4", 0x12},          {u"-123456789", 1}};
  for (const HexCase& c : hex) EXPECT_EQ(ParseHex32(c.text), c.value) << NivraTest::Show(c.text);

  struct DecCase {
    const char16_t* text;
    int32_t value;
  } dec[] = {{u" 42", 42},          {u"-17x", -17},        {u"+5", 5},           {u"abc", 0},
             {u"2147483647", INT32_MAX}, {u"2147483648", INT32_MAX}, {u"-2147483648", INT32_MIN},
             {u"-99999999999", INT32_MIN}, {u"99999999999999999999", INT32_MAX}};
  for (const DecCase& c : dec) EXPECT_EQ(ParseDecimal32(c.text), c.value) << NivraTest::Show(c.text);
}

TEST(TextHelpers, HashesFoldCaseAndMatchTheirDefinitions) {
  EXPECT_EQ(StringHash(u"abc"), StringHash(u"ABC"));
  EXPECT_EQ(StringHash31(u"abc"), StringHash31(u"ABC"));
  EXPECT_EQ(StringChecksum(u"abc"), StringChecksum(u"ABC"));
  // Worked by hand from the definitions.
  EXPECT_EQ(StringHash(u""), 0x7FED7FEDu);
  EXPECT_EQ(StringHash31(u"ab"), 31u * 'A' + 'B');
  EXPECT_EQ(StringChecksum(u"abcde"), uint32_t(('A' + 'E') | ('B' << 8) | ('C' << 16) | ('D' << 24)));
  uint32_t r = 0x7FED7FED, h = 0xEEEEEEEE;
  for (char16_t ch : std::u16string(u"A\u4E2D")) {
    r = ch ^ (r + h);
    h = ch + r + 33 * h + 3;
  }
  EXPECT_EQ(StringHash(u"a\u4E2D"), r);
  // Sums above 255 overlap the next byte: OR-ed whole.
  EXPECT_EQ(StringChecksum(u"\u00FF\u0000") & 0xFF, 0xFFu);
  char16_t many[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  EXPECT_EQ(StringChecksum(many), uint32_t((0xFF * 3) | (0xFF * 2 << 8) | (0xFF * 2 << 16) | (0xFF * 2 << 24)));
}
