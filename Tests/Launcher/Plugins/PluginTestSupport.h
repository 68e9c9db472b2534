#pragma once
// What the plugin tests share: whole files as bytes, a wait with a time
// limit, and a real HTTP server on 127.0.0.1 on a port of its own choosing.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace PluginTest {

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// True once done() holds, checked every 20 ms; false after milliseconds.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    if (done()) return true;
  return done();
}

// The caller installs its routes on server() before Start.
class LocalServer {
 public:
  ~LocalServer() {
    if (!mThread.joinable()) return;
    mServer.stop();
    mThread.join();
  }
  httplib::Server& server() { return mServer; }
  void Start() {
    mPort = mServer.bind_to_any_port("127.0.0.1");
    mThread = std::thread([this] { mServer.listen_after_bind(); });
    while (!mServer.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(mPort); }

 private:
  httplib::Server mServer;
  std::thread mThread;
  int mPort = 0;
};

}  // namespace PluginTest
