#pragma once
// Compressed data: a 20-byte header followed by a "Zip" (zlib stream) or "7z"
// (raw LZMA) payload. Data without the header is always passed through
// unchanged, so callers may hand any buffer to the decompressors.
//
//   offset 0   8 bytes  signature (kCompressionMagic[0..7])
//   offset 8   8 bytes  method field: Zip kCompressionMagic[8..15];
//                       7z the 5 LZMA property bytes and 3 zero bytes
//   offset 16  4 bytes  uncompressed size, unsigned little-endian
//   offset 20  payload
// The byte at offset 15 tells the method: 0 is 7z, anything else Zip.
// Zip buffers are coded whole with libdeflate (Common/DeflateBuffer.h) and
// streams with zlib; both write and read the same zlib stream. A Zip payload
// the whole-buffer decoder refuses is decoded again with zlib, so every block
// zlib reads is still read and a failure carries zlib's own error code.
//
// Failures are logged with LogError as "[NV] Compress(Zip) Error Code : %d",
// "[NV] Decompress(7z) Error Code : %d" and so on, carrying the library's
// error code, and leave the caller's buffer as it was.
#include <cstdint>

namespace Nivra {

class MemoryBuffer;

constexpr int32_t kCompressionHeaderSize = 20;
constexpr int32_t kCompressionStepSize = 65536;

// The 16 bytes whose first half is the signature of every compressed block and
// whose second half is the Zip method field. Chosen once for this format:
//   89 4E 56 50 4B 0D 0A 1A   "\x89NVPK\r\n\x1A" - a high-bit byte, the name, and
//                             CR LF / Ctrl-Z so that text-mode transfers that
//                             mangle line ends or bit 7 destroy the signature
//   44 45 46 4C 41 54 45 01   "DEFLATE" and 01; the last byte must not be 0
//                             because 0 at offset 15 means 7z
// Files written with it exist: it never changes.
extern const uint8_t kCompressionMagic[16];

// 1 when length >= 20 and the data begins with the signature.
int IsCompressedData(const void* data, int64_t length);

// Compresses the buffer in place (Zip unless use7z). 1 on success, and when the
// buffer already carries the header (it is then left alone).
int CompressBuffer(MemoryBuffer& buffer, int use7z);

// Decompresses the buffer in place. 1 on success, and when the buffer carries no
// header. Fails (buffer unchanged) when the payload is damaged, ends early, holds
// more or fewer bytes than the header declares, or the declared size is more
// than a buffer can hold (0x7FFFFFFE bytes).
int DecompressBuffer(MemoryBuffer& buffer);

// Reader and writer of DecompressStream: a read sets *length (on entry the room
// in buffer) to the bytes delivered, 0 at the end; a write writes *length bytes.
// Both return 1 on success.
using CompressionStreamFunction = int (*)(void* data, void* buffer, uint32_t* length);

// Decompresses from reader to writer in 65536-byte steps; memory stays bounded
// (two 64 KiB windows plus the decoder's dictionary, at most the smaller of the
// LZMA dictionary size and the declared size). Data without the header is copied
// unchanged. Returns 1 on success; a failing read or write fails, damaged or
// truncated data fails with its "[NV]" line. Output already written stays written.
int DecompressStream(CompressionStreamFunction readFunc, void* readData,
                     CompressionStreamFunction writeFunc, void* writeData);

}  // namespace Nivra
