#pragma once
// Whole-file operations on paths.
//
// None of them logs: they return 0 (or an empty result) on failure and leave
// any partly written target in place.
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

class TextReader;

// Size of an existing file; 0 when it cannot be opened.
int64_t GetFileSize(Text path);
// Opens the file for writing (creating it and its folders when needed), sets
// its length to bytes, then writes data when data is not null.
int SaveFile(Text path, const void* data, uint32_t bytes);
// Reads the whole file into the reader's buffer and records its name.
int LoadTextFile(TextReader& reader, Text path);
// Makes the file writable for its owner, then deletes it. A folder is not
// deleted.
int DeleteFile(Text path);
// from must be an existing file. Makes the folders of to, then copies the
// content and permissions, replacing an existing target. Copying a file onto
// itself fails and leaves it untouched.
int CopyFile(Text from, Text to);
// Both paths name one file (the same device and inode); false when either is missing.
bool SameSystemFile(Text a, Text b);
// from must be an existing file. Makes the folders of to, then moves it,
// replacing an existing target (across volumes by copy and delete).
int MoveFile(Text from, Text to);
// Both files open, same size and same bytes.
int SameFileContent(Text a, Text b);

}  // namespace Nivra
