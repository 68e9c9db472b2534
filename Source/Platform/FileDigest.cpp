#include "Platform/FileDigest.h"

#include <memory>

#include "Platform/File.h"

namespace Nivra {

namespace {

constexpr uint32_t kPieceSize = 65536;

// Fills the piece unless the file ends first, so that every piece but the last
// is a whole number of 64-byte blocks.
int ReadPiece(File& file, uint8_t* piece, uint32_t* length) {
  *length = 0;
  while (*length < kPieceSize) {
    uint32_t got = 0;
    if (!file.Read(piece + *length, kPieceSize - *length, &got)) return 0;
    if (got == 0) break;
    *length += got;
  }
  return 1;
}

}  // namespace

int ComputeFileDigest(Text path, FileDigestKind kind, Digest* digest) {
  File file;
  if (!file.OpenRead(path)) return 0;
  const int64_t size = file.GetSize();
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kPieceSize]);
  Digest state = DigestInitialState();
  bool started = false;
  for (;;) {
    uint32_t length = 0;
    if (!ReadPiece(file, piece.get(), &length)) return 0;
    const bool last = length < kPieceSize;
    if (kind == FileDigestKind::kPlainMd5) {
      // Whole pieces carry no padding; the last (maybe empty) one finishes.
      state = last ? DigestFinish(state, piece.get(), length, size)
                   : DigestContinue(state, piece.get(), length, size);
      if (last) break;
      continue;
    }
    if (length == 0) {
      if (!started) state = DigestStart(nullptr, 0, size);
      break;
    }
    state = started ? DigestContinue(state, piece.get(), length, size) : DigestStart(piece.get(), length, size);
    started = true;
  }
  *digest = state;
  return 1;
}

Digest DigestFile(Text path) {
  Digest digest;
  if (!ComputeFileDigest(path, FileDigestKind::kEngine, &digest)) return Digest();
  return digest;
}

}  // namespace Nivra
