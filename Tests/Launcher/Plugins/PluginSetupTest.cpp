// The plugin checks, the setup program's download and the exit offer, in
// process on the headless window system, with real files in a home of the
// test's own, a real HTTP server on 127.0.0.1 and the demo operator's real
// setup program (signed with the demo key, which this program trusts).
//
// This program carries no plugin copies, so the checks compare nothing and
// only look once "nivrasetup.exe" is in the current folder. It also stands in
// for the launcher's own file: started with "/regserver" it records its
// arguments in "regserver.marker" and ends.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Common/Compression.h"
#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Common/Utf8Text.h"
#include "DemoSigning.h"
#include "Launcher/FrameButtonClicks.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/Plugins/PluginCheck.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Launcher/StopSignals.h"
#include "Net/NetState.h"
#include "Net/WebTransfer.h"
#include "Platform/File.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "PluginTestSupport.h"

namespace fs = std::filesystem;
using namespace Nivra;
using PluginTest::ReadBytes;
using PluginTest::WaitUntil;

namespace {

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The launcher's log lines, as UTF-8.
std::string gLog;
int CaptureLog(Text text, void*, int newline) {
  gLog += ToUtf8(text) + (newline ? "\n" : "");
  return 1;
}

// A real HTTP server on 127.0.0.1: "/setup" answers with the bytes set,
// "/missing" with 404, "/drop" closes the connection half way through.
class SetupServer {
 public:
  SetupServer() {
    httplib::Server& server = mServer.server();
    server.Get("/setup", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(mBody, "application/octet-stream");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    server.Get("/drop", [](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(100000, "application/octet-stream",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset >= 50000) return false;  // the connection closes here
                                      std::string half(50000, 'x');
                                      sink.write(half.data(), half.size());
                                      return true;
                                    });
    });
    mServer.Start();
  }
  void Serve(const std::string& body) { mBody = body; }
  std::u16string Url(const char* path) const {
    std::string url = mServer.Address() + path;
    return std::u16string(url.begin(), url.end());
  }

 private:
  std::string mBody;
  PluginTest::LocalServer mServer;
};

// Each test runs in a fresh folder that is the current folder, the home and
// the user's data and configuration folders, with the launcher's windows
// 0 (launcher), 4 (offer) and 5 (setup notice) and its frame handlers.
class PluginSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nivra-plugins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    ASSERT_EQ(chdir(mFolder.c_str()), 0);
    setenv("HOME", mFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (mFolder / "share").c_str(), 1);
    gLog.clear();
    gEngineCore->messageSink = CaptureLog;
    BindLauncherWindows();
    InstallFrameButtonHandler();
    InstallLauncherHandlers();
    for (uint32_t id : {0u, kPluginOfferSlot, kPluginSetupNoticeSlot})
      ASSERT_TRUE(NewFrameWin(id, u"Vurn Online", 100, 100, 356, 238, 0));
    GetLauncherState().pluginSetupUrl = u"http://127.0.0.1:1/plugin/nivrasetup.exe";
    GetLauncherGlobals().quitState = kQuitConfirmed;
  }
  void TearDown() override {
    ClearWriteFault();
    DownloadSlot& slot = GetLauncherNetState().main;
    freeTaskThread(slot.task);
    slot.task = nullptr;
    for (uint32_t id = 0; id < 7; ++id) DestroyFrameWindow(id);
    Message message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    gEngineCore->messageSink = nullptr;
    fs::remove_all(mFolder);
  }

  // Waits (pumping nothing) until the main slot's download has been polled
  // to its end; false when it did not end within the time.
  bool PollUntilSaved(DownloadSlot& slot) {
    return WaitUntil([&] {
      pollNetState(slot);
      return slot.saveAs.IsEmpty();
    });
  }

  bool Shown(uint32_t slot) { return IsWindowVisible(FindFrameWindow(slot)->hwnd); }

  fs::path mFolder;
};

const std::string& DemoSetupProgram() {
  static const std::string bytes = ReadBytes(NIVRA_DEMO_PLUGIN_SETUP);
  return bytes;
}

// The demo setup program has run here: both plugin files and every key.
void RunDemoSetup() { ASSERT_EQ(std::system((std::string(NIVRA_DEMO_PLUGIN_SETUP) + " -s").c_str()), 0); }

TEST_F(PluginSetupTest, ChecksLookOnlyWithASetupProgramAndNeedFileAndEveryKey) {
  // No carried copy and no setup program: both count as installed, with
  // nothing on disk, and the quit offers nothing.
  EXPECT_TRUE(npapiInstalled());
  EXPECT_TRUE(activexInstalled());
  offerPluginSetup();
  EXPECT_FALSE(Shown(kPluginOfferSlot));

  WriteBytes(mFolder / "nivrasetup.exe", "setup");
  EXPECT_FALSE(npapiInstalled());
  EXPECT_FALSE(activexInstalled());
  RunDemoSetup();
  EXPECT_TRUE(npapiInstalled());
  EXPECT_TRUE(activexInstalled());

  const fs::path share = mFolder / "share/Nivra", registry = mFolder / "config/nivra/registry";
  const std::string npapiKey = ToUtf8(npapiPluginKey().Buffer());
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    bool npapiStays, activexStays;
  } cases[] = {
      {"browser plugin file missing", [&] { fs::remove(share / "npnivragame.dll"); }, false, true},
      {"control file empty", [&] { WriteBytes(share / "nivragame.ocx", ""); }, true, false},
      {"browser plugin key missing",
       [&] { fs::remove_all(registry / "HKEY_CURRENT_USER/software/mozillaplugins"); }, false, true},
      {"first class key missing",
       [&] {
         fs::remove_all(registry / "HKEY_CLASSES_ROOT/clsid/{b2e8d85e-c0c5-48df-8dbc-1359b339ae32}/inprocserver32");
       },
       true, false},
      {"second class key missing",
       [&] { fs::remove_all(registry / "HKEY_CLASSES_ROOT/clsid/{7f2f0427-c756-4b4a-a14d-27c2cceef130}"); }, true,
       false},
      {"type library key missing",
       [&] { fs::remove_all(registry / "HKEY_CLASSES_ROOT/typelib/{32b34856-4fe5-44c6-888b-3c111ab18606}/1.0"); },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunDemoSetup();
    ASSERT_TRUE(npapiInstalled() && activexInstalled());
    c.breakIt();
    EXPECT_EQ(npapiInstalled(), c.npapiStays);
    EXPECT_EQ(activexInstalled(), c.activexStays);
    EXPECT_TRUE(anyPluginMissing());
  }
}

// The quit offers nothing without window 4, and nothing unless the player
// confirmed the quit: the function returns at once, pumping nothing.
TEST_F(PluginSetupTest, NoOfferWithoutWindowFourOrWithoutAConfirmedQuit) {
  WriteBytes(mFolder / "nivrasetup.exe", "setup");
  ASSERT_TRUE(anyPluginMissing());
  WindowHandle launcher = FindFrameWindow(0)->hwnd;
  for (int32_t quitState : {int32_t(kQuitForRestart), int32_t(kRunning)}) {
    GetLauncherGlobals().quitState = quitState;
    // A message that a pump would take: it must still be there afterwards.
    PostMessage(launcher, WM_NULL, 7, 0);
    offerPluginSetup();
    Message message;
    EXPECT_TRUE(PeekMessage(&message, launcher, WM_NULL, WM_NULL, PM_REMOVE)) << quitState;
    EXPECT_FALSE(Shown(kPluginOfferSlot));
  }
  GetLauncherGlobals().quitState = kQuitConfirmed;
  DestroyFrameWindow(kPluginOfferSlot);
  PostMessage(launcher, WM_NULL, 7, 0);
  offerPluginSetup();
  Message message;
  EXPECT_TRUE(PeekMessage(&message, launcher, WM_NULL, WM_NULL, PM_REMOVE));
}

// A stop asked by the system (SIGTERM) counts as a confirmed quit, but it is
// no choice of the player: no offer shows (its pump would end at once).
// In a child process, which the signal watcher may keep posting to.
TEST_F(PluginSetupTest, StopAskedByTheSystemOffersNothing) {
  WriteBytes(mFolder / "nivrasetup.exe", "setup");
  ASSERT_TRUE(anyPluginMissing());
  EXPECT_EXIT(
      {
        WatchStopSignals();
        raise(SIGTERM);
        while (!StopRequested()) usleep(1000);
        offerPluginSetup();
        std::_Exit(Shown(kPluginOfferSlot) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The download, started as gameParamWatch and the info answer start it: a
// complete answer is saved as an executable program (unpacked when it
// carries the compression header) and logged; a second game page only logs
// that the file exists; an answer that never completes is never saved.
TEST_F(PluginSetupTest, SetupProgramIsDownloadedOnceAndOnlyWhenComplete) {
  SetupServer server;
  DownloadSlot& slot = GetLauncherNetState().main;
  const std::string program = DemoSetupProgram();
  MemoryBuffer packed;
  packed.AppendData(program.data(), int32_t(program.size()));
  ASSERT_TRUE(CompressBuffer(packed, 0));
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "packed" : "plain");
    fs::remove(mFolder / "nivrasetup.exe");
    gLog.clear();
    server.Serve(pack ? std::string(reinterpret_cast<const char*>(packed.Data()), size_t(packed.Size())) : program);
    downloadSetupProgram(server.Url("/setup").c_str());
    EXPECT_EQ(slot.kind, _NET_KIND_PLUGIN_SETUP);
    ASSERT_TRUE(PollUntilSaved(slot)) << gLog;
    EXPECT_NE(gLog.find("[MC] Start download plugin from http://127.0.0.1:"), std::string::npos) << gLog;
    EXPECT_NE(gLog.find("[MC] Save file to nivrasetup.exe, 1\n"), std::string::npos) << gLog;
    EXPECT_EQ(ReadBytes(mFolder / "nivrasetup.exe"), program);
    EXPECT_EQ(fs::status(mFolder / "nivrasetup.exe").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  }
  gLog.clear();
  downloadSetupProgram(server.Url("/setup").c_str());
  EXPECT_NE(gLog.find("[MC] Plugin file exists nivrasetup.exe\n"), std::string::npos) << gLog;
  EXPECT_EQ(gLog.find("Start download"), std::string::npos) << gLog;
  EXPECT_EQ(slot.task, nullptr);
  downloadSetupProgram(u"");
  EXPECT_EQ(slot.task, nullptr);

  fs::remove(mFolder / "nivrasetup.exe");
  for (const char* path : {"/missing", "/drop"}) {
    SCOPED_TRACE(path);
    downloadSetupProgram(server.Url(path).c_str());
    // Retried every second: two rounds at least, never complete.
    EXPECT_FALSE(WaitUntil([&] { return pollNetState(slot) || slot.saveAs.IsEmpty(); }, 2500));
    // The end of the pass drops the task; nothing is written.
    freeTaskThread(slot.task);
    slot.task = nullptr;
    EXPECT_FALSE(fs::exists(mFolder / "nivrasetup.exe"));
  }
}

// The offer's button with a setup program that fails the publisher check:
// the program is deleted and never runs, the notice does not show and the
// offer's pump ends (the program then ends).
TEST_F(PluginSetupTest, RefusedSetupProgramIsDeletedAndEndsTheProgram) {
  // Edited after signing: the signature no longer verifies, and no digest is accepted.
  WriteBytes(mFolder / "nivrasetup.exe", DemoSetupProgram() + "edited");
  fs::permissions(mFolder / "nivrasetup.exe", fs::perms::owner_all);
  ASSERT_TRUE(anyPluginMissing());
  PostMessage(FindFrameWindow(0)->hwnd, MSG_SETUPPLUGIN, kPluginOfferSlot, 0);
  offerPluginSetup();
  EXPECT_NE(gLog.find("[MC] Program nivrasetup.exe refused: "), std::string::npos) << gLog;
  EXPECT_FALSE(fs::exists(mFolder / "nivrasetup.exe"));
  EXPECT_FALSE(Shown(kPluginOfferSlot));
  EXPECT_FALSE(Shown(kPluginSetupNoticeSlot));
  EXPECT_EQ(GetLauncherGlobals().quitState, int32_t(kQuitConfirmed));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(mFolder / "nivrasetup.marker"));
}

// The whole offer with the operator's signed setup program fetched from the
// server: it runs with "-s" (not elevated: it registers into this user's
// home), the notice shows, closing it leaves for the setup, and the next
// quit offers nothing because the checks now pass.
TEST_F(PluginSetupTest, AcceptedSetupProgramRunsAndTheOfferDoesNotComeBack) {
  SetupServer server;
  server.Serve(DemoSetupProgram());
  GetLauncherState().pluginSetupUrl = server.Url("/setup").c_str();
  downloadSetupProgram(GetLauncherState().pluginSetupUrl.Buffer());
  ASSERT_TRUE(PollUntilSaved(GetLauncherNetState().main)) << gLog;
  ASSERT_TRUE(anyPluginMissing());

  WindowHandle launcher = FindFrameWindow(0)->hwnd;
  // The offer's button, then the notice's close button, in the order a player clicks.
  PostMessage(launcher, MSG_SETUPPLUGIN, kPluginOfferSlot, 0);
  PostMessage(FindFrameWindow(kPluginSetupNoticeSlot)->hwnd, WM_CLOSE, 0, 0);
  offerPluginSetup();
  EXPECT_FALSE(Shown(kPluginOfferSlot));
  EXPECT_TRUE(Shown(kPluginSetupNoticeSlot));
  EXPECT_EQ(GetLauncherGlobals().quitState, int32_t(kQuitForRestart));
  ASSERT_TRUE(WaitUntil([&] { return ReadBytes(mFolder / "nivrasetup.marker") == "-s\n"; }))
      << ReadBytes(mFolder / "nivrasetup.marker") << gLog;
  ASSERT_TRUE(WaitUntil([] { return !anyPluginMissing(); }));

  GetLauncherGlobals().quitState = kQuitConfirmed;
  ShowWindow(FindFrameWindow(kPluginSetupNoticeSlot)->hwnd, SW_HIDE);
  PostMessage(launcher, WM_NULL, 7, 0);
  offerPluginSetup();
  Message message;
  EXPECT_TRUE(PeekMessage(&message, launcher, WM_NULL, WM_NULL, PM_REMOVE)) << "the offer came back";
  EXPECT_FALSE(Shown(kPluginOfferSlot));
}

// Without a setup address the button starts the running program itself with
// "/regserver" (here this test program, which notes its arguments).
TEST_F(PluginSetupTest, WithoutSetupAddressTheProgramItselfRegisters) {
  GetLauncherState().pluginSetupUrl = u"";
  WriteBytes(mFolder / "nivrasetup.exe", "setup");
  PostMessage(FindFrameWindow(0)->hwnd, MSG_SETUPPLUGIN, kPluginOfferSlot, 0);
  PostMessage(FindFrameWindow(kPluginSetupNoticeSlot)->hwnd, WM_CLOSE, 0, 0);
  offerPluginSetup();
  EXPECT_TRUE(Shown(kPluginSetupNoticeSlot));
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(mFolder / "regserver.marker") == "/regserver\n"; }))
      << ReadBytes(mFolder / "regserver.marker");
}

// Saving a downloaded program fails at the N-th write, for every N, cut
// cleanly or torn half way: the old program or the new one stays whole, the
// log tells which, and no temporary file is left. The main slot (setup
// program) and the hall slot save the same way.
TEST_F(PluginSetupTest, DownloadedProgramSurvivesAFailureAtEveryWrite) {
  SetupServer server;
  std::string newProgram(200 * 1024 + 17, 'n');
  for (size_t i = 0; i < newProgram.size(); i += 4096) newProgram[i] = char('A' + (i / 4096) % 26);
  server.Serve(newProgram);
  const std::string oldProgram(150 * 1024, 'o');
  for (bool hall : {false, true}) {
    for (bool tear : {false, true}) {
      for (int64_t failAt = 1;; ++failAt) {
        SCOPED_TRACE(std::string(hall ? "hall" : "main") + (tear ? " torn" : "") + " write " +
                     std::to_string(failAt));
        const fs::path target = mFolder / (hall ? "hall.exe" : "nivrasetup.exe");
        WriteBytes(target, oldProgram);
        gLog.clear();
        bool saved = false;
        if (hall) {
          HallDownloadSlot slot;
          slot.fileName = u"hall.exe";
          slot.task = downloadToBuffer(server.Url("/setup").c_str(), &slot.buffer, 0, 0, -1, nullptr, u"",
                                       &slot.progress);
          ASSERT_TRUE(WaitUntil([&] { return readProgress(&slot.progress) >= 1.0f; }));
          SetWriteFault(failAt, tear);
          ASSERT_TRUE(pollHallDownload(slot));
        } else {
          DownloadSlot& slot = GetLauncherNetState().main;
          resetDownloadSlot(slot, _NET_KIND_PLUGIN_SETUP);
          slot.saveAs = u"nivrasetup.exe";
          slot.task = downloadToBuffer(server.Url("/setup").c_str(), &slot.buffer, 0, 0, -1, nullptr, u"",
                                       &slot.progress);
          ASSERT_TRUE(WaitUntil([&] { return readProgress(&slot.progress) >= 1.0f; }));
          SetWriteFault(failAt, tear);
          pollNetState(slot);
        }
        int64_t writes = GetWriteCount();
        ClearWriteFault();
        saved = gLog.find(", 1\n") != std::string::npos;
        EXPECT_NE(gLog.find(std::string("[MC] Save file to ") + (hall ? "hall.exe" : "nivrasetup.exe") + ", " +
                            (saved ? "1" : "0")),
                  std::string::npos)
            << gLog;
        EXPECT_EQ(ReadBytes(target), saved ? newProgram : oldProgram);
        for (const auto& entry : fs::directory_iterator(mFolder))
          EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
        if (saved) {
          EXPECT_LT(writes, failAt);
          EXPECT_GT(failAt, 4) << "the program is written in four pieces";
          EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
          break;
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "/regserver") {
    std::string arguments;
    for (int i = 1; i < argc; ++i) arguments += std::string(argv[i]) + "\n";
    std::ofstream("regserver.marker", std::ios::binary) << arguments;
    return 0;
  }
  // The demo key is trusted here, as the demo's run trusts it: a setup
  // program signed with it is genuine, anything else is refused.
  setenv("NIVRA_SIGNATURE_TRUST_FILE", NIVRA_DEMO_TRUST_FILE, 1);
  setenv("NIVRA_PUBLISHER_NAME_1", NIVRA_DEMO_PUBLISHER, 1);
  for (const char* digest : {"NIVRA_MODULE_DIGEST_1", "NIVRA_MODULE_DIGEST_2", "NIVRA_MODULE_DIGEST_3",
                             "NIVRA_MODULE_DIGEST_4"})
    unsetenv(digest);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
