#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Directories.h"
#include "Platform/Enumerate.h"
#include "Platform/FileAttributes.h"
#include "Platform/SystemPath.h"
#include "Common/Utf8Text.h"
#include "TempFolder.h"

using namespace Nivra;
using namespace NivraTest;

namespace {

class FolderTest : public ::testing::Test {
 protected:
  TempFolder folder;

  // Maps drive c: to the test folder.
  void MapDriveC() {
    ::setenv("NIVRA_DRIVES", ("c:=" + folder.Path()).c_str(), 1);
    ReloadDriveTable();
  }
  void TearDown() override {
    ::unsetenv("NIVRA_DRIVES");
    ReloadDriveTable();
  }
};

void Collect(Text name, void* context, void* userData) {
  static_cast<std::vector<std::string>*>(context)->push_back(ToUtf8(name));
  EXPECT_EQ(userData, reinterpret_cast<void*>(0x1234));
}

TEST_F(FolderTest, MakeDirectoriesForms) {
  MapDriveC();
  EXPECT_TRUE(MakeDirectories(u"c:"));
  EXPECT_TRUE(MakeDirectories(u"c:\\a\\b\\"));
  EXPECT_TRUE(IsDirectory(u"c:\\a"));
  EXPECT_TRUE(IsDirectory(u"c:\\a\\b"));
  EXPECT_TRUE(MakeDirectories(u"c:\\a\\b"));  // already there
  EXPECT_TRUE(MakeDirectories(u"c:/x\\y//z"));
  EXPECT_TRUE(Exists(folder.Sys("x/y/z")));
  EXPECT_FALSE(MakeDirectories(u""));
  EXPECT_FALSE(MakeDirectories(u"q:\\unmapped"));

  WriteBytes(folder.Sys("file"), "x");
  EXPECT_FALSE(MakeDirectories(u"c:\\file\\sub"));  // a file stands in the way
  EXPECT_TRUE(IsFile(u"c:\\file"));
  EXPECT_FALSE(IsDirectory(u"c:\\file"));
  EXPECT_FALSE(IsFile(u"c:\\a"));
}

TEST_F(FolderTest, RecursiveEnumerationReportsFilesBeforeSubfolders) {
  ::mkdir(folder.Sys("sub").c_str(), 0755);
  ::mkdir(folder.Sys("sub/inner").c_str(), 0755);
  ::mkdir(folder.Sys("empty").c_str(), 0755);
  WriteBytes(folder.Sys("x.txt"), "");
  WriteBytes(folder.Sys("b.txt"), "");
  WriteBytes(folder.Sys("sub/y.txt"), "");
  WriteBytes(folder.Sys("sub/inner/z.dat"), "");
  ::symlink(folder.Sys("sub").c_str(), folder.Sys("link").c_str());

  std::vector<std::string> names;
  void* userData = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(EnumerateFiles(userData, &names, folder.Engine("") , 1, Collect), 5);
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "link", "x.txt", "sub\\y.txt", "sub\\inner\\z.dat"}));

  names.clear();
  EXPECT_EQ(EnumerateFiles(userData, &names, folder.Engine("sub/"), 0, Collect), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"y.txt"}));

  names.clear();
  EXPECT_EQ(EnumerateDirectories(folder.Engine("\\"), Collect, &names, userData), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "sub"}));
  EXPECT_EQ(EnumerateFiles(userData, &names, folder.Engine("missing"), 1, Collect), 0);
}

TEST_F(FolderTest, RemoveTreeRemovesEverythingButNeverFollowsLinks) {
  TempFolder outside;
  WriteBytes(outside.Sys("keep.txt"), "keep");
  ::mkdir(folder.Sys("tree").c_str(), 0755);
  ::mkdir(folder.Sys("tree/locked").c_str(), 0755);
  WriteBytes(folder.Sys("tree/locked/ro.txt"), "x");
  ::chmod(folder.Sys("tree/locked/ro.txt").c_str(), 0444);
  ::chmod(folder.Sys("tree/locked").c_str(), 0555);
  ::symlink(outside.Path().c_str(), folder.Sys("tree/outside").c_str());

  EXPECT_TRUE(RemoveTree(folder.Engine("tree")));
  EXPECT_FALSE(Exists(folder.Sys("tree")));
  EXPECT_EQ(ReadBytes(outside.Sys("keep.txt")), "keep");

  ::symlink(outside.Path().c_str(), folder.Sys("link").c_str());
  EXPECT_FALSE(RemoveTree(folder.Engine("link")));
  EXPECT_FALSE(RemoveTree(folder.Engine("missing")));
  EXPECT_FALSE(RemoveTree(u""));
  EXPECT_TRUE(Exists(outside.Sys("keep.txt")));
}

TEST_F(FolderTest, CurrentDirectoryIsMadeWhenMissing) {
  String before = GetCurrentDirectory();
  ASSERT_FALSE(before.IsEmpty());
  EXPECT_TRUE(SetCurrentDirectory(folder.Engine("work\\here")));
  char buffer[4096];
  ASSERT_NE(::getcwd(buffer, sizeof(buffer)), nullptr);
  EXPECT_EQ(std::string(buffer), folder.Sys("work/here"));
  EXPECT_EQ(ToUtf8(GetCurrentDirectory()), folder.Sys("work/here"));
  EXPECT_TRUE(SetCurrentDirectory(before));
}

TEST_F(FolderTest, FreeDiskSpaceOfAMissingFolderCreatesNothing) {
  uint64_t free = GetFreeDiskSpace(folder.Engine("not\\there\\yet"));
  EXPECT_GT(free, 0u);
  EXPECT_FALSE(Exists(folder.Sys("not")));
  EXPECT_GT(GetFreeDiskSpace(folder.Engine("")), 0u);
  EXPECT_EQ(GetFreeDiskSpace(u"q:\\unmapped"), 0u);
}

TEST_F(FolderTest, HiddenAttributeHasOnlyTheDotMeaning) {
  ::mkdir(folder.Sys("data").c_str(), 0755);
  EXPECT_TRUE(SetHiddenAttribute(folder.Engine("data"), 1));
  EXPECT_TRUE(Exists(folder.Sys("data")));
  EXPECT_FALSE(IsHiddenName(folder.Engine("data")));
  EXPECT_TRUE(IsHiddenName(folder.Engine(".config")));
  EXPECT_FALSE(SetHiddenAttribute(folder.Engine("missing"), 1));
}

}  // namespace
