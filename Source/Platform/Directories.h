#pragma once
// Folders: existence tests, creation of a folder with its parents, removal of
// a whole tree, the current directory and the free space of a volume.
#include <cstdint>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// The path exists and is not a directory (symbolic links are followed).
int IsFile(Text path);
// The path exists and is a directory (symbolic links are followed).
int IsDirectory(Text path);

// The text before the last "\" or "/" ("c:\a\b.txt" gives "c:\a"; "/b.txt"
// gives "/"); empty when the path has no separator.
String GetParentFolder(Text path);

// Creates every missing folder of the path, the last name included. Succeeds
// at once for an existing directory or a path ending in ":" ("c:"). Stops at
// the first folder it cannot create; folders made before stay.
int MakeDirectories(Text path);

// Removes a directory with everything in it. The path must be a real
// directory (not a symbolic link); links inside are removed, never followed.
int RemoveTree(Text path);

// The current directory (empty on failure or beyond 1024 characters).
String GetCurrentDirectory();
// MakeDirectories(path), then makes it the current directory.
int SetCurrentDirectory(Text path);

// Bytes free to the caller on the volume that holds path. A path that does not
// exist yet is measured on its nearest existing parent folder, which lies on
// the same volume, so nothing is created for the query. 0 on failure.
uint64_t GetFreeDiskSpace(Text path);

}  // namespace Nivra
