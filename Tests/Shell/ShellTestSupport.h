#pragma once
// Shared pieces of the shell tests: environment variables set for one test,
// a temporary home (HOME and the XDG folders inside a fresh folder), running
// a tool to its end, and reading what the helper program recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Platform/TempFolder.h"

namespace ShellTest {

// Sets (or, with null, removes) a variable and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string mName;
  std::string mOld;
  bool mHadOld = false;
};

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME inside a fresh temporary folder.
class TemporaryHome {
 public:
  TemporaryHome();
  const std::string& Path() const { return mFolder.Path(); }
  std::string Config() const { return mFolder.Path() + "/config"; }
  std::string Data() const { return mFolder.Path() + "/data"; }
  NivraTest::TempFolder& Folder() { return mFolder; }

 private:
  NivraTest::TempFolder mFolder;
  ScopedVariable mHome, mConfig, mData, mDesktop;
};

// Runs a program to its end without a shell; its output goes to the log file
// (appended). The exit status, or -1 when it could not run.
int RunTool(const std::vector<std::string>& arguments, const std::string& logFile);

// Waits (up to 20 s) until the file exists.
bool WaitForFile(const std::string& path);

// The helper's record: current folder, then argv[0], argv[1]...
std::vector<std::string> ReadRecord(const std::string& path);

std::string HelperPath();

// Writes a small file without execute permission.
void WriteBytesNotExecutable(const std::string& path);

// Records the engine's debug output (the log's default sink) while it lives;
// one at a time.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  void Clear();
  bool Empty() const;
  // A line equal to line; with prefix, a longer line that begins with it.
  bool Has(const std::u16string& line, bool prefix = false) const;
};

}  // namespace ShellTest
