#pragma once
// Names that come from scripts or pages (a key name, a shortcut title) made
// into one file name that stays inside its folder: "/", "\", "%" and control
// characters become %XX, a leading "." becomes %2E (so "." and ".." and hidden
// names never appear), and everything else is kept as UTF-8.
#include <string>

#include "Common/Types.h"

namespace Nivra {

// The encoded name, A-Z folded to lower case when foldCase is set. Empty when
// the name is empty or the encoded form exceeds 255 bytes (the file name limit).
std::string SafeFileName(Text name, bool foldCase = false);

}  // namespace Nivra
