// The archive and manifest subcommands of nivra-tool, run as a player or
// operator would run them.
#include <sys/wait.h>

#include <cstdio>

#include "Storage/HashArchive.h"
#include "StorageTestSupport.h"

using namespace StorageTest;

namespace {

struct ToolRun {
  int status;
  std::string out;
};

ToolRun Tool(const std::string& arguments) {
  std::string command = std::string(NIVRA_TOOL_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, ""};
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ToolTest : public ::testing::Test {
 protected:
  std::string Q(const std::string& relative) {
    std::string quoted(1, '\'');
    quoted += dir.Sys(relative);
    quoted += '\'';
    return quoted;
  }
  TempDir dir;
};

TEST_F(ToolTest, ArchiveLifeCycle) {
  ASSERT_EQ(Tool("archive create " + Q("a.fod") + " --max 10").status, 0);
  EXPECT_EQ(std::filesystem::file_size(dir.Sys("a.fod")), 40u + 72u * 64u);
  WriteFile(dir.Sys("one.txt"), "one");
  WriteFile(dir.Sys("two.bin"), Bytes(70000, 1));
  ASSERT_EQ(Tool("archive add " + Q("a.fod") + " Data/One.TXT " + Q("one.txt")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("a.fod") + " two.bin " + Q("two.bin") + " --password pw").status, 0);
  EXPECT_EQ(Tool("archive list " + Q("a.fod")).out, "data\\one.txt\ntwo.bin\n");
  ToolRun info = Tool("archive info " + Q("a.fod"));
  EXPECT_EQ(info.out, "version: 0\nslots: 64\nitems: 2\nfree chunks: 0\nfile size: " +
                          std::to_string(std::filesystem::file_size(dir.Sys("a.fod"))) + "\nclosed cleanly: yes\n");
  ASSERT_EQ(Tool("archive extract " + Q("a.fod") + " two.bin " + Q("two.out") + " --password pw").status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("two.out")), Bytes(70000, 1));
  ASSERT_EQ(Tool("archive extract " + Q("a.fod") + " two.bin " + Q("two.raw")).status, 0);
  EXPECT_NE(ReadFile(dir.Sys("two.raw")), Bytes(70000, 1)) << "stored scrambled";
  ASSERT_EQ(Tool("archive delete " + Q("a.fod") + " two.bin").status, 0);
  EXPECT_EQ(Tool("archive list " + Q("a.fod")).out, "data\\one.txt\n");
  ASSERT_EQ(Tool("archive extract-all " + Q("a.fod") + " " + Q("out")).status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("out/data/one.txt")), "one");
  ToolRun missing = Tool("archive delete " + Q("a.fod") + " nothing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("nivra-tool: no resource nothing"), std::string::npos);
  EXPECT_EQ(Tool("archive list " + Q("none.fod")).status, 1);
  EXPECT_EQ(Tool("archive frobnicate").status, 2);
}

TEST_F(ToolTest, ExtractAllRefusesNamesThatLeaveTheFolder) {
  ASSERT_EQ(Tool("archive create " + Q("a.fod")).status, 0);
  WriteFile(dir.Sys("x"), "x");
  ASSERT_EQ(Tool("archive add " + Q("a.fod") + " ../escape.txt " + Q("x")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("a.fod") + " c:/drive.txt " + Q("x")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("a.fod") + " fine.txt " + Q("x")).status, 0);
  ToolRun run = Tool("archive extract-all " + Q("a.fod") + " " + Q("out/inner"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("refusing to extract \"..\\escape.txt\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("refusing to extract \"c:\\drive.txt\""), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(dir.Sys("out/escape.txt")));
  EXPECT_EQ(ReadFile(dir.Sys("out/inner/fine.txt")), "x");
}

TEST_F(ToolTest, MergeWritesThePackOverTheInstalledArchive) {
  WriteFile(dir.Sys("new"), "new");
  WriteFile(dir.Sys("old"), "old");
  ASSERT_EQ(Tool("archive create " + Q("pack.fod")).status, 0);
  ASSERT_EQ(Tool("archive create " + Q("installed.fod")).status, 0);
  ASSERT_EQ(Tool("pack " + Q("new") + " " + Q("new.z")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("pack.fod") + " both " + Q("new.z")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("installed.fod") + " both " + Q("old")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("installed.fod") + " kept " + Q("old")).status, 0);
  ASSERT_EQ(Tool("archive merge " + Q("pack.fod") + " " + Q("installed.fod")).status, 0);
  EXPECT_EQ(Tool("archive list " + Q("installed.fod")).out, "both\nkept\n") << "slot order; both reused its chunk";
  ASSERT_EQ(Tool("archive extract " + Q("installed.fod") + " both " + Q("both.out")).status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("both.out")), "new") << "merged decompressed";
}

TEST_F(ToolTest, ManifestBuildShowAndCheck) {
  WriteFile(dir.Sys("game/Data/Logo.png"), "logo");
  WriteFile(dir.Sys("game/readme.txt"), "readme");
  ASSERT_EQ(Tool("manifest build " + Q("game") + " " + Q("m.txt")).status, 0);
  ToolRun show = Tool("manifest show " + Q("m.txt"));
  EXPECT_EQ(show.status, 0);
  EXPECT_NE(show.out.find("entries: 2"), std::string::npos);
  EXPECT_NE(show.out.find("data\\logo.png"), std::string::npos);
  ToolRun good = Tool("manifest check " + Q("game") + " " + Q("m.txt"));
  EXPECT_EQ(good.status, 0) << good.out;
  WriteFile(dir.Sys("game/readme.txt"), "README");
  std::filesystem::remove(dir.Sys("game/Data/Logo.png"));
  ToolRun bad = Tool("manifest check " + Q("game") + " " + Q("m.txt"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("missing: data\\logo.png"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("digest differs: readme.txt"), std::string::npos) << bad.out;
  WriteFile(dir.Sys("game/readme.txt"), "longer readme");
  EXPECT_NE(Tool("manifest check " + Q("game") + " " + Q("m.txt")).out.find("size differs: readme.txt"),
            std::string::npos);
}

}  // namespace
