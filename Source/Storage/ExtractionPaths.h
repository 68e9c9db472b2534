#pragma once
// Where extracted resources go. A resource name from an archive, a ZIP file or
// a manifest is outside input: extraction refuses names that would leave the
// target folder (a ".." piece, a leading "\" or "/", a drive such as "c:").
#include <string>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// 1 when the name climbs out of the folder it is placed in.
int IsClimbingName(Text name);

// directory + "/" + name with "\" turned into "/"; empty for a climbing name.
String ExtractionPath(Text directory, Text name);


}  // namespace Nivra
