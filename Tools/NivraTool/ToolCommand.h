#pragma once
// Subcommands of nivra-tool. Each family file registers its commands with a
// static ToolCommandRegistrar; main() dispatches on the first argument.
//
// Conventions: errors go to stderr as one clear line ("nivra-tool: ...") with a
// non-zero exit; nothing is written outside the paths the user names.
//
// Two programs: nivra-tool, and beside it nivra-tool-ui with the commands that
// need the window system or the launcher (script, resources region).
// nivra-tool runs the companion for those, so nivra-tool itself loads none of
// the toolkit's and page engine's libraries, whose loading alone takes longer
// than most of its commands (verify, md5, resources).
#include <cstdint>
#include <string>
#include <vector>

namespace NivraTool {

using Arguments = std::vector<std::string>;  // the arguments after the command name

struct ToolCommand {
  const char* name;     // e.g. "resources"
  const char* usage;    // one or more usage lines, shown by "nivra-tool help"; may be empty
  int (*run)(const Arguments& arguments);
};

class ToolCommandRegistrar {
 public:
  explicit ToolCommandRegistrar(const ToolCommand& command);
};

const std::vector<ToolCommand>& RegisteredCommands();

// Runs the companion program (nivra-tool-ui) with these arguments in place of
// this process; returns only on failure, with 1 after saying why.
int RunInCompanion(const Arguments& arguments);

// Reads a whole file; on failure problem says why.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& problem);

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
