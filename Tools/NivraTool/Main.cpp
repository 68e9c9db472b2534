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
  std::fprintf(out, "usage: nivra-tool COMMAND [ARGS...]\n\n");
  for (const ToolCommand& command : Commands()) std::fprintf(out, "%s\n", command.usage);
}
}  // namespace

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
    PrintHelp(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const ToolCommand& command : RegisteredCommands()) {
    if (std::strcmp(command.name, argv[1]) == 0) return command.run(Arguments(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "nivra-tool: unknown command \"%s\" (try: nivra-tool help)\n", argv[1]);
  return 2;
}
