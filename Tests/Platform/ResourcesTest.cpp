#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Platform/ProgramResources.h"
#include "Common/Utf8Text.h"
#include "TempFolder.h"

using namespace Nivra;
using namespace NivraTest;

namespace {

struct ToolRun {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs a command line with its output captured in files of a separate folder.
ToolRun RunCommand(const std::string& command, const TempFolder& logs) {
  std::string line = command + " >" + logs.Sys("out") + " 2>" + logs.Sys("err");
  int status = std::system(line.c_str());
  return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(logs.Sys("out")), ReadBytes(logs.Sys("err"))};
}

std::string Loaded(const std::string& exe, const char16_t* name, int* ok = nullptr) {
  MemoryBuffer buffer;
  int result = LoadResourceDataFromFile(Engine(exe), name, buffer);
  if (ok) *ok = result;
  return result ? std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size())) : "<fail>";
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Captures the log lines written while it lives.
struct LogCapture {
  LogCapture() {
    saved = *gEngineCore;
    gEngineCore->messageSink = gEngineCore->errorSink = Sink;
    gEngineCore->messageSinkData = gEngineCore->errorSinkData = &text;
  }
  ~LogCapture() { *gEngineCore = saved; }
  static int Sink(Text line, void* data, int newline) {
    std::string& text = *static_cast<std::string*>(data);
    text += ToUtf8(line);
    if (newline) text += "\n";
    return 1;
  }
  EngineCore saved;
  std::string text;
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = folder.Sys("launcher");
    original = folder.Sys("original");
    std::filesystem::copy_file("/proc/self/exe", exe);
    std::filesystem::copy_file("/proc/self/exe", original);
    ::chmod(exe.c_str(), 0755);
    WriteBytes(folder.Sys("launcher.lua"), "print('hi')\n");
    WriteBytes(folder.Sys("bg.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    WriteBytes(folder.Sys("empty.bin"), "");
  }

  ToolRun Tool(const std::string& arguments) { return RunCommand(std::string(NIVRA_TOOL_PATH) + " resources " + arguments, logs); }

  TempFolder folder;
  TempFolder logs;
  std::string exe;
  std::string original;
};

TEST_F(ResourcesTest, RoundTripThroughTheTool) {
  ASSERT_EQ(Tool("add " + exe + " Launcher.lua " + folder.Sys("launcher.lua")).exitCode, 0);
  ToolRun added = Tool("add " + exe + " images/bg.png " + folder.Sys("bg.png"));
  ASSERT_EQ(added.exitCode, 0) << added.err;

  ToolRun list = Tool("list " + exe);
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, "        12  Launcher.lua\n        16  images/bg.png\n");

  ASSERT_EQ(Tool("extract " + exe + " IMAGES/BG.PNG " + folder.Sys("out.png")).exitCode, 0);
  EXPECT_EQ(ReadBytes(folder.Sys("out.png")), ReadBytes(folder.Sys("bg.png")));

  // The engine finds them without regard to case; the program still runs.
  EXPECT_EQ(Loaded(exe, u"LAUNCHER.LUA"), "print('hi')\n");
  EXPECT_EQ(Loaded(exe, u"images/BG.png"), ReadBytes(folder.Sys("bg.png")));
  struct stat info;
  ASSERT_EQ(::stat(exe.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  ToolRun probe = RunCommand("NIVRA_RESOURCE_PROBE=1 " + exe + " --gtest_filter=ResourceProbe.*", logs);
  EXPECT_EQ(probe.exitCode, 0) << probe.out;
  EXPECT_NE(probe.out.find("[  PASSED  ] 1 test"), std::string::npos) << probe.out;

  // Removing every entry gives back the program as it was.
  ASSERT_EQ(Tool("remove " + exe + " launcher.LUA").exitCode, 0);
  EXPECT_EQ(Tool("list " + exe).out, "        16  images/bg.png\n");
  ASSERT_EQ(Tool("remove " + exe + " images/bg.png").exitCode, 0);
  EXPECT_TRUE(ReadBytes(exe) == ReadBytes(original));
  EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"launcher", "original", "launcher.lua", "bg.png", "empty.bin", "out.png"}));
}

// Run as a child by RoundTripThroughTheTool: the running program reads its own resources.
TEST(ResourceProbe, RunningProgramFindsItsOwnResources) {
  if (std::getenv("NIVRA_RESOURCE_PROBE") == nullptr) GTEST_SKIP() << "only inside an edited copy";
  MemoryBuffer buffer;
  ASSERT_TRUE(LoadResourceData(nullptr, u"launcher.lua", buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size())), "print('hi')\n");
  EXPECT_FALSE(LoadResourceData(nullptr, u"missing", buffer));
}

TEST_F(ResourcesTest, AddingANameAgainReplacesItWhateverItsCase) {
  ASSERT_EQ(Tool("add " + exe + " Logo.PNG " + folder.Sys("bg.png")).exitCode, 0);
  ASSERT_EQ(Tool("add " + exe + " logo.png " + folder.Sys("launcher.lua")).exitCode, 0);
  EXPECT_EQ(Tool("list " + exe).out, "        12  logo.png\n");
  EXPECT_EQ(Loaded(exe, u"LOGO.PNG"), "print('hi')\n");
}

TEST_F(ResourcesTest, EmptyNameMissingAndEmptyResourcesFail) {
  ASSERT_EQ(Tool("add " + exe + " empty " + folder.Sys("empty.bin")).exitCode, 0);
  EXPECT_EQ(Tool("list " + exe).out, "         0  empty\n");
  int ok = 1;
  EXPECT_EQ(Loaded(exe, u"empty", &ok), "<fail>");
  EXPECT_EQ(Loaded(exe, u"missing"), "<fail>");
  EXPECT_EQ(Loaded(exe, u""), "<fail>");
  MemoryBuffer buffer;
  EXPECT_FALSE(LoadResourceData(nullptr, nullptr, buffer));
  EXPECT_FALSE(LoadResourceData(nullptr, u"launcher.lua", buffer));  // this test program carries none
}

TEST_F(ResourcesTest, ToolErrorsAreOneLineAndWriteNothing) {
  ASSERT_EQ(Tool("add " + exe + " a " + folder.Sys("launcher.lua")).exitCode, 0);
  std::string before = ReadBytes(exe);
  std::set<std::string> files = Listing(folder.Path());
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"list " + folder.Sys("missing"), "cannot open"},
      {"list " + folder.Sys("launcher.lua"), "is not a launcher executable"},
      {"add " + folder.Sys("bg.png") + " x " + folder.Sys("launcher.lua"), "is not a launcher executable"},
      {"add " + exe + " x " + folder.Sys("missing"), "cannot open"},
      {"extract " + exe + " nothere " + folder.Sys("out"), "no resource named \"nothere\""},
      {"extract " + exe + " a " + folder.Sys("no/such/folder/out"), "cannot write"},
      {"remove " + exe + " nothere", "no resource named \"nothere\""},
      {"remove " + exe, "usage"},
      {"frobnicate " + exe, "usage"},
  };
  for (const Case& c : cases) {
    ToolRun run = Tool(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    if (c.message != "usage") {
      EXPECT_EQ(run.err.rfind("nivra-tool: ", 0), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_TRUE(ReadBytes(exe) == before) << c.arguments;
    EXPECT_EQ(Listing(folder.Path()), files) << c.arguments;
  }
}

// Little-endian access to the section of a file with one entry named "a".
struct SectionBytes {
  std::string bytes;
  size_t Trailer() const { return bytes.size() - 32; }
  size_t Index() const { return Trailer() - Get(Trailer() + 12); }
  uint32_t Get(size_t at) const {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  }
  void Put(size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
};

TEST_F(ResourcesTest, DamagedSectionsAreReportedAndReadAsEmpty) {
  ASSERT_EQ(Tool("add " + exe + " a " + folder.Sys("launcher.lua")).exitCode, 0);
  const SectionBytes sound{ReadBytes(exe)};
  ASSERT_EQ(sound.bytes.substr(sound.bytes.size() - 8), "ZIREZERI");
  ASSERT_EQ(Loaded(exe, u"a"), "print('hi')\n");

  struct Corruption {
    const char* what;
    std::function<void(SectionBytes&)> apply;
  } corruptions[] = {
      {"unknown version", [](SectionBytes& s) { s.Put(s.Trailer(), 7); }},
      {"section longer than the file", [](SectionBytes& s) { s.Put(s.Trailer() + 16, uint32_t(s.bytes.size() + 1)); }},
      {"section shorter than its trailer", [](SectionBytes& s) { s.Put(s.Trailer() + 16, 5); }},
      {"index not before the trailer", [](SectionBytes& s) { s.Put(s.Trailer() + 8, s.Get(s.Trailer() + 8) + 1); }},
      {"absurd entry count", [](SectionBytes& s) { s.Put(s.Trailer() + 4, 0xFFFFFFFF); }},
      {"index shorter than its count", [](SectionBytes& s) { s.Put(s.Trailer() + 4, 2); }},
      {"entry offset outside", [](SectionBytes& s) { s.Put(s.Index(), 0xFFFFFFF0); }},
      {"entry size outside", [](SectionBytes& s) { s.Put(s.Index() + 4, 0x7FFFFFFF); }},
      {"empty name", [](SectionBytes& s) { s.bytes[s.Index() + 12] = 0; }},
      {"name longer than the index", [](SectionBytes& s) { s.bytes[s.Index() + 12] = 100; }},
      {"entry bytes changed", [](SectionBytes& s) { s.bytes[s.Index() - 3] ^= 0x20; }},
      {"file cut inside the section", [](SectionBytes& s) { s.bytes.erase(s.Index() - 4, 4); }},
  };
  for (const Corruption& corruption : corruptions) {
    SectionBytes damaged = sound;
    corruption.apply(damaged);
    WriteBytes(exe, damaged.bytes);
    LogCapture capture;
    EXPECT_EQ(Loaded(exe, u"a"), "<fail>") << corruption.what;
    EXPECT_NE(capture.text.find("[KL] Damaged resource section in " + exe + ": "), std::string::npos)
        << corruption.what << ": " << capture.text;
    ToolRun list = Tool("list " + exe);
    EXPECT_NE(list.exitCode, 0) << corruption.what;
    EXPECT_NE(list.err.find("damaged resource section"), std::string::npos) << corruption.what;
    EXPECT_NE(Tool("add " + exe + " b " + folder.Sys("bg.png")).exitCode, 0) << corruption.what;
    EXPECT_TRUE(ReadBytes(exe) == damaged.bytes) << corruption.what;
  }

  // Without the magic there is simply no section: nothing to report.
  SectionBytes unmarked = sound;
  unmarked.bytes[unmarked.bytes.size() - 1] = 'X';
  WriteBytes(exe, unmarked.bytes);
  LogCapture capture;
  EXPECT_EQ(Loaded(exe, u"a"), "<fail>");
  EXPECT_EQ(capture.text, "");
  ToolRun list = Tool("list " + exe);
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, "");
}

TEST_F(ResourcesTest, TinyFilesWithTheMagicAreDamagedNotRead) {
  // An ELF header, then a trailer that claims a section far larger than the file.
  std::string bytes = "\x7f" "ELF";
  bytes += std::string(32, '\0');
  bytes.replace(bytes.size() - 8, 8, "ZIREZERI");
  bytes[4] = 1;                                        // version
  std::memcpy(&bytes[4 + 16], "\xff\xff\xff\x7f", 4);  // section length
  WriteBytes(exe, bytes);
  LogCapture capture;
  EXPECT_EQ(Loaded(exe, u"a"), "<fail>");
  EXPECT_NE(capture.text.find("Damaged resource section"), std::string::npos);
}

}  // namespace
