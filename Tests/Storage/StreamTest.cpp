// Data streams of every kind through a resource manager.
#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Storage/DataStream.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

class StreamTest : public ::testing::Test {
 protected:
  ResourceManager manager;
  TempDir dir;
};

TEST_F(StreamTest, ReadsOutsideTheStreamFailAndCopyNothing) {
  MemoryBuffer bytes;
  bytes.Assign(Bytes(100, 1).data(), 100, 1);
  IDataStream* mem = manager.CreateMemStream(u"m", bytes, Digest{});
  WriteFile(dir.Sys("f.bin"), Bytes(100, 1));
  IDataArchive* hash = manager.CreateHashArchive(u"", dir.Engine("a.fod"), 64);
  ASSERT_TRUE(hash->WriteResource(u"p", bytes.Data(), 100, Digest{}));
  IDataStream* pack = hash->OpenStream(u"p");
  for (IDataStream* stream : {mem, pack}) {
    char out[10] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    EXPECT_FALSE(stream->Read(out, 10, 95));
    EXPECT_EQ(out[0], 'z');
    EXPECT_TRUE(stream->Read(out, 5, 95));
    EXPECT_EQ(std::string(out, 5), Bytes(100, 1).substr(95));
  }
  manager.ReleaseStream(mem);
  manager.ReleaseStream(pack);
}

TEST_F(StreamTest, ReadAllDecompressesOnlyWhenTheHeaderIsThere) {
  const std::string plain = Bytes(3000, 2);
  MemoryBuffer packed;
  packed.Assign(plain.data(), int32_t(plain.size()), 1);
  ASSERT_TRUE(CompressBuffer(packed, 0));
  IDataStream* compressed = manager.CreateMemStream(u"c", packed, Digest{});
  MemoryBuffer raw;
  raw.Assign(plain.data(), int32_t(plain.size()), 1);
  IDataStream* uncompressed = manager.CreateMemStream(u"u", raw, Digest{});
  EXPECT_TRUE(compressed->IsCompressed());
  EXPECT_FALSE(uncompressed->IsCompressed());
  for (IDataStream* stream : {compressed, uncompressed}) {
    MemoryBuffer out;
    ASSERT_TRUE(stream->ReadAll(out, 1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.Data()), size_t(out.Size())), plain);
  }
  MemoryBuffer out;
  ASSERT_TRUE(compressed->ReadAll(out, 0));
  EXPECT_EQ(out.Size(), packed.Size());
  manager.ReleaseStream(compressed);
  manager.ReleaseStream(uncompressed);
}

TEST_F(StreamTest, AMemoryStreamKeepsItsBlockAfterTheItemIsDeleted) {
  IDataArchive* archive = manager.CreateMemoryArchive(u"", u"");
  ASSERT_TRUE(archive->WriteResource(u"item", "shared", 6, Digest{}));
  IDataStream* stream = archive->OpenStream(u"item");
  ASSERT_TRUE(archive->DeleteResource(u"item"));
  char out[6];
  ASSERT_TRUE(stream->Read(out, 6, 0));
  EXPECT_EQ(std::string(out, 6), "shared");
  EXPECT_NE(stream->GetBuffer(), nullptr);
  manager.ReleaseStream(stream);
}

TEST_F(StreamTest, WriteAllAndTheLiveStreamCounter) {
  const int32_t before = manager.GetLiveStreams();
  IDataStream* streams[3];
  for (auto& stream : streams) stream = manager.CreateMemStreamSized(u"S", 4, Digest{});
  EXPECT_EQ(manager.GetLiveStreams(), before + 3);
  EXPECT_EQ(N(streams[0]->GetName()), "s") << "names are lower-cased";
  MemoryBuffer data;
  data.Assign("hello world", 11, 1);
  ASSERT_TRUE(streams[0]->WriteAll(data, 0));
  EXPECT_EQ(streams[0]->GetSize(), 11) << "a memory stream takes the buffer's size";
  MemoryBuffer back;
  ASSERT_TRUE(streams[0]->ReadAll(back, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back.Data()), 11), "hello world");
  for (auto& stream : streams) EXPECT_TRUE(manager.ReleaseStream(stream));
  EXPECT_EQ(manager.GetLiveStreams(), before);
}

TEST_F(StreamTest, ReleasingAStreamSomeoneElseHoldsKeepsItAlive) {
  IDataStream* stream = manager.CreateMemStreamSized(u"s", 4, Digest{});
  IDataStream* other = manager.AddRefStream(stream);
  EXPECT_FALSE(manager.ReleaseStream(stream));
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(manager.GetLiveStreams(), 1);
  EXPECT_TRUE(manager.ReleaseStream(other));
  EXPECT_EQ(manager.GetLiveStreams(), 0);
  EXPECT_EQ(manager.AddRefStream(nullptr), nullptr);
}

TEST_F(StreamTest, DiskStreamsReadAndWriteTheirFile) {
  WriteFile(dir.Sys("d/f.bin"), "0123456789");
  IDataArchive* disk = manager.CreateDiskArchive(u"", dir.Engine("d"));
  ASSERT_NE(disk, nullptr);
  IDataStream* stream = disk->OpenStream(u"F.BIN");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetSize(), 10);
  EXPECT_TRUE(stream->Write("ab", 2, 3));
  char out[4];
  ASSERT_TRUE(stream->Read(out, 4, 2));
  EXPECT_EQ(std::string(out, 4), "2ab5");
  EXPECT_EQ(stream->GetBuffer(), nullptr);
  manager.ReleaseStream(stream);
  EXPECT_EQ(ReadFile(dir.Sys("d/f.bin")), "012ab56789");
}

}  // namespace
