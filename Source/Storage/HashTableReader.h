#pragma once
// Reads the header and the item table of a hash archive file, logging every
// failure with its own line. Shared by the primary file of an archive and its
// read-only secondary file.
#include <cstdint>

#include "Common/Array.h"
#include "Platform/File.h"
#include "Storage/HashArchiveFormat.h"

namespace Nivra {

struct HashTableHeader {
  int32_t version = 0;
  int32_t closedCleanly = 1;
};

// Reads the file at base. With clearMark the clean-close mark is cleared
// before the table is read (the file is being opened for writing). The
// records are returned unscrambled, in slot order.
int ReadHashTable(File& file, Text path, int64_t base, bool clearMark, HashTableHeader& header,
                  Array<HashItem>& items);

}  // namespace Nivra
