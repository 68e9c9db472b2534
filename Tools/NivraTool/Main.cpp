#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/Utf8Text.h"
#include "NivraTool/ToolCommand.h"

namespace NivraTool {

namespace {
std::vector<ToolCommand>& Commands() {
  static std::vector<ToolCommand> commands;
  return commands;
}

int sStderrLogLines = 0;

int DropSink(Nivra::Text, void*, int) { return 1; }

int StderrSink(Nivra::Text text, void*, int newline) {
  std::string line = Nivra::ToUtf8(text);
  if (newline) line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (newline) ++sStderrLogLines;
  return 1;
}

void PrintHelp(FILE* out) {
#ifndef NIVRA_TOOL_COMPANION
  std::fprintf(out, "usage: nivra-tool COMMAND [ARGS...]\n\n");
#endif
  for (const ToolCommand& command : Commands())
    if (*command.usage) std::fprintf(out, "%s\n", command.usage);
}

// The companion program, beside this program's own file.
std::string CompanionPath() {
  char self[4096];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return std::string();
  std::string path(self, size_t(length));
  return path.substr(0, path.rfind('/') + 1) + "nivra-tool-ui";
}

std::vector<char*> ArgumentVector(std::vector<std::string>& all) {
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

#ifndef NIVRA_TOOL_COMPANION
// The companion's commands, listed after this program's own.
void PrintCompanionHelp(FILE* out) {
  std::fflush(out);
  std::vector<std::string> all{CompanionPath(), "help"};
  std::vector<char*> argv = ArgumentVector(all);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::fileno(out), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}
#endif
}  // namespace

int RunInCompanion(const Arguments& arguments) {
  std::vector<std::string> all{CompanionPath()};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentVector(all);
  std::fflush(nullptr);
  ::execv(argv[0], argv.data());
  return Fail("cannot run \"" + all[0] + "\": " + std::strerror(errno));
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& problem) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    problem = "cannot open \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  data.clear();
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) data.insert(data.end(), chunk, chunk + got);
  bool ok = !std::ferror(file);
  if (!ok) problem = "cannot read \"" + path + "\"";
  std::fclose(file);
  return ok;
}

ToolCommandRegistrar::ToolCommandRegistrar(const ToolCommand& command) { Commands().push_back(command); }

const std::vector<ToolCommand>& RegisteredCommands() { return Commands(); }

int Fail(const std::string& message) {
  std::fprintf(stderr, "nivra-tool: %s\n", message.c_str());
  return 1;
}

int UsageError(const char* commandName) {
  for (const ToolCommand& command : Commands())
    if (std::strcmp(command.name, commandName) == 0) std::fprintf(stderr, "usage:\n%s\n", command.usage);
  return 2;
}

void SendLogToStderr(bool withTrace) {
  Nivra::gLogTimestamps = 0;
  Nivra::gEngineCore->messageSink = withTrace ? StderrSink : DropSink;
  Nivra::gEngineCore->messageSinkData = nullptr;
  Nivra::gEngineCore->errorSink = StderrSink;
  Nivra::gEngineCore->errorSinkData = nullptr;
}

int StderrLogLines() { return sStderrLogLines; }

}  // namespace NivraTool

int main(int argc, char** argv) {
  using namespace NivraTool;
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    FILE* out = argc < 2 ? stderr : stdout;
    PrintHelp(out);
#ifndef NIVRA_TOOL_COMPANION
    PrintCompanionHelp(out);
#endif
    return argc < 2 ? 2 : 0;
  }
  for (const ToolCommand& command : RegisteredCommands()) {
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(Arguments(argv + 2, argv + argc));
  }
#ifndef NIVRA_TOOL_COMPANION
  if (::access(CompanionPath().c_str(), X_OK) == 0) return RunInCompanion(Arguments(argv + 1, argv + argc));
#endif
  std::fprintf(stderr, "nivra-tool: unknown command \"%s\" (try: nivra-tool help)\n", argv[1]);
  return 2;
}
