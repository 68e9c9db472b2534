// The resource manager: registration, routing, search paths, the file-system
// fallback, load failures and the leak report, and the preload-pack merge.
#include <unistd.h>

#include <new>

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Common/TextReader.h"
#include "Platform/Directories.h"
#include "Storage/DataStream.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

using namespace Nivra;
using namespace StorageTest;

namespace {

std::string Load(ResourceManager& manager, const std::string& name) {
  MemoryBuffer buffer;
  if (!manager.LoadResource(U(name), buffer, 1)) return "<failed>";
  return std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()));
}

// Runs the test body inside the temporary folder (the fallback uses the current directory).
class InFolder {
 public:
  explicit InFolder(const TempDir& dir) : mPrevious(GetCurrentDirectory()) { SetCurrentDirectory(U(dir.Path())); }
  ~InFolder() { SetCurrentDirectory(mPrevious); }

 private:
  String mPrevious;
};

class ResourceManagerTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(ResourceManagerTest, RegistersItselfAndReportsLeaks) {
  {
    LogCapture log;
    ResourceManager* manager = GetResourceManager();
    EXPECT_EQ(gEngineCore->resourceManager, manager);
    EXPECT_EQ(GetResourceManager(), manager);
    EXPECT_TRUE(log.Has("[KL] ResourceManager Created"));
    delete manager;
    EXPECT_EQ(gEngineCore->resourceManager, nullptr);
    EXPECT_TRUE(log.Has("[RD] Congratulations! No data stream leaks!"));
  }
  // A stream still alive when the manager goes: the manager lives in storage
  // of the test's own, so the stream can still be destroyed afterwards.
  alignas(ResourceManager) unsigned char storage[sizeof(ResourceManager)];
  auto* manager = new (storage) ResourceManager();
  IDataStream* leaked = manager->CreateMemStreamSized(u"leak", 1, Digest{});
  LogCapture log;
  manager->~ResourceManager();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{std::string(76, '-'), "[RD] Caution! DataStream leaks : 1",
                                                    std::string(76, '-')}));
  delete static_cast<DataStream*>(leaked);
}

TEST_F(ResourceManagerTest, WithoutArchivesTheCurrentDirectoryAnswers) {
  InFolder inside(dir);
  ResourceManager manager;
  WriteFile(dir.Sys("a.txt"), "fs");
  EXPECT_TRUE(manager.HasResource(u"a.txt"));
  EXPECT_FALSE(manager.HasResource(u"b.txt"));
  EXPECT_EQ(Load(manager, "a.txt"), "fs");
  ASSERT_TRUE(manager.WriteResource(u"new\\b.txt", "nb", 2, Digest{}));
  EXPECT_EQ(ReadFile(dir.Sys("new/b.txt")), "nb");
  EXPECT_TRUE(manager.CopyResource(u"a.txt", u"c.txt"));
  EXPECT_TRUE(manager.SameResource(u"a.txt", u"c.txt"));
  EXPECT_TRUE(manager.DeleteResource(u"c.txt"));
}

// Names reach the disk lower-cased; files and folders whose real names have
// capitals are still found, through full paths (nothing mounted) and below a
// mounted disk archive, and a new file goes into the existing folder.
TEST_F(ResourceManagerTest, FilesWithCapitalsAreFoundWhateverTheCaseAsked) {
  WriteFile(dir.Sys("Game Data/UI/Logo.PNG"), "logo");
  const std::string full = dir.Path() + "/Game Data/UI/Logo.PNG";
  {
    ResourceManager manager;
    EXPECT_EQ(Load(manager, full), "logo") << "the full path as it is";
    EXPECT_TRUE(manager.HasResource(U(dir.Path() + "\\GAME DATA\\ui\\logo.png")));
    int32_t length = 0;
    EXPECT_TRUE(manager.GetInfo(U(full), &length, nullptr));
    EXPECT_EQ(length, 4);
    ASSERT_TRUE(manager.WriteResource(U(dir.Path() + "/Game Data/UI/New.txt"), "n", 1, Digest{}));
    EXPECT_EQ(ReadFile(dir.Sys("Game Data/UI/new.txt")), "n") << "into the existing folders";
    EXPECT_TRUE(manager.DeleteResource(U(dir.Path() + "/game data/ui/new.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.Sys("Game Data/UI/new.txt")));
    EXPECT_FALSE(manager.HasResource(U(dir.Path() + "/Game Data/UI/Other.png")));
  }
  ResourceManager manager;
  ASSERT_NE(manager.OpenDiskArchive(u"", U(dir.Path())), nullptr);
  EXPECT_EQ(Load(manager, "game data/ui/logo.png"), "logo");
  EXPECT_EQ(Load(manager, "Game Data\\UI\\LOGO.png"), "logo");
}

// A move stores the resource under its new name before deleting the old one:
// a failed write (here a name no archive or folder can hold) keeps it.
TEST_F(ResourceManagerTest, AMoveThatCannotWriteKeepsTheResource) {
  InFolder inside(dir);
  ResourceManager manager;
  IDataArchive* hash = manager.CreateHashArchive(u"", dir.Engine("h.fod"), 64);
  ASSERT_NE(hash, nullptr);
  ASSERT_TRUE(manager.WriteResource(u"keep.txt", "kept", 4, Digest{}));
  LogCapture quiet;
  EXPECT_FALSE(manager.MoveResource(u"keep.txt", U(std::string(600, 'n'))));
  EXPECT_EQ(Load(manager, "keep.txt"), "kept");
  EXPECT_TRUE(manager.MoveResource(u"keep.txt", u"KEEP.TXT")) << "the same resource";
  EXPECT_EQ(Load(manager, "keep.txt"), "kept");
  EXPECT_TRUE(manager.MoveResource(u"keep.txt", u"moved.txt"));
  EXPECT_EQ(Load(manager, "moved.txt"), "kept");
  EXPECT_FALSE(hash->HasResource(u"keep.txt"));
}

TEST_F(ResourceManagerTest, ExtensionRoutingComesBeforeTheMountOrder) {
  InFolder inside(dir);
  ResourceManager manager;
  IDataArchive* png = manager.CreateMemoryArchive(u"", u"png");
  IDataArchive* info = manager.CreateMemoryArchive(u"", u"info");
  IDataArchive* plain = manager.CreateMemoryArchive(u"", u"");
  ASSERT_TRUE(png->WriteResource(u"ui\\logo.png", "from png", 8, Digest{}));
  ASSERT_TRUE(plain->WriteResource(u"ui\\logo.png", "from plain", 10, Digest{}));
  ASSERT_TRUE(plain->WriteResource(u"x.info", "plain info", 10, Digest{}));
  EXPECT_EQ(Load(manager, "UI/Logo.png"), "from png");
  EXPECT_FALSE(manager.HasResource(u"x.info")) << "an .info miss is not searched further";
  ASSERT_TRUE(manager.WriteResource(u"new.png", "n", 1, Digest{}));
  EXPECT_TRUE(png->HasResource(u"new.png"));
  EXPECT_FALSE(plain->HasResource(u"new.png"));
  (void)info;
}

TEST_F(ResourceManagerTest, MountedPathsAreSearchedLastMountedFirst) {
  InFolder inside(dir);
  ResourceManager manager;
  IDataArchive* first = manager.CreateMemoryArchive(u"", u"");
  IDataArchive* second = manager.CreateMemoryArchive(u"", u"");
  IDataArchive* withPath = manager.CreateMemoryArchive(u"data", u"");
  ASSERT_TRUE(first->WriteResource(u"r", "first", 5, Digest{}));
  ASSERT_TRUE(second->WriteResource(u"r", "second", 6, Digest{}));
  EXPECT_EQ(Load(manager, "r"), "second");
  ASSERT_TRUE(withPath->WriteResource(u"r", "path", 4, Digest{}));
  EXPECT_EQ(Load(manager, "r"), "path") << "archives with a mount path come first";
  // A hash archive is skipped by loose writes.
  IDataArchive* hash = manager.CreateHashArchive(u"", dir.Engine("h.fod"), 64);
  ASSERT_NE(hash, nullptr);
  ASSERT_TRUE(manager.WriteLoose(u"loose", "l", 1, Digest{}));
  EXPECT_FALSE(hash->HasResource(u"loose"));
  EXPECT_TRUE(withPath->HasResource(u"loose"));
  ASSERT_TRUE(manager.WriteResource(u"w", "w", 1, Digest{}));
  EXPECT_TRUE(withPath->HasResource(u"w"));
}

TEST_F(ResourceManagerTest, SearchPathsFindBareNames) {
  InFolder inside(dir);
  ResourceManager manager;
  manager.AddSearchPath(u"Data/");
  manager.AddSearchPath(u"Data/");
  manager.RemoveSearchPath(u"data");
  ASSERT_EQ(manager.GetSearchPathCount(), 1);
  EXPECT_EQ(N(manager.GetSearchPath(0)), "data");
  EXPECT_EQ(N(manager.GetSearchPath(5)), "");
  IDataArchive* mounted = manager.CreateMemoryArchive(u"data", u"");
  ASSERT_TRUE(mounted->WriteResource(u"skin.png", "skin", 4, Digest{}));
  IDataArchive* root = manager.CreateMemoryArchive(u"", u"");
  ASSERT_TRUE(root->WriteResource(u"data\\only-root.txt", "root", 4, Digest{}));
  EXPECT_EQ(Load(manager, "skin.png"), "skin") << "found as data\\skin.png in the archive mounted at data";
  EXPECT_EQ(Load(manager, "only-root.txt"), "root") << "found as data\\only-root.txt in the archive without path";
  manager.ClearSearchPaths();
  EXPECT_EQ(Load(manager, "only-root.txt"), "<failed>");
}

TEST_F(ResourceManagerTest, FailedLoadsLogTheLoadStack) {
  InFolder inside(dir);
  ResourceManager manager;
  manager.CreateMemoryArchive(u"", u"");
  manager.PushLoadStack(u"first.lua");
  manager.PushLoadStack(u"second.lua");
  LogCapture log;
  EXPECT_EQ(Load(manager, "missing.lua"), "<failed>");
  EXPECT_TRUE(log.Has("[RM] Load resource failed : missing.lua"));
  EXPECT_TRUE(log.Has("[RM] Load Stack : [0] first.lua"));
  EXPECT_TRUE(log.Has("[RM] +----------- [1] second.lua"));
  EXPECT_EQ(manager.GetFailedLoads(), 2);
  manager.ResetFailedLoads();
  EXPECT_EQ(manager.GetFailedLoads(), 2) << "not reset while the stack holds names";
  manager.PopLoadStack();
  manager.PopLoadStack();
  manager.PopLoadStack();
  manager.ResetFailedLoads();
  EXPECT_EQ(manager.GetFailedLoads(), 0);
}

TEST_F(ResourceManagerTest, LoadTextFallsBackToTheInfoResource) {
  InFolder inside(dir);
  ResourceManager manager;
  IDataArchive* archive = manager.CreateMemoryArchive(u"", u"");
  ASSERT_TRUE(archive->WriteResource(u"script.lua", "print(1)", 8, Digest{}));
  ASSERT_TRUE(archive->WriteResource(u"pic.png.info", "info", 4, Digest{}));
  TextReader reader;
  MemoryBuffer fallback;
  ASSERT_TRUE(manager.LoadText(u"script.lua", reader, fallback, 0));
  String line;
  reader.ReadLine(line);
  EXPECT_EQ(N(line), "print(1)");
  TextReader other;
  ASSERT_TRUE(manager.LoadText(u"pic.png", other, fallback, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(fallback.Data()), 4), "info");
  LogCapture log;
  EXPECT_FALSE(manager.LoadText(u"none.txt", other, fallback, 0));
  EXPECT_TRUE(log.Has("[RM] Load resource failed : none.txt"));
  EXPECT_FALSE(log.HasPrefix("[RM] Load resource failed : none.txt.info"));
}

TEST_F(ResourceManagerTest, LoadTextHonoursItsModeAndNamesWhatItLoaded) {
  InFolder inside(dir);
  ResourceManager manager;
  IDataArchive* archive = manager.CreateHashArchive(u"data", dir.Engine("t.fod"), 64);
  MemoryBuffer packed;
  ASSERT_TRUE(packed.Assign("hello", 5, 1));
  ASSERT_TRUE(CompressBuffer(packed, 0));
  ASSERT_TRUE(archive->WriteResource(u"t.txt", packed.Data(), packed.Size(), Digest{}));
  ASSERT_TRUE(archive->WriteResource(u"pic.png.info", "info", 4, Digest{}));
  // mode is the decompress flag: 0 hands the stored bytes over as they are.
  const struct {
    int32_t mode;
    bool compressed;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    TextReader reader;
    MemoryBuffer fallback;
    String fallbackName(u"stale");
    ASSERT_TRUE(manager.LoadText(u"t.txt", reader, fallback, c.mode, &fallbackName));
    const MemoryBuffer& text = reader.Buffer();
    EXPECT_EQ(IsCompressedData(text.Data(), text.Size()) != 0, c.compressed) << "mode " << c.mode;
    EXPECT_EQ(N(reader.FileName()), "data\\t.txt");
    EXPECT_TRUE(fallbackName.IsEmpty()) << "no fallback was used";
    if (!c.compressed) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(text.Data()), size_t(text.Size())), "hello");
    }
  }
  TextReader reader;
  MemoryBuffer fallback;
  String fallbackName;
  ASSERT_TRUE(manager.LoadText(u"pic.png", reader, fallback, 1, &fallbackName));
  EXPECT_EQ(N(fallbackName), "data\\pic.png") << "the .info resource's name without its extension";
  MemoryBuffer buffer;
  String bufferName;
  ASSERT_TRUE(manager.LoadResource(u"t.txt", buffer, 1, &bufferName));
  EXPECT_EQ(N(bufferName), "data\\t.txt");
}

TEST_F(ResourceManagerTest, CopyAndMoveArchives) {
  InFolder inside(dir);
  ResourceManager manager;
  IDataArchive* mem = manager.CreateMemoryArchive(u"", u"");
  ASSERT_TRUE(mem->WriteResource(u"a\\x", "xx", 2, Digest{9, 0, 0, 0}));
  IDataArchive* hash = manager.CreateHashArchive(u"", dir.Engine("h.fod"), 64);
  ASSERT_TRUE(manager.CopyArchive(mem, hash));
  Digest info;
  ASSERT_TRUE(hash->GetInfo(u"a\\x", nullptr, &info));
  EXPECT_EQ(info.w0, 9u);
  IDataArchive* disk = manager.CreateDiskArchive(u"", dir.Engine("out"));
  ASSERT_TRUE(manager.MoveArchive(hash, disk));
  EXPECT_EQ(ReadFile(dir.Sys("out/a/x")), "xx");
  EXPECT_FALSE(hash->HasResource(u"a\\x"));
  EXPECT_EQ(manager.GetArchiveCount(), 3);
  EXPECT_EQ(manager.FindArchive(u""), nullptr);
  IDataArchive* ref = hash;
  EXPECT_TRUE(manager.CloseArchive(ref));
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(manager.GetArchiveCount(), 2);
}

TEST_F(ResourceManagerTest, APreloadPackMergesIntoTheInstalledArchive) {
  {
    ResourceManager manager;
    IDataArchive* pack = manager.CreateHashArchive(u"", dir.Engine("pack.fod"), 64);
    IDataArchive* installed = manager.CreateHashArchive(u"", dir.Engine("installed.fod"), 64);
    MemoryBuffer packed;
    packed.Assign("new both", 8, 1);
    ASSERT_TRUE(CompressBuffer(packed, 0));
    ASSERT_TRUE(pack->WriteResource(u"both", packed.Data(), packed.Size(), Digest{2, 0, 0, 0}));
    ASSERT_TRUE(pack->WriteResource(u"pack-only", "p", 1, Digest{3, 0, 0, 0}));
    ASSERT_TRUE(installed->WriteResource(u"both", "old both", 8, Digest{1, 0, 0, 0}));
    ASSERT_TRUE(installed->WriteResource(u"installed-only", "i", 1, Digest{}));
  }
  ResourceManager* manager = GetResourceManager();
  IDataArchive* pack = manager->OpenHashArchive(u"", dir.Engine("pack.fod"), 0, 0, 0);
  IDataArchive* installed = manager->OpenHashArchive(u"install", dir.Engine("installed.fod"), 1, 0, 0);
  ASSERT_NE(pack, nullptr);
  ASSERT_NE(installed, nullptr);
  struct Merge {
    ResourceManager* manager;
    IDataArchive* from;
    IDataArchive* to;
  } merge{manager, pack, installed};
  pack->Enumerate(
      [](Text name, void* context, void*) {
        Merge& m = *static_cast<Merge*>(context);
        IDataStream* stream = m.from->OpenStream(name);
        MemoryBuffer bytes;
        ASSERT_TRUE(stream->ReadAll(bytes, 1));
        ASSERT_TRUE(m.to->WriteResource(name, bytes.Data(), bytes.Size(), stream->GetInfo()));
        m.manager->ReleaseStream(stream);
      },
      &merge, nullptr);
  manager->CloseArchive(pack);
  manager->CloseArchive(installed);
  delete manager;
  ResourceManager check;
  IDataArchive* result = check.OpenHashArchive(u"", dir.Engine("installed.fod"), 0, 0, 0);
  ASSERT_NE(result, nullptr);
  MemoryBuffer bytes;
  IDataStream* stream = result->OpenStream(u"both");
  ASSERT_TRUE(stream->ReadAll(bytes, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.Data()), size_t(bytes.Size())), "new both");
  EXPECT_EQ(stream->GetInfo().w0, 2u);
  check.ReleaseStream(stream);
  EXPECT_TRUE(result->HasResource(u"pack-only"));
  EXPECT_TRUE(result->HasResource(u"installed-only"));
}

}  // namespace
