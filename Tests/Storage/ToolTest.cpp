// The archive and manifest subcommands of nivra-tool, run as a player or
// operator would run them.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
                          std::to_string(std::filesystem::file_size(dir.Sys("a.fod"))) +
                          "\nclosed cleanly: yes\ndamaged items: 0\n");
  ASSERT_EQ(Tool("archive extract " + Q("a.fod") + " two.bin " + Q("two.out") + " --password pw").status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("two.out")), Bytes(70000, 1));
  ToolRun raw = Tool("archive extract " + Q("a.fod") + " two.bin " + Q("two.raw"));
  EXPECT_EQ(raw.status, 1) << "stored scrambled: without the password the digest differs";
  EXPECT_NE(raw.out.find("resource two.bin does not match its stored digest"), std::string::npos) << raw.out;
  EXPECT_FALSE(std::filesystem::exists(dir.Sys("two.raw")));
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
  EXPECT_EQ(Tool("archive list " + Q("installed.fod")).out, "kept\nboth\n") << "slot order; both took a new slot";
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

// ZIP files made by Info-ZIP zip and by Python (streamed, with data
// descriptors) are listed and extracted like hash archives.
TEST_F(ToolTest, ListAndExtractZipFiles) {
  WriteFile(dir.Sys("src/Data/One.txt"), "one");
  WriteFile(dir.Sys("src/Data/sub/\xC3\xA9t\xC3\xA9.txt"), "summer");
  WriteFile(dir.Sys("src/empty.txt"), "");
  const std::string make = "cd " + Q("src") + " && zip -q -r ../pack.zip Data empty.txt && python3 -c \"" +
                           "import io, zipfile\n" +
                           "class P(io.RawIOBase):\n" +
                           "  def __init__(s): s.b = bytearray()\n" +
                           "  def writable(s): return True\n" +
                           "  def write(s, d): s.b += d; return len(d)\n" +
                           "p = P()\n" +
                           "with zipfile.ZipFile(p, 'w', zipfile.ZIP_DEFLATED) as z: z.writestr('a/b.bin', b'x' * 5000)\n" +
                           "open('../streamed.zip', 'wb').write(p.b)\"";
  ASSERT_EQ(std::system(make.c_str()), 0);
  ToolRun list = Tool("archive list " + Q("pack.zip"));
  EXPECT_EQ(list.status, 0);
  std::vector<std::string> names;
  for (size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1)
    names.push_back(list.out.substr(at, end - at));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data\\one.txt", "data\\sub\\\xC3\xA9t\xC3\xA9.txt", "empty.txt"}));
  ASSERT_EQ(Tool("archive extract " + Q("pack.zip") + " DATA/ONE.TXT " + Q("one.out")).status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("one.out")), "one");
  EXPECT_EQ(Tool("archive extract " + Q("pack.zip") + " nothing " + Q("x")).status, 1);
  ASSERT_EQ(Tool("archive extract-all " + Q("pack.zip") + " " + Q("out")).status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("out/data/sub/\xC3\xA9t\xC3\xA9.txt")), "summer");
  EXPECT_TRUE(std::filesystem::exists(dir.Sys("out/empty.txt")));
  ASSERT_EQ(Tool("archive extract " + Q("streamed.zip") + " a/b.bin " + Q("b.out")).status, 0);
  EXPECT_EQ(ReadFile(dir.Sys("b.out")), std::string(5000, 'x'));
}

// Failures the operator must see as failures (exit status 1 and a reason).
TEST_F(ToolTest, WrongOrMissingPasswordsFail) {
  WriteFile(dir.Sys("data"), Bytes(3000, 7));
  ASSERT_EQ(Tool("archive create " + Q("pack.fod")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("pack.fod") + " secret.bin " + Q("data") + " --password right").status, 0);
  ASSERT_EQ(Tool("archive create " + Q("installed.fod")).status, 0);

  // Extract with a wrong password: the stored digest tells.
  ToolRun wrong = Tool("archive extract " + Q("pack.fod") + " secret.bin " + Q("out") + " --password wrong");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("does not match its stored digest (wrong or missing --password?)"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Sys("out")));

  // Merge of a scrambled resource without its password, then with it.
  ToolRun blind = Tool("archive merge " + Q("pack.fod") + " " + Q("installed.fod"));
  EXPECT_EQ(blind.status, 1);
  EXPECT_NE(blind.out.find("cannot merge: resource secret.bin does not match its stored digest"), std::string::npos)
      << blind.out;
  EXPECT_EQ(Tool("archive list " + Q("installed.fod")).out, "") << "nothing scrambled was written";
  ASSERT_EQ(Tool("archive merge " + Q("pack.fod") + " " + Q("installed.fod") + " --password right").status, 0);
  ASSERT_EQ(Tool("archive extract " + Q("installed.fod") + " secret.bin " + Q("merged") + " --password right").status,
            0);
  EXPECT_EQ(ReadFile(dir.Sys("merged")), Bytes(3000, 7));
}

TEST_F(ToolTest, DamagedArchivesFailInfoAndMerge) {
  WriteFile(dir.Sys("data"), Bytes(3000, 7));
  ASSERT_EQ(Tool("archive create " + Q("pack.fod")).status, 0);
  ASSERT_EQ(Tool("archive create " + Q("installed.fod")).status, 0);
  ASSERT_EQ(Tool("archive add " + Q("pack.fod") + " first.bin " + Q("data")).status, 0);
  // A cut pack: the last resource's bytes are gone. Info and merge both fail.
  ASSERT_EQ(Tool("archive add " + Q("pack.fod") + " last.bin " + Q("data")).status, 0);
  std::filesystem::resize_file(dir.Sys("pack.fod"), std::filesystem::file_size(dir.Sys("pack.fod")) - 100);
  ToolRun info = Tool("archive info " + Q("pack.fod"));
  EXPECT_EQ(info.status, 1);
  EXPECT_NE(info.out.find("damaged items: 1"), std::string::npos) << info.out;
  ToolRun cut = Tool("archive merge " + Q("pack.fod") + " " + Q("installed.fod"));
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("1 damaged item(s), not merged"), std::string::npos) << cut.out;

  // A pack whose record disagrees with its chunk: the resource is unreadable, not skipped.
  ASSERT_EQ(Tool("archive create " + Q("p2.fod") + " --max 64").status, 0);
  ASSERT_EQ(Tool("archive add " + Q("p2.fod") + " r.bin " + Q("data")).status, 0);
  std::string bytes = ReadFile(dir.Sys("p2.fod"));
  bytes[40 + 64 * 72] ^= 1;  // the first chunk's header
  WriteFile(dir.Sys("p2.fod"), bytes);
  ToolRun unreadable = Tool("archive merge " + Q("p2.fod") + " " + Q("installed.fod"));
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.out.find("cannot merge: cannot read resource r.bin"), std::string::npos) << unreadable.out;
}

TEST_F(ToolTest, ManifestBuildRefusesNamesItsTextFormCannotHold) {
  WriteFile(dir.Sys("game/a|b.txt"), "x");
  WriteFile(dir.Sys("game/*/c.txt"), "x");
  WriteFile(dir.Sys("game/fine.txt"), "fine");
  ToolRun build = Tool("manifest build " + Q("game") + " " + Q("m.txt"));
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.out.find("cannot list \"a|b.txt\""), std::string::npos) << build.out;
  EXPECT_NE(build.out.find("cannot list \"*\\c.txt\""), std::string::npos) << build.out;
  ToolRun show = Tool("manifest show " + Q("m.txt"));
  EXPECT_NE(show.out.find("entries: 1"), std::string::npos) << show.out;
  EXPECT_EQ(Tool("manifest check " + Q("game") + " " + Q("m.txt")).status, 0);
}

}  // namespace
