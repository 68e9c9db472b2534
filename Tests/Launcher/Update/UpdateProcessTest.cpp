// The self-update with the real launcher program: an old build checks the
// operator's server, downloads the newer build, and the three processes
// (old build, "/copy", "/delete") leave the newer build at the old path.
// Every failure leaves the player's program as it was and running.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UpdateTestSupport.h"

using namespace NivraTest;
namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& log, const std::string& part) {
  size_t count = 0;
  for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++count;
  return count;
}

TEST_F(SelfUpdateTest, ThreeProcessesLeaveTheNewerBuildAtTheOldPath) {
  MakeBuilds({true, "--from update \"a b\""});
  LauncherProcess first(oldProgram, {}, folder.Path(), Environment());
  // Only the third process, the updated program, goes on to the main loop.
  ASSERT_TRUE(first.WaitFor("[MC] Show web window", 60000)) << first.Log();
  pid_t updated = processes.WaitForProgram(oldProgram);
  ASSERT_GT(updated, 0) << first.Log();
  EXPECT_NE(updated, first.Pid());
  EXPECT_TRUE(UpdateProcesses::StopAndWait(updated));
  EXPECT_EQ(first.Finish(), 0) << first.Log();
  const std::string& log = first.Log();

  EXPECT_TRUE(ReadBytes(oldProgram) == newBytes) << "the old path does not hold the newer build";
  EXPECT_TRUE(fs::status(oldProgram).permissions() == (fs::status(oldProgram).permissions() | fs::perms::owner_exec));
  EXPECT_TRUE(Downloads().empty()) << log;
  std::string downloaded = work + "/vurn[" + EngineMd5(newBytes) + "]";
  const std::string ordered[] = {
      "[MC] Start nivra in " + folder.Path() + ", cmd : \n",
      "[MC] Report to url " + server.Base() + "/report",
      "[MC] Start download mc md5 from " + server.Base() + "/build.md5",
      "[MC] Local mc md5 " + EngineMd5(oldBytes) + ", remote mc md5 " + EngineMd5(newBytes),
      "[MC] Start download mc from " + server.Base() + "/build",
      "[MC] Save file to " + downloaded + ", 1",
      // The new build runs in the working folder the old one chose, and passes
      // the arguments on to the updated program.
      "[MC] Start vurn[" + EngineMd5(newBytes) + "] in " + work + ", cmd : --from update \"a b\" /copy " + oldProgram,
      "before the switch [--from update \"a b\" ]",
      "[MC] Start nivra in " + work + ", cmd : --from update \"a b\" /delete " + downloaded,
      "before the switch [--from update \"a b\" ]",
      "[MC] Show web window",
  };
  size_t at = 0;
  for (const std::string& line : ordered) {
    size_t found = log.find(line, at);
    EXPECT_NE(found, std::string::npos) << line << "\n" << log;
    if (found != std::string::npos) at = found;
  }
  // One check, one download: the copy and delete roles check nothing.
  EXPECT_EQ(server.Requests("/report"), 1);
  EXPECT_EQ(server.Requests("/build.md5"), 1);
  EXPECT_EQ(server.Requests("/build"), 1);
  EXPECT_EQ(Count(log, "[MC] Shutdown complete"), 3u) << log;

  // The updated program is the newer build: its next start downloads nothing.
  LauncherProcess again(oldProgram, {}, folder.Path(), Environment());
  ASSERT_TRUE(again.WaitFor("[MC] Show web window")) << again.Log();
  again.Stop();
  EXPECT_EQ(again.Finish(), 0) << again.Log();
  EXPECT_NE(again.Log().find("[MC] Local mc md5 " + EngineMd5(newBytes) + ", remote mc md5 " + EngineMd5(newBytes)),
            std::string::npos)
      << again.Log();
  EXPECT_EQ(server.Requests("/build"), 1);
}

// Every way the check or the download can fail: the player's program stays
// as it was and runs on, and nothing downloaded is left or started.
struct FailureCase {
  const char* name;
  bool progressWindow;
  const char* mcConfig;  // null: none
  enum Md5 { kRight, kUpper, kText, kWrongBuild } md5;
  const char* md5Text;   // for kText
  bool trusted;
  bool stall;
  const char* logged;
  int reports, md5Requests, builds;
};

const FailureCase kFailures[] = {
    {"NoProgressWindow", false, nullptr, FailureCase::kRight, "", true, false, "[MC] Show web window", 0, 0, 0},
    {"SwitchedOffInMcCfg", true, "noautoupgrade\n", FailureCase::kRight, "", true, false,
     "[MC] Upgrade disabled by local config", 1, 0, 0},
    {"EmptyMd5Text", true, nullptr, FailureCase::kText, "", true, false, "[MC] Get mc md5 fail \n", 1, 1, 0},
    {"Md5TextWithLineEnd", true, nullptr, FailureCase::kText, "0123456789abcdef0123456789abcdef\n", true, false,
     "[MC] Get mc md5 fail 0123456789abcdef0123456789abcdef\n", 1, 1, 0},
    // 32 characters, but they would put the download outside its folder.
    {"Md5TextThatIsAPath", true, nullptr, FailureCase::kText, "/../../../../../../../../tmp/xy", true, false,
     "[MC] Get mc md5 fail /../../../../../../../../tmp/xy", 1, 1, 0},
    {"UpperCaseMd5Text", true, nullptr, FailureCase::kUpper, "", true, false, "[MC] MC download fail, md5 ", 1, 1, 1},
    {"DownloadWithOtherBytes", true, nullptr, FailureCase::kWrongBuild, "", true, false, "[MC] MC download fail, md5 ",
     1, 1, 1},
    {"StalledDownload", true, nullptr, FailureCase::kRight, "", true, true,
     "[MC] MC download fail, md5 00000000000000000000000000000000 mismatch", 1, 1, 1},
    {"BuildWithoutSignatureOrAcceptedDigest", true, nullptr, FailureCase::kRight, "", false, false,
     "] refused: ", 1, 1, 1},
};

void PrintTo(const FailureCase& test, std::ostream* out) { *out << test.name; }

class SelfUpdateFailureTest : public SelfUpdateTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SelfUpdateFailureTest, PlayerKeepsTheOldProgramRunning) {
  const FailureCase& test = GetParam();
  MakeBuilds({test.progressWindow, ""});
  std::string remote = EngineMd5(newBytes);
  if (test.md5 == FailureCase::kUpper)
    for (char& c : remote) c = char(toupper(c));
  if (test.md5 == FailureCase::kText) remote = test.md5Text;
  std::string served = newBytes;
  if (test.md5 == FailureCase::kWrongBuild) served = oldBytes;
  server.Publish(served, remote);
  if (test.stall) server.Stall();
  if (test.mcConfig) WriteBytes(work + "/mc.cfg", test.mcConfig);

  LauncherProcess launcher(oldProgram, {}, folder.Path(), Environment(test.trusted));
  ASSERT_TRUE(launcher.WaitFor("[MC] Show web window", 60000)) << launcher.Log();
  launcher.Stop();
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
  const std::string& log = launcher.Log();
  EXPECT_NE(log.find(test.logged), std::string::npos) << log;
  if (test.md5 == FailureCase::kUpper) {
    EXPECT_NE(log.find("mismatch " + remote), std::string::npos) << log;
  }
  EXPECT_EQ(server.Requests("/report"), test.reports);
  EXPECT_EQ(server.Requests("/build.md5"), test.md5Requests);
  EXPECT_EQ(server.Requests("/build"), test.builds);
  EXPECT_TRUE(ReadBytes(oldProgram) == oldBytes);
  EXPECT_TRUE(Downloads().empty()) << log;
  EXPECT_EQ(log.find("[MC] Start vurn["), std::string::npos) << "a refused build ran\n" << log;
  EXPECT_EQ(Count(log, "[MC] Start nivra in"), 1u) << log;
}

INSTANTIATE_TEST_SUITE_P(Update, SelfUpdateFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A newer build announced without an address to fetch it from: nothing is
// downloaded and nothing waits for a download that never comes.
TEST_F(SelfUpdateTest, NewerBuildWithoutAnAddressIsNotWaitedFor) {
  MakeBuilds({true, "", false});
  LauncherProcess launcher(oldProgram, {}, folder.Path(), Environment());
  ASSERT_TRUE(launcher.WaitFor("[MC] Show web window", 60000)) << launcher.Log();
  launcher.Stop();
  EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
  const std::string& log = launcher.Log();
  EXPECT_EQ(log.find("[MC] Start download mc from"), std::string::npos) << log;
  EXPECT_NE(log.find("[MC] MC download fail, md5 00000000000000000000000000000000 mismatch " + EngineMd5(newBytes)),
            std::string::npos)
      << log;
  EXPECT_EQ(server.Requests("/build"), 0);
  EXPECT_TRUE(Downloads().empty());
}

// "/copy" and "/delete" on a command line that no update made: the program is
// not a downloaded build, and the file named is not one, so neither is
// written nor deleted.
TEST_F(SelfUpdateTest, SwitchesOnAnyOtherCommandLineTouchNoFile) {
  MakeBuilds();
  WriteBytes(folder / "victim", "the player's own file");
  WriteBytes(work + "/vurn[notadigest]", "not a download");
  struct {
    std::vector<std::string> arguments;
    const char* logged;
  } runs[] = {
      {{"/copy", folder / "victim"}, "[MC] Copy to "},
      {{"/delete", folder / "victim"}, "[MC] Delete of "},
      {{"/delete", work + "/vurn[notadigest]"}, "[MC] Delete of "},
  };
  for (const auto& run : runs) {
    LauncherProcess launcher(oldProgram, run.arguments, folder.Path(), Environment());
    ASSERT_TRUE(launcher.WaitFor("[MC] Show web window", 60000)) << launcher.Log();
    launcher.Stop();
    EXPECT_EQ(launcher.Finish(), 0) << launcher.Log();
    EXPECT_NE(launcher.Log().find(std::string(run.logged) + run.arguments[1] + " refused"), std::string::npos)
        << launcher.Log();
  }
  EXPECT_EQ(ReadBytes(folder / "victim"), "the player's own file");
  EXPECT_EQ(ReadBytes(work + "/vurn[notadigest]"), "not a download");
  EXPECT_TRUE(ReadBytes(oldProgram) == oldBytes);
  EXPECT_EQ(server.Requests("/build.md5"), 0);
}

}  // namespace
