#pragma once
// A real HTTP server on a free port of 127.0.0.1 for the download tests. Every
// request is recorded with the headers the tests look at.
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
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
  std::string ifRange;
};

class TestServer {
 public:
  TestServer() {
    mServer.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard<std::mutex> hold(mMutex);
      mSeen.push_back(SeenRequest{request.path, request.get_header_value("Range"),
                                  request.get_header_value("Cookie"), request.get_header_value("User-Agent"),
                                  request.get_header_value("Accept"), request.get_header_value("Connection"),
                                  request.get_header_value("If-Range")});
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // SO_REUSEADDR, so that another server can take the port over while this
    // one's closed connections wait out their TIME_WAIT.
    mServer.set_socket_options([](int sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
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

// python3's own http.server serving a folder on 127.0.0.1: a server nobody in
// this project wrote. It sends Last-Modified and ignores Range and If-Range,
// answering every request with the whole file. Port 0 picks a free port.
class PythonHttpServer {
 public:
  PythonHttpServer(const std::string& folder, int port) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);  // its request log
    std::string portText = std::to_string(port);
    const char* argv[] = {"python3", "-u", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                          "--directory", folder.c_str(), nullptr};
    if (posix_spawnp(&mPid, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    size_t at = line.find(" port ");
    if (at != std::string::npos) mPort = std::atoi(line.c_str() + at + 6);
  }
  ~PythonHttpServer() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGKILL);
    ::waitpid(mPid, nullptr, 0);
  }
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;

  // 0 when the server did not start.
  int Port() const { return mPort; }

 private:
  pid_t mPid = -1;
  int mPort = 0;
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
