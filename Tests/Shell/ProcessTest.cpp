#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Common/CommandLine.h"
#include "Common/Utf8Text.h"
#include "Shell/ProcessStart.h"
#include "Shell/ShellExecute.h"
#include "ShellTestSupport.h"

using namespace Nivra;
using Strings = std::vector<std::string>;

namespace {

// A folder with copies of the helper program (under names with spaces, or as
// the desktop's tools) and the file the helper records into.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mRecord = mFolder.Sys("record");
    mRecordVariable = std::make_unique<ShellTest::ScopedVariable>("NIVRA_HELPER_OUT", mRecord.c_str());
  }

  std::string AddProgram(const std::string& relative) {
    std::string path = mFolder.Sys(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::copy_file(ShellTest::HelperPath(), path);
    return path;
  }

  // What the started program recorded: its current folder, then its arguments.
  Strings Recorded() {
    EXPECT_TRUE(ShellTest::WaitForFile(mRecord));
    Strings record = ShellTest::ReadRecord(mRecord);
    std::filesystem::remove(mRecord);
    return record;
  }

  static Strings Arguments(const Strings& record) { return Strings(record.begin() + 1, record.end()); }

  NivraTest::TempFolder mFolder;
  std::string mRecord;
  std::unique_ptr<ShellTest::ScopedVariable> mRecordVariable;
};

TEST_F(ProcessTest, ArgumentsArriveByTheWindowsQuotingRules) {
  std::string program = AddProgram("my tools/helper prog");
  std::string quoted = "\"" + program + "\"";
  struct Case {
    const char* tail;
    Strings expected;
  } cases[] = {
      {" a  b\tc", {"a", "b", "c"}},
      {" \"two words\" \"\"", {"two words", ""}},
      {" a\\\\b c:\\path\\", {"a\\\\b", "c:\\path\\"}},                   // backslashes not before a quote are literal
      {" \"c:\\with space\\\\\"", {"c:\\with space\\"}},                  // 2n backslashes before a quote: n
      {" a\\\"b \\\\\\\"x", {"a\"b", "\\\"x"}},                           // 2n+1: n and a literal quote
      {" \"a\"\"b\" ;|&$(x)`y`>z", {"a\"b", ";|&$(x)`y`>z"}},             // shell characters mean nothing
      {" \xE4\xB8\xAD\xE6\x96\x87 \"\xC3\xBC x\"", {"\xE4\xB8\xAD\xE6\x96\x87", "\xC3\xBC x"}},
  };
  for (const Case& test : cases) {
    ASSERT_TRUE(startProcess(FromUtf8(quoted + test.tail), u"")) << test.tail;
    Strings record = Recorded();
    Strings expected = test.expected;
    expected.insert(expected.begin(), program);
    EXPECT_EQ(Arguments(record), expected) << test.tail;
  }
  // The program name follows its own rule: "" inside quotes is no quote there.
  ASSERT_TRUE(startProcess(FromUtf8("\"" + mFolder.Sys("my tools/helper\"\" prog") + "\" a\"\"b"), u""));
  EXPECT_EQ(Arguments(Recorded()), (Strings{program, "ab"}));
  // Any argument list survives being joined and started.
  std::vector<String> arguments = {FromUtf8(program), u"", u"a \"b\" c", u"trailing\\", u"\\\\server\\share\\",
                                   u"tab\there", u"%PATH%"};
  ASSERT_TRUE(startProcess(JoinCommandLine(arguments), u""));
  Strings record = Recorded();
  Strings expected;
  for (const String& argument : arguments) expected.push_back(ToUtf8(argument));
  EXPECT_EQ(Arguments(record), expected);
}

TEST_F(ProcessTest, CurrentFolderAndProgramLookup) {
  std::string program = AddProgram("bin/nivrahelper");
  std::filesystem::create_directories(mFolder.Sys("work"));
  ASSERT_TRUE(startProcess(FromUtf8(program + " x"), FromUtf8(mFolder.Sys("work"))));
  EXPECT_EQ(Recorded(), (Strings{mFolder.Sys("work"), program, "x"}));

  // Without a current folder the child gets the caller's.
  ASSERT_TRUE(startProcess(FromUtf8(program), u""));
  EXPECT_EQ(Recorded()[0], std::filesystem::current_path().string());

  // A bare name is found in PATH ...
  {
    ShellTest::ScopedVariable path("PATH", mFolder.Sys("bin").c_str());
    ASSERT_TRUE(startProcess(u"nivrahelper from-path", u""));
    EXPECT_EQ(Arguments(Recorded()), (Strings{"nivrahelper", "from-path"}));
  }
  // ... and in the current folder, as "hall.exe" is.
  AddProgram("work/hall.exe");
  std::string saved = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(mFolder.Sys("work").c_str()), 0);
  int started = startProcess(u"hall.exe -hall", u"");
  ASSERT_EQ(::chdir(saved.c_str()), 0);
  ASSERT_TRUE(started);
  EXPECT_EQ(Recorded(), (Strings{mFolder.Sys("work"), "hall.exe", "-hall"}));

  // Failures start nothing.
  EXPECT_FALSE(startProcess(u"", u""));
  EXPECT_FALSE(startProcess(u"no-such-program-anywhere x", u""));
  EXPECT_FALSE(startProcess(FromUtf8(mFolder.Sys("record-missing")), u""));
  EXPECT_FALSE(startProcess(FromUtf8(program), FromUtf8(mFolder.Sys("no-such-folder"))));
  ShellTest::WriteBytesNotExecutable(mFolder.Sys("plain.txt"));
  EXPECT_FALSE(startProcess(FromUtf8(mFolder.Sys("plain.txt")), u""));
  EXPECT_FALSE(NivraTest::Exists(mRecord));
}

TEST_F(ProcessTest, RunElevatedUsesPkexecFromVersionSix) {
  std::string program = AddProgram("setup/nivrasetup.exe");
  std::string pkexec = AddProgram("tools/pkexec");
  ShellTest::ScopedVariable path("PATH", mFolder.Sys("tools").c_str());
  EXPECT_EQ(std::u16string(ElevationVerb(6)), u"runas");
  EXPECT_EQ(std::u16string(ElevationVerb(5)), u"open");
  {
    ShellTest::ScopedVariable version("NIVRA_SYSTEM_VERSION", "6.1");
    ASSERT_TRUE(runElevated(FromUtf8(program), u"-s \"a b\""));
    EXPECT_EQ(Arguments(Recorded()), (Strings{"pkexec", program, "-s", "a b"}));
  }
  {
    ShellTest::ScopedVariable version("NIVRA_SYSTEM_VERSION", "5.1");
    ASSERT_TRUE(runElevated(FromUtf8(program), u"/regserver"));
    EXPECT_EQ(Arguments(Recorded()), (Strings{program, "/regserver"}));
  }
  {
    ShellTest::ScopedVariable version("NIVRA_SYSTEM_VERSION", "not a version");
    EXPECT_FALSE(runElevated(FromUtf8(program), u""));
  }
  // Without pkexec the program starts plainly.
  std::filesystem::remove(pkexec);
  ASSERT_TRUE(runElevated(FromUtf8(program), u"-s"));
  EXPECT_EQ(Arguments(Recorded()), (Strings{program, "-s"}));
  EXPECT_FALSE(runElevated(FromUtf8(mFolder.Sys("setup/missing.exe")), u""));
}

TEST_F(ProcessTest, OpenWithShellStartsProgramsAndOpensTheRest) {
  std::string program = AddProgram("my tools/helper prog");
  AddProgram("tools/xdg-open");
  ShellTest::ScopedVariable path("PATH", mFolder.Sys("tools").c_str());

  // A quoted argument with spaces arrives whole and without its quotes.
  ASSERT_TRUE(openWithShell(FromUtf8("\"" + program + "\" \"quoted arg with spaces\" plain")));
  EXPECT_EQ(Arguments(Recorded()), (Strings{program, "quoted arg with spaces", "plain"}));

  ASSERT_TRUE(openWithShell(u"https://example.com/pay?user=1&x=$(id)"));
  EXPECT_EQ(Arguments(Recorded()), (Strings{"xdg-open", "https://example.com/pay?user=1&x=$(id)"}));

  ShellTest::WriteBytesNotExecutable(mFolder.Sys("readme.txt"));
  ASSERT_TRUE(openWithShell(FromUtf8(mFolder.Sys("readme.txt"))));
  EXPECT_EQ(Arguments(Recorded()), (Strings{"xdg-open", mFolder.Sys("readme.txt")}));

  ASSERT_TRUE(runProgram(FromUtf8(program), u"-s \"a b\""));
  EXPECT_EQ(Arguments(Recorded()), (Strings{program, "-s", "a b"}));

  EXPECT_FALSE(openWithShell(u""));
  EXPECT_FALSE(openWithShell(u"   "));
  // A file that is not there fails, though the opener would start for it.
  std::string missing = mFolder.Sys("no such file.txt");
  {
    ShellTest::ScopedVariable version("NIVRA_SYSTEM_VERSION", "6.1");
    EXPECT_FALSE(openWithShell(FromUtf8("\"" + missing + "\" x")));
    EXPECT_FALSE(runProgram(FromUtf8(missing), u"x"));
    EXPECT_FALSE(runElevated(FromUtf8(missing), u"x"));
    EXPECT_FALSE(runProgram(u"no-such-program-anywhere", u""));
  }
  EXPECT_FALSE(NivraTest::Exists(mRecord));
  EXPECT_TRUE(IsAddress(u"mailto:x@example.com"));
  EXPECT_FALSE(IsAddress(u"c:\\games\\nivra.exe"));
  EXPECT_FALSE(IsAddress(u"/usr/bin/x"));
}

TEST_F(ProcessTest, OpenWithShellFailsWithoutAnOpener) {
  ShellTest::ScopedVariable path("PATH", mFolder.Path().c_str());
  EXPECT_FALSE(openWithShell(u"https://example.com/"));
}

}  // namespace
