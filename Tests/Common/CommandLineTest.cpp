#include <gtest/gtest.h>

#include "Common/CommandLine.h"
#include "TestText.h"

using namespace Nivra;

namespace {
struct Case {
  const char16_t* text;
  std::vector<std::u16string> arguments;
};

std::vector<std::u16string> Parse(const char16_t* text, std::vector<String> (*parse)(Text) = ParseCommandLine) {
  std::vector<std::u16string> out;
  for (const String& argument : parse(text)) out.push_back(NivraTest::U(argument));
  return out;
}
}  // namespace

TEST(CommandLine, ParsesByTheWindowsRules) {
  Case cases[] = {
      {u"a b\tc", {u"a", u"b", u"c"}},
      {u"\"a b\" c", {u"a b", u"c"}},
      {u"a\\\\b", {u"a\\\\b"}},               // backslashes not before a quote are literal
      {u"a\\\"b", {u"a\"b"}},                 // 2n+1 backslashes: literal quote
      {u"a\\\\\"b c\"", {u"a\\b c"}},         // 2n backslashes: quote toggles
      {u"\"a\"\"b\"", {u"a\"b"}},             // "" inside quotes is a quote
      {u"\"\"", {u""}},                      // an empty quoted argument
      {u"  ", {}},
      {u"x\"y z\"w", {u"xy zw"}},
      {u"\"c:\\path with\\\" arg", {u"c:\\path with\" arg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.arguments) << NivraTest::Show(c.text);
}

// The program name at the head of a command line: quotes group and are
// dropped, backslashes are never escapes; the arguments after it keep their rules.
TEST(CommandLine, ProgramNameHasItsOwnRule) {
  Case cases[] = {
      {u"\"c:\\program files\\nivra\\\" /copy x", {u"c:\\program files\\nivra\\", u"/copy", u"x"}},
      {u"\"c:\\my \"\"games\\run.exe\" a\\\"b", {u"c:\\my games\\run.exe", u"a\"b"}},
      {u"  c:\\dir\\\"x y\"z\\ w", {u"c:\\dir\\x yz\\", u"w"}},
      {u"run.exe", {u"run.exe"}},
      {u"\"\" x", {u"", u"x"}},
      {u" \t", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text, ParseProgramCommandLine), c.arguments) << NivraTest::Show(c.text);
}

TEST(CommandLine, JoinRoundTrips) {
  std::vector<std::vector<std::u16string>> lists = {
      {u"plain", u"with space", u""},
      {u"quote\"inside", u"trailing\\", u"trail space\\", u"\\\\server\\share"},
      {u"\\\"", u"a\\\\\"b", u"\u4E2D \u6587"},
  };
  for (const auto& list : lists) {
    std::vector<String> arguments;
    for (const auto& a : list) arguments.emplace_back(a.c_str());
    String line = JoinCommandLine(arguments);
    EXPECT_EQ(Parse(line.Buffer()), list) << NivraTest::Show(NivraTest::U(line));
  }
  EXPECT_TEXT(QuoteArgument(u"simple"), u"simple");
  EXPECT_TEXT(QuoteArgument(u"a b\\"), u"\"a b\\\\\"");
}
