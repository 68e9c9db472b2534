// The start of downloaded programs: only a program signed by a publisher
// runs; any other is logged, deleted and never started, and the desktop's
// opener is never asked instead. The program is the test helper, which
// records its folder and arguments into the marker file NIVRA_HELPER_OUT.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Common/Utf8Text.h"
#include "Shell/ProgramCheck.h"
#include "ShellTestSupport.h"
#include "SigningKeys.h"

using namespace Nivra;
using ShellTest::Keys;
using Strings = std::vector<std::string>;

namespace {

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keys();
    // A recording opener first on PATH: any call of it leaves a file.
    std::filesystem::create_directories(mFolder.Sys("bin"));
    std::filesystem::create_directories(mFolder.Sys("downloads"));
    std::filesystem::create_directories(mFolder.Sys("work"));
    NivraTest::WriteBytes(mFolder.Sys("bin/xdg-open"), "#!/bin/sh\necho \"$@\" >>'" + OpenerRecord() + "'\n");
    ::chmod(mFolder.Sys("bin/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    mPath = std::make_unique<ShellTest::ScopedVariable>("PATH", (mFolder.Sys("bin") + ":" + (path ? path : "")).c_str());
  }
  std::string OpenerRecord() const { return mFolder.Sys("xdg-open-called"); }

  // A downloaded copy of the marker program.
  std::string Download(const std::string& name) {
    std::string path = mFolder.Sys("downloads/" + name);
    std::filesystem::copy_file(ShellTest::HelperPath(), path);
    return path;
  }

  bool Start(const std::string& program, const std::string& marker) {
    ShellTest::ScopedVariable out("NIVRA_HELPER_OUT", marker.c_str());
    return startCheckedProgram(FromUtf8(program).Buffer(), u"/copy \"C:\\Program Files\\Nivra\" last",
                               FromUtf8(mFolder.Sys("work")).Buffer());
  }

  bool LoggedRefusal(const std::string& program) {
    return mLog.Has(NivraTest::U(FromUtf8("[MC] Program " + program + " refused: ")), true);
  }

  NivraTest::TempFolder mFolder;
  ShellTest::LogRecorder mLog;
  std::unique_ptr<ShellTest::ScopedVariable> mPath;
};

TEST_F(ProgramStartTest, OnlyAProgramSignedByAPublisherRunsTheOthersAreDeletedAndNeverOpened) {
  auto sign = [](const ShellTest::SigningKey& key) {
    return [&key](const std::string& file) { ASSERT_EQ(ShellTest::SignWith(file, key), ""); };
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } refused[] = {
      {"unsigned.exe", [](const std::string&) {}},
      {"other-publisher.exe", sign(Keys().otherPublisher)},
      {"edited-after-signing.exe",
       [](const std::string& file) {
         ASSERT_EQ(ShellTest::SignWith(file, Keys().publisher), "");
         ShellTest::FlipByte(file, 0x400);
       }},
      {"no-code-signing.exe", sign(Keys().noCodeSigning)},
  };
  for (const Case& test : refused) {
    std::string program = Download(test.name);
    test.make(program);
    EXPECT_FALSE(Start(program, mFolder.Sys(std::string("marker-") + test.name))) << test.name;
    EXPECT_FALSE(NivraTest::Exists(program)) << test.name << " is not deleted";
    EXPECT_TRUE(LoggedRefusal(program)) << test.name;
  }

  std::string genuine = Download("nivrasetup.exe");
  ASSERT_EQ(ShellTest::SignWith(genuine, Keys().publisher), "");
  std::string marker = mFolder.Sys("marker-genuine");
  ASSERT_TRUE(Start(genuine, marker));
  ASSERT_TRUE(ShellTest::WaitForFile(marker));
  EXPECT_EQ(ShellTest::ReadRecord(marker),
            (Strings{mFolder.Sys("work"), genuine, "/copy", "C:\\Program Files\\Nivra", "last"}));
  EXPECT_TRUE(NivraTest::Exists(genuine));

  // By the time the genuine program has run, a refused one started by
  // mistake would have left its marker too.
  for (const Case& test : refused)
    EXPECT_FALSE(NivraTest::Exists(mFolder.Sys(std::string("marker-") + test.name))) << test.name;
  EXPECT_FALSE(NivraTest::Exists(OpenerRecord()));
}

}  // namespace
