// The child of the crash-consistency test: writes, rewrites and deletes
// self-checking resources in a hash archive until it is killed.
//   nivra_storage_crash_writer ARCHIVE SEED
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Common/Digest.h"
#include "Platform/Directories.h"
#include "SelfCheckingPayload.h"
#include "Storage/HashArchive.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

using namespace Nivra;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  gEngineCore->messageSink = [](Text, void*, int) { return 1; };
  gEngineCore->errorSink = gEngineCore->messageSink;
  const String path = StorageTest::U(argv[1]);
  uint32_t state = uint32_t(std::strtoul(argv[2], nullptr, 10)) | 1;
  auto next = [&state]() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  ResourceManager manager;
  IDataArchive* archive = IsFile(path) ? manager.OpenHashArchive(u"", path, 1, 0, 0)
                                       : manager.CreateHashArchive(u"", path, 128);
  if (archive == nullptr) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  for (uint32_t generation = next() % 100000;; ++generation) {
    const std::string name = "res\\r" + std::to_string(next() % 60);  // canonical form
    if (next() % 5 == 0) {
      archive->DeleteResource(StorageTest::U(name));
      continue;
    }
    const std::string data = StorageTest::MakePayload(name, generation, 1 + next() % 20000);
    archive->WriteResource(StorageTest::U(name), data.data(), int32_t(data.size()),
                           DigestStart(data.data(), data.size()));
  }
}
