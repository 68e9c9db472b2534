#include "Common/DeflateBuffer.h"

#include <libdeflate.h>

namespace Nivra {

namespace {

// One compressor per level and one decompressor per thread, made on first use
// and freed when the thread ends.
struct DeflateState {
  libdeflate_compressor* compressors[13] = {};
  libdeflate_decompressor* decompressor = nullptr;
  ~DeflateState() {
    for (libdeflate_compressor* compressor : compressors)
      if (compressor) libdeflate_free_compressor(compressor);
    if (decompressor) libdeflate_free_decompressor(decompressor);
  }
};

thread_local DeflateState tState;

int ClampLevel(int level) { return level < 0 ? 6 : level > 12 ? 12 : level; }

libdeflate_compressor* Compressor(int level) {
  libdeflate_compressor*& compressor = tState.compressors[ClampLevel(level)];
  if (compressor == nullptr) compressor = libdeflate_alloc_compressor(ClampLevel(level));
  return compressor;
}

}  // namespace

size_t DeflateEncodeBound(DeflateFraming framing, size_t n) {
  // A null compressor asks for the bound of every level.
  return framing == DeflateFraming::kZlib ? libdeflate_zlib_compress_bound(nullptr, n)
                                          : libdeflate_deflate_compress_bound(nullptr, n);
}

size_t DeflateEncode(DeflateFraming framing, int level, const void* in, size_t n, void* out, size_t room) {
  libdeflate_compressor* compressor = Compressor(level);
  if (compressor == nullptr) return 0;
  return framing == DeflateFraming::kZlib ? libdeflate_zlib_compress(compressor, in, n, out, room)
                                          : libdeflate_deflate_compress(compressor, in, n, out, room);
}

DeflateResult DeflateDecode(DeflateFraming framing, const void* in, size_t inLength, void* out, size_t outLength,
                            size_t* consumed) {
  if (tState.decompressor == nullptr) tState.decompressor = libdeflate_alloc_decompressor();
  if (tState.decompressor == nullptr) return DeflateResult::kNoMemory;
  size_t taken = 0, made = 0;
  libdeflate_result result =
      framing == DeflateFraming::kZlib
          ? libdeflate_zlib_decompress_ex(tState.decompressor, in, inLength, out, outLength, &taken, &made)
          : libdeflate_deflate_decompress_ex(tState.decompressor, in, inLength, out, outLength, &taken, &made);
  if (consumed) *consumed = taken;
  switch (result) {
    case LIBDEFLATE_SUCCESS: return made == outLength ? DeflateResult::kOk : DeflateResult::kShortOutput;
    case LIBDEFLATE_SHORT_OUTPUT: return DeflateResult::kShortOutput;
    case LIBDEFLATE_INSUFFICIENT_SPACE: return DeflateResult::kOutputFull;
    default: return DeflateResult::kBadData;
  }
}

}  // namespace Nivra
