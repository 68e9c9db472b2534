#pragma once
// One decoding session of a compressed block (zlib inflation or raw LZMA),
// shared by the buffer and stream decompressors. Not for use outside them.
#include <cstddef>
#include <cstdint>

#include "Common/Types.h"

namespace Nivra {

class CompressionDecoder {
 public:
  enum class Status { kMore, kFinished, kError };

  // header: the 20 header bytes (signature already checked).
  explicit CompressionDecoder(const uint8_t* header);
  ~CompressionDecoder();
  CompressionDecoder(const CompressionDecoder&) = delete;
  CompressionDecoder& operator=(const CompressionDecoder&) = delete;

  bool Is7z() const { return mIs7z; }
  uint32_t DeclaredSize() const { return mDeclaredSize; }
  Text MethodName() const { return mIs7z ? u"7z" : u"Zip"; }

  // Sets the decoder up. Window mode (streams): output may go to any window and
  // an LZMA decoder keeps its own dictionary. Linear mode (buffers): every call
  // writes right after the previous output inside one buffer (SetLinearOutput),
  // which LZMA then uses as its dictionary. 0 on failure (ErrorCode says why).
  int Start(bool linearOutput);
  // Linear mode: the whole output buffer so far; call again after moving it.
  void SetLinearOutput(uint8_t* base, size_t capacity);

  // Decodes from in (*inLength bytes) into out (*outLength bytes of room);
  // both lengths come back as the bytes consumed and produced. finish says
  // that the end of out is the end of the data.
  Status Decode(const uint8_t* in, size_t* inLength, uint8_t* out, size_t* outLength, bool finish);

  // The library error code of the last kError.
  int ErrorCode() const { return mErrorCode; }
  // Library codes for failures found by the caller: no progress possible
  // (outputFull: no room left, else no input left), and a stream that ended
  // before the declared size.
  int NoProgressError(bool outputFull) const;
  int ShortOutputError() const;

  // LogError "[NV] Decompress(<method>) Error Code : <code>".
  void LogFailure(int code) const;

 private:
  struct State;
  State* mState = nullptr;
  bool mIs7z;
  bool mLinear = false;
  uint32_t mDeclaredSize;
  uint8_t mProperties[5];
  int mErrorCode = 0;
};

}  // namespace Nivra
