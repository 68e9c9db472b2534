#include "XvfbServer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Nivra::TestSupport {

namespace {

// Starts a program that ends with the test process: a test that crashes
// leaves no X server or window manager behind (the child asks for SIGTERM when
// its parent dies). The exec's failure comes back through a close-on-exec pipe.
pid_t Spawn(const std::vector<std::string>& argv, std::string& error) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the parent is already gone
    // The X server's chatter stays out of the test's output.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
    execvp(args[0], args.data());
    int code = errno;
    [[maybe_unused]] ssize_t written = write(status[1], &code, sizeof code);
    _exit(127);
  }
  close(status[1]);
  if (pid < 0) {
    error = "cannot start " + argv[0] + ": " + std::strerror(errno);
    close(status[0]);
    return -1;
  }
  int code = 0;
  ssize_t n;
  do n = read(status[0], &code, sizeof code);
  while (n < 0 && errno == EINTR);
  close(status[0]);
  if (n == sizeof code) {
    waitpid(pid, nullptr, 0);
    error = "cannot start " + argv[0] + ": " + std::strerror(code);
    return -1;
  }
  return pid;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
  if (const char* old = std::getenv("DISPLAY")) {
    mHadDisplay = true;
    mOldDisplay = old;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    mError = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // The write end must survive exec in the server; the read end must not.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_t pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp",
                     "+extension", "XTEST", "-noreset"},
                    mError);
  close(fds[1]);
  if (pid < 0) {
    mError += " (install the xvfb package)";
    close(fds[0]);
    return;
  }
  // Xvfb writes the display number followed by a newline once it accepts clients.
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      continue;
    }
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n <= 0) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    mError = "Xvfb did not report a display within 20 seconds";
    End(pid);
    return;
  }
  mServer = pid;
  mDisplay = ":" + number;
  setenv("DISPLAY", mDisplay.c_str(), 1);
}

XvfbServer::~XvfbServer() {
  for (auto it = mClients.rbegin(); it != mClients.rend(); ++it) End(*it);
  End(mServer);
  if (mHadDisplay)
    setenv("DISPLAY", mOldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

bool XvfbServer::StartClient(const std::vector<std::string>& argv, bool (*isReady)(), int readyMs) {
  if (!ok()) return false;
  pid_t pid = Spawn(argv, mError);
  if (pid < 0) return false;
  mClients.push_back(pid);
  if (!isReady) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readyMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (isReady()) return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      mClients.pop_back();
      mError = argv[0] + " ended before it was ready";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  mError = argv[0] + " was not ready within " + std::to_string(readyMs) + " ms";
  return false;
}

}  // namespace Nivra::TestSupport
