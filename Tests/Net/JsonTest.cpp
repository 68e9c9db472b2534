#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Common/AnsiCodePage.h"
#include "Common/String.h"
#include "Net/Json.h"

using namespace Nivra;

namespace {

// The text in a heap block of exactly its length plus the zero, so that
// AddressSanitizer reports any read past the terminator.
std::unique_ptr<char[]> Exact(const std::string& text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

class Document {
 public:
  Document() : mRoot(newJsonNode(_JSON_OBJECT)) {}
  ~Document() { freeJson(&mRoot); }
  int32_t Parse(const std::string& text) { return parseJson(&mRoot, Exact(text).get()); }
  JsonNode* Root() const { return mRoot; }
  std::u16string Text(const char16_t* key, bool units) const {
    String text = getMemberText(mRoot, key, units);
    return std::u16string(text.Buffer(), size_t(text.Length()));
  }

 private:
  JsonNode* mRoot;
};

struct ParseCase {
  const char* text;
  int32_t result;
};

TEST(JsonParse, ResultsFollowTheGrammar) {
  const ParseCase cases[] = {
      {"{}", _JSON_OK},
      {" {\r\n \"a\" : 1 ,\t\"b\":\"x\"}\n", _JSON_OK},
      {"{\"a\":[1,2,],\"b\":{\"c\":null}}", _JSON_OK},  // trailing comma inside an array
      {"{\"a\":[[],{},[1,[true,false]]]}", _JSON_OK},
      {"{\"n\":-0.5e+10}", _JSON_OK},
      {"{\"s\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"}", _JSON_OK},
      {"{\"a\":1,}", _JSON_UNEXPECTED_TOKEN},            // trailing comma inside an object
      {"{} x", _JSON_UNEXPECTED_TOKEN},                  // more than white space after the root
      {"{}{}", _JSON_UNEXPECTED_TOKEN},
      {"[1]", _JSON_UNEXPECTED_TOKEN},                   // top-level array
      {"", _JSON_UNEXPECTED_TOKEN},
      {"x", _JSON_UNEXPECTED_TOKEN},
      {"{\"a\":01}", _JSON_INVALID_BYTE},                // leading zero followed by a digit
      {"{\"a\":1x}", _JSON_INVALID_BYTE},
      {"{\"a\":-}", _JSON_INVALID_BYTE},
      {"{\"a\":1.}", _JSON_INVALID_BYTE},
      {"{\"a\":tru}", _JSON_INVALID_BYTE},
      {"{\"a\":\"\x01\"}", _JSON_INVALID_BYTE},          // control byte inside a string
      {"{\"a\":\"\\x\"}", _JSON_INVALID_BYTE},           // unknown escape
      {"{\"a\":\"\\u12g4\"}", _JSON_INVALID_BYTE},
      {"{\"a\":1,@}", _JSON_INVALID_BYTE},               // state 4: invalid byte
      {"{@}", _JSON_UNEXPECTED_TOKEN},                   // state 2: invalid byte is unexpected
      {"{\"a\" 1}", _JSON_UNEXPECTED_TOKEN},
      {"{\"a\":1 2}", _JSON_UNEXPECTED_TOKEN},
      {"{\"a\":[1 2]}", _JSON_UNEXPECTED_TOKEN},
      {"{\"a\":]}", _JSON_UNEXPECTED_TOKEN},
      {"{\"a\":[}", _JSON_UNEXPECTED_TOKEN},
      {"{", _JSON_ENDED_EARLY},
      {"{\"a\"", _JSON_ENDED_EARLY},
      {"{\"a\":", _JSON_ENDED_EARLY},
      {"{\"a\":[1,", _JSON_ENDED_EARLY},
      {"{\"a\":\"unterminated", _JSON_ENDED_EARLY},
      {"{\"a\":\"\\", _JSON_ENDED_EARLY},                // lone backslash at the end
      {"{\"a\":\"\\u12", _JSON_ENDED_EARLY},
      {"{\"a\":12", _JSON_ENDED_EARLY},                  // a number cut by the end is dropped
      {"{\"a\":nul", _JSON_ENDED_EARLY},
  };
  for (const ParseCase& c : cases) {
    Document document;
    JsonNode* before = document.Root();
    EXPECT_EQ(document.Parse(c.text), c.result) << c.text;
    if (c.result != _JSON_OK) {
      EXPECT_EQ(document.Root(), before) << "root replaced on failure: " << c.text;
    }
  }
}

TEST(JsonParse, BuildsTheTreeInDocumentOrder) {
  Document document;
  ASSERT_EQ(document.Parse("{\"k\":\"a\\nb\",\"n\":12.5,\"l\":[true,null,{\"x\":false}],\"o\":{}}"), _JSON_OK);
  JsonNode* root = document.Root();
  ASSERT_EQ(root->type, _JSON_OBJECT);
  JsonNode* k = findMember(root, "k");
  ASSERT_NE(k, nullptr);
  EXPECT_STREQ(k->firstChild->text, "a\\nb");  // kept exactly as written
  EXPECT_EQ(k->firstChild->parent, k);
  EXPECT_STREQ(findMember(root, "n")->firstChild->text, "12.5");
  JsonNode* list = findMember(root, "l")->firstChild;
  ASSERT_EQ(list->type, _JSON_ARRAY);
  EXPECT_EQ(list->firstChild->type, _JSON_TRUE);
  EXPECT_EQ(list->firstChild->next->type, _JSON_NULL);
  EXPECT_EQ(list->lastChild->type, _JSON_OBJECT);
  EXPECT_EQ(list->lastChild->previous, list->firstChild->next);
  EXPECT_EQ(findMember(list->lastChild, "x")->firstChild->type, _JSON_FALSE);
  EXPECT_EQ(findMember(root, "o")->firstChild->firstChild, nullptr);
  EXPECT_EQ(findMember(root, "missing"), nullptr);
  EXPECT_EQ(root->lastChild, findMember(root, "o"));
}

TEST(JsonParse, PrintsTheStateOnStandardError) {
  Document document;
  testing::internal::CaptureStderr();
  document.Parse("{\n\"a\":\n]}");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "JSON: state 6: defaulted at line 3\n");
}

TEST(JsonParse, DeepNestingNeitherRecursesNorLeaks) {
  std::string text = "{\"a\":";
  for (int i = 0; i < 200000; ++i) text += "[";
  Document open;
  EXPECT_EQ(open.Parse(text), _JSON_ENDED_EARLY);
  for (int i = 0; i < 200000; ++i) text += "]";
  text += "}";
  Document closed;
  EXPECT_EQ(closed.Parse(text), _JSON_OK);
}

TEST(JsonMemberText, DecodesInBothModes) {
  SetAnsiCharset("65001");
  Document document;
  ASSERT_EQ(document.Parse("{\"cn\":\"\\u4e2d\\/x\",\"url\":\"http:\\/\\/h\\/p?a=1\\u0026b\",\"num\":0,"
                           "\"pair\":\"\\ud83d\\ude00\",\"esc\":\"\\\"\\\\\\t\",\"o\":{},\"t\":true}"),
            _JSON_OK);
  EXPECT_EQ(document.Text(u"cn", true), u"\u4e2dx");          // unit escape kept, escaped slash dropped
  EXPECT_EQ(document.Text(u"cn", false), u"\u4e2d/x");
  EXPECT_EQ(document.Text(u"url", false), u"http://h/p?a=1&b");
  EXPECT_EQ(document.Text(u"num", false), u"0");               // a number's text
  EXPECT_EQ(document.Text(u"pair", false), u"\U0001F600");     // surrogate pair joined
  EXPECT_EQ(document.Text(u"pair", true), u"\xd83d\xde00");
  EXPECT_EQ(document.Text(u"esc", false), u"\"\\\t");
  EXPECT_EQ(document.Text(u"o", false), u"");
  EXPECT_EQ(document.Text(u"t", false), u"");
  EXPECT_EQ(document.Text(u"missing", true), u"");
  EXPECT_EQ(getMemberText(nullptr, u"cn", true).Length(), 0);
  EXPECT_EQ(getMemberText(findMember(document.Root(), "cn")->firstChild, u"x", true).Length(), 0);
}

TEST(JsonMemberText, ByteValuesAndLoneSurrogatesStayInside) {
  SetAnsiCharset("65001");
  Document document;
  ASSERT_EQ(document.Parse("{\"hi\":\"\xe4\xb8\xad\",\"lone\":\"a\\ud83d\",\"mixed\":\"\\ud83d\\u0041\"}"), _JSON_OK);
  EXPECT_EQ(document.Text(u"hi", true), u"\u00e4\u00b8\u00ad");  // one unit per byte
  EXPECT_EQ(document.Text(u"hi", false), u"\u4e2d");
  EXPECT_EQ(document.Text(u"lone", false).substr(0, 1), u"a");   // the end is not passed
  EXPECT_EQ(document.Text(u"mixed", false).back(), u'A');        // a non-low escape is not joined
}

// A long display text is decoded whole: every escape, byte and dropped escape
// in place over hundreds of thousands of units (a NUL escape is dropped).
TEST(JsonMemberText, DecodesLongDisplayTextsWhole) {
  std::string raw;
  std::u16string expected;
  for (int i = 0; i < 100000; ++i) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", 0x4e00 + i % 0x5000);
    raw += escape;
    raw += "a\\/\\u0000";
    expected += char16_t(0x4e00 + i % 0x5000);
    expected += u'a';
  }
  Document document;
  ASSERT_EQ(document.Parse("{\"long\":\"" + raw + "\"}"), _JSON_OK);
  String text = getMemberText(document.Root(), u"long", true);
  EXPECT_EQ(text.Length(), int32_t(expected.size()));
  EXPECT_EQ(text.Capacity(), text.Length() + 1);
  EXPECT_TRUE(std::u16string(text.Buffer(), size_t(text.Length())) == expected);
}

TEST(JsonFree, ClearsTheSlot) {
  JsonNode* root = newJsonNode(_JSON_OBJECT);
  ASSERT_EQ(parseJson(&root, "{\"a\":[1,{\"b\":2}]}"), _JSON_OK);
  freeJson(&root);
  EXPECT_EQ(root, nullptr);
  freeJson(&root);  // an empty slot is fine
}

}  // namespace
