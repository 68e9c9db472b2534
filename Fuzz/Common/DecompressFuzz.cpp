// Fuzz targets for DecompressBuffer (NIVRA_FUZZ_BUFFER=1) and DecompressStream
// (NIVRA_FUZZ_BUFFER=0). The input is the whole compressed block; the stream
// reader hands it over in pieces whose sizes come from the input's first byte,
// so that header and payload boundaries land anywhere.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Common/Compression.h"
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"

namespace {

#if !NIVRA_FUZZ_BUFFER
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t position;
  uint32_t piece;
};

int Read(void* state, void* buffer, uint32_t* length) {
  auto* reader = static_cast<Reader*>(state);
  size_t count = reader->size - reader->position;
  if (count > *length) count = *length;
  if (count > reader->piece) count = reader->piece;
  std::memcpy(buffer, reader->data + reader->position, count);
  reader->position += count;
  *length = uint32_t(count);
  return 1;
}

int Write(void* state, void*, uint32_t* length) {
  *static_cast<uint64_t*>(state) += *length;
  return 1;
}
#endif

// Keeps the fuzzer's output readable: the "[NV]" lines are expected.
int DropLine(Nivra::Text, void*, int) { return 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Nivra::gEngineCore->messageSink = DropLine;
  Nivra::gEngineCore->errorSink = DropLine;
#if NIVRA_FUZZ_BUFFER
  Nivra::MemoryBuffer buffer;
  buffer.Assign(data, int32_t(size), 1);
  if (!Nivra::DecompressBuffer(buffer) && (size_t(buffer.Size()) != size || std::memcmp(buffer.Data(), data, size)))
    __builtin_trap();  // a failure must leave the buffer as it was
#else
  if (size == 0) return 0;
  static const uint32_t kPieces[] = {1, 7, 19, 20, 21, 4096, 65535, 65536};
  Reader reader{data + 1, size - 1, 0, kPieces[data[0] % 8]};
  uint64_t written = 0;
  Nivra::DecompressStream(Read, &reader, Write, &written);
#endif
  return 0;
}
