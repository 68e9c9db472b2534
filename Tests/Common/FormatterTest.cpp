#include <gtest/gtest.h>

#include <cstdarg>
#include <cwchar>
#include <string>

#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "TestText.h"

using namespace Nivra;

namespace {
// The reference: glibc's swprintf with the same format (UTF-32 on this platform).
std::u16string Reference(const wchar_t* format, ...) {
  wchar_t buffer[512];
  va_list arguments;
  va_start(arguments, format);
  int n = vswprintf(buffer, 512, format, arguments);
  va_end(arguments);
  std::u16string out;
  for (int i = 0; i < n; ++i) out += char16_t(buffer[i]);
  return out;
}
}  // namespace

TEST(Formatter, NumbersMatchPrintf) {
#define SAME(fmt, ...) EXPECT_TEXT(Format(u##fmt, __VA_ARGS__), Reference(L##fmt, __VA_ARGS__)) << fmt
  SAME("%d|%i|%u", -42, 7, 42u);
  SAME("%x|%X|%.8x|%08X", 0xbeefu, 0xbeefu, 0x1fu, 0xABCu);
  SAME("[%5d][%-5d][%05d][%+d][% d]", 42, 42, -42, 42, 42);
  SAME("%3.2f|%.0f|%10.3f|%-8.1f|%e|%g", 3.14159, 2.5, -1.5, 0.25, 12345.678, 0.0001);
  SAME("%lld|%llu|%#x|%#o|%o", -9000000000ll, 18000000000000000000ull, 255u, 8u, 8u);
  SAME("%zd|%zu", size_t(123456789012), size_t(5));
  SAME("%.3d|%5.3d|%-+6d|%hd|%hhu", 7, -7, 3, 70000, 300);
  SAME("%%|%c|%5c|%-3c|", L'A', L'b', L'c');
  SAME("%*d|%-*d|%.*f", 6, 42, 4, 1, 2, 3.14159);
  SAME("%f|%f|%08.2f", 1e300, -0.0, -3.5);
#undef SAME
}

TEST(Formatter, TextConversions) {
  String owned(u"owned");
  EXPECT_TEXT(Format(u"%ls-%s-%hs", u"wide", owned, "narrow"), u"wide-owned-narrow");
  EXPECT_TEXT(Format(u"[%8ls][%-8ls][%.2ls]", u"abc", u"abc", u"abcdef"), u"[     abc][abc     ][ab]");
  EXPECT_TEXT(Format(u"%ls", static_cast<const char16_t*>(nullptr)), u"(null)");
  EXPECT_TEXT(Format(u"%hs", "\xE4\xB8\xAD"), u"\u4E2D");  // 8-bit text is read as UTF-8
  EXPECT_TEXT(Format(u"%ls", u"\u4E2D\u6587"), u"\u4E2D\u6587");
}

TEST(Formatter, BadFormatsNeverOverrun) {
  // Unknown conversions are copied, missing arguments print nothing, a number
  // given to a text conversion is never dereferenced.
  EXPECT_TEXT(Format(u"a%qb%"), u"a%qb%");
  EXPECT_TEXT(Format(u"[%d][%ls]"), u"[][]");
  EXPECT_TEXT(Format(u"[%ls]", 1234), u"[]");
  String chars = Format(u"[%c][%c]", u"text", "narrow");  // a text has no character to print
  EXPECT_TEXT(chars, u"[][]");
  EXPECT_EQ(chars.Length(), 4);
  EXPECT_TEXT(Format(u"%n%d", 5), u"%n5");

  String huge = Format(u"%999999999d|%.999999999f", 1, 1.0);
  EXPECT_EQ(huge.Length(), 8191);
  char16_t small[8];
  small[7] = u'#';
  EXPECT_EQ(FormatBuffer(small, 8, u"%ls", u"0123456789"), 7);
  EXPECT_TEXT(small, u"0123456");
  EXPECT_EQ(FormatBuffer(small, 1, u"%d", 12345), 0);
  EXPECT_EQ(small[0], 0);

  std::u16string longText(10000, u'x');
  EXPECT_EQ(Format(u"%ls", longText.c_str()).Length(), 8191);
}

namespace {
int32_t CallV(char16_t* buffer, int32_t length, const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int32_t n = FormatBufferV(buffer, length, format, arguments);
  va_end(arguments);
  return n;
}
}  // namespace

TEST(Formatter, VaListFormMatchesTypedForm) {
  char16_t buffer[128];
  CallV(buffer, 128, u"%ls=%d,%u,%lld,%.2f,%hs,%c,%x", u"k", -1, 4000000000u, 1ll << 40, 2.5, "n", u'z', 255);
  EXPECT_TEXT(buffer, Format(u"%ls=%d,%u,%lld,%.2f,%hs,%c,%x", u"k", -1, 4000000000u, 1ll << 40, 2.5, "n", u'z', 255));
}

TEST(Formatter, NullFormatIsReportedNotCrashed) {
  std::u16string reports;
  gEngineCore->errorSink = [](Text text, void* data, int) {
    *static_cast<std::u16string*>(data) += text;
    return 1;
  };
  gEngineCore->errorSinkData = &reports;
  EXPECT_TEXT(Format(nullptr), u"");
  char16_t buffer[4];
  EXPECT_EQ(FormatBuffer(buffer, 0, u"x"), 0);
  gEngineCore->errorSink = nullptr;
  gEngineCore->errorSinkData = nullptr;
  EXPECT_NE(reports.find(u"Assertion Failed : format != _null"), std::u16string::npos);
  EXPECT_NE(reports.find(u"buffer != _null && length != 0 && format != _null"), std::u16string::npos);
  EXPECT_NE(reports.find(u"Source/Common/StringFormatter.cpp"), std::u16string::npos);
}

TEST(Formatter, Hex32) { EXPECT_TEXT(FormatHex32(0x1F), u"0000001f"); }
