#include <algorithm>

#include "Common/Assert.h"
#include "Common/Compression.h"
#include "Common/CompressionDecoder.h"
#include "Common/Memory.h"

namespace Nivra {

namespace {

using Status = CompressionDecoder::Status;

// The two 64 KiB windows of one DecompressStream call.
struct StreamWindows {
  uint8_t* in = static_cast<uint8_t*>(Alloc(kCompressionStepSize));
  uint8_t* out = static_cast<uint8_t*>(Alloc(kCompressionStepSize));
  ~StreamWindows() {
    Free(in);
    Free(out);
  }
};

struct StreamEnds {
  CompressionStreamFunction read;
  void* readData;
  CompressionStreamFunction write;
  void* writeData;

  int Read(uint8_t* buffer, uint32_t room, uint32_t* length) const {
    *length = room;
    if (!read(readData, buffer, length)) return 0;
    if (*length > room) *length = room;  // a reader that claims more than it had room for
    return 1;
  }
  int Write(const uint8_t* buffer, uint32_t length) const {
    return length == 0 || write(writeData, const_cast<uint8_t*>(buffer), &length);
  }
};

// Reads until count bytes are in buffer or the input ends; *got tells how many.
int ReadFully(const StreamEnds& ends, uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  while (*got < count) {
    uint32_t length = 0;
    if (!ends.Read(buffer + *got, count - *got, &length)) return 0;
    if (length == 0) break;
    *got += length;
  }
  return 1;
}

// Copies the rest of the input unchanged (data without the header).
int CopyStream(const StreamEnds& ends, uint8_t* window) {
  for (;;) {
    uint32_t length = 0;
    if (!ends.Read(window, kCompressionStepSize, &length)) return 0;
    if (length == 0) return 1;
    if (!ends.Write(window, length)) return 0;
  }
}

enum class StepResult { kNeedInput, kFinished, kFailed };

// Feeds one piece of input through the decoder, writing every window it fills.
// *remaining is the output still expected; *error gets a library code for a
// logged failure (0 for a failing write).
StepResult DecodePiece(CompressionDecoder& decoder, const StreamEnds& ends, const uint8_t* in, size_t inLeft,
                       uint8_t* window, uint64_t* remaining, int* error) {
  for (;;) {
    size_t consumed = inLeft;
    size_t made = size_t(std::min<uint64_t>(*remaining, kCompressionStepSize));
    bool finish = *remaining <= uint64_t(kCompressionStepSize);
    Status status = decoder.Decode(in, &consumed, window, &made, finish);
    in += consumed;
    inLeft -= consumed;
    *remaining -= made;
    if (status == Status::kError) {
      *error = decoder.ErrorCode();
      return StepResult::kFailed;
    }
    if (!ends.Write(window, uint32_t(made))) return StepResult::kFailed;
    if (status == Status::kFinished) {
      if (*remaining == 0) return StepResult::kFinished;
      *error = decoder.ShortOutputError();
      return StepResult::kFailed;
    }
    if (consumed == 0 && made == 0) {
      if (inLeft == 0) return StepResult::kNeedInput;
      // Input left but no room: the data yields more than the header declares.
      *error = decoder.NoProgressError(true);
      return StepResult::kFailed;
    }
  }
}

}  // namespace

int DecompressStream(CompressionStreamFunction readFunc, void* readData, CompressionStreamFunction writeFunc,
                     void* writeData) {
  bool argumentsSet = NIVRA_CHECK(readFunc != nullptr, "readfunc != _null");
  argumentsSet &= NIVRA_CHECK(readData != nullptr, "readdata != _null");
  argumentsSet &= NIVRA_CHECK(writeFunc != nullptr, "writefunc != _null");
  argumentsSet &= NIVRA_CHECK(writeData != nullptr, "writedata != _null");
  if (!argumentsSet) return 0;

  const StreamEnds ends{readFunc, readData, writeFunc, writeData};
  StreamWindows windows;
  if (!windows.in || !windows.out) return 0;

  uint8_t header[kCompressionHeaderSize];
  uint32_t headerLength = 0;
  if (!ReadFully(ends, header, kCompressionHeaderSize, &headerLength)) return 0;
  if (!IsCompressedData(header, headerLength))
    return ends.Write(header, headerLength) && CopyStream(ends, windows.in);

  CompressionDecoder decoder(header);
  if (!decoder.Start(false)) {
    decoder.LogFailure(decoder.ErrorCode());
    return 0;
  }
  uint64_t remaining = decoder.DeclaredSize();
  int error = 0;
  for (;;) {
    uint32_t length = 0;
    if (!ends.Read(windows.in, kCompressionStepSize, &length)) return 0;
    if (length == 0) {
      // The input ended before the decoder did: the payload is truncated.
      error = decoder.NoProgressError(remaining == 0);
      break;
    }
    StepResult result = DecodePiece(decoder, ends, windows.in, length, windows.out, &remaining, &error);
    if (result == StepResult::kFinished) return 1;
    if (result == StepResult::kFailed) break;
  }
  if (error) decoder.LogFailure(error);
  return 0;
}

}  // namespace Nivra
