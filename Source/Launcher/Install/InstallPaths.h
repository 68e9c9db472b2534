#pragma once
// The paths of the install locations and the marker file.
//
// Paths use "/" between names, the form the system gives for the current
// directory, so a folder formed here compares equal to the same folder read
// back from the system:
//   default folder D(name)   <profile>/nivra/<name>
//   marker M(name)           <profile>/nivra/<name>/install.inf
//   drive folder             <drive's folder>/nivra/<name>, the drive's folder
//                            taken from the drive table (NIVRA_DRIVES)
//   virtualized folder V(F)  <profile>/AppData/Local/Microsoft/Windows/
//                            Temporary Internet Files/Virtualized<F>
// A drive path loses its colon in the browser's virtualized store
// ("c:\Users\x" is stored under "...\Virtualized\c\Users\x"); an install path
// here is absolute and has no drive, so it follows the store's folder whole.
//
// "install.inf" holds the install folder's path as UTF-16 little-endian code
// units: no byte order mark, no terminating zero, no line end. A path that
// begins with an ASCII character ("/") reads back as UTF-16 text without a
// byte order mark, so the text reader takes it whole.
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// folder + "/" + name + suffix.
String pathInFolder(Text folder, Text name, Text suffix = u"");

String defaultInstallFolder(Text name);
String installMarkerPath(Text name);
// Empty when the drive table has no folder for the letter.
String driveInstallFolder(char16_t driveLetter, Text name);
String virtualizedFolder(Text installFolder);

// The marker's text when it names an existing directory; empty otherwise.
String readInstallMarker(Text name);
// Writes the marker for name (making its folders). 1 on success.
int writeInstallMarker(Text name, Text folder);

}  // namespace Nivra
