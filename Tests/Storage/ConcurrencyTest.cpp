// Several threads read through one resource manager while another writes into
// the same hash archive; every read gives a whole, correct resource.
#include <atomic>
#include <thread>

#include "Common/MemoryBuffer.h"
#include "SelfCheckingPayload.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

std::string Name(int index) { return "shared\\r" + std::to_string(index); }

TEST(ConcurrencyTest, ReadersAndAWriterShareOneManager) {
  TempDir dir;
  ResourceManager manager;
  manager.SetPassword(u"threads");
  IDataArchive* archive = manager.CreateHashArchive(u"", dir.Engine("c.fod"), 256);
  ASSERT_NE(archive, nullptr);
  constexpr int kNames = 40;
  for (int i = 0; i < kNames; ++i) {
    const std::string data = MakePayload(Name(i), 0, 100 + i * 37);
    ASSERT_TRUE(manager.WriteResource(U(Name(i)), data.data(), int32_t(data.size()), Digest{}));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t]() {
      for (int i = t; !stop; i = (i + 7) % kNames) {
        MemoryBuffer buffer;
        if (!manager.LoadResource(U(Name(i)), buffer, 0)) {
          ++bad;
          continue;
        }
        std::string bytes(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()));
        if (!IsPayloadOf(bytes, Name(i))) ++bad;
        ++reads;
      }
    });
  }
  std::thread writer([&]() {
    for (uint32_t generation = 1; generation < 400; ++generation) {
      const int i = int(generation % kNames);
      const std::string data = MakePayload(Name(i), generation, 50 + (generation * 131) % 5000);
      if (!manager.WriteResource(U(Name(i)), data.data(), int32_t(data.size()), Digest{})) ++bad;
    }
    stop = true;
  });
  writer.join();
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(bad, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(manager.GetLiveStreams(), 0);
}

}  // namespace
