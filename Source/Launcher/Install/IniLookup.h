#pragma once
// The value of a key in a section of an INI-style text file, for the
// configuration script (getIniValue).
#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// Lines are ended by CR, LF or CR LF; blank lines and lines that begin with
// ";" are skipped; the rest are trimmed of spaces, tabs and line ends. A
// "[section]" line enters the wanted section (names compared without regard
// to A-Z case); the next section header ends the search. Inside it, a key is
// quoted ("key" or 'key', followed by "=") or runs to the first "=" (trimmed
// at its end). The value of the first matching key (A-Z case ignored) is the
// text after it without its leading "=" characters, trimmed; quotes stay.
// A missing file, section or key, or a malformed line in the section, gives
// the empty text.
String iniValue(Text file, Text section, Text key);

}  // namespace Nivra
