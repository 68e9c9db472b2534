#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Common/TextReader.h"
#include "Platform/File.h"
#include "Platform/FileAttributes.h"
#include "Platform/FileFunctions.h"
#include "TempFolder.h"

using namespace Nivra;
using namespace NivraTest;

namespace {

class FileTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(FileTest, CreateEmptiesAReadOnlyFileAndMakesItsFolders) {
  WriteBytes(folder.Sys("ro.txt"), "old content");
  ::chmod(folder.Sys("ro.txt").c_str(), 0444);
  File file;
  ASSERT_TRUE(file.Create(folder.Engine("ro.txt")));
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_TRUE(file.Write("new", 3));
  file.Close();
  EXPECT_EQ(ReadBytes(folder.Sys("ro.txt")), "new");
  EXPECT_FALSE(IsReadOnlyAttribute(folder.Engine("ro.txt")));

  ASSERT_TRUE(file.Create(folder.Engine("deep\\er/file.bin")));
  EXPECT_TRUE(Exists(folder.Sys("deep/er/file.bin")));
}

TEST_F(FileTest, ShortReadSucceedsOnlyWithACountToReport) {
  WriteBytes(folder.Sys("sixty.bin"), std::string(60, 'x'));
  File file;
  ASSERT_TRUE(file.OpenRead(folder.Engine("sixty.bin")));
  char buffer[100];
  EXPECT_FALSE(file.Read(buffer, 100, nullptr));
  ASSERT_TRUE(file.Seek(0));
  uint32_t got = 12345;
  EXPECT_TRUE(file.Read(buffer, 100, &got));
  EXPECT_EQ(got, 60u);
  EXPECT_EQ(file.Tell(), 60);
  EXPECT_TRUE(file.Read(buffer, 0));  // zero bytes always succeed
}

TEST_F(FileTest, ClosedFileFailsWithoutTouchingTheSystem) {
  File file;
  char buffer[4];
  EXPECT_TRUE(file.Read(buffer, 0));
  EXPECT_FALSE(file.Read(buffer, 4));
  EXPECT_FALSE(file.Write(buffer, 0));
  EXPECT_FALSE(file.Write(buffer, 4));
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_EQ(file.Tell(), 0);
  EXPECT_FALSE(file.Seek(0));
  EXPECT_FALSE(file.SetLength(0));
  EXPECT_FALSE(file.OpenRead(folder.Engine("missing.txt")));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.OpenRead(Engine(folder.Path())));  // a folder is not a file
}

TEST_F(FileTest, SetLengthKeepsThePositionAndAttachDetachHandOverTheHandle) {
  File file;
  ASSERT_TRUE(file.Create(folder.Engine("len.bin")));
  ASSERT_TRUE(file.Write("0123456789", 10));
  ASSERT_TRUE(file.Seek(4));
  ASSERT_TRUE(file.SetLength(6));
  EXPECT_EQ(file.GetSize(), 6);
  EXPECT_EQ(file.Tell(), 4);

  FileHandle handle = file.Detach();
  EXPECT_FALSE(file.IsOpen());
  File other;
  other.Attach(handle);
  MemoryBuffer all;
  ASSERT_TRUE(other.ReadAll(all));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(all.Data()), size_t(all.Size())), "012345");
}

TEST_F(FileTest, WriteTextUsesTheFileEncodingWithoutByteOrderMark) {
  struct Case {
    int32_t encoding;
    std::string expected;
  } cases[] = {
      {kTextEncodingUtf16, std::string("a\0\xe9\0\x2d\x4e", 6)},
      {kTextEncodingUtf8, "a\xc3\xa9\xe4\xb8\xad"},
  };
  for (const Case& c : cases) {
    TextFile file(c.encoding);
    ASSERT_TRUE(file.Create(folder.Engine("text.txt")));
    EXPECT_TRUE(file.WriteText(u"a\u00e9\u4e2d"));
    EXPECT_TRUE(file.WriteText(u""));
    file.Close();
    EXPECT_EQ(ReadBytes(folder.Sys("text.txt")), c.expected) << c.encoding;
  }
}

TEST_F(FileTest, SaveFileOverALongerFileLeavesExactlyTheNewBytes) {
  WriteBytes(folder.Sys("save.bin"), "a much longer old content");
  ASSERT_TRUE(SaveFile(folder.Engine("save.bin"), "short", 5));
  EXPECT_EQ(ReadBytes(folder.Sys("save.bin")), "short");
  EXPECT_EQ(GetFileSize(folder.Engine("save.bin")), 5);
  ASSERT_TRUE(SaveFile(folder.Engine("new\\save.bin"), nullptr, 3));  // length only
  EXPECT_EQ(ReadBytes(folder.Sys("new/save.bin")), std::string(3, '\0'));
  EXPECT_EQ(GetFileSize(folder.Engine("missing.bin")), 0);
}

TEST_F(FileTest, CopyFileOfAMissingSourceCreatesNothing) {
  EXPECT_FALSE(CopyFile(folder.Engine("missing.txt"), folder.Engine("target\\copy.txt")));
  EXPECT_FALSE(Exists(folder.Sys("target")));
  EXPECT_FALSE(MoveFile(folder.Engine("missing.txt"), folder.Engine("target2\\moved.txt")));
  EXPECT_FALSE(Exists(folder.Sys("target2")));
}

TEST_F(FileTest, CopyAndMoveReplaceTheTargetAndMakeItsFolders) {
  WriteBytes(folder.Sys("source.sh"), "#!/bin/sh\n");
  ::chmod(folder.Sys("source.sh").c_str(), 0755);
  WriteBytes(folder.Sys("old.sh"), "old and longer target");
  ASSERT_TRUE(CopyFile(folder.Engine("source.sh"), folder.Engine("old.sh")));
  EXPECT_EQ(ReadBytes(folder.Sys("old.sh")), "#!/bin/sh\n");
  ASSERT_TRUE(CopyFile(folder.Engine("source.sh"), folder.Engine("a\\b\\copy.sh")));
  struct stat info;
  ASSERT_EQ(::stat(folder.Sys("a/b/copy.sh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_TRUE(SameFileContent(folder.Engine("source.sh"), folder.Engine("a/b/copy.sh")));

  // A file copied onto itself would be emptied by the copy: it is refused.
  EXPECT_FALSE(CopyFile(folder.Engine("source.sh"), folder.Engine("./source.sh")));
  EXPECT_EQ(ReadBytes(folder.Sys("source.sh")), "#!/bin/sh\n");

  ASSERT_TRUE(MoveFile(folder.Engine("source.sh"), folder.Engine("c\\moved.sh")));
  EXPECT_FALSE(Exists(folder.Sys("source.sh")));
  EXPECT_EQ(ReadBytes(folder.Sys("c/moved.sh")), "#!/bin/sh\n");
}

TEST_F(FileTest, SameFileContentComparesSizeAndBytes) {
  std::string big(200000, 'q');
  WriteBytes(folder.Sys("a"), big);
  WriteBytes(folder.Sys("b"), big);
  big[150000] = 'r';
  WriteBytes(folder.Sys("c"), big);
  WriteBytes(folder.Sys("d"), big + "!");
  EXPECT_TRUE(SameFileContent(folder.Engine("a"), folder.Engine("b")));
  EXPECT_FALSE(SameFileContent(folder.Engine("a"), folder.Engine("c")));
  EXPECT_FALSE(SameFileContent(folder.Engine("c"), folder.Engine("d")));
  EXPECT_FALSE(SameFileContent(folder.Engine("a"), folder.Engine("missing")));
}

TEST_F(FileTest, DeleteFileRemovesReadOnlyFilesButNotFolders) {
  WriteBytes(folder.Sys("ro.txt"), "x");
  ASSERT_TRUE(SetReadOnlyAttribute(folder.Engine("ro.txt"), 1));
  EXPECT_TRUE(IsReadOnlyAttribute(folder.Engine("ro.txt")));
  EXPECT_TRUE(DeleteFile(folder.Engine("ro.txt")));
  EXPECT_FALSE(Exists(folder.Sys("ro.txt")));
  EXPECT_FALSE(DeleteFile(folder.Engine("ro.txt")));
  ::mkdir(folder.Sys("dir").c_str(), 0755);
  EXPECT_FALSE(DeleteFile(folder.Engine("dir")));
  EXPECT_TRUE(Exists(folder.Sys("dir")));
}

TEST_F(FileTest, LoadTextFileFillsTheReaderAndNamesIt) {
  WriteBytes(folder.Sys("list.txt"), "a,b\r\nc");
  TextReader reader;
  String path = folder.Engine("list.txt");
  ASSERT_TRUE(LoadTextFile(reader, path));
  EXPECT_EQ(U(reader.FileName()), U(path));
  String token;
  ASSERT_TRUE(reader.ReadNextToken(token));
  EXPECT_EQ(U(token), u"a");
  EXPECT_FALSE(LoadTextFile(reader, folder.Engine("missing.txt")));
}

// The write fault: writes are counted; the chosen one fails (writing nothing,
// or its first half when torn) and so does every later one, until cleared.
TEST_F(FileTest, WriteFaultStopsWritesFromTheChosenOne) {
  for (bool tear : {false, true}) {
    File file;
    ASSERT_TRUE(file.Create(folder.Engine("f.bin")));
    SetWriteFault(3, tear);
    EXPECT_TRUE(file.Write("aaaa", 4));
    EXPECT_TRUE(file.Write("bbbb", 4));
    EXPECT_FALSE(file.Write("cccc", 4));
    EXPECT_FALSE(file.Write("dddd", 4));
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_EQ(GetWriteCount(), 5);
    ClearWriteFault();
    file.Close();
    EXPECT_EQ(ReadBytes(folder.Sys("f.bin")), tear ? "aaaabbbbcc" : "aaaabbbb");
    ASSERT_TRUE(file.OpenReadWrite(folder.Engine("f.bin")));
    EXPECT_TRUE(file.SetLength(0)) << "cleared";
  }
  File file;
  ASSERT_TRUE(file.Create(folder.Engine("g.bin")));
  SetWriteFault(0);
  EXPECT_TRUE(file.Write("x", 1));
  EXPECT_TRUE(file.SetLength(0));
  EXPECT_EQ(GetWriteCount(), 2) << "0 only counts";
  ClearWriteFault();
}

}  // namespace
