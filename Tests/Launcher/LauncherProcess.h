#pragma once
// The launcher program run as a process of its own: its log (standard output
// and error) is read as it comes, the test can wait for a line, stop it as
// the system does (SIGTERM) and take its exit code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace NivraTest {

class LauncherProcess {
 public:
  // Starts program with arguments in folder, with the extra environment
  // entries ("NAME=value"; an entry "NAME=" without value removes NAME).
  LauncherProcess(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                  const std::vector<std::string>& environment = {});
  ~LauncherProcess();
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;

  // Reads the log until it holds text (true) or milliseconds pass (false).
  bool WaitFor(const std::string& text, int milliseconds = 20000);
  // Sends SIGTERM.
  void Stop();
  // Waits for the end (killing it after milliseconds) and reads the rest of
  // the log; the exit code, or -1 when it did not exit by itself.
  int Finish(int milliseconds = 20000);
  const std::string& Log() const { return mLog; }
  pid_t Pid() const { return mPid; }

 private:
  void ReadAvailable(int milliseconds);

  pid_t mPid = -1;
  int mOutput = -1;
  std::string mLog;
  int mStatus = -1;
};

// A fresh folder under /tmp, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  const std::string& Path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }
  void Write(const std::string& name, const std::string& text) const;

 private:
  std::string mPath;
};


inline LauncherProcess::LauncherProcess(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& folder, const std::vector<std::string>& environment) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  mPid = fork();
  if (mPid == 0) {
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) {
      size_t equals = entry.find('=');
      std::string name = entry.substr(0, equals);
      std::string value = entry.substr(equals + 1);
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  mOutput = pipeEnds[0];
}

inline LauncherProcess::~LauncherProcess() {
  if (mPid > 0 && mStatus == -1) Finish(100);
  if (mOutput >= 0) close(mOutput);
}

inline void LauncherProcess::ReadAvailable(int milliseconds) {
  if (mOutput < 0) return;
  pollfd ready{mOutput, POLLIN, 0};
  if (poll(&ready, 1, milliseconds) <= 0) return;
  char buffer[4096];
  ssize_t count = read(mOutput, buffer, sizeof buffer);
  if (count > 0) mLog.append(buffer, size_t(count));
  if (count == 0) {
    close(mOutput);
    mOutput = -1;
  }
}

inline bool LauncherProcess::WaitFor(const std::string& text, int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (mLog.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end || mOutput < 0) return mLog.find(text) != std::string::npos;
    ReadAvailable(50);
  }
  return true;
}

inline void LauncherProcess::Stop() {
  if (mPid > 0) kill(mPid, SIGTERM);
}

inline int LauncherProcess::Finish(int milliseconds) {
  if (mPid <= 0) return -1;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  int status = 0;
  for (;;) {
    ReadAvailable(20);
    pid_t done = waitpid(mPid, &status, WNOHANG);
    if (done == mPid) break;
    if (std::chrono::steady_clock::now() > end) {
      kill(mPid, SIGKILL);
      waitpid(mPid, &status, 0);
      mStatus = -2;
      return -1;
    }
  }
  while (mOutput >= 0) ReadAvailable(200);
  mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return mStatus;
}

inline TemporaryFolder::TemporaryFolder() {
  char pattern[] = "/tmp/nivra-launcher-test-XXXXXX";
  if (mkdtemp(pattern) != nullptr) mPath = pattern;
}

inline TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
}

inline void TemporaryFolder::Write(const std::string& name, const std::string& text) const {
  std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
  std::ofstream(*this / name) << text;
}

}  // namespace NivraTest
