#pragma once
// A child program for the demo tests: started with its own environment, its
// standard output and error read through one pipe, waited for line by line,
// and ended by its process id (SIGTERM, then SIGKILL when it does not go).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace NivraTest {

class DemoProcess {
 public:
  // argv[0] is the program's path; env holds "NAME=value" entries added to
  // (or replacing those of) this process's environment; folder is the child's
  // current directory (empty: this process's).
  DemoProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::string& folder = "") {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    mPid = fork();
    if (mPid == 0) {
      dup2(fds[1], 1);
      dup2(fds[1], 2);
      for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(fds[1]);
    mOutput = fds[0];
  }
  ~DemoProcess() {
    Stop();
    if (mOutput >= 0) close(mOutput);
  }
  DemoProcess(const DemoProcess&) = delete;
  DemoProcess& operator=(const DemoProcess&) = delete;

  bool started() const { return mPid > 0; }
  pid_t pid() const { return mPid; }
  const std::string& output() const { return mText; }

  // Reads until the output holds `part` (true), the program closes its output
  // or `seconds` pass (false). The limit is a safety net for a program that
  // hangs; a healthy run answers long before it.
  bool WaitFor(const std::string& part, int seconds = 60) {
    return ReadUntil([&] { return mText.find(part) != std::string::npos; }, seconds);
  }

  // The first whole line that holds `part`, without its line end; "" when
  // none came in time.
  std::string LineWith(const std::string& part, int seconds = 60) {
    size_t at = std::string::npos;
    auto complete = [&] {
      at = mText.find(part);
      return at != std::string::npos && mText.find('\n', at) != std::string::npos;
    };
    if (!ReadUntil(complete, seconds)) return "";
    size_t start = mText.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return mText.substr(start, mText.find('\n', at) - start);
  }

  // The first line of output, without its line end ("" when none came).
  std::string FirstLine(int seconds = 60) {
    if (!WaitFor("\n", seconds)) return "";
    return mText.substr(0, mText.find('\n'));
  }

  // Reads to the end of the output and returns the exit status: -1 after a
  // signal, -2 when the program did not end in time.
  int Wait(int seconds = 60) {
    ReadUntil([] { return false; }, seconds);
    return Reap(seconds);
  }

  // Takes whatever output has arrived, without waiting.
  void Drain() {
    while (ReadSome(0)) {
    }
  }

  // Without waiting: the exit status once the program has ended (as Wait),
  // -2 while it runs.
  int Poll() {
    Drain();
    return Reap(0);
  }

  // Ends the program by its process id.
  void Stop() {
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    if (Reap(10) == -2) {
      kill(mPid, SIGKILL);
      Reap(10);
    }
    mPid = -1;
  }

 private:
  bool ReadUntil(const std::function<bool()>& done, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(int(left.count()))) return false;
    }
    return true;
  }
  bool ReadSome(int milliseconds) {
    pollfd poller{mOutput, POLLIN, 0};
    if (poll(&poller, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    ssize_t n = read(mOutput, buffer, sizeof buffer);
    if (n <= 0) return false;
    mText.append(buffer, size_t(n));
    return true;
  }
  // The exit status; -1 after a signal, -2 when still running after the wait.
  int Reap(int seconds) {
    if (mPid <= 0) return mStatus;
    for (int i = 0;; ++i) {
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return mStatus;
      }
      if (i >= seconds * 100) return -2;
      usleep(10000);
    }
  }

  pid_t mPid = -1;
  int mStatus = -1;  // the exit status once reaped
  int mOutput = -1;
  std::string mText;
};

}  // namespace NivraTest
