#include "Common/Digest.h"

#include <cstring>

#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"

namespace Nivra {

namespace {

enum class Finishing { kPlainMd5, kEngine };

// Runs the whole blocks of data from state and appends the tail as finishing
// says: plain MD5 always pads; the engine form pads nothing after a non-empty
// whole-block input and puts the bit count over the 0x80 when 56 bytes remain.
Digest Run(const Digest& start, const void* data, size_t length, int64_t totalLength, Finishing finishing) {
  uint32_t state[4] = {start.w0, start.w1, start.w2, start.w3};
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const size_t whole = length / 64;
  DigestBlocks(state, bytes, whole);
  const size_t tail = length % 64;
  const bool engine = finishing == Finishing::kEngine;
  if (!(engine && tail == 0 && length > 0)) {
    uint8_t block[128] = {};
    if (tail) std::memcpy(block, bytes + whole * 64, tail);
    block[tail] = 0x80;
    const size_t blocks = (engine ? tail <= 56 : tail < 56) ? 1 : 2;
    uint64_t bits = uint64_t(totalLength < 0 ? int64_t(length) : totalLength) * 8;
    for (int i = 0; i < 8; ++i) block[blocks * 64 - 8 + i] = uint8_t(bits >> (8 * i));
    DigestBlocks(state, block, blocks);
  }
  Digest result;
  result.w0 = state[0];
  result.w1 = state[1];
  result.w2 = state[2];
  result.w3 = state[3];
  return result;
}

char16_t HexDigit(uint32_t value) { return u"0123456789abcdef"[value & 15]; }

}  // namespace

Digest DigestInitialState() {
  Digest digest;
  digest.w0 = 0x67452301;
  digest.w1 = 0xefcdab89;
  digest.w2 = 0x98badcfe;
  digest.w3 = 0x10325476;
  return digest;
}

Digest DigestOnce(const void* data, size_t length, int64_t totalLength) {
  return Run(DigestInitialState(), data, length, totalLength, Finishing::kPlainMd5);
}

Digest DigestStart(const void* data, size_t length, int64_t totalLength) {
  return Run(DigestInitialState(), data, length, totalLength, Finishing::kEngine);
}

Digest DigestContinue(const Digest& digest, const void* data, size_t length, int64_t totalLength) {
  return Run(digest, data, length, totalLength, Finishing::kEngine);
}

Digest DigestFinish(const Digest& digest, const void* data, size_t length, int64_t totalLength) {
  return Run(digest, data, length, totalLength, Finishing::kPlainMd5);
}

String FormatDigest(const Digest& digest) {
  return Format(u"%.8x%.8x%.8x%.8x", digest.w3, digest.w2, digest.w1, digest.w0);
}

Digest ParseDigest(Text text) {
  const int32_t length = TextLength(text);
  uint32_t words[4] = {};
  for (int i = 0; i < 4; ++i) {
    const int32_t end = length - 8 * i;
    if (end <= 0) break;
    const int32_t start = end > 8 ? end - 8 : 0;
    char16_t group[9];
    CopyText(group, text + start, end - start);
    words[i] = ParseHex32(group);
  }
  Digest digest;
  digest.w0 = words[0];
  digest.w1 = words[1];
  digest.w2 = words[2];
  digest.w3 = words[3];
  return digest;
}

String FormatDigestBytes(const Digest& digest) {
  const uint32_t words[4] = {digest.w0, digest.w1, digest.w2, digest.w3};
  char16_t text[33];
  for (int i = 0; i < 16; ++i) {
    const uint32_t byte = words[i / 4] >> (8 * (i % 4));
    text[2 * i] = HexDigit(byte >> 4);
    text[2 * i + 1] = HexDigit(byte);
  }
  text[32] = 0;
  return String(text);
}

}  // namespace Nivra
