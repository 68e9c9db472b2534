#pragma once
// Shortcut files. Where Windows saves a shell link (.lnk), this platform
// writes a desktop entry: a path ending in ".lnk" is written with ".desktop"
// instead, so the desktop shows it as a launcher. Every path is an engine path.
#include <string>

#include "Common/Types.h"

namespace Nivra {

// The file a link path is written to (".lnk" becomes ".desktop"), a system path.
std::string ShellLinkFilePath(Text linkPath);

// Writes the shortcut: Exec is the target with the arguments (split by the
// Windows quoting rules), Path the working folder, Comment the description,
// Icon the icon path when not empty, Name the link's file name without its
// extension. An existing file is replaced whole; a failure leaves no file.
// The file is made executable, as desktops require of trusted launchers.
int writeShellLink(Text target, Text workingFolder, Text linkPath, Text description, Text arguments,
                   Text iconPath);

}  // namespace Nivra
