#pragma once
// Digests of whole files, read in 65536-byte pieces.
#include "Common/Digest.h"
#include "Common/Types.h"

namespace Nivra {

// The engine digest of the file: DigestStart of its first piece and
// DigestContinue of the others, each with the file's size as total length;
// the empty file gives DigestStart of empty data. An unreadable file gives the
// zero digest.
Digest DigestFile(Text path);

enum class FileDigestKind { kEngine, kPlainMd5 };

// The file's engine digest or its plain MD5 (as md5sum prints it through
// FormatDigestBytes). 0 when the file cannot be opened or read.
int ComputeFileDigest(Text path, FileDigestKind kind, Digest* digest);

}  // namespace Nivra
