// The resource manifest: text and packed forms, SaveText, entries and groups.
#include "Common/MemoryBuffer.h"
#include "Common/TextReader.h"
#include "Storage/ResourceManager.h"
#include "Storage/ResourceManifest.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

int LoadText(ResourceManifest& manifest, const std::string& text) {
  TextReader reader;
  reader.Buffer().Assign(text.data(), int32_t(text.size()), 1);
  return manifest.LoadText(reader);
}

struct EntryView {
  int32_t size = 0, offset = 0;
  Digest digest;
  String group;
};

EntryView Get(ResourceManifest& manifest, const char16_t* name) {
  EntryView view;
  EXPECT_TRUE(manifest.GetEntry(name, &view.size, &view.offset, &view.digest, &view.group)) << N(name);
  return view;
}

// Packed form writer for the tests.
class Packed {
 public:
  Packed(uint32_t count, uint32_t version) { U32(0x31434F46); U32(count); U32(version); }
  Packed& Entry(const std::u16string& name, Digest digest, uint32_t size, uint32_t offset, const std::u16string& group) {
    U32(uint32_t(name.size()));
    Chars(name);
    U32(digest.w0); U32(digest.w1); U32(digest.w2); U32(digest.w3);
    U32(size); U32(offset);
    U32(uint32_t(group.size()));
    Chars(group);
    return *this;
  }
  std::string bytes;

 private:
  void U32(uint32_t v) { for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i)); }
  void Chars(const std::u16string& text) { for (char16_t ch : text) { bytes += char(ch & 0xFF); bytes += char(ch >> 8); } }
};

TEST(ManifestTest, RegistersInTheEngineCore) {
  {
    ResourceManifest manifest;
    EXPECT_EQ(gEngineCore->resourceManifest, &manifest);
  }
  EXPECT_EQ(gEngineCore->resourceManifest, nullptr);
}

TEST(ManifestTest, TextLinesGiveNameVersionDirectoriesAndEntries) {
  const std::string digest = "0123456789abcdef0123456789abcdef";
  ResourceManifest manifest;
  LogCapture log;
  ASSERT_TRUE(LoadText(manifest,
                       "Game|$\r\nV2.0|#\r\n*|[]\r\nA.png|" + digest + "|100|\r\nPack|[]\r\nb.dds|" + digest +
                           "|#4096|200|p1\r\nc.dds|" + digest + "|#10|5\r\n"));
  EXPECT_TRUE(log.HasPrefix("[RM] Load manifest(txt) costs "));
  EXPECT_EQ(N(manifest.GetName()), "game");
  EXPECT_EQ(N(manifest.GetVersion()), "2.0");
  EXPECT_EQ(manifest.GetEntryCount(), 3);
  EntryView a = Get(manifest, u"a.png");
  EXPECT_EQ(a.size, 100);
  EXPECT_EQ(a.offset, -1);
  EXPECT_EQ(a.digest, ParseDigest(u"0123456789abcdef0123456789abcdef"));
  EXPECT_EQ(N(a.group), "");
  EntryView b = Get(manifest, u"PACK/B.DDS");
  EXPECT_EQ(b.offset, 4096);
  EXPECT_EQ(b.size, 200);
  EXPECT_EQ(N(b.group), "p1");
  EXPECT_GE(manifest.GetPackSize(), 4296);
  EXPECT_EQ(manifest.GetGroupCount(), 2);
  EXPECT_EQ(N(manifest.GetGroup(0)), "");
  EXPECT_EQ(N(manifest.GetGroup(1)), "p1");
  EXPECT_EQ(N(manifest.GetGroup(2)), "");
  EXPECT_TRUE(manifest.HasGroup(u"p1"));
  EXPECT_FALSE(manifest.HasGroup(u"P1"));
  EXPECT_FALSE(LoadText(manifest, "only|$\r\n")) << "no entries";
}

TEST(ManifestTest, PackedFormWithGroupCarriedOver) {
  Packed packed(3, 7);
  packed.Entry(u"Dir\\One.dds", Digest{1, 2, 3, 4}, 10, 0, u"g1")
      .Entry(u"dir\\two.dds", Digest{}, 20, 10, u"")
      .Entry(u"loose.txt", Digest{}, 5, 0xFFFFFFFF, u"g2");
  ResourceManifest manifest;
  TextReader reader;
  reader.Buffer().Assign(packed.bytes.data(), int32_t(packed.bytes.size()), 1);
  LogCapture log;
  ASSERT_TRUE(manifest.LoadText(reader)) << "the magic sends it to the packed loader";
  EXPECT_TRUE(log.HasPrefix("[RM] Load manifest(bin) costs "));
  EXPECT_EQ(N(manifest.GetVersion()), "7");
  EXPECT_EQ(Get(manifest, u"dir/one.dds").digest, (Digest{1, 2, 3, 4}));
  EXPECT_EQ(N(Get(manifest, u"dir/two.dds").group), "g1");
  EXPECT_EQ(Get(manifest, u"loose.txt").offset, -1);
  EXPECT_EQ(manifest.GetPackSize(), 30);
  // A zero name length and a cut record end the load with failure.
  Packed zero(2, 1);
  zero.Entry(u"a", Digest{}, 1, 0, u"g");
  zero.bytes += std::string(4, '\0');
  MemoryBuffer buffer;
  buffer.Assign(zero.bytes.data(), int32_t(zero.bytes.size()), 1);
  EXPECT_FALSE(manifest.LoadBinary(buffer));
  buffer.Assign(packed.bytes.data(), int32_t(packed.bytes.size()) - 3, 1);
  EXPECT_FALSE(manifest.LoadBinary(buffer));
}

TEST(ManifestTest, SaveTextAndLoadGiveTheSameManifest) {
  TempDir dir;
  ResourceManifest manifest;
  manifest.SetName(u"game");
  manifest.SetVersion(u"v3.1");
  EXPECT_EQ(N(manifest.GetVersion()), "3.1");
  manifest.SetEntry(u"root.txt", 1, -1, Digest{1, 0, 0, 0}, u"");
  manifest.SetEntry(u"pack\\a.dds", 2, 0, Digest{2, 0, 0, 0}, u"p1");
  manifest.SetEntry(u"pack\\b.dds", 3, 2, Digest{3, 0, 0, 0}, u"p2");
  manifest.SetEntry(u"other\\c.png", 4, -1, Digest{0, 0, 0, 4}, u"p1");
  ASSERT_TRUE(manifest.SaveText(dir.Engine("m.txt")));
  const std::string text = ReadFile(dir.Sys("m.txt"));
  EXPECT_EQ(text,
            "game|$\r\nv3.1|#\r\nroot.txt|00000000000000000000000000000001|1|\r\npack|[]\r\n"
            "a.dds|00000000000000000000000000000002|#0|2|p1\r\nb.dds|00000000000000000000000000000003|#2|3|p2\r\n"
            "other|[]\r\nc.png|00000004000000000000000000000000|4|p1\r\n");
  ResourceManifest loaded;
  ASSERT_TRUE(LoadText(loaded, text));
  EXPECT_EQ(N(loaded.GetName()), "game");
  EXPECT_EQ(N(loaded.GetVersion()), "3.1");
  EXPECT_EQ(loaded.GetEntryCount(), 4);
  EXPECT_EQ(loaded.GetGroupCount(), 3);
  EntryView c = Get(loaded, u"other\\c.png");
  EXPECT_EQ(c.digest, (Digest{0, 0, 0, 4}));
  EXPECT_EQ(N(c.group), "p1");
  EXPECT_EQ(Get(loaded, u"pack\\b.dds").offset, 2);
  EXPECT_TRUE(loaded.RemoveEntry(u"PACK/B.DDS"));
  EXPECT_FALSE(loaded.HasEntry(u"pack\\b.dds"));
  loaded.Clear();
  EXPECT_EQ(loaded.GetEntryCount(), 0);
  EXPECT_EQ(loaded.GetPackSize(), 0);
}

TEST(ManifestTest, LoadFromResourceGoesThroughTheResourceManager) {
  ResourceManager* manager = GetResourceManager();
  IDataArchive* archive = manager->CreateMemoryArchive(u"", u"");
  const std::string text = "x.txt|1f|3|g\r\n";
  ASSERT_TRUE(archive->WriteResource(u"game.foc", text.data(), int32_t(text.size()), Digest{}));
  ResourceManifest manifest;
  ASSERT_TRUE(manifest.LoadFromResource(u"game.foc"));
  EXPECT_EQ(Get(manifest, u"x.txt").digest.w0, 0x1Fu);
  delete manager;
}

}  // namespace
