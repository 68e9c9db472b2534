#pragma once
// What the self-update tests share: an old and a newer build of the real
// launcher (the newer one carries one resource more, so its digest differs),
// an operator's server on 127.0.0.1 that publishes the newer build and its
// MD5 text, and the processes a test's update leaves running.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Common/Digest.h"
#include "Platform/ResourceEditor.h"
#include "../LauncherProcess.h"

namespace NivraTest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Text(const Nivra::String& text) { return std::string(text.Buffer(), text.Buffer() + text.Length()); }

// The engine's MD5 text of bytes, as the launcher computes it of a file.
inline std::string EngineMd5(const std::string& bytes) {
  return Text(Nivra::FormatDigest(Nivra::DigestStart(bytes.data(), bytes.size())));
}
// The usual MD5 (md5sum): what the accepted-digest setting lists.
inline std::string PlainMd5(const std::string& bytes) {
  return Text(Nivra::FormatDigestBytes(Nivra::DigestOnce(bytes.data(), bytes.size())));
}

// A copy of program at path carrying script as "launcher.lua"; with a note,
// one resource more.
inline bool MakeBuild(const std::string& program, const std::string& path, const std::string& script,
                      const std::string& note = "") {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::error_code error;
  std::filesystem::copy_file(program, path, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  if (!Nivra::AddExecutableResource(path, "launcher.lua", script.data(), script.size()).Ok()) return false;
  return note.empty() || Nivra::AddExecutableResource(path, "update-note.txt", note.data(), note.size()).Ok();
}

// The operator's update server: the newer build at /build, its MD5 text at
// /build.md5 and the channel report at /report. Counts the requests of each
// path; the build can stall (headers, then no body).
class UpdateServer {
 public:
  UpdateServer() {
    mServer.Get("/report", [this](const httplib::Request&, httplib::Response& response) {
      Count("/report");
      response.set_content("ok", "text/plain");
    });
    mServer.Get("/build.md5", [this](const httplib::Request&, httplib::Response& response) {
      Count("/build.md5");
      std::lock_guard<std::mutex> hold(mLock);
      response.set_content(mMd5, "text/plain");
    });
    mServer.Get("/build", [this](const httplib::Request&, httplib::Response& response) {
      Count("/build");
      if (mStall) {
        response.set_content_provider(1 << 20, "application/octet-stream",
                                      [this](size_t, size_t, httplib::DataSink& sink) {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                        return !mStopping && sink.is_writable();
                                      });
        return;
      }
      std::lock_guard<std::mutex> hold(mLock);
      response.set_content(mBuild, "application/octet-stream");
    });
    mServer.set_keep_alive_max_count(1);
    mPort = mServer.bind_to_any_port("127.0.0.1");
    mThread = std::thread([this] { mServer.listen_after_bind(); });
  }
  ~UpdateServer() {
    mStopping = true;
    mServer.stop();
    mThread.join();
  }
  void Publish(const std::string& build, const std::string& md5) {
    std::lock_guard<std::mutex> hold(mLock);
    mBuild = build;
    mMd5 = md5;
  }
  void Stall() { mStall = true; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(mPort); }
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> hold(mLock);
    return mCounts[path];
  }

 private:
  void Count(const std::string& path) {
    std::lock_guard<std::mutex> hold(mLock);
    ++mCounts[path];
  }

  httplib::Server mServer;
  int mPort = 0;
  std::thread mThread;
  std::mutex mLock;
  std::string mBuild, mMd5;
  std::map<std::string, int> mCounts;
  std::atomic<bool> mStall{false}, mStopping{false};
};

// The processes an update starts are not the test's children: the test
// adopts them (a child subreaper), finds them by the program file they run,
// and ends every one it still finds under its folder when it goes.
class UpdateProcesses {
 public:
  explicit UpdateProcesses(std::string folder) : mFolder(std::move(folder)) {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  ~UpdateProcesses() {
    for (pid_t pid : Running(mFolder)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Processes whose program file's path begins with prefix (a file replaced
  // since it started shows as " (deleted)" and is not counted as the path).
  static std::vector<pid_t> Running(const std::string& prefix) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      pid_t pid = std::atoi(entry.path().filename().c_str());
      if (pid <= 0 || pid == getpid()) continue;
      std::error_code none;
      std::string exe = std::filesystem::read_symlink(entry.path() / "exe", none).string();
      if (none || exe.rfind(prefix, 0) != 0 || exe.find(" (deleted)") != std::string::npos) continue;
      found.push_back(pid);
    }
    return found;
  }
  // Waits until a process runs exactly program; its id, or -1.
  pid_t WaitForProgram(const std::string& program, int milliseconds = 20000) {
    for (int waited = 0; waited < milliseconds; waited += 20) {
      for (pid_t pid : Running(program)) {
        std::error_code none;
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", none).string() == program)
          return pid;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Stops pid as the system does and waits (up to 20 s) until it is gone.
  static bool StopAndWait(pid_t pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < 20000; waited += 20) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid || kill(pid, 0) != 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string mFolder;
};

struct ScriptOptions {
  bool progressWindow = true;
  std::string passArgs;
  bool buildAddress = true;  // false: checkMC names the MD5 text only
};

// A configuration that reads the switches as the reference one does, keeps
// what stands before them, and runs the update against the test's server.
inline std::string UpdateScript(const std::string& base, const ScriptOptions& options) {
  std::string script = "local lc = _launcher\nlc.appName = 'vurn'\nlc.passArgs = [[" + options.passArgs +
                       "]]\nlocal args = lc.cmd\n"
                       "local at = string.find(args, '/copy ', 1, true)\n"
                       "if at then lc:copyTo(string.sub(args, at + 6)); args = string.sub(args, 1, at - 1) end\n"
                       "at = string.find(args, '/delete ', 1, true)\n"
                       "if at then lc:deleteFile(string.sub(args, at + 8)); args = string.sub(args, 1, at - 1) end\n"
                       "print('before the switch [' .. args .. ']')\n";
  // An ordinary window (kind 1) at (100, 100), 325 x 149.
  if (options.progressWindow) script += "lc:newFrameWin(6, 'update', 100, 100, 325, 149, 1)\n";
  return script + "lc:reportChannel('" + base + "/report')\nlc:checkMC('" +
         (options.buildAddress ? base + "/build" : std::string()) + "', '" + base + "/build.md5')\n";
}

class SelfUpdateTest : public ::testing::Test {
 protected:
  void MakeBuilds(const ScriptOptions& options = {}) {
    std::string script = UpdateScript(server.Base(), options);
    ASSERT_TRUE(MakeBuild(NIVRA_LAUNCHER_PATH, oldProgram, script));
    ASSERT_TRUE(MakeBuild(NIVRA_LAUNCHER_PATH, folder / "newer/nivra", script, "build 2"));
    oldBytes = ReadBytes(oldProgram);
    newBytes = ReadBytes(folder / "newer/nivra");
    ASSERT_NE(EngineMd5(oldBytes), EngineMd5(newBytes));
    server.Publish(newBytes, EngineMd5(newBytes));
  }

  // Its own home, no display unless the test has one, and the newer build
  // accepted by its digest unless the test says otherwise.
  std::vector<std::string> Environment(bool trusted = true, bool display = false) {
    std::vector<std::string> entries = {"HOME=" + folder / "home", "XDG_CONFIG_HOME=" + folder / "home/config",
                                        "XDG_DATA_HOME=" + folder / "home/share", "NIVRA_DEBUG=",
                                        "NIVRA_MODULE_DIGEST_1=" + (trusted ? PlainMd5(newBytes) : std::string())};
    if (display) entries.push_back("NIVRA_DISPLAY=gtk");
    else entries.insert(entries.end(), {"NIVRA_DISPLAY=headless", "DISPLAY="});
    return entries;
  }

  // Downloaded builds left in the per-application folder.
  std::vector<std::string> Downloads() {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(work, error))
      if (entry.path().filename().string().rfind("vurn[", 0) == 0) found.push_back(entry.path().string());
    return found;
  }

  TemporaryFolder folder;
  UpdateServer server;
  UpdateProcesses processes{folder.Path()};
  std::string oldProgram = folder / "bin/nivra";
  std::string work = folder / "home/nivra/vurn";
  std::string oldBytes, newBytes;
};

}  // namespace NivraTest
