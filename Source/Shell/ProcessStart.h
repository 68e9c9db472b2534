#pragma once
// Starting other programs without a shell: a command line is split into an
// argument vector by the Windows quoting rules (Common/CommandLine.h) and the
// program is started with posix_spawn, so no text is ever read by a shell.
// The caller never waits; a detached thread collects the child's exit status.
#include <sys/types.h>

#include <string>
#include <vector>

#include "Common/Types.h"

namespace Nivra {

// Finds the program file a name means, as the system's process start does:
// a name with a folder is that file (relative to the current folder); a bare
// name is looked up in the running program's folder, the current folder and
// then the folders of PATH. The result is an absolute system path of an
// executable file, or empty.
std::string FindProgram(Text name);
std::string FindProgramInPath(const char* name);  // PATH only

// The system path of an engine path (drive table, "\" to "/"); empty on failure.
std::string SystemPathOf(Text path);

// Starts program with arguments (arguments[0] is what the child sees as its
// own name) in currentFolder (a system path; empty keeps the caller's). Open
// descriptors above standard error are not passed on. False when the program
// could not be started.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& currentFolder, pid_t* outPid = nullptr);

// Starts the program file open on fd (an ELF executable) the same way: the
// child runs exactly the bytes behind the descriptor, whatever became of the
// file's name. The descriptor is not passed on. False when it could not start.
bool SpawnDescriptorDetached(int fd, const std::vector<std::string>& arguments, const std::string& currentFolder);

// Starts the program a command line names, with its arguments, in
// currentFolder (empty: the caller's), without waiting. True when started.
int startProcess(Text commandLine, Text currentFolder);

}  // namespace Nivra
