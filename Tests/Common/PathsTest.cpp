#include <gtest/gtest.h>

#include "Common/StringFormatter.h"
#include "TestText.h"

using namespace Nivra;

TEST(Paths, CanonicalName) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"Data/Maps/../UI/./Skin.PNG", u"data\\ui\\skin.png"},
      {u"..\\x\\..\\y", u"..\\x\\..\\y"},  // a leading "." leaves the name alone
      {u"a\\b\\..\\c", u"a\\c"},
      {u"a\\..\\b", u"b"},
      {u"a\\.\\b", u"a\\b"},
      {u"x.\\y", u"xy"},
      {u"a?b\\.\\c", u"ab\\c"},  // once anything is marked, every "?" goes
      {u"a?b", u"a?b"},
      {u"http://Host:8080/Path\\File.txt", u"host#8080#path#file.txt"},
      {u"HTTP://X/y", u"x#y"},  // lower-cased before the prefix test
      {u"", u""},
  };
  for (const Case& c : cases) {
    char16_t buffer[kPathBufferLength];
    EXPECT_TEXT(CanonicalName(buffer, c.text), c.expected) << NivraTest::Show(c.text);
  }
}

TEST(Paths, CombineName) {
  char16_t buffer[kPathBufferLength];
  EXPECT_TEXT(CombineName(buffer, u".", u"A.txt"), u"a.txt");
  EXPECT_TEXT(CombineName(buffer, u"dir", u"c:\\x"), u"c:\\x");
  EXPECT_TEXT(CombineName(buffer, u"", u"x"), u"x");
  EXPECT_TEXT(CombineName(buffer, u"Dir/Sub", u"../F.dat"), u"dir\\f.dat");
  EXPECT_TEXT(CombineName(buffer, u"d", u"\\\\server\\x"), u"\\\\server\\x");
}

TEST(Paths, LongNamesAreCutAtTheBuffer) {
  std::u16string name(3000, u'a');
  char16_t buffer[16];
  buffer[15] = u'#';
  EXPECT_EQ(NivraTest::U(CanonicalName(buffer, name.c_str(), 16)).size(), 15u);
  EXPECT_EQ(NivraTest::U(CombineName(buffer, name.c_str(), u"x", 16)).size(), 15u);
}

TEST(Paths, NormalizeAndFullPath) {
  char16_t text[] = u"./A/B//";
  EXPECT_TEXT(NormalizePath(text), u"A\\B");
  char16_t buffer[64];
  EXPECT_TEXT(FormatPath(buffer, u".\\Dir\\File.TXT\\"), u"dir\\file.txt");
  EXPECT_EQ(IsFullPath(u"\\\\server"), 1);
  EXPECT_EQ(IsFullPath(u"c:x"), 1);
  EXPECT_EQ(IsFullPath(u"1:x"), 0);
  EXPECT_EQ(IsFullPath(u"\\x"), 0);
  EXPECT_EQ(IsFullPath(nullptr), 0);
}

TEST(Paths, NamePieces) {
  EXPECT_TEXT(GetNameWithoutExtension(u"a/b.c/d.txt"), u"a/b.c/d");
  EXPECT_TEXT(GetNameWithoutExtension(u"noext"), u"noext");
  EXPECT_TEXT(GetExtension(u"file.tar.gz"), u"gz");
  EXPECT_TEXT(GetExtension(u"file"), u"");
  EXPECT_TEXT(GetDirectory(u"c:\\a\\b.txt"), u"c:\\a");
  EXPECT_TEXT(GetDirectory(u"c:\\a\\b.txt", 0), u"c:");
  EXPECT_TEXT(GetDirectory(u"a/b/c"), u"a/b");
  EXPECT_TEXT(GetDirectory(u"a\\b/c"), u"a");  // "\" is looked for before "/"
  EXPECT_TEXT(GetDirectory(u"c:file"), u"c");
  EXPECT_TEXT(GetDirectory(u"file"), u"");
  EXPECT_TEXT(GetFileName(u"c:\\dir\\name.ext"), u"name.ext");
  EXPECT_TEXT(GetFileName(u"c:\\dir\\name.ext", 0), u"name");
  EXPECT_TEXT(GetFileName(u"c:\\dir.d\\name", 0), u"name");
  EXPECT_TEXT(GetFileName(u"c:\\dir.d\\name", 0, 1), u"c:\\dir.d\\name");
  EXPECT_TEXT(GetFileName(u"c:\\dir\\name.ext", 0, 1), u"c:\\dir\\name");
}

TEST(Paths, SplitCommandLine) {
  Array<String> list;
  SplitCommandLine(u"  a \"b c\"\td\"e f\"g \"\" ", list);
  ASSERT_EQ(list.Length(), 3);
  EXPECT_TEXT(list[0], u"a");
  EXPECT_TEXT(list[1], u"b c");
  EXPECT_TEXT(list[2], u"de fg");
}

TEST(Paths, Split) {
  struct Case {
    const char16_t* text;
    const char16_t* division;
    const char16_t* trim;
    std::vector<std::u16string> expected;
  } cases[] = {
      {u"a,,b", u",", u" ", {u"a", u"", u"b"}},
      {u"a,", u",", u" ", {u"a", u""}},
      {u"", u",", u" ", {u""}},
      {u"a, ", u",", u" ", {u"a"}},
      {u" x ; y ", u";,", u" ", {u"x", u"y"}},
      {u",a", u",", u"", {u"", u"a"}},
      {u"a, ,b", u",", u" ", {u"a", u"", u"b"}},
  };
  for (const Case& c : cases) {
    Array<String> list;
    Split(c.text, list, c.division, c.trim);
    std::vector<std::u16string> got;
    for (const String& s : list) got.push_back(NivraTest::U(s));
    EXPECT_EQ(got, c.expected) << NivraTest::Show(c.text);
  }
  Array<String> list;
  Split(u"a", list, u"", u"");  // an empty divider set is reported, nothing split
  EXPECT_EQ(list.Length(), 0);
}
