// Loads the input as a manifest in both forms: through LoadText (text, or the
// packed form when it starts with "FOC1") and through LoadBinary.
#include <cstdint>

#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Common/TextReader.h"
#include "Storage/ResourceManifest.h"

using namespace Nivra;

namespace {
int Quiet(Text, void*, int) { return 1; }
void Touch(Text, int32_t, int32_t, const Digest&, Text, void*, void*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gEngineCore->messageSink = Quiet;
  gEngineCore->errorSink = Quiet;
  if (size > 0x100000) return 0;
  ResourceManifest manifest;
  TextReader reader;
  reader.Buffer().Assign(data, int32_t(size), 1);
  manifest.LoadText(reader);
  manifest.EnumerateEntries(Touch, nullptr, nullptr);
  MemoryBuffer packed;
  packed.Assign(data, int32_t(size), 1);
  manifest.LoadBinary(packed);
  manifest.EnumerateEntries(Touch, nullptr, nullptr);
  return 0;
}
