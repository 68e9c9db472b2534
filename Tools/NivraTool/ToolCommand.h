#pragma once
// Subcommands of nivra-tool. Each family file registers its commands with a
// static ToolCommandRegistrar; main() dispatches on the first argument.
//
// Conventions: errors go to stderr as one clear line ("nivra-tool: ...") with a
// non-zero exit; nothing is written outside the paths the user names.
#include <string>
#include <vector>

namespace NivraTool {

using Arguments = std::vector<std::string>;  // the arguments after the command name

struct ToolCommand {
  const char* name;     // e.g. "resources"
  const char* usage;    // one or more usage lines, shown by "nivra-tool help"
  int (*run)(const Arguments& arguments);
};

class ToolCommandRegistrar {
 public:
  explicit ToolCommandRegistrar(const ToolCommand& command);
};

const std::vector<ToolCommand>& RegisteredCommands();

// Prints "nivra-tool: <message>" on stderr and returns 1.
int Fail(const std::string& message);
// Prints the usage of one command on stderr and returns 2.
int UsageError(const char* commandName);

// Sends the engine's log to stderr as plain lines without timestamps: the
// error channel always, the trace channel too when withTrace (else dropped).
void SendLogToStderr(bool withTrace);
// How many log lines have gone to stderr so far; tells whether the engine
// already explained a failure.
int StderrLogLines();

}  // namespace NivraTool
