// TextReader: encoding detection, token and line reading, and staying inside
// the data whatever the bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/AnsiCodePage.h"
#include "Common/TextReader.h"

namespace Nivra {
namespace {

// A reader over an exactly sized heap copy of the bytes, so that a read past
// the data shows up under the address sanitizer.
class TextReaderTest : public ::testing::Test {
 protected:
  void Load(const std::string& bytes) {
    reader.ResetEncoding();
    reader.Buffer().Assign(bytes.data(), int32_t(bytes.size()), 1);
  }
  // Every token that ReadNextToken gives, in order.
  std::vector<std::u16string> Tokens() {
    std::vector<std::u16string> tokens;
    String token;
    while (reader.ReadNextToken(token)) tokens.emplace_back(token.Buffer(), token.Length());
    return tokens;
  }
  std::vector<std::u16string> Lines() {
    std::vector<std::u16string> lines;
    String line;
    while (reader.ReadLine(line)) lines.emplace_back(line.Buffer(), line.Length());
    return lines;
  }
  TextReader reader;
};

using Strings = std::vector<std::u16string>;

TEST_F(TextReaderTest, NewReaderDefaults) {
  EXPECT_EQ(reader.Encoding(), kTextEncodingUnknown);
  EXPECT_EQ(reader.BomSize(), 0);
  EXPECT_EQ(reader.StopAtLineEnd(), 0);
  EXPECT_TRUE(reader.Separators() == u",;|\t ");
  EXPECT_EQ(reader.Buffer().Size(), 0);
  EXPECT_TRUE(reader.Buffer().Owned());
}

TEST_F(TextReaderTest, DetectsTheEncodingOnce) {
  struct Case { std::string bytes; int32_t encoding; int32_t bom; };
  const Case cases[] = {
      {"", kTextEncodingAnsi, 0},
      {"a", kTextEncodingAnsi, 0},
      {"ab", kTextEncodingAnsi, 0},
      {std::string("\xFF\xFE", 2), kTextEncodingUtf16, 2},
      {"\xEF\xBB\xBFx", kTextEncodingUtf8, 3},
      {"\xEF\xBB", kTextEncodingAnsi, 0},
      {std::string("A\0B\0", 4), kTextEncodingUtf16, 0},
      {std::string("\0A", 2), kTextEncodingAnsi, 0},
      {"\xFE\xFF", kTextEncodingAnsi, 0},
  };
  for (const Case& c : cases) {
    Load(c.bytes);
    reader.AtEnd();
    EXPECT_EQ(reader.Encoding(), c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(reader.BomSize(), c.bom) << testing::PrintToString(c.bytes);
  }
  // Detection happens at the first read only: a new text keeps the old answer.
  Load("\xEF\xBB\xBF" "a");
  reader.AtEnd();
  reader.Buffer().Assign("b", 1, 1);
  EXPECT_EQ(reader.Encoding(), kTextEncodingUtf8);
}

TEST_F(TextReaderTest, TokensAndLines) {
  Load("a,b\r\nc");
  EXPECT_EQ(Tokens(), (Strings{u"a", u"b", u"c"}));
  Load("a,b\r\nc");
  EXPECT_EQ(Lines(), (Strings{u"a,b", u"c"}));
  Load("\r\n\r\n  first line ; x\n\nlast");
  EXPECT_EQ(Lines(), (Strings{u"first line ; x", u"last"}));
}

TEST_F(TextReaderTest, ReadTokenStopsAtTheLineEnd) {
  Load("a b\nc");
  String token;
  EXPECT_EQ(reader.ReadToken(token), 1);
  EXPECT_TRUE(token == u"a");
  EXPECT_EQ(reader.ReadToken(token), 1);
  EXPECT_TRUE(token == u"b");
  EXPECT_EQ(reader.ReadToken(token), 0);
  EXPECT_TRUE(token.IsEmpty());
  EXPECT_EQ(reader.ReadNextToken(token), 1);
  EXPECT_TRUE(token == u"c");
}

TEST_F(TextReaderTest, StopAtLineEndShowsEmptyLines) {
  Load("a\n\n b");
  reader.SetStopAtLineEnd(1);
  String token;
  ASSERT_EQ(reader.ReadNextToken(token), 1);
  reader.SkipBlanks();  // passes the first line feed only
  EXPECT_EQ(reader.ReadToken(token), 0);  // the empty line
  reader.SkipBlanks();
  EXPECT_EQ(reader.ReadToken(token), 1);
  EXPECT_TRUE(token == u"b");
}

TEST_F(TextReaderTest, CustomSeparatorsAndReadRest) {
  Load("key=value rest,of;it\r\nnext");
  reader.SetSeparators(u"=");
  String token;
  ASSERT_EQ(reader.ReadToken(token), 1);
  EXPECT_TRUE(token == u"key");
  ASSERT_EQ(reader.ReadRest(token), 1);
  EXPECT_TRUE(token == u"=value rest,of;it\r\nnext");
  EXPECT_EQ(reader.AtEnd(), 1);
  EXPECT_EQ(reader.ReadRest(token), 0);
  EXPECT_TRUE(token.IsEmpty());
}

TEST_F(TextReaderTest, AtEndIgnoresLineEndsAndSeparators) {
  struct Case { std::string bytes; int atEnd; };
  for (const Case& c : {Case{"", 1}, Case{" ,;|\t\r\n", 1}, Case{"  x", 0}, Case{"\n\n.", 0}}) {
    Load(c.bytes);
    EXPECT_EQ(reader.AtEnd(), c.atEnd) << c.bytes;
    EXPECT_EQ(reader.Buffer().CursorOffset(), 0);  // AtEnd does not move
  }
}

TEST_F(TextReaderTest, Utf8IsConvertedAndTruncatedSequencesDropped) {
  Load("\xEF\xBB\xBF" "\xC3\xA9,\xE4\xB8\xAD\n" "ab\xE4\xB8");
  EXPECT_EQ(Tokens(), (Strings{u"\u00E9", u"\u4E2D", u"ab"}));
  EXPECT_EQ(reader.AtEnd(), 1);
}

TEST_F(TextReaderTest, Utf16WithOddByteCountNeverReadsTheLastByte) {
  Load(std::string("\xFF\xFE" "a\0,\0\x2D\x4E" "b", 9));
  EXPECT_EQ(Tokens(), (Strings{u"a", u"\u4E2D"}));
  EXPECT_EQ(reader.AtEnd(), 1);
  String rest;
  EXPECT_EQ(reader.ReadRest(rest), 0);
  EXPECT_EQ(reader.Buffer().CursorOffset(), 8);
}

TEST_F(TextReaderTest, Utf16SeparatorTestsUseWholeUnits) {
  // U+2C41 has the low byte of a comma: it is not a separator in UTF-16.
  Load(std::string("x\0\x41\x2C\n\0y\0", 8));
  EXPECT_EQ(Tokens(), (Strings{u"x\u2C41", u"y"}));
}

TEST_F(TextReaderTest, CursorInsideTheByteOrderMarkIsMovedPastIt) {
  Load("\xEF\xBB\xBF" "word");
  reader.Buffer().SetCursorOffset(1);
  String token;
  ASSERT_EQ(reader.ReadToken(token), 1);
  EXPECT_TRUE(token == u"word");

  Load(std::string("\xFF\xFE" "z\0", 4));
  reader.Buffer().SetCursorOffset(1);
  ASSERT_EQ(reader.ReadRest(token), 1);
  EXPECT_TRUE(token == u"z");
}

TEST_F(TextReaderTest, AnsiTextUsesTheCodePageAndTestsSingleBytes) {
  SetAnsiCharset("936");
  Load("\xD6\xD0,\xCE\xC4");
  EXPECT_EQ(Tokens(), (Strings{u"\u4E2D", u"\u6587"}));
  SetAnsiCharset("");
}

TEST_F(TextReaderTest, ReadsStayInsideReferencedData) {
  // A referenced (not copied) buffer that ends in the middle of everything.
  const char bytes[] = {'\xEF', '\xBB', '\xBF', 'a', ' ', '\xE4'};
  reader.Buffer().Assign(bytes, sizeof(bytes), 0);
  EXPECT_EQ(Tokens(), (Strings{u"a", u""}));
  EXPECT_EQ(reader.AtEnd(), 1);
}

}  // namespace
}  // namespace Nivra
