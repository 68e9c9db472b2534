// Opens the input as a hash archive file, enumerates it and reads every
// resource; then opens it for writing and deletes and writes a resource, so
// the free list works on damaged tables too.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Storage/DataStream.h"
#include "Storage/HashArchive.h"

using namespace Nivra;

namespace {

int Quiet(Text, void*, int) { return 1; }

struct Walk {
  HashArchive* archive;
  int32_t count = 0;
};

void ReadOne(Text name, void* context, void*) {
  Walk& walk = *static_cast<Walk*>(context);
  IDataStream* stream = walk.archive->OpenStream(name);
  if (stream != nullptr) {
    MemoryBuffer buffer;
    stream->ReadAll(buffer, 1);
    delete static_cast<DataStream*>(stream);
  }
  walk.archive->HasResource(name);
  ++walk.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/nivra-fuzz-" + std::to_string(getpid()) + ".fod";
  gEngineCore->messageSink = Quiet;
  gEngineCore->errorSink = Quiet;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  StorageContext context;
  context.SetPassword(size % 2 ? u"pw" : u"");
  static const std::u16string widePath(path.begin(), path.end());
  const String enginePath(widePath.c_str());
  {
    HashArchive archive(context, u"");
    if (archive.Open(enginePath, 0, 0, 0)) {
      Walk walk{&archive};
      archive.Enumerate(ReadOne, &walk, nullptr);
    }
  }
  {
    HashArchive archive(context, u"");
    if (archive.Open(enginePath, 1, 0, 0)) {
      Walk walk{&archive};
      archive.Enumerate(ReadOne, &walk, nullptr);
      archive.DeleteResource(u"res\\r1");
      archive.WriteResource(u"fuzz\\written", data, int32_t(size < 300 ? size : 300), Digest{});
      archive.DeleteResource(u"fuzz\\written");
    }
  }
  return 0;
}
