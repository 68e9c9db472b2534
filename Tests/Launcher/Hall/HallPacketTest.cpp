// The hall packet of message 1281 against the test's own encoder, padding
// included: the cuts at 63 and 2047 bytes, empty and missing texts, the size
// rule, and texts converted to the ANSI code page.
#include <gtest/gtest.h>

#include <string>

#include "Common/AnsiCodePage.h"
#include "HallTestSupport.h"
#include "Launcher/Hall/HallPacket.h"

namespace HallTest {
namespace {

using namespace Nivra;

std::string Sent(const HallPacket& packet) {
  return std::string(reinterpret_cast<const char*>(packet.buffer.data()), packet.sendSize);
}

TEST(HallPacketTest, MatchesTheLayoutForEveryLengthRule) {
  SetAnsiCharset("1252");
  const std::string seventy(70, 'n'), long_text(3000, 't');
  struct Case {
    const char* what;
    int32_t first, second;
    std::string name, text;
    uint32_t size;  // what send is given
  } cases[] = {
      {"the demo game's message", 7, 9, "demo", "hall", 2 * (4 + 4 + 12) + 8},
      {"a 4-byte name and a 10-byte text", 1, 2, "abcd", "0123456789", 60},
      {"a 70-byte name is cut to 63", 3, 4, seventy, "x", 2 * (63 + 1 + 12) + 8},
      {"an empty text", 5, 6, "name", "", 2 * (4 + 12) + 8},
      {"a 3000-byte text is cut to 2047", 7, 8, "n", long_text, 2 * (1 + 2047 + 12) + 8},
      {"negative values are sent as they are", -1, -2, "n", "t", 2 * (1 + 1 + 12) + 8},
  };
  for (const Case& c : cases) {
    HallPacket packet = buildHallPacket(c.first, c.second, Wide(c.name).c_str(), Wide(c.text).c_str());
    EXPECT_EQ(packet.buffer.size(), 4u + 65540u) << c.what;
    EXPECT_EQ(packet.sendSize, c.size) << c.what;
    EXPECT_EQ(Sent(packet), EncodeHallPacket(c.first, c.second, c.name, c.text)) << c.what;
  }
}

TEST(HallPacketTest, TheBytesAfterThePacketProperUpToTheSizeAreZero) {
  SetAnsiCharset("1252");
  HallPacket packet = buildHallPacket(1, 2, u"abcd", u"0123456789");
  ASSERT_EQ(packet.sendSize, 60u);
  // The packet proper ends at byte 34.
  EXPECT_EQ(packet.buffer[33], '9');
  for (size_t i = 34; i < 60; ++i) EXPECT_EQ(packet.buffer[i], 0) << i;
}

TEST(HallPacketTest, MissingTextsCountAsEmpty) {
  SetAnsiCharset("1252");
  HallPacket packet = buildHallPacket(1, 2, nullptr, nullptr);
  EXPECT_EQ(Sent(packet), EncodeHallPacket(1, 2, "", ""));
  EXPECT_EQ(packet.sendSize, 2u * 12 + 8);
}

TEST(HallPacketTest, TextsAreInTheAnsiCodePageAndCutOnlyBetweenCharacters) {
  SetAnsiCharset("936");
  // "大厅" and "你好" in GBK, two bytes a character.
  HallPacket packet = buildHallPacket(1, 2, u"\u5927\u5385", u"\u4F60\u597D");
  EXPECT_EQ(Sent(packet), EncodeHallPacket(1, 2, "\xB4\xF3\xCC\xFC", "\xC4\xE3\xBA\xC3"));

  // 62 ASCII bytes and a double-byte character: the character does not fit
  // in 63 bytes and is left out whole.
  std::u16string name = Wide(std::string(62, 'a')) + u"\u5927";
  packet = buildHallPacket(1, 2, name.c_str(), u"");
  EXPECT_EQ(Sent(packet), EncodeHallPacket(1, 2, std::string(62, 'a'), ""));
  SetAnsiCharset("");
}

}  // namespace
}  // namespace HallTest
