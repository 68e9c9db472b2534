// The hash archive file format and its free-space management, checked against
// the raw bytes of the file.
#include <cstring>

#include "Common/MemoryBuffer.h"
#include "Common/TextHelpers.h"
#include "Platform/File.h"
#include "Storage/DataStream.h"
#include "Storage/HashArchive.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

uint32_t U32At(const std::string& bytes, size_t at) {
  return GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

HashItem RecordAt(const std::string& file, int32_t slot) {
  return DecodeRecord(reinterpret_cast<const uint8_t*>(file.data()) + kHashHeaderSize + slot * kHashRecordSize, slot);
}

std::string ReadStream(IDataStream* stream) {
  MemoryBuffer buffer;
  EXPECT_TRUE(stream->ReadAll(buffer, 0));
  std::string bytes(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.Size()));
  delete static_cast<DataStream*>(stream);
  return bytes;
}

class HashArchiveTest : public ::testing::Test {
 protected:
  std::string Read(HashArchive& archive, const std::string& name) {
    IDataStream* stream = archive.OpenStream(U(name));
    if (stream == nullptr) return "<missing>";
    return ReadStream(stream);
  }
  bool Write(HashArchive& archive, const std::string& name, const std::string& bytes) {
    return archive.WriteResource(U(name), bytes.data(), int32_t(bytes.size()), Digest{});
  }
  int64_t FileSize() { return int64_t(std::filesystem::file_size(dir.Sys("a.fod"))); }

  TempDir dir;
  StorageContext context;
  String path = dir.Engine("a.fod");
};

TEST_F(HashArchiveTest, CreateClampsTheSlotCountAndWritesNeverUsedRecords) {
  const struct {
    int32_t asked, slots;
  } cases[] = {{10, 64}, {100000, 65536}, {1024, 1024}};
  for (const auto& c : cases) {
    {
      HashArchive archive(context, u"");
      ASSERT_TRUE(archive.Create(path, c.asked));
    }
    std::string file = ReadFile(dir.Sys("a.fod"));
    ASSERT_EQ(file.size(), size_t(40 + 72 * c.slots));
    EXPECT_EQ(U32At(file, 0), 0x00485350u);
    EXPECT_EQ(U32At(file, 4), 1u);
    EXPECT_EQ(U32At(file, 12), 0x00485350u) << "closed cleanly";
    EXPECT_EQ(U32At(file, 36), uint32_t(c.slots));
    for (int32_t slot : {0, 1, c.slots / 2, c.slots - 1}) {
      HashItem item = RecordAt(file, slot);
      EXPECT_EQ(item.magic, kChunkNeverUsedCode);
      EXPECT_EQ(item.chunkOffset, 0u);
      EXPECT_EQ(item.info, Digest{});
    }
  }
}

TEST_F(HashArchiveTest, RecordsAreScrambledWithTheirPositionMask) {
  // The mask of slot 1 (table offset 72 = 0x48): 0x48 + 0xA7 = 0xEF.
  EXPECT_EQ(RecordMask(0), 0xA7);
  EXPECT_EQ(RecordMask(1), uint8_t(0x48 + 0xA7));
  EXPECT_EQ(RecordMask(1000), uint8_t(((72000 & 0xFF) + ((72000 >> 8) & 0xFF) + (72000 >> 16)) + 0xA7));
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
  }
  std::string file = ReadFile(dir.Sys("a.fod"));
  // "NOT\0" XOR the mask of slot 1, byte by byte.
  EXPECT_EQ(uint8_t(file[40 + 72]), uint8_t('N' ^ RecordMask(1)));
  EXPECT_EQ(uint8_t(file[40 + 72 + 4]), RecordMask(1));
}

TEST_F(HashArchiveTest, ItemLayoutChunkAndNameMaskAreAsStored) {
  Digest info{1, 2, 3, 4};
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    ASSERT_TRUE(archive.WriteResource(u"Data/UI/Skin.png", "PIXELS", 6, info));
  }
  std::string file = ReadFile(dir.Sys("a.fod"));
  const uint32_t chunk = 40 + 72 * 64;
  HashItem item;
  int32_t found = -1;
  for (int32_t slot = 0; slot < 64 && found < 0; ++slot)
    if (RecordAt(file, slot).magic == _CHUNK_USE_CODE) found = slot, item = RecordAt(file, slot);
  ASSERT_GE(found, 0);
  const std::u16string name = u"data\\ui\\skin.png";
  EXPECT_EQ(item.chunkOffset, chunk);
  EXPECT_EQ(item.nameOffset, chunk + 16);
  EXPECT_EQ(item.nameBytes, name.size() * 2);
  EXPECT_EQ(item.dataOffset, chunk + 16 + name.size() * 2);
  EXPECT_EQ(item.dataLength, 6u);
  EXPECT_EQ(item.chunkLength, 16 + name.size() * 2 + 6);
  EXPECT_EQ(item.compressed, 0u);
  EXPECT_GE(item.nameMask, 1u);
  EXPECT_LE(item.nameMask, 255u);
  EXPECT_EQ(item.info, info);
  Key128 key = HashArchive::ComputeKey(name.c_str());
  EXPECT_EQ(item.key[0], StringHash(name.c_str()));
  EXPECT_EQ(item.key[1], key.words[1]);
  EXPECT_EQ(item.key[2], StringChecksum(name.c_str()));
  EXPECT_EQ(U32At(file, chunk), _CHUNK_USE_CODE);
  EXPECT_EQ(U32At(file, chunk + 4), item.chunkLength);
  EXPECT_EQ(U32At(file, chunk + 8), 0u);
  EXPECT_EQ(U32At(file, chunk + 12), item.nameBytes);
  for (size_t i = 0; i < name.size(); ++i) {
    EXPECT_EQ(uint8_t(file[chunk + 16 + 2 * i]) ^ item.nameMask, uint8_t(name[i]));
    EXPECT_EQ(uint8_t(file[chunk + 17 + 2 * i]) ^ item.nameMask, 0u);
  }
  EXPECT_EQ(file.substr(item.dataOffset), "PIXELS");
}

TEST_F(HashArchiveTest, NamesAreFoundWhateverTheirCaseAndSeparators) {
  HashArchive archive(context, u"pack");
  ASSERT_TRUE(archive.Create(path, 64));
  ASSERT_TRUE(Write(archive, "Data/UI/Skin.png", "skin"));
  EXPECT_EQ(Read(archive, "data\\ui\\skin.png"), "skin");
  EXPECT_EQ(Read(archive, "DATA/ui/SKIN.PNG"), "skin");
  EXPECT_TRUE(archive.HasResource(u"data/./ui/skin.png"));
  IDataStream* stream = archive.OpenStream(u"data/ui/skin.png");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(N(stream->GetName()), "pack\\data\\ui\\skin.png");
  delete static_cast<DataStream*>(stream);
}

TEST_F(HashArchiveTest, NamesThatCouldNotBeReadBackAreRefused) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  EXPECT_TRUE(Write(archive, std::string(511, 'n'), "x"));
  EXPECT_FALSE(Write(archive, std::string(512, 'n'), "x")) << "1024 name bytes";
  EXPECT_FALSE(Write(archive, "", "x"));
  EXPECT_EQ(archive.Enumerate(nullptr, nullptr, nullptr), 1);
}

TEST_F(HashArchiveTest, RewritingANameKeepsOneItemAndFreesOrCutsTheOldChunk) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  const int64_t empty = 40 + 72 * 64;
  // The new chunk is written beside the old one, which is freed only after
  // the new record: the file holds both until then.
  ASSERT_TRUE(Write(archive, "a", "1111"));
  ASSERT_TRUE(Write(archive, "a", "22"));
  EXPECT_EQ(archive.GetItemCount(), 1);
  EXPECT_EQ(archive.GetFreeChunkCount(), 1);
  EXPECT_EQ(Read(archive, "a"), "22");
  EXPECT_EQ(FileSize(), empty + (16 + 2 + 4) + (16 + 2 + 2));
  // The freed chunk is reused first fit.
  ASSERT_TRUE(Write(archive, "b", "bbbb"));
  EXPECT_EQ(archive.GetFreeChunkCount(), 0);
  EXPECT_EQ(FileSize(), empty + 22 + 20);
  // A replacement stored in free space frees the old chunk, and cuts it off
  // when it was at the end of the file.
  ASSERT_TRUE(Write(archive, "c", "xxxx"));
  ASSERT_TRUE(archive.DeleteResource(u"b"));
  ASSERT_TRUE(Write(archive, "c", "yyyy"));
  EXPECT_EQ(archive.GetItemCount(), 2);
  EXPECT_EQ(archive.GetFreeChunkCount(), 0);
  EXPECT_EQ(FileSize(), empty + 22 + 20);
  EXPECT_EQ(Read(archive, "a"), "22");
  EXPECT_EQ(Read(archive, "c"), "yyyy");
}

TEST_F(HashArchiveTest, DeletingTheOnlyResourceTruncatesTheFile) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  ASSERT_TRUE(Write(archive, "only", Bytes(5000, 1)));
  ASSERT_TRUE(archive.DeleteResource(u"ONLY"));
  EXPECT_EQ(FileSize(), 40 + 72 * 64);
  EXPECT_EQ(archive.GetFreeChunkCount(), 0);
  EXPECT_FALSE(archive.DeleteResource(u"only"));
}

TEST_F(HashArchiveTest, NeighbouringFreeChunksMergeAndAnExactFitReusesThemWithoutGrowing) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  ASSERT_TRUE(Write(archive, "a", std::string(100, 'a')));
  ASSERT_TRUE(Write(archive, "b", std::string(100, 'b')));
  ASSERT_TRUE(Write(archive, "c", std::string(100, 'c')));
  ASSERT_TRUE(Write(archive, "d", std::string(100, 'd')));
  const int64_t full = FileSize();
  // b then c: c grows b's free chunk forwards; then a: the chunk grows backwards.
  ASSERT_TRUE(archive.DeleteResource(u"b"));
  ASSERT_TRUE(archive.DeleteResource(u"c"));
  EXPECT_EQ(archive.GetFreeChunkCount(), 1);
  ASSERT_TRUE(archive.DeleteResource(u"a"));
  EXPECT_EQ(archive.GetFreeChunkCount(), 1);
  EXPECT_EQ(FileSize(), full);
  // Three chunks of 16 + 2 + 100 bytes: a resource of 3 * 118 - 18 bytes fits exactly.
  ASSERT_TRUE(Write(archive, "e", std::string(3 * 118 - 18, 'e')));
  EXPECT_EQ(FileSize(), full);
  EXPECT_EQ(archive.GetFreeChunkCount(), 0);
  EXPECT_EQ(Read(archive, "d"), std::string(100, 'd'));
  EXPECT_EQ(Read(archive, "e"), std::string(3 * 118 - 18, 'e'));
}

TEST_F(HashArchiveTest, AFreeChunkBetweenTwoOthersJoinsBoth) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(Write(archive, name, std::string(50, name[0])));
  ASSERT_TRUE(archive.DeleteResource(u"a"));
  ASSERT_TRUE(archive.DeleteResource(u"c"));
  EXPECT_EQ(archive.GetFreeChunkCount(), 2);
  ASSERT_TRUE(archive.DeleteResource(u"b"));
  EXPECT_EQ(archive.GetFreeChunkCount(), 1);
  archive.Close();
  // The merged state is what the file says too.
  HashArchive reopened(context, u"");
  ASSERT_TRUE(reopened.Open(path, 0, 0, 0));
  EXPECT_EQ(reopened.GetFreeChunkCount(), 1);
  EXPECT_EQ(reopened.GetItemCount(), 1);
  EXPECT_EQ(Read(reopened, "d"), std::string(50, 'd'));
}

TEST_F(HashArchiveTest, ALargerFreeChunkIsSplitFirstFit) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  ASSERT_TRUE(Write(archive, "big", std::string(1000, 'x')));
  ASSERT_TRUE(Write(archive, "tail", "t"));
  const int64_t size = FileSize();
  ASSERT_TRUE(archive.DeleteResource(u"big"));
  ASSERT_TRUE(Write(archive, "s1", std::string(100, '1')));
  ASSERT_TRUE(Write(archive, "s2", std::string(100, '2')));
  EXPECT_EQ(FileSize(), size);
  EXPECT_EQ(archive.GetFreeChunkCount(), 1);
  archive.Close();
  HashArchive reopened(context, u"");
  ASSERT_TRUE(reopened.Open(path, 1, 0, 0));
  EXPECT_EQ(Read(reopened, "s1"), std::string(100, '1'));
  EXPECT_EQ(Read(reopened, "s2"), std::string(100, '2'));
  EXPECT_EQ(Read(reopened, "tail"), "t");
  EXPECT_EQ(reopened.GetFreeChunkCount(), 1);
}

TEST_F(HashArchiveTest, AFullTableRefusesFurtherWrites) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(Write(archive, "r" + std::to_string(i), "x")) << i;
  EXPECT_FALSE(Write(archive, "one-more", "x"));
  EXPECT_EQ(archive.GetItemCount(), 64);
  EXPECT_TRUE(Write(archive, "r5", "y")) << "a replacement of the same size reuses the freed chunk";
  EXPECT_EQ(Read(archive, "r5"), "y");
  // A larger replacement has no slot to go to: it fails and the old bytes stay.
  EXPECT_FALSE(Write(archive, "r6", "larger"));
  EXPECT_EQ(Read(archive, "r6"), "x");
  // The last chunk is cut off the file when deleted, which frees its slot.
  EXPECT_TRUE(Write(archive, "r63", "larger"));
  EXPECT_EQ(Read(archive, "r63"), "larger");
  EXPECT_EQ(archive.GetItemCount(), 64);
  // Next to a free chunk the old chunk merges into it, which frees its slot too.
  ASSERT_TRUE(archive.DeleteResource(u"r10"));
  EXPECT_TRUE(Write(archive, "r11", "longer"));
  EXPECT_EQ(Read(archive, "r11"), "longer");
  EXPECT_EQ(Read(archive, "r12"), "x");
  EXPECT_EQ(archive.GetItemCount(), 63);
}

TEST_F(HashArchiveTest, ReopeningGivesBackEveryResourceVersionAndOrder) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    archive.SetVersion(42);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(Write(archive, "dir/r" + std::to_string(i), Bytes(100 + i, i)));
  }
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 0, 0, 0));
  EXPECT_EQ(archive.GetVersion(), 42);
  EXPECT_TRUE(archive.WasClosedCleanly());
  std::vector<std::string> names;
  archive.Enumerate([](Text name, void* c, void*) { static_cast<std::vector<std::string>*>(c)->push_back(N(name)); },
                    &names, nullptr);
  ASSERT_EQ(names.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(names[i], "dir\\r" + std::to_string(i));
    EXPECT_EQ(Read(archive, names[i]), Bytes(100 + i, i));
  }
  EXPECT_FALSE(Write(archive, "x", "read-only")) << "opened without writing";
}

TEST_F(HashArchiveTest, PasswordScramblesTheFirstHalfOfEachEightByteUnit) {
  const std::string data = Bytes(64, 3);
  context.SetPassword(u"secret");
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    ASSERT_TRUE(Write(archive, "s", data));
    EXPECT_EQ(Read(archive, "s"), data);
  }
  std::string file = ReadFile(dir.Sys("a.fod"));
  std::string stored = file.substr(file.size() - data.size());
  ScrambleKey key = MakeScrambleKey(u"secret");
  for (size_t i = 0; i < data.size(); ++i) {
    uint8_t expected = uint8_t(data[i]);
    if (i % 8 < 4) expected ^= uint8_t(key.words[(i / 8) % 4] >> (8 * (i % 8)));
    EXPECT_EQ(uint8_t(stored[i]), expected) << i;
  }
  // A sub-range read unscrambles by its own offset.
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 0, 0, 0));
  IDataStream* stream = archive.OpenStream(u"s");
  char part[10];
  ASSERT_TRUE(stream->Read(part, 10, 13));
  EXPECT_EQ(std::string(part, 10), data.substr(13, 10));
  delete static_cast<DataStream*>(stream);
  // Without the password the stored bytes come back as they are.
  context.SetPassword(u"");
  EXPECT_EQ(Read(archive, "s"), stored);
}

TEST_F(HashArchiveTest, KeyDerivationUsesTheTableAndTheDigest) {
  // "ab": bytes alternate T['a'] ^ 'a' and T['b'] ^ 'b'.
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) {
    char16_t ch = i % 2 ? u'b' : u'a';
    bytes[i] = kScrambleTable[ch & 0x7F] ^ uint8_t(ch);
  }
  Digest digest = DigestOnce(bytes, 16);
  ScrambleKey key = MakeScrambleKey(u"ab");
  EXPECT_TRUE(key.active);
  EXPECT_EQ(key.words[0], digest.w0);
  EXPECT_EQ(key.words[3], digest.w3);
  EXPECT_FALSE(MakeScrambleKey(u"").active);
}

TEST_F(HashArchiveTest, AnUncleanCloseVerifiesNamesAndDeletesMismatches) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    ASSERT_TRUE(Write(archive, "good", "g"));
    ASSERT_TRUE(Write(archive, "bad", "b"));
  }
  // Clear the close mark and damage the stored name of "bad".
  std::string file = ReadFile(dir.Sys("a.fod"));
  std::memset(&file[12], 0, 24);
  for (int32_t slot = 0; slot < 64; ++slot) {
    HashItem item = RecordAt(file, slot);
    if (item.magic == _CHUNK_USE_CODE && item.dataLength == 1 && file[item.dataOffset] == 'b')
      file[item.nameOffset] ^= 0x01;  // "bad" now reads "cad"
  }
  WriteFile(dir.Sys("a.fod"), file);
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 1, 0, 0));
  EXPECT_FALSE(archive.WasClosedCleanly());
  EXPECT_TRUE(archive.IsVerifyingNames());
  EXPECT_TRUE(archive.HasResource(u"good"));
  EXPECT_FALSE(archive.HasResource(u"bad"));
  EXPECT_EQ(archive.GetItemCount(), 1);
  archive.Close();
  HashArchive again(context, u"");
  ASSERT_TRUE(again.Open(path, 0, 0, 0));
  EXPECT_TRUE(again.WasClosedCleanly());
  EXPECT_EQ(again.GetItemCount(), 1) << "the mismatch was deleted from the file";
}

TEST_F(HashArchiveTest, ATombstoneHidesAnEarlierItemOfTheSameKey) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    ASSERT_TRUE(Write(archive, "hidden", "h"));
    ASSERT_TRUE(Write(archive, "pad", "p"));
  }
  // Write a "DEL" record with a chunk and the key of "hidden" into the last slot.
  std::string file = ReadFile(dir.Sys("a.fod"));
  HashItem tomb;
  tomb.magic = kChunkDeletedCode;
  tomb.chunkOffset = uint32_t(file.size());
  tomb.chunkLength = 16;
  Key128 key = HashArchive::ComputeKey(u"hidden");
  tomb.key[0] = key.words[0];
  tomb.key[1] = key.words[1];
  tomb.key[2] = key.words[2];
  uint8_t record[72];
  EncodeRecord(tomb, 63, record);
  file.replace(40 + 63 * 72, 72, reinterpret_cast<char*>(record), 72);
  file.append(16, '\0');
  WriteFile(dir.Sys("a.fod"), file);
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 0, 0, 0));
  EXPECT_FALSE(archive.HasResource(u"hidden"));
  EXPECT_TRUE(archive.HasResource(u"pad"));
}

TEST_F(HashArchiveTest, DamagedHeadersFailWithTheirLogLines) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
  }
  const std::string good = ReadFile(dir.Sys("a.fod"));
  const std::string p = dir.Sys("a.fod");
  auto withU32 = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
    return bytes;
  };
  const struct {
    std::string bytes;
    std::string line;
  } cases[] = {
      {good.substr(0, 5), "[RM] Can't read file token: " + p},
      {withU32(0, 0x12345678), "[RM] Magic error: " + p + " 0x12345678 0x1"},
      {withU32(4, 2), "[RM] Magic error: " + p + " 0x485350 0x2"},
      {good.substr(0, 10), "[RM] Read version failed: " + p},
      {good.substr(0, 30), "[RM] Read reserved failed: " + p},
      {withU32(36, 63), "[RM] Max file item count error: " + p + " 0x3f"},
      {withU32(36, 65537), "[RM] Max file item count error: " + p + " 0x10001"},
      {good.substr(0, 40 + 72 * 10), "[RM] Read file items failed: " + p},
  };
  for (const auto& c : cases) {
    WriteFile(p, c.bytes);
    LogCapture log;
    HashArchive archive(context, u"");
    EXPECT_FALSE(archive.Open(path, 0, 0, 0)) << c.line;
    EXPECT_TRUE(log.Has(c.line)) << c.line << " / got " << (log.Lines().empty() ? "" : log.Lines()[0]);
  }
  LogCapture log;
  HashArchive archive(context, u"");
  EXPECT_FALSE(archive.Open(dir.Engine("missing.fod"), 0, 0, 0));
  EXPECT_TRUE(log.Has("[RM] Open archive file failed: " + dir.Sys("missing.fod")));
}

TEST_F(HashArchiveTest, AWritableOpenClearsTheMarkUntilClose) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    EXPECT_EQ(U32At(ReadFile(dir.Sys("a.fod")), 12), 0u);
  }
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 1, 0, 0));
  EXPECT_EQ(U32At(ReadFile(dir.Sys("a.fod")), 12), 0u);
  archive.SetVersion(7);
  archive.Close();
  const std::string file = ReadFile(dir.Sys("a.fod"));
  EXPECT_EQ(U32At(file, 12), 0x00485350u);
  EXPECT_EQ(U32At(file, 8), 7u);
}

// A write that failed may leave the file saying something else than memory
// (a record half written, a chunk memory already counts as free): the
// archive takes no more writes, and keeps the cleared mark so the next open
// checks every name.
TEST_F(HashArchiveTest, AfterAFailedWriteTheArchiveTakesNoMoreWritesUntilReopened) {
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Create(path, 64));
  ASSERT_TRUE(Write(archive, "kept", "old"));
  SetWriteFault(2, true);  // the data of the next write fails, torn
  EXPECT_FALSE(Write(archive, "kept", "new bytes"));
  ClearWriteFault();
  EXPECT_FALSE(Write(archive, "other", "x"));
  EXPECT_FALSE(archive.DeleteResource(u"kept"));
  EXPECT_EQ(Read(archive, "kept"), "old");
  archive.Close();
  EXPECT_EQ(U32At(ReadFile(dir.Sys("a.fod")), 12), 0u);
  ASSERT_TRUE(archive.Open(path, 1, 0, 0));
  EXPECT_TRUE(archive.IsVerifyingNames());
  EXPECT_EQ(Read(archive, "kept"), "old");
  EXPECT_TRUE(Write(archive, "other", "x"));
}

TEST_F(HashArchiveTest, RecordsPointingOutsideTheFileReadNothing) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    ASSERT_TRUE(Write(archive, "r", "data"));
  }
  std::string file = ReadFile(dir.Sys("a.fod"));
  for (int32_t slot = 0; slot < 64; ++slot) {
    HashItem item = RecordAt(file, slot);
    if (item.magic != _CHUNK_USE_CODE) continue;
    item.dataLength = 0x7FFFFFF0;
    uint8_t record[72];
    EncodeRecord(item, slot, record);
    file.replace(40 + slot * 72, 72, reinterpret_cast<char*>(record), 72);
  }
  WriteFile(dir.Sys("a.fod"), file);
  LogCapture log;
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 0, 0, 0));
  EXPECT_FALSE(archive.HasResource(u"r")) << "reported, never listed as valid";
  EXPECT_EQ(archive.OpenStream(u"r"), nullptr);
  EXPECT_EQ(archive.GetDamagedItemCount(), 1);
  EXPECT_TRUE(log.Has("[RM] Damaged item record, offset 0x0"));
}

TEST_F(HashArchiveTest, ADamagedChunkOverTheTableIsNeverReused) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    ASSERT_TRUE(Write(archive, "r", "data"));
    ASSERT_TRUE(Write(archive, "keep", "kept"));
  }
  std::string file = ReadFile(dir.Sys("a.fod"));
  const HashItem first = RecordAt(file, 0);
  HashItem damaged = first;
  damaged.chunkOffset = 40;  // over the record table
  uint8_t record[72];
  EncodeRecord(damaged, 0, record);
  file.replace(40, 72, reinterpret_cast<char*>(record), 72);
  WriteFile(dir.Sys("a.fod"), file);
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 1, 0, 0));
  EXPECT_FALSE(archive.DeleteResource(u"r")) << "a damaged record is not an item";
  EXPECT_EQ(archive.GetFreeChunkCount(), 0);
  ASSERT_TRUE(Write(archive, "new", std::string(60, 'n')));
  archive.Close();
  HashArchive reopened(context, u"");
  ASSERT_TRUE(reopened.Open(path, 0, 0, 0));
  EXPECT_EQ(Read(reopened, "keep"), "kept");
  EXPECT_EQ(Read(reopened, "new"), std::string(60, 'n'));
}

// Geometry: records, chunk headers and the free list must agree before bytes
// are trusted or space is reused. Each case damages a file of three items
// ("a", "b", "c" in slots 0, 1, 2) and checks what the archive then does.
TEST_F(HashArchiveTest, RecordsChunksAndFreeListMustAgree) {
  auto build = [&]() {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(Write(archive, name, std::string(40, name[0])));
  };
  auto setRecord = [&](std::string& file, int32_t slot, const HashItem& item) {
    uint8_t record[72];
    EncodeRecord(item, slot, record);
    file.replace(40 + slot * 72, 72, reinterpret_cast<char*>(record), 72);
  };
  const struct {
    const char* what;
    void (*damage)(std::string& file, HashItem items[3]);
    const char* line;  // the report
    const char* gone;  // the item no longer read
  } cases[] = {
      {"data offset moved inside its chunk",
       [](std::string&, HashItem items[3]) { items[1].dataOffset += 2; },
       "[RM] Damaged item record, offset 0x48", "b"},
      {"data length past its chunk",
       [](std::string&, HashItem items[3]) { items[1].dataLength += 8; },
       "[RM] Damaged item record, offset 0x48", "b"},
      {"chunk header overwritten",
       [](std::string& file, HashItem items[3]) { file[items[1].chunkOffset + 4] ^= 1; },
       "[RM] Item disagrees with its chunk : b", "b"},
      {"record pointing into the middle of chunks",
       [](std::string&, HashItem items[3]) {
         items[1].chunkOffset += 8;
         items[1].nameOffset = items[1].chunkOffset + 16;
         items[1].dataOffset = items[1].nameOffset + items[1].nameBytes;
       },
       "[RM] Item disagrees with its chunk : b", "b"},
  };
  for (const auto& c : cases) {
    build();
    std::string file = ReadFile(dir.Sys("a.fod"));
    HashItem items[3] = {RecordAt(file, 0), RecordAt(file, 1), RecordAt(file, 2)};
    c.damage(file, items);
    for (int32_t slot = 0; slot < 3; ++slot) setRecord(file, slot, items[slot]);
    WriteFile(dir.Sys("a.fod"), file);
    LogCapture log;
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Open(path, 0, 0, 0)) << c.what;
    EXPECT_EQ(Read(archive, c.gone), "<missing>") << c.what;
    EXPECT_TRUE(log.Has(c.line)) << c.what;
    for (const char* name : {"a", "b", "c"}) {
      if (std::string(name) != c.gone) {
        EXPECT_EQ(Read(archive, name), std::string(40, name[0])) << c.what;
      }
    }
  }
}

// A free record whose chunk covers a live item (a damaged file) is taken off
// the free list: a later write must not land on the item.
TEST_F(HashArchiveTest, AFreeChunkOverALiveItemIsNeverReused) {
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create(path, 64));
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(Write(archive, name, std::string(40, name[0])));
  }
  std::string file = ReadFile(dir.Sys("a.fod"));
  const HashItem b = RecordAt(file, 1);
  HashItem free;
  free.chunkOffset = b.chunkOffset;
  free.chunkLength = b.chunkLength;
  uint8_t record[72];
  EncodeRecord(free, 10, record);
  file.replace(40 + 10 * 72, 72, reinterpret_cast<char*>(record), 72);
  WriteFile(dir.Sys("a.fod"), file);
  LogCapture log;
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open(path, 1, 0, 0));
  EXPECT_TRUE(log.Has("[RM] Free chunk overlaps an item, offset 0x2d0"));
  EXPECT_EQ(archive.GetFreeChunkCount(), 0);
  ASSERT_TRUE(Write(archive, "d", std::string(40, 'd'))) << "same size as b: would fit its chunk exactly";
  archive.Close();
  HashArchive reopened(context, u"");
  ASSERT_TRUE(reopened.Open(path, 0, 0, 0));
  for (const char* name : {"a", "b", "c", "d"}) EXPECT_EQ(Read(reopened, name), std::string(40, name[0])) << name;
}

}  // namespace
