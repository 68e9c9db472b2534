#pragma once
// The per-user autostart entry: the value valueName = "\"path\"" under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run (read by
// code that asks the registry), and the matching desktop entry in the XDG
// autostart folder ($XDG_CONFIG_HOME/autostart/<name>.desktop), which is what
// really starts the program when the user logs on here.
#include <string>

#include "Common/Types.h"

namespace Nivra {

extern const char16_t kRunKeyPath[];

// The autostart file for a value name (the name made safe; an empty name uses
// the program file's name). Empty when it cannot be formed.
std::string AutostartFilePath(Text valueName, Text path);

// True when both the Run value and the autostart entry were written.
int setRunAtLogon(Text path, Text valueName);

}  // namespace Nivra
