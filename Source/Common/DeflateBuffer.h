#pragma once
// Whole-buffer deflate: encodes and decodes a complete stream held in memory in
// one call, with libdeflate, which runs about twice as fast as zlib's streaming
// code on whole buffers. Two framings:
//   kZlib  a zlib stream (2-byte header, deflate data, Adler-32), as zlib's
//          compress2 writes and uncompress reads;
//   kRaw   bare deflate data, as a ZIP entry's "deflated" method holds.
// The output of either is read by any deflate decoder, zlib's among them, and
// every stream zlib writes is read here. Streams of unknown size stay on zlib's
// incremental interface; these calls need the whole input and, to decode, the
// exact decoded size. Safe on any thread (each thread keeps its own state).
#include <cstddef>
#include <cstdint>

namespace Nivra {

enum class DeflateFraming { kZlib, kRaw };

enum class DeflateResult {
  kOk,
  kBadData,       // not a valid stream (damaged, cut short, a wrong checksum)
  kShortOutput,   // a valid stream that holds fewer bytes than asked for
  kOutputFull,    // the stream holds more bytes than asked for
  kNoMemory,
};

// The largest encoded size of n bytes (a buffer of this size always suffices).
size_t DeflateEncodeBound(DeflateFraming framing, size_t n);

// Encodes n bytes at level (zlib's scale: 0 stores, 1 fastest to 9 best, a
// negative level is zlib's default 6; up to 12 goes further) into out, which has room bytes. Returns the encoded size, 0 when it
// did not fit or memory ran out.
size_t DeflateEncode(DeflateFraming framing, int level, const void* in, size_t n, void* out, size_t room);

// Decodes the stream at the start of in (inLength bytes; bytes after the
// stream's end are not read) into exactly outLength bytes at out. consumed, when
// given, receives the bytes of in the stream took.
DeflateResult DeflateDecode(DeflateFraming framing, const void* in, size_t inLength, void* out, size_t outLength,
                            size_t* consumed = nullptr);

// No deflate stream expands by more than 1032 to 1 (a 258-byte match costs at
// least two bits): a decoded size above that many times the input is not true.
constexpr uint64_t kDeflateMaxRatio = 1032;

}  // namespace Nivra
