// Hash archives over two files: a writable primary on top of a read-only
// secondary. The secondary's bytes must never change, and what the pair shows
// must be the same before and after reopening.
#include <algorithm>
#include <cstring>

#include "Common/MemoryBuffer.h"
#include "Storage/DataStream.h"
#include "Storage/HashArchive.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

const char kMissing[] = "<missing>";

std::string Read(HashArchive& archive, const std::string& name) {
  IDataStream* stream = archive.OpenStream(U(name));
  if (stream == nullptr) return kMissing;
  MemoryBuffer buffer;
  EXPECT_TRUE(stream->ReadAll(buffer, 0));
  delete static_cast<DataStream*>(stream);
  return std::string(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.Size()));
}

bool Write(HashArchive& archive, const std::string& name, const std::string& bytes) {
  return archive.WriteResource(U(name), bytes.data(), int32_t(bytes.size()), Digest{});
}

void CollectName(Text name, void* context, void*) {
  static_cast<std::vector<std::string>*>(context)->push_back(N(name));
}

// The slots of the primary whose records carry key with the given magic.
std::vector<int32_t> SlotsOf(const std::string& file, const std::string& name, uint32_t magic) {
  const Key128 key = HashArchive::ComputeKey(U(name));
  const int32_t count = int32_t(GetU32(reinterpret_cast<const uint8_t*>(file.data()) + 36));
  std::vector<int32_t> slots;
  for (int32_t slot = 0; slot < count; ++slot) {
    HashItem item =
        DecodeRecord(reinterpret_cast<const uint8_t*>(file.data()) + kHashHeaderSize + slot * kHashRecordSize, slot);
    if (item.magic == magic && item.key[0] == key.words[0] && item.key[1] == key.words[1] &&
        item.key[2] == key.words[2])
      slots.push_back(slot);
  }
  return slots;
}

class SecondaryArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HashArchive secondary(context, u"");
    ASSERT_TRUE(secondary.Create(secondaryPath, 64));
    for (const char* name : {"only_secondary", "both", "tombstoned", "readded", "shadowed_then_deleted",
                             "readded_then_deleted"})
      ASSERT_TRUE(Write(secondary, name, std::string("S:") + name));
  }
  std::string SecondaryBytes() { return ReadFile(dir.Sys("secondary.fod")); }

  TempDir dir;
  StorageContext context;
  String primaryPath = dir.Engine("primary.fod");
  String secondaryPath = dir.Engine("secondary.fod");
};

// What the pair must show after the edits of OverlayCasesHoldBeforeAndAfterReopening.
const struct {
  const char* name;
  const char* expected;
} kOverlayCases[] = {
    {"only_secondary", "S:only_secondary"},
    {"only_primary", "P:only_primary"},
    {"both", "P:both"},
    {"tombstoned", kMissing},
    {"readded", "P:readded"},
    {"shadowed_then_deleted", kMissing},
    {"readded_then_deleted", kMissing},
    {"never_written", kMissing},
};

TEST_F(SecondaryArchiveTest, OverlayCasesHoldBeforeAndAfterReopening) {
  const std::string secondaryBefore = SecondaryBytes();
  auto check = [&](HashArchive& archive, const char* when) {
    for (const auto& c : kOverlayCases) {
      EXPECT_EQ(Read(archive, c.name), c.expected) << c.name << " " << when;
      EXPECT_EQ(archive.HasResource(U(c.name)), c.expected != kMissing) << c.name << " " << when;
    }
    std::vector<std::string> names;
    EXPECT_EQ(archive.Enumerate(CollectName, &names, nullptr), 4) << when;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"both", "only_primary", "only_secondary", "readded"})) << when;
  };
  {
    HashArchive archive(context, u"");
    ASSERT_TRUE(archive.Create2(primaryPath, secondaryPath, 64, 0, 0));
    ASSERT_TRUE(Write(archive, "only_primary", "P:only_primary"));
    ASSERT_TRUE(Write(archive, "both", "P:both"));
    ASSERT_TRUE(archive.DeleteResource(u"tombstoned"));
    // "pad" takes a slot ahead of the tombstone of "readded"; its chunk is
    // exactly as long as the re-added item's, which then reuses that slot, so
    // the item's record comes before its tombstone in the table.
    const std::string readded = "P:readded";
    const size_t padBytes = 2 * std::strlen("readded") + readded.size() - 2 * std::strlen("pad");
    ASSERT_TRUE(Write(archive, "pad", std::string(padBytes, 'x')));
    ASSERT_TRUE(archive.DeleteResource(u"readded"));
    ASSERT_TRUE(archive.DeleteResource(u"pad"));
    ASSERT_TRUE(Write(archive, "readded", readded));
    ASSERT_TRUE(Write(archive, "shadowed_then_deleted", "P:x"));
    ASSERT_TRUE(archive.DeleteResource(u"shadowed_then_deleted"));
    ASSERT_TRUE(archive.DeleteResource(u"readded_then_deleted"));
    ASSERT_TRUE(Write(archive, "readded_then_deleted", "P:y"));
    ASSERT_TRUE(archive.DeleteResource(u"readded_then_deleted"));
    EXPECT_FALSE(archive.DeleteResource(u"never_written"));
    EXPECT_EQ(archive.GetTombstoneCount(), 4) << "one per hidden secondary name, never more";
    check(archive, "while open");
    EXPECT_EQ(SecondaryBytes(), secondaryBefore);
  }
  const std::string primary = ReadFile(dir.Sys("primary.fod"));
  ASSERT_EQ(SlotsOf(primary, "readded", _CHUNK_USE_CODE).size(), 1u);
  ASSERT_EQ(SlotsOf(primary, "readded", kChunkDeletedCode).size(), 1u);
  EXPECT_LT(SlotsOf(primary, "readded", _CHUNK_USE_CODE)[0], SlotsOf(primary, "readded", kChunkDeletedCode)[0]);

  HashArchive again(context, u"");
  ASSERT_TRUE(again.Open2(primaryPath, secondaryPath, 0, 0, 0, 0));
  EXPECT_TRUE(again.HasSecondary());
  check(again, "after reopening");
  EXPECT_EQ(SecondaryBytes(), secondaryBefore);

  // The primary alone holds only its own items.
  again.Close();
  HashArchive alone(context, u"");
  ASSERT_TRUE(alone.Open(primaryPath, 0, 0, 0));
  EXPECT_EQ(Read(alone, "only_secondary"), kMissing);
  EXPECT_EQ(Read(alone, "both"), "P:both");
  EXPECT_EQ(SecondaryBytes(), secondaryBefore);
}

TEST_F(SecondaryArchiveTest, DamagedNamesOfAnUncleanSecondaryAreForgottenNotWritten) {
  // A secondary left open for writing (cleared close mark) whose name of
  // "both" no longer matches its key: its items are verified before use.
  {
    HashArchive writer(context, u"");
    ASSERT_TRUE(writer.Open(secondaryPath, 1, 0, 0));
    std::filesystem::copy_file(dir.Sys("secondary.fod"), dir.Sys("unclean.fod"));
  }
  std::string unclean = ReadFile(dir.Sys("unclean.fod"));
  const std::vector<int32_t> slots = SlotsOf(unclean, "both", _CHUNK_USE_CODE);
  ASSERT_EQ(slots.size(), 1u);
  HashItem item = DecodeRecord(
      reinterpret_cast<const uint8_t*>(unclean.data()) + kHashHeaderSize + slots[0] * kHashRecordSize, slots[0]);
  unclean[item.nameOffset] ^= 0x01;  // "both" becomes "coth"
  WriteFile(dir.Sys("unclean.fod"), unclean);
  {
    HashArchive primary(context, u"");
    ASSERT_TRUE(primary.Create(primaryPath, 64));
  }
  const std::string secondaryBefore = ReadFile(dir.Sys("unclean.fod"));
  HashArchive archive(context, u"");
  ASSERT_TRUE(archive.Open2(primaryPath, dir.Engine("unclean.fod"), 0, 0, 0, 0));
  EXPECT_FALSE(archive.HasResource(u"both")) << "the damaged name is not trusted";
  EXPECT_TRUE(archive.HasResource(u"tombstoned"));
  EXPECT_EQ(archive.GetTombstoneCount(), 0) << "a damaged secondary item is forgotten, not tombstoned";
  archive.Close();
  EXPECT_EQ(ReadFile(dir.Sys("unclean.fod")), secondaryBefore);
}

TEST_F(SecondaryArchiveTest, TheManagerMountsPairsWithTheirLogLines) {
  const std::string secondaryBefore = SecondaryBytes();
  LogCapture log;
  ResourceManager manager;
  const std::string p = dir.Sys("primary.fod"), s = dir.Sys("secondary.fod");
  IDataArchive* created = manager.CreateHashArchive2(u"data", primaryPath, secondaryPath, 64, 0, 0);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(log.Has("[RM] Create hash archive successful : " + p + ", " + s + ", data"));
  ASSERT_TRUE(manager.WriteResource(u"both", "P", 1, Digest{}));
  MemoryBuffer buffer;
  String streamName;
  ASSERT_TRUE(manager.LoadResource(u"only_secondary", buffer, 0, &streamName));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size())), "S:only_secondary");
  EXPECT_EQ(N(streamName), "data\\only_secondary");
  ASSERT_TRUE(manager.CloseArchive(created));

  IDataArchive* opened = manager.OpenHashArchive2(u"data", primaryPath, secondaryPath, 0, 0, 0, 0);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(log.Has("[RM] Open hash archive successful : " + p + ", " + s + ", data"));
  ASSERT_TRUE(manager.LoadResource(u"both", buffer, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size())), "P");
  ASSERT_TRUE(manager.CloseArchive(opened));

  const std::string missing = dir.Sys("none.fod");
  EXPECT_EQ(manager.OpenHashArchive2(u"data", primaryPath, dir.Engine("none.fod"), 0, 0, 0, 0), nullptr);
  EXPECT_TRUE(log.Has("[RM] Open archive file failed: " + missing));
  EXPECT_TRUE(log.Has("[RM] Open hash archive failed : " + p + ", " + missing + ", data"));
  // The same file as both halves would write into the read-only one.
  EXPECT_EQ(manager.CreateHashArchive2(u"data", secondaryPath, secondaryPath, 64, 0, 0), nullptr);
  EXPECT_TRUE(log.Has("[RM] Create hash archive failed : " + s + ", " + s + ", data"));
  EXPECT_EQ(manager.OpenHashArchive2(u"data", secondaryPath, secondaryPath, 0, 0, 0, 0), nullptr);
  EXPECT_EQ(manager.GetArchiveCount(), 0);
  EXPECT_EQ(SecondaryBytes(), secondaryBefore);
}

}  // namespace
