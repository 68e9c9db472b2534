#pragma once
// Compressed files: the file forms of the compression header's test and of the
// stream decompressor.
#include "Common/Types.h"

namespace Nivra {

class File;

// The file is at least 20 bytes long and its first 20 bytes carry the header.
int IsCompressedFile(Text path);

// Replaces a compressed file by its content, decompressed in 65536-byte steps
// into "<path>.tmp", which then takes the file's name. 1 on success and when the
// file is not compressed. On failure the file is as it was and no ".tmp" file is
// left behind.
int DecompressFile(Text path);

// DecompressStream from one open file to another (each from its position).
int DecompressFileToFile(File& from, File& to);

}  // namespace Nivra
