#pragma once
// 128-bit content digests computed with the MD5 algorithm.
//
// Two entry points finish differently, and digests stored in archives,
// manifests and on servers were made with both, so neither may change:
//  - DigestOnce is plain MD5 (0x80, zeros, the bit count).
//  - DigestStart/DigestContinue append nothing when the data ends exactly on a
//    64-byte block (and is not empty), and for a last partial block of 56 bytes
//    the bit count overwrites the 0x80. For every other length they equal MD5.
// totalLength is the length whose bit count (x 8) is appended; -1 means length.
#include <cstddef>
#include <cstdint>

#include "Common/String.h"
#include "Common/Types.h"

namespace Nivra {

// The MD5 state words A, B, C, D after the last block. All zero stands for an
// unreadable file.
struct Digest {
  uint32_t w0 = 0;
  uint32_t w1 = 0;
  uint32_t w2 = 0;
  uint32_t w3 = 0;

  bool operator==(const Digest& other) const {
    return w0 == other.w0 && w1 == other.w1 && w2 == other.w2 && w3 == other.w3;
  }
  bool operator!=(const Digest& other) const { return !(*this == other); }
  bool IsZero() const { return (w0 | w1 | w2 | w3) == 0; }
};

// The MD5 initial state.
Digest DigestInitialState();

Digest DigestOnce(const void* data, size_t length, int64_t totalLength = -1);
Digest DigestStart(const void* data, size_t length, int64_t totalLength = -1);
Digest DigestContinue(const Digest& digest, const void* data, size_t length, int64_t totalLength = -1);
// Plain MD5 finishing from the state in digest: DigestOnce for data that
// follows earlier whole 64-byte blocks (fed through DigestContinue).
Digest DigestFinish(const Digest& digest, const void* data, size_t length, int64_t totalLength);

// 32 lowercase hex digits, last state word first: "%.8x%.8x%.8x%.8x" of w3..w0.
String FormatDigest(const Digest& digest);
// The inverse: the last 8 digits are w0, the 8 before them w1, and so on; a
// shorter text leaves the missing high words 0.
Digest ParseDigest(Text text);
// The 16 digest bytes in order (w0 little-endian first) as 32 lowercase hex
// digits: the usual text of an MD5 sum.
String FormatDigestBytes(const Digest& digest);

// The MD5 compression function on whole 64-byte blocks.
void DigestBlocks(uint32_t state[4], const uint8_t* data, size_t blockCount);

}  // namespace Nivra
