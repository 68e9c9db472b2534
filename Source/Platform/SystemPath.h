#pragma once
// Engine paths and system paths.
//
// Engine paths are UTF-16 texts in either form "c:\games\nivra\x.dat" or
// "/home/me/x.dat"; both "\" and "/" separate folders. At the system call they
// become UTF-8 paths with "/" only. A drive prefix "a:" .. "z:" (either case)
// is replaced by the folder the drive table gives for that letter; a drive the
// table does not name makes the path unusable, so every file function fails on
// it.
//
// The drive table comes from the setting NIVRA_DRIVES, for example
// "c:=/;d:=/mnt/data" (items separated by ";", each "<letter>:=<folder>").
// Without the setting "c:" is "/" and no other drive exists.
#include <string>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// Converts an engine path to a system path. Fails (returns false, out empty)
// on an empty path or an unmapped drive. Every file function goes through it.
bool ToSystemPath(Text path, std::string& out);

// A system path (UTF-8) as an engine text; no drive mapping is applied.
String FromSystemPath(const char* path);

// Re-reads NIVRA_DRIVES; the table is otherwise read once, at first use.
void ReloadDriveTable();

// The folder mapped to a drive letter, or false when the drive is absent.
bool GetDriveFolder(char16_t letter, std::string& folder);

}  // namespace Nivra
