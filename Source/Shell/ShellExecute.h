#pragma once
// Starting programs, documents and addresses "through the shell": a program
// file is started with its arguments; a document or an address is handed to
// the desktop's opener (xdg-open), which picks the user's application for it.
// Elevation goes through pkexec where it is installed. Nothing passes through
// a command interpreter, and no call waits.
#include <string>
#include <vector>

#include "Common/Types.h"

namespace Nivra {

// "runas" from major version 6 on, "open" before.
Text ElevationVerb(int32_t systemMajorVersion);

// The text names an address ("scheme:...", a scheme of two or more letters, so
// a drive "c:" is not one).
bool IsAddress(Text text);

// The text is a web address: "http://" or "https://" in any letter case. The
// launcher hands only these to the desktop's opener for a page or a script,
// since the opener would also open documents and start programs.
bool IsWebAddress(Text text);

// Opens file with the default verb: a program file is started with the
// arguments, anything else goes to xdg-open. True when a process started.
bool ShellOpen(Text file, const std::vector<std::string>& arguments);

// Starts file with the parameters (split by the Windows rules) elevated where
// the system knows elevation; the system version is the setting
// NIVRA_SYSTEM_VERSION (a version that cannot be read fails).
int runElevated(Text file, Text parameters);
// The first token of the text (blanks separate, double quotes group and are
// dropped) is opened; the further tokens are its arguments, each whole.
int openWithShell(Text commandText);
// Starts file with the default verb and the parameters.
int runProgram(Text file, Text parameters);

}  // namespace Nivra
