#pragma once
// The launcher's start-up and shutdown.
#include <string>
#include <vector>

#include "Common/String.h"

namespace Nivra {

// Longest command line the launcher keeps (the rest is cut).
constexpr int32_t kCommandLineLength = 1023;

// The command-line text the script sees as `cmd`: the program's arguments
// joined by the Windows quoting rules, read through the ANSI code page and cut
// at 1023 characters.
String BuildCommandLine(const std::vector<std::string>& arguments);

// Runs the launcher with the program's arguments (without the program name).
// Returns 1 when the script aborted start-up, 0 after a normal run.
int RunLauncher(const std::vector<std::string>& arguments);

}  // namespace Nivra
