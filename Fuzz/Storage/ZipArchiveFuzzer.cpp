// Loads the input as a ZIP image and reads every entry back.
#include <cstdint>

#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Storage/DataStream.h"
#include "Storage/ZipArchive.h"

using namespace Nivra;

namespace {

int Quiet(Text, void*, int) { return 1; }

void ReadOne(Text name, void* context, void*) {
  auto* archive = static_cast<ZipArchive*>(context);
  IDataStream* stream = archive->OpenStream(name);
  if (stream == nullptr) return;
  MemoryBuffer buffer;
  stream->ReadAll(buffer, 0);
  delete static_cast<DataStream*>(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gEngineCore->messageSink = Quiet;
  gEngineCore->errorSink = Quiet;
  StorageContext context;
  ZipArchive archive(context, u"", size % 3 == 0 ? u"png" : u"");
  archive.LoadImage(data, int64_t(size));
  archive.Enumerate(ReadOne, &archive, nullptr);
  return 0;
}
