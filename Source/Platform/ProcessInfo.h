#pragma once
// Facts about the running process: its program file, an attached debugger, its id.
#include "Common/String.h"

namespace Nivra {

// Full path of the running program file (at most 1024 characters; empty on failure).
String GetModulePath();
// The program file's name without folder and extension ("launcher" for
// "/opt/nivra/launcher.exe").
String GetProgramName();

// 1 when a tracer (a debugger) is attached to this process.
int IsDebuggerPresent();

// The process id.
uint32_t CurrentProcessId();

}  // namespace Nivra
