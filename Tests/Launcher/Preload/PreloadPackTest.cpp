// Installing preload packs through the script method, with packs and
// installed archives made by the operator tool (make_pack.py, run at build
// time): a pack of thousands of resources merged into an installed archive,
// the names a pack folder may take, failed openings, and an install
// interrupted at every one of its writes.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Common/Digest.h"
#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "InstallTestSupport.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/File.h"
#include "Storage/IDataStream.h"
#include "Storage/ResourceManager.h"

namespace NivraTest {
namespace {

using namespace Nivra;

const fs::path kFixture = NIVRA_PRELOAD_FIXTURE;

struct Resource {
  std::string bytes;
  Digest info;
  bool operator==(const Resource& other) const { return bytes == other.bytes && info == other.info; }
};
using Contents = std::map<std::string, Resource>;

// An archive's resources as the tool made them: the content, with its
// digest as info. Names are canonical ("\" between folders).
Contents Expected(const std::string& archive) {
  Contents contents;
  std::ifstream list(kFixture / "contents.txt");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string which, name, source;
    std::getline(fields, which, '\t');
    std::getline(fields, name, '\t');
    std::getline(fields, source, '\t');
    if (which != archive) continue;
    std::replace(name.begin(), name.end(), '/', '\\');
    std::string bytes = ReadBytes(kFixture / source);
    contents[name] = Resource{bytes, DigestStart(bytes.data(), bytes.size())};
  }
  return contents;
}

// Every resource the archive file lists, as stored, with its info; *opened
// says whether it opened at all.
Contents Listed(const fs::path& file, bool* opened = nullptr) {
  ResourceManager manager;
  IDataArchive* archive = manager.OpenHashArchive(u"", EngineText(file), 0, 0, 0);
  if (opened) *opened = archive != nullptr;
  Contents contents;
  if (archive == nullptr) return contents;
  std::vector<std::string> names;
  archive->Enumerate([](Text name, void* c, void*) { static_cast<std::vector<std::string>*>(c)->push_back(Narrow(name)); },
                     &names, nullptr);
  for (const std::string& name : names) {
    IDataStream* stream = archive->OpenStream(FromUtf8(name));
    MemoryBuffer buffer;
    Resource& resource = contents[name];
    if (stream == nullptr || !stream->ReadAll(buffer, 0)) resource.bytes = "<unreadable>";
    else resource.bytes.assign(reinterpret_cast<const char*>(buffer.Data()), size_t(buffer.Size()));
    if (stream) resource.info = stream->GetInfo();
    manager.ReleaseStream(stream);
  }
  return contents;
}

class PreloadPackTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    RegisterLauncherScripting(manager.get());
    manager->Startup();
    GetLauncherState().appName = u"vurn";
    folder = DefaultFolder("vurn");
  }

  // A pack folder "vurn" in the current folder with the loader module, the
  // two data files and the given archive; the install folder holds older
  // files and the installed archive, when given.
  void Prepare(const std::string& packArchive, const std::string& installedArchive) {
    const fs::path pack = work / "vurn";
    WriteBytes(pack / "nivra3d.lod", "new module");
    WriteBytes(pack / "vurn.fob", "new fob");
    WriteBytes(pack / "vurn.foc", "new foc");
    fs::copy_file(kFixture / packArchive, pack / "vurn.fod");
    WriteBytes(folder / "nivra3d.lod", "old module");
    WriteBytes(folder / "vurn.fob", "old fob");
    if (!installedArchive.empty()) fs::copy_file(kFixture / installedArchive, folder / "vurn.fod");
  }

  bool Install(const std::string& packFolder) {
    return Bool("return _launcher:installPreloadPack('" + packFolder + "')");
  }

  bool OpenedAnArchive() { return TraceHas("[RM] Open hash archive"); }

  fs::path folder;
};

TEST_F(PreloadPackTest, APackOfThousandsIsMergedOverTheInstalledArchive) {
  Prepare("pack.fod", "installed.fod");
  const Contents pack = Expected("pack");
  ASSERT_GE(pack.size(), 2000u);
  Contents expected = Expected("installed");
  for (const auto& [name, resource] : pack) expected[name] = resource;  // the pack's bytes and info win

  EXPECT_TRUE(Install("vurn"));
  EXPECT_EQ(ReadBytes(folder / "nivra3d.lod"), "new module");
  EXPECT_TRUE(IsExecutable(folder / "nivra3d.lod"));
  EXPECT_EQ(ReadBytes(folder / "vurn.fob"), "new fob");
  EXPECT_EQ(ReadBytes(folder / "vurn.foc"), "new foc");
  const Contents found = Listed(folder / "vurn.fod");
  EXPECT_EQ(found.size(), expected.size());
  int wrong = 0;
  for (const auto& [name, resource] : expected) {
    auto it = found.find(name);
    if (it == found.end() || !(it->second == resource)) {
      if (++wrong <= 5) ADD_FAILURE() << name << (it == found.end() ? " missing" : " differs");
    }
  }
  EXPECT_EQ(wrong, 0);
  // The pack is only read, nothing is left behind, and the manager made for
  // the merge is gone.
  EXPECT_TRUE(ReadBytes(work / "vurn" / "vurn.fod") == ReadBytes(kFixture / "pack.fod"));
  EXPECT_EQ(TemporaryFiles(folder), 0);
  EXPECT_EQ(gEngineCore->resourceManager, nullptr);
  // The operator tool finds the result whole and closed cleanly.
  const std::string info = "\"" NIVRA_TOOL_PATH "\" archive info \"" + (folder / "vurn.fod").string() + "\"";
  FILE* tool = popen(info.c_str(), "r");
  ASSERT_NE(tool, nullptr);
  char text[512] = {};
  std::string report(text, fread(text, 1, sizeof text - 1, tool));
  EXPECT_EQ(pclose(tool), 0) << report;
  EXPECT_NE(report.find("closed cleanly: yes"), std::string::npos) << report;
  EXPECT_NE(report.find("items: " + std::to_string(expected.size())), std::string::npos) << report;
}

TEST_F(PreloadPackTest, APackArchiveNewToTheInstallFolderIsCopiedWholeWithoutOpeningIt) {
  Prepare("small.fod", "");
  EXPECT_TRUE(Install("vurn"));
  EXPECT_TRUE(ReadBytes(folder / "vurn.fod") == ReadBytes(kFixture / "small.fod"));
  EXPECT_EQ(ReadBytes(folder / "nivra3d.lod"), "new module");
  EXPECT_FALSE(OpenedAnArchive());
}

// The pack folder stands on both sides of the data files' names: a folder
// with a folder part names none, even when such a file exists, and nothing
// is written outside the install folder.
TEST_F(PreloadPackTest, APackFolderWithAFolderPartNamesNoDataFile) {
  const struct {
    std::string packFolder;
    fs::path dataFile;  // the file "P/P.fod" names (made to exist)
    fs::path outside;   // where "F/P.fod" would have written
  } cases[] = {
      {"packs/vurn", work / "packs/vurn/packs/vurn.fod", folder / "packs/vurn.fod"},
      {"../outside", root / "outside.fod", home / "nivra/outside.fod"},
      {(work / "vurn").string(), work / "vurn" / (work / "vurn.fod").relative_path(), folder / (work / "vurn.fod").relative_path()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packFolder);
    fs::remove_all(folder);
    fs::create_directories(c.dataFile.parent_path());
    fs::copy_file(kFixture / "small.fod", c.dataFile, fs::copy_options::overwrite_existing);
    WriteBytes(work / c.packFolder / "nivra3d.lod", "module of " + c.packFolder);
    TraceLines().clear();
    EXPECT_TRUE(Install(c.packFolder));
    // The loader module's name does not depend on the pack's name.
    EXPECT_EQ(ReadBytes(folder / "nivra3d.lod"), "module of " + c.packFolder);
    EXPECT_FALSE(fs::exists(c.outside));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_FALSE(OpenedAnArchive());
  }
  // A folder without pack files installs nothing and still succeeds.
  fs::remove_all(folder);
  fs::create_directories(work / "empty");
  EXPECT_TRUE(Install("empty"));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(PreloadPackTest, OnlyAFailedArchiveOpeningFailsAndThenNothingIsMerged) {
  // The installed archive is not one: false, and it is left as it was. The
  // files before the merge are installed.
  Prepare("small.fod", "");
  WriteBytes(folder / "vurn.fod", "not an archive");
  EXPECT_FALSE(Install("vurn"));
  EXPECT_EQ(ReadBytes(folder / "vurn.fod"), "not an archive");
  EXPECT_EQ(ReadBytes(folder / "nivra3d.lod"), "new module");
  EXPECT_EQ(gEngineCore->resourceManager, nullptr);

  // The pack's archive is not one.
  fs::copy_file(kFixture / "installed.fod", folder / "vurn.fod", fs::copy_options::overwrite_existing);
  WriteBytes(work / "vurn" / "vurn.fod", "not an archive either");
  EXPECT_FALSE(Install("vurn"));
  EXPECT_TRUE(ReadBytes(folder / "vurn.fod") == ReadBytes(kFixture / "installed.fod"));

  // Run from the install folder's parent, the pack is the install folder
  // itself: nothing to merge, and its archive stays whole.
  fs::copy_file(kFixture / "small.fod", work / "vurn" / "vurn.fod", fs::copy_options::overwrite_existing);
  fs::current_path(home / "nivra");
  EXPECT_TRUE(Install("vurn"));
  EXPECT_TRUE(Listed(folder / "vurn.fod") == Expected("installed"));
}

// A resource manager that was alive before the install is still alive after
// it, with its own archives; the merge's archives are closed.
TEST_F(PreloadPackTest, AResourceManagerAliveBeforeKeepsItsArchives) {
  Prepare("small.fod", "installed.fod");
  ResourceManager existing;
  ASSERT_NE(existing.CreateMemoryArchive(u"ui", u""), nullptr);
  EXPECT_TRUE(Install("vurn"));
  EXPECT_EQ(gEngineCore->resourceManager, &existing);
  EXPECT_EQ(existing.GetArchiveCount(), 1);
  EXPECT_EQ(Listed(folder / "vurn.fod").count("data\\01\\res00001.bin"), 1u);
}

// Interrupted at every write of the install (module, data files, merge,
// close), with the failing write changing nothing or only its first half:
// each installed resource then reads back with its old content and info or
// with the pack's, each resource new to it is there whole or not at all, and
// every file the install replaces is the old one or the new one.
TEST_F(PreloadPackTest, InterruptedAtEveryWriteEveryResourceIsOldOrNew) {
  const Contents before = Expected("installed");
  const Contents pack = Expected("small");
  Prepare("small.fod", "installed.fod");
  SetWriteFault(0);
  ASSERT_TRUE(Install("vurn"));
  const int64_t total = GetWriteCount();
  ClearWriteFault();
  ASSERT_GT(total, int64_t(pack.size()) * 3);

  for (bool tear : {false, true}) {
    for (int64_t failAt = 1; failAt <= total; ++failAt) {
      SCOPED_TRACE((tear ? "torn write " : "failed write ") + std::to_string(failAt) + " of " +
                   std::to_string(total));
      fs::remove_all(work / "vurn");
      fs::remove_all(folder);
      Prepare("small.fod", "installed.fod");
      SetWriteFault(failAt, tear);
      Install("vurn");
      ClearWriteFault();

      for (const char* file : {"nivra3d.lod", "vurn.fob"}) {
        const std::string bytes = ReadBytes(folder / file);
        EXPECT_TRUE(bytes == std::string("old ") + (file[0] == 'n' ? "module" : "fob") ||
                    bytes == std::string("new ") + (file[0] == 'n' ? "module" : "fob"))
            << file << ": " << bytes;
      }
      EXPECT_EQ(TemporaryFiles(folder), 0);
      bool opened = false;
      const Contents found = Listed(folder / "vurn.fod", &opened);
      ASSERT_TRUE(opened);
      for (const auto& [name, old] : before) {
        auto it = found.find(name);
        auto fresh = pack.find(name);
        ASSERT_TRUE(it != found.end()) << name << " is gone";
        EXPECT_TRUE(it->second == old || (fresh != pack.end() && it->second == fresh->second)) << name;
      }
      for (const auto& [name, resource] : found) {
        if (before.count(name)) continue;
        auto fresh = pack.find(name);
        ASSERT_TRUE(fresh != pack.end()) << name << " came from nowhere";
        EXPECT_TRUE(resource == fresh->second) << name;
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace NivraTest
