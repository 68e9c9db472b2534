#pragma once
// A private X server for tests that show real windows. Each test process starts
// its own Xvfb on a display number the server picks itself (-displayfd), so
// tests running side by side never share a screen, and points DISPLAY at it.
// A test that needs a display and cannot get one fails with the reason: it
// never passes by skipping.
#include <string>
#include <sys/types.h>
#include <vector>

namespace Nivra::TestSupport {

class XvfbServer {
 public:
  // Starts Xvfb with one screen of the given size and 24-bit colour. The
  // previous DISPLAY is restored when the server ends.
  explicit XvfbServer(int width = 1280, int height = 1024);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool ok() const { return mServer > 0; }
  const std::string& error() const { return mError; }  // why the server is not running
  const std::string& display() const { return mDisplay; }  // ":N"

  // Starts a client program on this display (a window manager, a compositing
  // manager) and waits up to `readyMs` for `isReady` to hold, checked every few
  // milliseconds. Clients are ended, last first, before the server.
  bool StartClient(const std::vector<std::string>& argv, bool (*isReady)() = nullptr, int readyMs = 5000);

 private:
  pid_t mServer = -1;
  std::vector<pid_t> mClients;
  std::string mDisplay;
  std::string mError;
  std::string mOldDisplay;
  bool mHadDisplay = false;
};

}  // namespace Nivra::TestSupport
