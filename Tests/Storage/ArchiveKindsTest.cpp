// The disk, memory, ZIP and chunk archives, and memory archive images.
#include <zlib.h>

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Platform/Directories.h"
#include "Platform/FileDigest.h"
#include "Storage/DataStream.h"
#include "Storage/DiskArchive.h"
#include "Storage/ZipArchive.h"
#include "Storage/ResourceManager.h"
#include "Storage/ResourceManifest.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

std::vector<std::string> Names(IDataArchive* archive) {
  std::vector<std::string> names;
  archive->Enumerate([](Text name, void* c, void*) { static_cast<std::vector<std::string>*>(c)->push_back(N(name)); },
                     &names, nullptr);
  return names;
}

std::string Read(ResourceManager& manager, IDataArchive* archive, const std::string& name) {
  IDataStream* stream = archive->OpenStream(U(name));
  if (stream == nullptr) return "<missing>";
  MemoryBuffer buffer;
  stream->ReadAll(buffer, 0);
  manager.ReleaseStream(stream);
  return std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()));
}

// ZIP images built by hand: local file headers and an optional central directory mark.
class ZipBuilder {
 public:
  ZipBuilder& Add(const std::string& name, const std::string& data, bool packed, uint32_t crcXor = 0) {
    std::string payload = data;
    if (packed) {
      payload.resize(compressBound(uLong(data.size())) + 16);
      z_stream z{};
      deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
      z.avail_in = uInt(data.size());
      z.next_out = reinterpret_cast<Bytef*>(&payload[0]);
      z.avail_out = uInt(payload.size());
      deflate(&z, Z_FINISH);
      payload.resize(z.total_out);
      deflateEnd(&z);
    }
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))) ^ crcXor;
    U32(0x04034B50); U16(20); U16(0); U16(packed ? 8 : 0); U16(0); U16(0);
    U32(crc); U32(uint32_t(payload.size())); U32(uint32_t(data.size()));
    U16(uint16_t(name.size())); U16(0);
    mImage += name;
    mImage += payload;
    return *this;
  }
  ZipBuilder& Central() {
    U32(0x02014B50);
    mImage.append(42, '\0');
    return *this;
  }
  const std::string& Image() const { return mImage; }

 private:
  void U16(uint16_t v) { mImage += char(v & 0xFF); mImage += char(v >> 8); }
  void U32(uint32_t v) { U16(uint16_t(v)); U16(uint16_t(v >> 16)); }
  std::string mImage;
};

class ArchiveKindsTest : public ::testing::Test {
 protected:
  ResourceManager manager;
  TempDir dir;
};

TEST_F(ArchiveKindsTest, MountPathsAreTrimmedAndDotIsEmpty) {
  EXPECT_EQ(N(manager.CreateMemoryArchive(u" /ui/skin\\ ", u"")->GetPath()), "ui\\skin");
  EXPECT_EQ(N(manager.CreateMemoryArchive(u".", u"")->GetPath()), "");
  IDataArchive* disk = manager.OpenDiskArchive(u".", u"");
  ASSERT_NE(disk, nullptr);
  EXPECT_EQ(N(disk->GetPath()), "");
  EXPECT_EQ(N(static_cast<DiskArchive*>(static_cast<DataArchive*>(disk))->GetDirectory()), N(GetCurrentDirectory()));
}

TEST_F(ArchiveKindsTest, AMemoryArchiveGivesEveryNameItsExtension) {
  IDataArchive* png = manager.CreateMemoryArchive(u"", u"png");
  const struct {
    const char16_t* written;
    const char* stored;
  } cases[] = {{u"ui\\logo", "ui\\logo.png"}, {u"ui\\Other.PNG", "ui\\other.png"}, {u"ui\\logo.jpg", "ui\\logo.jpg.png"}};
  for (const auto& c : cases) ASSERT_TRUE(png->WriteResource(c.written, "x", 1, Digest{}));
  EXPECT_EQ(Names(png), (std::vector<std::string>{"ui\\logo.png", "ui\\other.png", "ui\\logo.jpg.png"}));
  EXPECT_TRUE(png->HasResource(u"UI/LOGO.png"));
  ASSERT_TRUE(png->WriteResource(u"ui\\logo", "yy", 2, Digest{1, 2, 3, 4}));
  int32_t length = 0;
  Digest info;
  ASSERT_TRUE(png->GetInfo(u"ui\\logo.png", &length, &info));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(info, (Digest{1, 2, 3, 4}));
  EXPECT_EQ(Names(png).back(), "ui\\logo.png") << "a rewrite is a new entry at the end";
}

TEST_F(ArchiveKindsTest, PackToBufferAndOpenMemoryArchiveRoundTrip) {
  IDataArchive* source = manager.CreateMemoryArchive(u"", u"");
  MemoryBuffer empty;
  ASSERT_TRUE(source->PackToBuffer(empty));
  EXPECT_EQ(empty.Size(), 0) << "nothing to pack, nothing compressed";
  ASSERT_TRUE(source->WriteResource(u"a\\one", "first", 5, Digest{}));
  ASSERT_TRUE(source->WriteResource(u"two", Bytes(5000, 3).data(), 5000, Digest{}));
  MemoryBuffer image;
  ASSERT_TRUE(source->PackToBuffer(image));
  EXPECT_TRUE(IsCompressedData(image.Data(), image.Size()));
  EXPECT_EQ(uint8_t(image.Data()[15]), 0) << "7z method";
  IDataArchive* copy = manager.OpenMemoryArchive(u"", u"", image.Data(), image.Size());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"a\\one", "two"}));
  EXPECT_EQ(Read(manager, copy, "two"), Bytes(5000, 3));
  // A record whose data runs past the end fails the load.
  ASSERT_TRUE(DecompressBuffer(image));
  LogCapture log;
  EXPECT_EQ(manager.OpenMemoryArchive(u"", u"", image.Data(), image.Size() - 1), nullptr);
  EXPECT_TRUE(log.HasPrefix("[RM] Open memory archive failed : "));
}

TEST_F(ArchiveKindsTest, ZipEntriesLoadStoredAndDeflatedWithTheirCrc) {
  const std::string text = Bytes(4000, 4);
  ZipBuilder zip;
  zip.Add("Dir/Stored.TXT", "stored bytes", false).Add("dir/packed.bin", text, true).Add("folder/", "", false).Central();
  zip.Add("after/central.txt", "never read", false);
  IDataArchive* archive = manager.OpenZipArchiveMemory(u"Zips", u"", zip.Image().data(), int32_t(zip.Image().size()));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->GetType(), kZipArchive);
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"dir\\stored.txt", "dir\\packed.bin"}));
  EXPECT_EQ(Read(manager, archive, "dir/stored.txt"), "stored bytes");
  EXPECT_EQ(Read(manager, archive, "dir/packed.bin"), text);
  Digest info;
  ASSERT_TRUE(archive->GetInfo(u"dir/packed.bin", nullptr, &info));
  EXPECT_EQ(info.w0, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()))));
  EXPECT_EQ(info.w1, 0u);
  MemoryBuffer unused;
  EXPECT_FALSE(archive->PackToBuffer(unused));
}

TEST_F(ArchiveKindsTest, ZipLoadRules) {
  const std::string central = ZipBuilder().Central().Image();
  EXPECT_NE(manager.OpenZipArchiveMemory(u"", u"", central.data(), int32_t(central.size())), nullptr)
      << "a central directory first: no entries";
  EXPECT_EQ(manager.OpenZipArchiveMemory(u"", u"", central.data(), 30), nullptr) << "30 bytes or less";
  // A bad CRC stops the load; entries before it stay in the (failed) archive.
  const std::string bad = ZipBuilder().Add("ok.txt", "fine", false).Add("bad.txt", "oops", false, 1).Image();
  ZipArchive partial(manager.Context(), u"", u"");
  EXPECT_FALSE(partial.LoadImage(bad.data(), int64_t(bad.size())));
  EXPECT_TRUE(partial.HasResource(u"ok.txt"));
  EXPECT_FALSE(partial.HasResource(u"bad.txt"));
  // Only entries with the archive's extension are kept.
  const std::string mixed = ZipBuilder().Add("a.png", "p", false).Add("b.txt", "t", false).Image();
  IDataArchive* png = manager.OpenZipArchiveMemory(u"", u"PNG", mixed.data(), int32_t(mixed.size()));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(Names(png), (std::vector<std::string>{"a.png"}));
  // A name running past the end, and a header that claims far more than deflate can give.
  std::string cut = ZipBuilder().Add("long-name.txt", "x", false).Image();
  cut.resize(34);
  EXPECT_EQ(manager.OpenZipArchiveMemory(u"", u"", cut.data(), int32_t(cut.size())), nullptr);
  std::string bomb = ZipBuilder().Add("b", Bytes(100, 5), true).Image();
  bomb[22] = bomb[23] = bomb[24] = char(0xFF);
  bomb[25] = 0x7F;
  EXPECT_EQ(manager.OpenZipArchiveMemory(u"", u"", bomb.data(), int32_t(bomb.size())), nullptr);
}

TEST_F(ArchiveKindsTest, ZipNamesThatClimbOutAreRefused) {
  const std::string zip = ZipBuilder()
                              .Add("../evil.txt", "e", false)
                              .Add("/abs.txt", "e", false)
                              .Add("c:/drive.txt", "e", false)
                              .Add("a/../../up.txt", "e", false)
                              .Add("good.txt", "g", false)
                              .Image();
  LogCapture log;
  IDataArchive* archive = manager.OpenZipArchiveMemory(u"", u"", zip.data(), int32_t(zip.size()));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"good.txt"}));
  EXPECT_TRUE(log.Has("[RM] Zip entry name refused (leaves its folder) : ../evil.txt"));
  EXPECT_TRUE(log.Has("[RM] Zip entry name refused (leaves its folder) : c:/drive.txt"));
}

TEST_F(ArchiveKindsTest, ZipFromAFile) {
  const std::string zip = ZipBuilder().Add("f.txt", "file", true).Image();
  WriteFile(dir.Sys("z.zip"), zip);
  IDataArchive* archive = manager.OpenZipArchiveFile(u"", u"", dir.Engine("z.zip"));
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(Read(manager, archive, "f.txt"), "file");
  EXPECT_EQ(manager.OpenZipArchiveFile(u"", u"", dir.Engine("none.zip")), nullptr);
}

TEST_F(ArchiveKindsTest, DiskArchivesMapNamesToFiles) {
  IDataArchive* disk = manager.CreateDiskArchive(u"", dir.Engine("Out"));
  ASSERT_NE(disk, nullptr);
  ASSERT_TRUE(disk->WriteResource(u"Sub\\File.TXT", "disk", 4, Digest{}));
  EXPECT_EQ(ReadFile(dir.Sys("Out/sub/file.txt")), "disk");
  int32_t length = 0;
  Digest info;
  ASSERT_TRUE(disk->GetInfo(u"sub/file.txt", &length, &info));
  EXPECT_EQ(length, 4);
  EXPECT_EQ(info, DigestFile(dir.Engine("Out/sub/file.txt")));
  EXPECT_EQ(Names(disk), (std::vector<std::string>{"sub\\file.txt"}));
  EXPECT_TRUE(disk->DeleteResource(u"sub/file.txt"));
  EXPECT_FALSE(disk->HasResource(u"sub/file.txt"));
  EXPECT_EQ(manager.OpenDiskArchive(u"", dir.Engine("missing")), nullptr);
}

TEST_F(ArchiveKindsTest, AChunkArchiveReadsWhatTheManifestLists) {
  WriteFile(dir.Sys("pack.bin"), "HEADERaaaabbbbbb");
  EXPECT_EQ(manager.OpenChunkArchive(u"", dir.Engine("pack.bin"), 0, 0, 0), nullptr) << "no manifest";
  ResourceManifest manifest;
  manifest.SetEntry(u"pack\\a.dds", 4, 0, Digest{7, 0, 0, 0}, u"p1");
  manifest.SetEntry(u"pack\\b.dds", 6, 4, Digest{}, u"p1");
  manifest.SetEntry(u"loose.txt", 3, -1, Digest{}, u"");
  EXPECT_EQ(manager.OpenChunkArchive(u"", dir.Engine("pack.bin"), 1, 6, 0), nullptr) << "writing requested";
  IDataArchive* chunk = manager.OpenChunkArchive(u"", dir.Engine("pack.bin"), 0, 6, 0);
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(Names(chunk), (std::vector<std::string>{"pack\\a.dds", "pack\\b.dds"}));
  EXPECT_EQ(Read(manager, chunk, "pack/a.dds"), "aaaa");
  EXPECT_EQ(Read(manager, chunk, "pack/b.dds"), "bbbbbb");
  Digest info;
  ASSERT_TRUE(chunk->GetInfo(u"pack/a.dds", nullptr, &info));
  EXPECT_EQ(info.w0, 7u);
  EXPECT_FALSE(chunk->WriteResource(u"pack/a.dds", "x", 1, Digest{}));
  EXPECT_FALSE(chunk->DeleteResource(u"pack/a.dds"));
}

}  // namespace
