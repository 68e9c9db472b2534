// The hall support library: loaded from the program's own folder only, the
// demo hall library's clients reaching the demo hall program, the second
// client taking the messages, and each failure of the link with its log line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Common/AnsiCodePage.h"
#include "HallTestSupport.h"
#include "Launcher/Flow/HallMessage.h"
#include "Launcher/Game/NivraGameHost.h"
#include "Launcher/Hall/HallClient.h"
#include "Launcher/LauncherState.h"
#include "Platform/ProcessInfo.h"

namespace HallTest {
namespace {

namespace fs = std::filesystem;
using namespace Nivra;

std::string ProgramFolder() { return fs::path(fs::read_symlink("/proc/self/exe")).parent_path().string(); }

std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HallClientTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAnsiCharset("1252");
    mStart = fs::current_path();
    fs::current_path(mFolder.Path());
    ::setenv("NIVRA_TEST_HALL_LOG", (mFolder / "calls.log").c_str(), 1);
    ::unsetenv("NIVRA_HALL_LIBRARY");
  }
  void TearDown() override {
    unloadHallLibrary();
    ::unsetenv("NIVRA_HALL_LIBRARY");
    fs::current_path(mStart);
    SetAnsiCharset("");
  }
  void UseLibrary(const char* name) { ::setenv("NIVRA_HALL_LIBRARY", name, 1); }
  std::vector<std::string> Calls() { return FileLines(mFolder / "calls.log"); }

  PrivateFolder mFolder;
  LogCapture mLog;
  fs::path mStart;
};

TEST_F(HallClientTest, TheLibraryIsTheSettingsFileInTheProgramsOwnFolder) {
  EXPECT_EQ(hallLibraryPath(), ProgramFolder() + "/libParloProcMsgHelper.so");
  UseLibrary("libhall_plain.so");
  EXPECT_EQ(hallLibraryPath(), ProgramFolder() + "/libhall_plain.so");
  // A name with a folder part would let the setting point anywhere.
  for (const char* name : {"../libhall_plain.so", "/tmp/libhall_plain.so", "sub/x.so", ".."}) {
    UseLibrary(name);
    EXPECT_EQ(hallLibraryPath(), "") << name;
  }
}

TEST_F(HallClientTest, TwoClientsLoadTheDemoLibraryOnceAndMessagesGoToTheSecond) {
  HallProgram hall(mFolder);
  ASSERT_TRUE(createMorvelClient(u"first-client"));
  void* library = GetLauncherState().hallLibrary;
  ASSERT_NE(library, nullptr);
  ASSERT_TRUE(createMorvelClient(u"second-client"));
  EXPECT_EQ(GetLauncherState().hallLibrary, library);
  EXPECT_TRUE(mLog.Has("[MC] Create morvel client object Success!"));

  ASSERT_TRUE(sendHallMessage(7, 9, u"demo", u"hall"));
  EXPECT_TRUE(mLog.Has("[MC] Send msg to morvel client success!"));
  std::vector<HallRecord> records = hall.Records(3);
  ASSERT_EQ(records.size(), 3u);
  // Each client is its own connection, started with its name.
  EXPECT_EQ(records[0].connection, 1u);
  EXPECT_EQ(records[0].bytes, "first-client");
  EXPECT_EQ(records[1].connection, 2u);
  EXPECT_EQ(records[1].bytes, "second-client");
  EXPECT_EQ(records[2].connection, 2u);
  EXPECT_EQ(records[2].kind, 2u);
  EXPECT_EQ(records[2].bytes, EncodeHallPacket(7, 9, "demo", "hall"));
}

TEST_F(HallClientTest, AHallMessageWithAZeroValueNeverReachesTheLibrary) {
  UseLibrary("libhall_plain.so");
  ASSERT_TRUE(createMorvelClient(u"n"));
  for (NivraHallMessage record : {NivraHallMessage{0, 4, u"a", u"b"}, NivraHallMessage{3, 0, u"a", u"b"}})
    handleHallMessage(WParam(&record));
  NivraHallMessage sent{3, 4, u"a", nullptr};
  handleHallMessage(WParam(&sent));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"init", "handler", "start n", "ready", "send 34"}));
}

TEST_F(HallClientTest, ALibraryInTheWorkingFolderIsNeverLoaded) {
  // Downloads land in the working folder; the library must not come from there.
  fs::copy_file(ProgramFolder() + "/libhall_plain.so", mFolder / "libhall_workdir.so");
  UseLibrary("libhall_workdir.so");
  EXPECT_FALSE(createMorvelClient(u"n"));
  EXPECT_TRUE(mLog.Has("[MC] Load ParloProcMsgHelper library failed!"));
  EXPECT_EQ(GetLauncherState().hallLibrary, nullptr);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(HallClientTest, EachFailureOfTheLinkIsLoggedAndLeavesNoClient) {
  struct Case {
    const char* library;
    const char* line;
    bool loaded;
  } cases[] = {
      {"libnot_there.so", "[MC] Load ParloProcMsgHelper library failed!", false},
      {"libhall_no_factory.so", "[MC] Load ParloProcMsgHelper function failed!", true},
      {"libhall_null_client.so", "[MC] Create morvel client object failed!", true},
      {"libhall_other_version.so", "[MC] Create morvel client object failed!", true},
  };
  for (const Case& c : cases) {
    UseLibrary(c.library);
    LogCapture log;
    EXPECT_FALSE(createMorvelClient(u"n")) << c.library;
    EXPECT_TRUE(log.Has(c.line)) << c.library;
    EXPECT_EQ(GetLauncherState().hallLibrary != nullptr, c.loaded) << c.library;
    EXPECT_EQ(GetLauncherState().hallClient, nullptr) << c.library;
    EXPECT_FALSE(sendHallMessage(1, 2, u"a", u"b")) << c.library;
    unloadHallLibrary();
  }
  EXPECT_TRUE(Calls().empty());  // no client of a refused table was called
}

TEST_F(HallClientTest, AClientThatIsNotReadyOrFailsToSendDropsTheMessage) {
  UseLibrary("libhall_not_ready.so");
  ASSERT_TRUE(createMorvelClient(u"n"));
  LogCapture quiet;
  EXPECT_FALSE(sendHallMessage(1, 2, u"a", u"b"));
  EXPECT_FALSE(quiet.Has("Send msg"));  // nothing is logged
  EXPECT_EQ(Calls().back(), "ready");
  unloadHallLibrary();

  UseLibrary("libhall_send_error.so");
  ASSERT_TRUE(createMorvelClient(u"n"));
  EXPECT_FALSE(sendHallMessage(1, 2, u"a", u"b"));
  EXPECT_TRUE(mLog.Has("[MC] Send msg to morvel client failed! Error Code:5"));
}

TEST_F(HallClientTest, EveryClientIsReleasedBeforeTheLibraryIsUnloaded) {
  UseLibrary("libhall_plain.so");
  ASSERT_TRUE(createMorvelClient(u"a"));
  ASSERT_TRUE(createMorvelClient(u"b"));
  unloadHallLibrary();
  std::vector<std::string> calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "release"), 2);
  EXPECT_EQ(GetLauncherState().hallLibrary, nullptr);
  EXPECT_EQ(GetLauncherState().hallClient, nullptr);
}

}  // namespace
}  // namespace HallTest
