#include "Common/CompressionDecoder.h"

#include <zlib.h>

#include <cstring>

#include "Common/CompressionLzmaAlloc.h"
#include "Common/Log.h"

namespace Nivra {

namespace {

constexpr size_t kMinDictionary = 4096;
// Largest LZMA dictionary a stream may ask for. Our writer uses 16 MiB; anything
// above this is refused so that a hostile header cannot make a stream decoder
// reserve gigabytes.
constexpr uint32_t kMaxStreamDictionary = 1u << 28;

uint32_t ReadU32LE(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
         (uint32_t(bytes[3]) << 24);
}

}  // namespace

struct CompressionDecoder::State {
  z_stream zlib{};
  bool zlibStarted = false;
  CLzmaDec lzma{};
  bool lzmaStarted = false;
  bool ownsDictionary = false;
};

CompressionDecoder::CompressionDecoder(const uint8_t* header)
    : mIs7z(header[15] == 0), mDeclaredSize(ReadU32LE(header + 16)) {
  std::memcpy(mProperties, header + 8, sizeof(mProperties));
}

CompressionDecoder::~CompressionDecoder() {
  if (!mState) return;
  if (mState->zlibStarted) inflateEnd(&mState->zlib);
  if (mState->lzmaStarted) {
    LzmaDec_FreeProbs(&mState->lzma, &gCompressionLzmaAlloc);
    if (mState->ownsDictionary) gCompressionLzmaAlloc.Free(&gCompressionLzmaAlloc, mState->lzma.dic);
  }
  delete mState;
}

int CompressionDecoder::Start(bool linearOutput) {
  mLinear = linearOutput;
  mState = new State;
  if (!mIs7z) {
    int result = inflateInit(&mState->zlib);
    if (result != Z_OK) {
      mErrorCode = result;
      return 0;
    }
    mState->zlibStarted = true;
    return 1;
  }

  CLzmaDec& lzma = mState->lzma;
  LzmaDec_Construct(&lzma);
  int result = LzmaDec_AllocateProbs(&lzma, mProperties, LZMA_PROPS_SIZE, &gCompressionLzmaAlloc);
  if (result != SZ_OK) {
    mErrorCode = result;
    return 0;
  }
  mState->lzmaStarted = true;
  if (!linearOutput) {
    // The window decoder needs a dictionary of the stream's size, but never
    // more than the whole output: no match can reach further back than that.
    size_t size = lzma.prop.dicSize;
    if (size > mDeclaredSize) size = mDeclaredSize < kMinDictionary ? kMinDictionary : mDeclaredSize;
    if (size > kMaxStreamDictionary) {
      mErrorCode = SZ_ERROR_UNSUPPORTED;
      return 0;
    }
    lzma.dic = static_cast<Byte*>(gCompressionLzmaAlloc.Alloc(&gCompressionLzmaAlloc, size));
    if (!lzma.dic) {
      mErrorCode = SZ_ERROR_MEM;
      return 0;
    }
    lzma.dicBufSize = size;
    mState->ownsDictionary = true;
  }
  LzmaDec_Init(&lzma);
  return 1;
}

void CompressionDecoder::SetLinearOutput(uint8_t* base, size_t capacity) {
  if (mIs7z && mState) {
    mState->lzma.dic = base;
    mState->lzma.dicBufSize = capacity;
  }
}

CompressionDecoder::Status CompressionDecoder::Decode(const uint8_t* in, size_t* inLength, uint8_t* out,
                                                      size_t* outLength, bool finish) {
  if (!mIs7z) {
    z_stream& zlib = mState->zlib;
    zlib.next_in = const_cast<Bytef*>(in);
    zlib.avail_in = uInt(*inLength);
    zlib.next_out = out;
    zlib.avail_out = uInt(*outLength);
    int result = inflate(&zlib, Z_NO_FLUSH);
    *inLength -= zlib.avail_in;
    *outLength -= zlib.avail_out;
    if (result == Z_STREAM_END) return Status::kFinished;
    if (result == Z_OK || result == Z_BUF_ERROR) return Status::kMore;
    // A preset dictionary is never used by our writer: the data is damaged.
    mErrorCode = result == Z_NEED_DICT ? Z_DATA_ERROR : result;
    return Status::kError;
  }

  CLzmaDec& lzma = mState->lzma;
  ELzmaFinishMode mode = finish ? LZMA_FINISH_END : LZMA_FINISH_ANY;
  ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
  SRes result;
  if (mLinear) {
    // The output continues the dictionary, which is the caller's buffer.
    SizeT start = lzma.dicPos;
    result = LzmaDec_DecodeToDic(&lzma, start + *outLength, in, inLength, mode, &status);
    *outLength = lzma.dicPos - start;
  } else {
    result = LzmaDec_DecodeToBuf(&lzma, out, outLength, in, inLength, mode, &status);
  }
  if (result != SZ_OK) {
    mErrorCode = result;
    return Status::kError;
  }
  if (status == LZMA_STATUS_FINISHED_WITH_MARK) return Status::kFinished;
  if (status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK && finish) return Status::kFinished;
  return Status::kMore;
}

int CompressionDecoder::NoProgressError(bool outputFull) const {
  if (mIs7z) return outputFull ? SZ_ERROR_OUTPUT_EOF : SZ_ERROR_INPUT_EOF;
  // The codes zlib's own uncompress() gives for the same two cases.
  return outputFull ? Z_BUF_ERROR : Z_DATA_ERROR;
}

int CompressionDecoder::ShortOutputError() const { return mIs7z ? SZ_ERROR_DATA : Z_DATA_ERROR; }

void CompressionDecoder::LogFailure(int code) const {
  LogError(u"[NV] Decompress(%ls) Error Code : %d", MethodName(), code);
}

}  // namespace Nivra
