#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/SystemPath.h"
#include "TempFolder.h"

using namespace Nivra;

namespace {

class DriveTableTest : public ::testing::Test {
 protected:
  void UseDrives(const char* table) {
    if (table)
      ::setenv("NIVRA_DRIVES", table, 1);
    else
      ::unsetenv("NIVRA_DRIVES");
    ReloadDriveTable();
  }
  void TearDown() override { UseDrives(nullptr); }

  static std::string Convert(const char16_t* path, bool* ok = nullptr) {
    std::string out;
    bool result = ToSystemPath(path, out);
    if (ok) *ok = result;
    return result ? out : "<fail>";
  }
};

TEST_F(DriveTableTest, DefaultTableMapsOnlyDriveC) {
  UseDrives(nullptr);
  struct Case {
    const char16_t* path;
    const char* expected;
  } cases[] = {
      {u"c:\\games\\nivra\\a.dat", "/games/nivra/a.dat"},
      {u"C:/games/b.dat", "/games/b.dat"},
      {u"c:\\", "/"},
      {u"c:", "/"},
      {u"c:x.txt", "/x.txt"},
      {u"d:\\data\\a.dat", "<fail>"},
      {u"z:", "<fail>"},
      {u"/home/me\\mixed/sep.txt", "/home/me/mixed/sep.txt"},
      {u"relative\\file.txt", "relative/file.txt"},
      {u"", "<fail>"},
      {nullptr, "<fail>"},
      {u"\u4e2d\u6587\\\u6587\u4ef6", "\xe4\xb8\xad\xe6\x96\x87/\xe6\x96\x87\xe4\xbb\xb6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.path), c.expected) << c.expected;
}

TEST_F(DriveTableTest, ConfiguredTableMapsEachDriveToItsFolder) {
  UseDrives("c:=/srv/root/;D:=/mnt/data;bad;q=/x;e:=");
  EXPECT_EQ(Convert(u"c:\\a\\b.txt"), "/srv/root/a/b.txt");
  EXPECT_EQ(Convert(u"c:"), "/srv/root");
  EXPECT_EQ(Convert(u"d:\\x"), "/mnt/data/x");
  EXPECT_EQ(Convert(u"D:/x"), "/mnt/data/x");
  EXPECT_EQ(Convert(u"e:\\x"), "<fail>");  // empty folder: absent
  EXPECT_EQ(Convert(u"q:\\x"), "<fail>");  // malformed item skipped
}

TEST_F(DriveTableTest, TableWithoutDriveCLeavesItUnmapped) {
  UseDrives("d:=/mnt/data");
  EXPECT_EQ(Convert(u"c:\\a"), "<fail>");
  EXPECT_EQ(Convert(u"d:\\a"), "/mnt/data/a");
}

}  // namespace
