#include "Shell/ProcessStart.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "Common/CommandLine.h"
#include "Common/String.h"
#include "Platform/ProcessInfo.h"
#include "Platform/SystemPath.h"
#include "Common/Utf8Text.h"
#include "Shell/SystemFolders.h"

extern char** environ;

namespace Nivra {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return std::string();
  std::string path = folder == "/" ? "/" + name : folder + "/" + name;
  return IsExecutableFile(path) ? path : std::string();
}

void CollectExitStatus(pid_t pid) {
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string SystemPathOf(Text path) {
  std::string system;
  return ToSystemPath(path, system) ? system : std::string();
}

std::string FindProgramInPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry means the current folder; only absolute entries are used.
    std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/') {
      std::string found = InFolder(folder, name);
      if (!found.empty()) return found;
    }
    start = end + 1;
  }
  return std::string();
}

std::string FindProgram(Text name) {
  String text(name);
  if (text.IsEmpty()) return std::string();
  bool hasFolder = text.SearchChar(u'/') >= 0 || text.SearchChar(u'\\') >= 0 || text.SearchChar(u':') >= 0;
  if (hasFolder) {
    std::string path = SystemPathOf(name);
    if (!path.empty() && path[0] != '/') path = CurrentFolder() + "/" + path;
    return IsExecutableFile(path) ? path : std::string();
  }
  std::string bare = ToUtf8(name);
  std::string found = InFolder(SystemParentFolder(ToUtf8(GetModulePath())), bare);
  if (found.empty()) found = InFolder(CurrentFolder(), bare);
  if (found.empty()) found = FindProgramInPath(bare.c_str());
  return found;
}

bool SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& currentFolder, pid_t* outPid) {
  if (program.empty() || arguments.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  bool ready = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  if (ready && !currentFolder.empty())
    ready = posix_spawn_file_actions_addchdir_np(&actions, currentFolder.c_str()) == 0;
  pid_t pid = -1;
  int error = ready ? ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) : -1;
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  if (outPid) *outPid = pid;
  std::thread(CollectExitStatus, pid).detach();
  return true;
}

bool SpawnDescriptorDetached(int fd, const std::vector<std::string>& arguments, const std::string& currentFolder) {
  if (fd < 0 || arguments.empty()) return false;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child tells a failed start through a pipe that closes on a good one.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    int error = 0;
    if (!currentFolder.empty() && ::chdir(currentFolder.c_str()) != 0) error = errno;
    if (error == 0) {
      ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
      ::fexecve(fd, argv.data(), environ);
      error = errno;
    }
    ssize_t written = ::write(report[1], &error, sizeof error);
    (void)written;
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    return false;
  }
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got > 0) {
    CollectExitStatus(pid);
    return false;
  }
  std::thread(CollectExitStatus, pid).detach();
  return true;
}

int startProcess(Text commandLine, Text currentFolder) {
  std::vector<String> parsed = ParseProgramCommandLine(commandLine);
  if (parsed.empty()) return 0;
  std::string program = FindProgram(parsed[0]);
  if (program.empty()) return 0;
  std::string folder;
  if (currentFolder && *currentFolder) {
    folder = SystemPathOf(currentFolder);
    if (folder.empty()) return 0;
  }
  std::vector<std::string> arguments;
  for (const String& argument : parsed) arguments.push_back(ToUtf8(argument));
  return SpawnDetached(program, arguments, folder) ? 1 : 0;
}

}  // namespace Nivra
