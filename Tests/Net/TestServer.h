#pragma once
// A real HTTP server on a free port of 127.0.0.1 for the download tests. Every
// request is recorded with the headers the tests look at.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NetTest {

struct SeenRequest {
  std::string path;
  std::string range;
  std::string cookie;
  std::string userAgent;
  std::string accept;
  std::string connection;
};

class TestServer {
 public:
  TestServer() {
    mServer.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard<std::mutex> hold(mMutex);
      mSeen.push_back(SeenRequest{request.path, request.get_header_value("Range"),
                                  request.get_header_value("Cookie"), request.get_header_value("User-Agent"),
                                  request.get_header_value("Accept"), request.get_header_value("Connection")});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    mPort = mServer.bind_to_any_port("127.0.0.1");
    mThread = std::thread([this] { mServer.listen_after_bind(); });
  }
  ~TestServer() {
    mStopping = true;
    mServer.stop();
    mThread.join();
  }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  httplib::Server& Http() { return mServer; }
  int Port() const { return mPort; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
  }
  std::u16string Url16(const std::string& path) const {
    std::string url = Url(path);
    return std::u16string(url.begin(), url.end());
  }
  // True while the server runs; handlers that stall poll it.
  bool Running() const { return !mStopping; }

  std::vector<SeenRequest> Seen() {
    std::lock_guard<std::mutex> hold(mMutex);
    return mSeen;
  }
  size_t CountOf(const std::string& path) {
    size_t n = 0;
    for (const SeenRequest& request : Seen()) n += request.path == path;
    return n;
  }

 private:
  httplib::Server mServer;
  std::thread mThread;
  int mPort = 0;
  std::atomic<bool> mStopping{false};
  std::mutex mMutex;
  std::vector<SeenRequest> mSeen;
};

// Waits up to limitMs for the condition, polling every 20 ms.
template <typename Condition>
bool WaitFor(Condition condition, int limitMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace NetTest
