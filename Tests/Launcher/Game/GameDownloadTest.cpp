// The module's download from real HTTP servers on 127.0.0.1, 127.0.0.2 and
// 127.0.0.3: the Host header, a compressed module, the stall clock moving over
// the hosts of "cdnip", a wrong digest moving to the next host, an existing
// file with the right digest, and a file that cannot be replaced.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "GameTestSupport.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Net/NetState.h"
#include "Platform/Ui/Window.h"

namespace GameTest {
namespace {

using namespace Nivra;

// A server on one loopback address answering "/nivra3d.lod" with the bytes
// given, or holding the request without an answer (a stall) until it stops.
class ModuleServer {
 public:
  explicit ModuleServer(const char* address) : mAddress(address) {
    mServer.Get("/nivra3d.lod", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard<std::mutex> hold(mLock);
        mHosts.push_back(request.get_header_value("Host"));
      }
      while (mStall && !mStopping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard<std::mutex> hold(mLock);
      response.set_content(mBody, "application/octet-stream");
    });
    mServer.set_keep_alive_max_count(1);  // the test ends without waiting for idle connections
    mPort = mServer.bind_to_any_port(address);
    mThread = std::thread([this] { mServer.listen_after_bind(); });
  }
  ~ModuleServer() {
    mStopping = true;
    mServer.stop();
    mThread.join();
  }
  void Serve(const std::string& body) {
    std::lock_guard<std::mutex> hold(mLock);
    mBody = body;
    mStall = false;
  }
  void Stall() { mStall = true; }
  std::string Host() const { return mAddress + ":" + std::to_string(mPort); }
  std::string Url() const { return "http://" + Host() + "/nivra3d.lod"; }
  std::vector<std::string> Hosts() {
    std::lock_guard<std::mutex> hold(mLock);
    return mHosts;
  }

 private:
  httplib::Server mServer;
  std::string mAddress;
  int mPort = 0;
  std::thread mThread;
  std::mutex mLock;
  std::string mBody;
  std::vector<std::string> mHosts;
  std::atomic<bool> mStall{false};
  std::atomic<bool> mStopping{false};
};

class DownloadTest : public GameFixture {
 protected:
  // Polls the download as the game tick does, for up to 15 s of real time.
  bool PollUntilReady() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      if (pollDownload()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Polls until the server has seen `count` requests (the download is under way).
  static bool WaitForRequests(ModuleServer& server, size_t count) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (server.Hosts().size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      pollDownload();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  std::string demo = ReadFile(DemoModule());
};

TEST_F(DownloadTest, ACompressedModuleIsFetchedWithItsHostHeaderUnpackedCheckedWrittenAndLoaded) {
  ModuleServer server("127.0.0.1");
  MemoryBuffer packed;
  packed.Assign(demo.data(), int32_t(demo.size()), 1);
  ASSERT_TRUE(CompressBuffer(packed, 0));
  server.Serve(std::string(reinterpret_cast<const char*>(packed.Data()), size_t(packed.Size())));
  configureLoader(U16("\t" + server.Url() + "\t").c_str(), EngineDigest(DemoModule()).c_str());
  ASSERT_TRUE(CreateGame());
  EXPECT_FALSE(isModuleLoaded());
  ASSERT_TRUE(PollUntilReady());
  EXPECT_EQ(server.Hosts(), std::vector<std::string>{server.Host()});
  EXPECT_EQ(ReadFile(LoaderFile()), demo);
  EXPECT_EQ(std::filesystem::status(LoaderFile()).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
  ASSERT_TRUE(loadModule());
  EXPECT_TRUE(Mapped(LoaderFile()));
  Tick();
  EXPECT_TRUE(GetGameLoader().started());

  // The mapped module's file is replaced whole, never written in place: the
  // next download renames a new file over it and the mapping keeps the old one.
  unloadAll();
}

TEST_F(DownloadTest, StallsMoveOverTheHostsOfCdnipWithTheAddressOwnHostHeaderAndAFreshClockEachTime) {
  ModuleServer own("127.0.0.1"), second("127.0.0.2"), third("127.0.0.3");
  own.Stall();
  second.Stall();
  third.Serve(demo);
  addSetupParam(U16("cdnip=" + second.Host() + " | " + third.Host()).c_str(), u"");
  configureLoader(U16(own.Url()).c_str(), EngineDigest(DemoModule()).c_str());
  ASSERT_TRUE(CreateGame());
  GameLoader& loader = GetGameLoader();
  ASSERT_TRUE(WaitForRequests(own, 1));
  EXPECT_EQ(loader.hostIndex, 0u);

  Advance(5000);
  EXPECT_FALSE(pollDownload());
  EXPECT_EQ(loader.hostIndex, 0u);  // 5000 ms is not yet a stall
  Advance(1);
  EXPECT_FALSE(pollDownload());
  EXPECT_EQ(loader.hostIndex, 1u);
  ASSERT_TRUE(WaitForRequests(second, 1));
  // The new attempt has its own 5 s: one more tick of standing still moves nothing.
  Advance(10);
  EXPECT_FALSE(pollDownload());
  EXPECT_EQ(loader.hostIndex, 1u);
  Advance(5001);
  EXPECT_FALSE(pollDownload());
  EXPECT_EQ(loader.hostIndex, 2u);
  ASSERT_TRUE(PollUntilReady());
  EXPECT_EQ(ReadFile(LoaderFile()), demo);
  // Every host was asked under the address's own host name.
  EXPECT_EQ(own.Hosts(), std::vector<std::string>{own.Host()});
  EXPECT_EQ(second.Hosts(), std::vector<std::string>{own.Host()});
  EXPECT_EQ(third.Hosts(), std::vector<std::string>{own.Host()});
  ASSERT_TRUE(loadModule());
}

TEST_F(DownloadTest, AWrongDigestMovesToTheNextHostAndRoundTheListBackToTheOwnHost) {
  ModuleServer own("127.0.0.1"), second("127.0.0.2");
  own.Serve("not the module");
  second.Serve("not the module either");
  addSetupParam(U16("cdnip=" + second.Host()).c_str(), u"");
  configureLoader(U16(own.Url()).c_str(), EngineDigest(DemoModule()).c_str());
  ASSERT_TRUE(CreateGame());
  ASSERT_TRUE(WaitForRequests(second, 1));
  own.Serve(demo);  // the turn comes back to the address's own host
  // ... after a pause: a round of wrong bytes is not asked for again at once.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (GetGameLoader().roundStart == 0 && std::chrono::steady_clock::now() < end) pollDownload();
  ASSERT_NE(GetGameLoader().roundStart, 0u) << "the second host's wrong bytes were never checked";
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(pollDownload());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(own.Hosts().size(), 1u) << "the own host was asked again before the pause";
  Advance(_NET_STALL_MS);
  ASSERT_TRUE(PollUntilReady());
  EXPECT_EQ(own.Hosts().size(), 2u);
  EXPECT_EQ(second.Hosts().size(), 1u);
  EXPECT_EQ(GetGameLoader().hostIndex, 0u);
  EXPECT_FALSE(std::filesystem::exists(Folder() + "/nivra3d.lod") && ReadFile(LoaderFile()) != demo);
}

TEST_F(DownloadTest, AnExistingFileWithTheRightDigestIsUsedWithoutDownloadAndAnotherIsReplaced) {
  ModuleServer server("127.0.0.1");
  server.Serve(demo);
  Place(DemoModule(), "nivra3d.lod");
  configureLoader(U16(server.Url()).c_str(), EngineDigest(DemoModule()).c_str());
  ASSERT_TRUE(CreateGame());
  EXPECT_TRUE(isModuleLoaded());
  EXPECT_TRUE(server.Hosts().empty());
  DestroyWindow(Game());

  WriteFile(LoaderFile(), "an older module");
  configureLoader(U16(server.Url()).c_str(), EngineDigest(DemoModule()).c_str());
  ASSERT_TRUE(CreateGame());
  ASSERT_TRUE(PollUntilReady());
  EXPECT_EQ(ReadFile(LoaderFile()), demo);
  EXPECT_FALSE(GetGameLoader().deleteOnUnload);
}

TEST_F(DownloadTest, AFileThatCannotBeReplacedGetsACopyOfItsOwnDeletedAtUnload) {
  ModuleServer server("127.0.0.1");
  server.Serve(demo);
  configureLoader(U16(server.Url()).c_str(), EngineDigest(DemoModule()).c_str());
  ASSERT_TRUE(CreateGame());
  // The loader path is a folder: no file can be renamed over it.
  std::filesystem::create_directory(LoaderFile());
  ASSERT_TRUE(PollUntilReady());
  GameLoader& loader = GetGameLoader();
  EXPECT_TRUE(loader.deleteOnUnload);
  std::string copy(loader.loaderPath.Buffer(), loader.loaderPath.Buffer() + loader.loaderPath.Length());
  for (char& c : copy)
    if (c == '\\') c = '/';
  EXPECT_NE(copy.find("/nivra3d-"), std::string::npos) << copy;
  EXPECT_EQ(copy.substr(copy.size() - 4), ".lod");
  EXPECT_EQ(ReadFile(copy), demo);
  ASSERT_TRUE(loadModule());
  unloadAll();
  EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace GameTest
