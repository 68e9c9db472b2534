#pragma once
// Folder helpers on system paths (UTF-8, "/" only), for paths that are already
// system paths and must not go through the engine's path mapping again.
#include <sys/types.h>

#include <string>

namespace Nivra {

bool IsSystemFolder(const std::string& path);
// Makes the folder and every missing folder above it with the given mode.
bool MakeSystemFolders(const std::string& path, mode_t mode);
// The folder part of a path ("/a/b/c" gives "/a/b", "/c" gives "/"), empty without "/".
std::string SystemParentFolder(const std::string& path);

}  // namespace Nivra
