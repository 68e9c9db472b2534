#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cctype>
#include <fstream>

#include <set>
#include <string>

#include "Platform/Environment.h"
#include "Platform/MacAddress.h"
#include "Platform/ProcessInfo.h"
#include "Common/Utf8Text.h"

using namespace Nivra;

namespace {

TEST(ProcessInfoTest, ModulePathIsThisProgram) {
  char buffer[4096];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
  ASSERT_GT(length, 0);
  EXPECT_EQ(ToUtf8(GetModulePath()), std::string(buffer, size_t(length)));
  EXPECT_EQ(ToUtf8(GetProgramName()), "nivra_platform_process_test");
  EXPECT_EQ(CurrentProcessId(), uint32_t(::getpid()));
  EXPECT_EQ(IsDebuggerPresent(), 0);
}

TEST(ProcessInfoTest, MacAddressIsEmptyOrSixUpperCaseHexPairs) {
  std::string mac = ToUtf8(GetMacAddress());
  if (mac.empty()) return;
  ASSERT_EQ(mac.size(), 17u) << mac;
  for (size_t i = 0; i < mac.size(); ++i) {
    if (i % 3 == 2)
      EXPECT_EQ(mac[i], ':') << mac;
    else
      EXPECT_TRUE(std::isdigit(mac[i]) || (mac[i] >= 'A' && mac[i] <= 'F')) << mac;
  }
}

// Every Ethernet interface is found by its first IPv4 address.
TEST(ProcessInfoTest, MacAddressOfAnInterfaceAddressMatchesTheSystemListing) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  std::set<std::string> seen;
  for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
    if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) continue;
    std::string name = item->ifa_name;
    if (!seen.insert(name).second) continue;
    std::ifstream type("/sys/class/net/" + name + "/type");
    int linkType = 0;
    type >> linkType;
    uint32_t address = reinterpret_cast<sockaddr_in*>(item->ifa_addr)->sin_addr.s_addr;
    std::string mac = ToUtf8(GetMacAddressOfAddress(address));
    if (linkType != 1) {  // not Ethernet (loopback, tunnels)
      EXPECT_EQ(mac, "") << name;
      continue;
    }
    std::ifstream file("/sys/class/net/" + name + "/address");
    std::string expected;
    file >> expected;
    for (char& ch : expected) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(mac, expected) << name;
  }
  ::freeifaddrs(list);
}

TEST(EnvironmentTest, TextRoundTripsAndEmptyRemoves) {
  ASSERT_TRUE(SetEnvironmentText(u"[NIVRA-TEST]", u"\u4e2d 00000001"));
  EXPECT_EQ(ToUtf8(GetEnvironmentText(u"[NIVRA-TEST]")), "\xe4\xb8\xad 00000001");
  ASSERT_TRUE(SetEnvironmentText(u"[NIVRA-TEST]", u""));
  EXPECT_EQ(::getenv("[NIVRA-TEST]"), nullptr);
  EXPECT_FALSE(SetEnvironmentText(u"A=B", u"x"));
  EXPECT_FALSE(SetEnvironmentText(u"", u"x"));
}

}  // namespace
