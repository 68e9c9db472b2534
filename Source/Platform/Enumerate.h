#pragma once
// Listing the entries of a folder.
//
// Entries come in ascending byte order of their names (the system listing has
// no order of its own, so it is sorted). A symbolic link is reported as a file
// and never followed, so a recursive walk stays inside the folder.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

// name is relative to the enumerated folder.
using EnumerateCallback = void (*)(Text name, void* context, void* userData);

// Reports every file (not directory) of the folder; trailing "\" and "/" of
// path are ignored. With recursive non-zero the files directly inside come
// first, then each subfolder in turn with names joined by "\"
// ("sub\inner\file.dat"). Returns the number of callbacks made.
int32_t EnumerateFiles(void* userData, void* context, Text path, int recursive,
                       EnumerateCallback callback);

// Reports every immediate subfolder. Returns the number of callbacks made.
int32_t EnumerateDirectories(Text path, EnumerateCallback callback, void* context,
                             void* userData);

}  // namespace Nivra
