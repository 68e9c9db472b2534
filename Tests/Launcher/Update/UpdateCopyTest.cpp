// The copy step killed at every write in turn: the old program's path holds
// the old program or the new one, whole, whatever write the kill came at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "UpdateTestSupport.h"

using namespace NivraTest;
namespace fs = std::filesystem;

TEST(UpdateCopyStep, KilledAtAnyWriteLeavesTheOldOrTheNewProgramWhole) {
  TemporaryFolder folder;
  std::string newBytes = ReadBytes(NIVRA_UPDATE_COPY_HELPER);
  ASSERT_FALSE(newBytes.empty());
  // The helper runs as the downloaded build, from the per-application folder.
  std::string downloaded = folder / ("home/nivra/vurn/vurn[" + EngineMd5(newBytes) + "]");
  WriteBytes(downloaded, newBytes);
  fs::permissions(downloaded, fs::perms::owner_all);
  std::string target = folder / "bin/nivra";
  const std::string oldBytes = "#!/bin/sh\necho the old launcher\n";
  const std::vector<std::string> environment = {"HOME=" + folder / "home"};

  int64_t failAt = 1;
  for (;; ++failAt) {
    WriteBytes(target, oldBytes);
    fs::permissions(target, fs::perms::owner_all);
    LauncherProcess helper(downloaded, {target, std::to_string(failAt)}, folder.Path(), environment);
    int status = helper.Finish();
    std::string now = ReadBytes(target);
    ASSERT_TRUE(now == oldBytes || now == newBytes) << "torn program after a kill at write " << failAt;
    if (status == 0) {
      EXPECT_TRUE(now == newBytes);
      break;
    }
    ASSERT_EQ(status, 3) << "at write " << failAt << "\n" << helper.Log();
    EXPECT_TRUE(now == oldBytes) << failAt;
    ASSERT_LT(failAt, 100000) << "the copy never completed";
  }
  // The copy is written in pieces; every one of them was a place to be killed.
  EXPECT_GT(failAt, int64_t(newBytes.size() / 65536));
  EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_exec) != fs::perms::none);
}
