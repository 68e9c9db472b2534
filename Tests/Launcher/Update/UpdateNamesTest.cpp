// The names and command lines the self-update builds and accepts.
#include <gtest/gtest.h>

#include "Common/CommandLine.h"
#include "Launcher/Update/SelfUpdate.h"

using namespace Nivra;

namespace {

std::u16string U(const String& text) { return std::u16string(text.Buffer(), size_t(text.Length())); }

constexpr const char16_t* kMd5 = u"0123456789abcdef0123456789abcdef";

TEST(UpdateNames, DownloadedProgramIsNamedByItsDigestInTheApplicationFolder) {
  EXPECT_EQ(U(downloadedProgramPath(u"/home/p", u"vurn", kMd5)), u"/home/p/nivra/vurn/vurn[" + std::u16string(kMd5) + u"]");
  struct {
    const char16_t* path;
    bool downloaded;
  } cases[] = {
      {u"/home/p/nivra/vurn/vurn[0123456789abcdef0123456789abcdef]", true},
      {u"/home/p/nivra/vurn/vurn[0123456789ABCDEF0123456789ABCDEF]", true},
      {u"/home/p/nivra/vurn/vurn[0123456789abcdef0123456789abcde]", false},   // 31 digits
      {u"/home/p/nivra/vurn/vurn[0123456789abcdef0123456789abcdeg]", false},  // not hexadecimal
      {u"/home/p/nivra/vurn/vurn[0123456789abcdef0123456789abcdef].exe", false},
      {u"/home/p/nivra/vurn/other[0123456789abcdef0123456789abcdef]", false},
      {u"/home/p/nivra/other/vurn[0123456789abcdef0123456789abcdef]", false},
      {u"/home/p/vurn[0123456789abcdef0123456789abcdef]", false},
      {u"/tmp/nivra/vurn/vurn[0123456789abcdef0123456789abcdef]", false},
      {u"/home/p/nivra/vurn/x/../vurn[0123456789abcdef0123456789abcdef]", false},
  };
  for (const auto& test : cases)
    EXPECT_EQ(isDownloadedProgram(test.path, u"/home/p", u"vurn"), test.downloaded) << std::string(U(test.path).begin(), U(test.path).end());
}

// A path with blanks comes quoted from the command line; the quotes are not
// part of it.
TEST(UpdateNames, QuotedPathsLoseTheirQuotes) {
  EXPECT_EQ(U(unquotedPath(u"  /a b/nivra  ")), u"/a b/nivra");
  EXPECT_EQ(U(unquotedPath(u"\"/a b/nivra\"")), u"/a b/nivra");
  EXPECT_EQ(U(unquotedPath(u" \"/a b/nivra\" ")), u"/a b/nivra");
  EXPECT_EQ(U(unquotedPath(u"\"/a\" \"b\"")), u"\"/a\" \"b\"");  // two arguments: left as it is
  EXPECT_EQ(U(unquotedPath(u"")), u"");
}

// An empty passArgs leaves two blanks before "/delete"; the quoting rules
// split the line into the same arguments either way.
TEST(UpdateNames, DeleteCommandLineKeepsTheDoubleBlank) {
  EXPECT_EQ(U(deleteCommandLine(u"/bin/nivra", u"", u"/h/nivra/vurn/vurn[x]")), u"/bin/nivra  /delete /h/nivra/vurn/vurn[x]");
  String spaced = deleteCommandLine(u"/a b/nivra", u"-u \"c d\"", u"/h/v[x]");
  EXPECT_EQ(U(spaced), u"\"/a b/nivra\" -u \"c d\" /delete /h/v[x]");
  std::vector<String> parts = ParseProgramCommandLine(spaced);
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_EQ(U(parts[0]), u"/a b/nivra");
  EXPECT_EQ(U(parts[2]), u"c d");
  EXPECT_EQ(U(parts[4]), u"/h/v[x]");
  EXPECT_EQ(ParseProgramCommandLine(deleteCommandLine(u"/bin/nivra", u"", u"/h/v[x]")).size(), 3u);
}

}  // namespace
