#include "ShellTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Common/Log.h"

extern char** environ;

namespace ShellTest {

ScopedVariable::ScopedVariable(const char* name, const char* value) : mName(name) {
  if (const char* old = std::getenv(name)) {
    mOld = old;
    mHadOld = true;
  }
  if (value) ::setenv(name, value, 1);
  else ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
  if (mHadOld) ::setenv(mName.c_str(), mOld.c_str(), 1);
  else ::unsetenv(mName.c_str());
}

TemporaryHome::TemporaryHome()
    : mHome("HOME", mFolder.Path().c_str()),
      mConfig("XDG_CONFIG_HOME", (mFolder.Path() + "/config").c_str()),
      mData("XDG_DATA_HOME", (mFolder.Path() + "/data").c_str()),
      mDesktop("XDG_DESKTOP_DIR", nullptr) {}

int RunTool(const std::vector<std::string>& arguments, const std::string& logFile) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (NivraTest::Exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> ReadRecord(const std::string& path) {
  std::string bytes = NivraTest::ReadBytes(path);
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    items.push_back(bytes.substr(start, end - start));
  return items;
}

std::string HelperPath() { return NIVRA_SHELL_HELPER; }

void WriteBytesNotExecutable(const std::string& path) { NivraTest::WriteBytes(path, "text\n"); }

namespace {
std::mutex sLogMutex;
std::vector<std::u16string> sLogLines;
void RecordLogLine(Nivra::Text text) {
  std::lock_guard<std::mutex> hold(sLogMutex);
  sLogLines.push_back(text ? text : u"");
}
}  // namespace

LogRecorder::LogRecorder() {
  Clear();
  Nivra::SetDebugOutput(RecordLogLine);
}

LogRecorder::~LogRecorder() { Nivra::SetDebugOutput(nullptr); }

void LogRecorder::Clear() {
  std::lock_guard<std::mutex> hold(sLogMutex);
  sLogLines.clear();
}

bool LogRecorder::Empty() const {
  std::lock_guard<std::mutex> hold(sLogMutex);
  return sLogLines.empty();
}

bool LogRecorder::Has(const std::u16string& line, bool prefix) const {
  std::lock_guard<std::mutex> hold(sLogMutex);
  for (const std::u16string& text : sLogLines) {
    if (!prefix && text == line) return true;
    if (prefix && text.size() > line.size() && text.compare(0, line.size(), line) == 0) return true;
  }
  return false;
}

}  // namespace ShellTest
