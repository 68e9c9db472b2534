// The hall installer: downloaded from a real HTTP server into the working
// folder when the launcher shows the operator's pages, written and started
// once through the publisher check by the skinned windows' pre-filter; a file
// that fails the check is deleted and never runs.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "HallTestSupport.h"
#include "Launcher/Hall/HallInstaller.h"
#include "Launcher/LauncherState.h"
#include "Shell/Registry.h"

namespace HallTest {
namespace {

namespace fs = std::filesystem;
using namespace Nivra;

class HallInstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    mStart = fs::current_path();
    fs::current_path(mFolder.Path());
    ::setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
    mInstaller = ReadBytes(NIVRA_DEMO_HALL_INSTALLER);
    mServer.Get("/hall/hall.exe", [this](const httplib::Request&, httplib::Response& response) {
      ++mRequests;
      response.set_content(mInstaller, "application/octet-stream");
    });
    mPort = mServer.bind_to_any_port("127.0.0.1");
    mThread = std::thread([this] { mServer.listen_after_bind(); });
    // A stop before the server's loop runs would be lost.
    while (!mServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void TearDown() override {
    HallDownloadSlot& slot = GetLauncherNetState().hall;
    freeTaskThread(slot.task);
    slot.task = nullptr;
    slot.fileName = String();
    mServer.stop();
    mThread.join();
    LauncherState& state = GetLauncherState();
    state.hallUrl = String();
    state.hallArgs = String();
    state.mcType = kMcGameAddress;
    fs::current_path(mStart);
  }
  void Configure(int32_t mcType) {
    LauncherState& state = GetLauncherState();
    state.mcType = mcType;
    state.hallUrl = Wide("http://127.0.0.1:" + std::to_string(mPort) + "/hall/hall.exe").c_str();
    state.hallArgs = u"/install Software\\NivraTestHall";
  }
  // The pre-filter's step on every message, until the installer was started.
  bool RunUntilStarted() {
    return PumpUntil([] {
      runHallInstaller();
      return GetLauncherState().hallUrl.IsEmpty();
    });
  }

  PrivateFolder mFolder;
  LogCapture mLog;
  fs::path mStart;
  httplib::Server mServer;
  std::thread mThread;
  int mPort = 0;
  std::string mInstaller;
  std::atomic<int> mRequests{0};
};

TEST_F(HallInstallerTest, TheLauncherPagesModeDownloadsTheInstallerAndStartsItOnce) {
  std::ofstream(mFolder / "hall.exe") << "left by an earlier run";
  Configure(kMcLauncherPages);
  startHallDownloadForMode();
  EXPECT_TRUE(mLog.Has("[MC] Start download hall from http://127.0.0.1:"));
  ASSERT_TRUE(RunUntilStarted());
  EXPECT_TRUE(mLog.Has("[MC] Save file to hall.exe, 1"));
  EXPECT_EQ(ReadBytes(mFolder / "hall.exe"), mInstaller);

  // The installer records its arguments and writes the key `download` looks for.
  ASSERT_TRUE(PumpUntil([] { return RegistryKeyExists(RegistryRoot::CurrentUser, u"Software\\NivraTestHall"); }))
      << testing::PrintToString(mLog.Lines());
  std::ifstream marker(mFolder / "hall-installed.txt");
  std::string line, lines;
  while (std::getline(marker, line)) lines += line + "|";
  EXPECT_EQ(lines, "hall.exe|/install|Software\\NivraTestHall|");

  // Later messages start nothing more.
  fs::remove(mFolder / "hall-installed.txt");
  for (int i = 0; i < 3; ++i) runHallInstaller();
  EXPECT_FALSE(fs::exists(mFolder / "hall-installed.txt"));
  EXPECT_EQ(mRequests, 1);
}

TEST_F(HallInstallerTest, AnInstallerThatFailsTheCheckIsDeletedAndNeverRuns) {
  mInstaller += "changed after it was signed";
  Configure(kMcLauncherPages);
  startHallDownloadForMode();
  ASSERT_TRUE(RunUntilStarted());
  EXPECT_TRUE(mLog.Has("[MC] Program hall.exe refused: "));
  EXPECT_FALSE(fs::exists(mFolder / "hall.exe"));
  EXPECT_FALSE(fs::exists(mFolder / "hall-installed.txt"));
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::CurrentUser, u"Software\\NivraTestHall"));
}

TEST_F(HallInstallerTest, OnlyTheLauncherPagesModeWithAnAddressDownloads) {
  for (int32_t mcType : {kMcGameAddress, kMcLocalLoader}) {
    Configure(mcType);
    startHallDownloadForMode();
  }
  Configure(kMcLauncherPages);
  GetLauncherState().hallUrl = String();
  startHallDownloadForMode();
  EXPECT_EQ(GetLauncherNetState().hall.task, nullptr);
  EXPECT_FALSE(mLog.Has("[MC] Start download hall"));
  EXPECT_EQ(mRequests, 0);
}

}  // namespace
}  // namespace HallTest
