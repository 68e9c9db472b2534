#include "Common/Compression.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Common/CompressionDecoder.h"
#include "Common/CompressionLzmaAlloc.h"
#include "Common/DeflateBuffer.h"
#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"

namespace Nivra {

const uint8_t kCompressionMagic[16] = {0x89, 'N', 'V', 'P', 'K', '\r', '\n', 0x1A,
                                       'D',  'E', 'F', 'L', 'A', 'T',  'E',  0x01};

namespace {

constexpr int kSignatureSize = 8;
// The largest buffer the engine can hold (MemoryBuffer sizes are 32-bit).
constexpr uint64_t kMaxBufferSize = kMaxAllocation;
// The decompressed buffer starts at this multiple of the payload (at least
// kMinFirstCapacity) and doubles while the data keeps yielding more, up to the
// declared size: a header that declares far more than its payload holds costs
// memory only in step with what the payload really produces.
constexpr uint64_t kFirstCapacityRatio = 16;
constexpr uint64_t kMinFirstCapacity = 1 << 20;

void WriteU32LE(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// zlib's default level, which the Zip method has always used.
constexpr int kZipLevel = 6;

// Encodes n bytes of src into payload (room: *payloadLength); returns the
// library's result code (Z_OK / SZ_OK is 0) and fills the method field.
// The zlib stream is written by libdeflate, which reads as any zlib stream.
int EncodeZip(const uint8_t* src, size_t n, uint8_t* payload, size_t* payloadLength, uint8_t* method) {
  size_t length = DeflateEncode(DeflateFraming::kZlib, kZipLevel, src, n, payload, *payloadLength);
  *payloadLength = length;
  std::memcpy(method, kCompressionMagic + kSignatureSize, 8);
  return length == 0 ? Z_BUF_ERROR : Z_OK;
}

size_t PayloadRoom(size_t n, int use7z) {
  return use7z ? n + n / 3 + 128 : DeflateEncodeBound(DeflateFraming::kZlib, n);
}

// The whole Zip payload decoded in one call into a buffer of the declared size.
// Null when that fails for any reason: the caller then decodes with zlib,
// which says why. A declared size the payload cannot hold is not allocated.
uint8_t* DecodeZipWhole(const uint8_t* in, size_t inLength, uint64_t declared) {
  if (declared > kDeflateMaxRatio * inLength) return nullptr;
  uint8_t* out = new (std::nothrow) uint8_t[declared];
  if (out && DeflateDecode(DeflateFraming::kZlib, in, inLength, out, declared) == DeflateResult::kOk) return out;
  delete[] out;
  return nullptr;
}

int Encode7z(const uint8_t* src, size_t n, uint8_t* payload, size_t* payloadLength, uint8_t* method) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  props.dictSize = 0x1000000;
  props.lc = 3;
  props.lp = 0;
  props.pb = 2;
  props.fb = 32;
  // Two threads are asked for; the SDK build we compile has only the
  // single-threaded match finder and encodes with one.
  props.numThreads = 2;
  SizeT propsSize = LZMA_PROPS_SIZE;
  std::memset(method, 0, 8);
  SizeT length = *payloadLength;
  int result = LzmaEncode(payload, &length, src, n, &props, method, &propsSize, 0, nullptr,
                          &gCompressionLzmaAlloc, &gCompressionLzmaAlloc);
  *payloadLength = length;
  return result;
}

}  // namespace

int IsCompressedData(const void* data, int64_t length) {
  return data && length >= kCompressionHeaderSize &&
         std::memcmp(data, kCompressionMagic, kSignatureSize) == 0;
}

int CompressBuffer(MemoryBuffer& buffer, int use7z) {
  if (IsCompressedData(buffer.Data(), buffer.Size())) return 1;
  Text method = use7z ? u"7z" : u"Zip";
  const size_t n = size_t(buffer.Size() > 0 ? buffer.Size() : 0);
  const size_t room = PayloadRoom(n, use7z);
  uint8_t* block = nullptr;
  if (kCompressionHeaderSize + room <= kMaxBufferSize)
    block = new (std::nothrow) uint8_t[kCompressionHeaderSize + room];
  if (!block) {
    LogError(u"[NV] Compress(%ls) Error Code : %d", method, use7z ? SZ_ERROR_MEM : Z_MEM_ERROR);
    return 0;
  }
  size_t payloadLength = room;
  uint8_t* payload = block + kCompressionHeaderSize;
  int result = use7z ? Encode7z(buffer.Data(), n, payload, &payloadLength, block + kSignatureSize)
                     : EncodeZip(buffer.Data(), n, payload, &payloadLength, block + kSignatureSize);
  if (result != 0) {
    LogError(u"[NV] Compress(%ls) Error Code : %d", method, result);
    delete[] block;
    return 0;
  }
  std::memcpy(block, kCompressionMagic, kSignatureSize);
  WriteU32LE(block + 16, uint32_t(n));
  buffer.Adopt(block, int32_t(kCompressionHeaderSize + payloadLength));
  return 1;
}

int DecompressBuffer(MemoryBuffer& buffer) {
  if (!IsCompressedData(buffer.Data(), buffer.Size())) return 1;
  CompressionDecoder decoder(buffer.Data());
  const uint64_t declared = decoder.DeclaredSize();
  if (declared == 0) {
    buffer.Clear();
    return 1;
  }
  if (declared > kMaxBufferSize) {
    decoder.LogFailure(decoder.Is7z() ? SZ_ERROR_MEM : Z_MEM_ERROR);
    return 0;
  }
  const uint8_t* in = buffer.Data() + kCompressionHeaderSize;
  size_t inLeft = size_t(buffer.Size() - kCompressionHeaderSize);
  if (!decoder.Is7z()) {
    if (uint8_t* whole = DecodeZipWhole(in, inLeft, declared)) {
      buffer.Adopt(whole, int32_t(declared));
      return 1;
    }
  }
  if (!decoder.Start(true)) {
    decoder.LogFailure(decoder.ErrorCode());
    return 0;
  }

  uint64_t capacity = std::min(declared, std::max(kMinFirstCapacity, kFirstCapacityRatio * inLeft));
  uint8_t* out = new (std::nothrow) uint8_t[capacity];
  size_t produced = 0;
  int error = out ? 0 : (decoder.Is7z() ? SZ_ERROR_MEM : Z_MEM_ERROR);
  while (!error) {
    if (produced == capacity && capacity < declared) {
      uint64_t grown = std::min(declared, capacity * 2);
      uint8_t* larger = new (std::nothrow) uint8_t[grown];
      if (!larger) {
        error = decoder.Is7z() ? SZ_ERROR_MEM : Z_MEM_ERROR;
        break;
      }
      std::memcpy(larger, out, produced);
      delete[] out;
      out = larger;
      capacity = grown;
    }
    decoder.SetLinearOutput(out, capacity);
    size_t consumed = inLeft;
    size_t made = capacity - produced;
    CompressionDecoder::Status status =
        decoder.Decode(in, &consumed, out + produced, &made, capacity == declared);
    in += consumed;
    inLeft -= consumed;
    produced += made;
    if (status == CompressionDecoder::Status::kError) {
      error = decoder.ErrorCode();
    } else if (status == CompressionDecoder::Status::kFinished) {
      if (produced != declared) error = decoder.ShortOutputError();
      break;
    } else if (consumed == 0 && made == 0 && !(produced == capacity && capacity < declared)) {
      error = decoder.NoProgressError(produced == declared);
    }
  }
  if (error) {
    decoder.LogFailure(error);
    delete[] out;
    return 0;
  }
  buffer.Adopt(out, int32_t(declared));
  return 1;
}

}  // namespace Nivra
