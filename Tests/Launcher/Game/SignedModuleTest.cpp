// The loader's module check on signed modules: with the demo key trusted and
// no accepted digest for the files below, a module signed by a publisher is
// loaded and runs, and one changed after signing is never mapped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "DemoSigning.h"
#include "GameTestSupport.h"
#include "Launcher/Game/GameLoader.h"
#include "Launcher/Game/GameLoaderRecord.h"
#include "Platform/Ui/Window.h"
#include "Shell/ElfSignature.h"

namespace GameTest {
namespace {

using namespace Nivra;

// The shell settings are read once per process, at the first check.
class TrustTheDemoKey : public testing::Environment {
 public:
  void SetUp() override {
    ::setenv("NIVRA_SIGNATURE_TRUST_FILE", NIVRA_DEMO_TRUST_FILE, 1);
    ::setenv("NIVRA_PUBLISHER_NAME_1", NIVRA_DEMO_PUBLISHER, 1);
  }
};
[[maybe_unused]] testing::Environment* const gTrust = testing::AddGlobalTestEnvironment(new TrustTheDemoKey);

class SignedModuleTest : public GameFixture {
 protected:
  // A copy of the module signed anew with the demo key: its bytes, and so
  // its digest, are no accepted digest.
  std::string SignedCopy(const std::string& module, const std::string& name) {
    std::string path = Place(module, name);
    EXPECT_EQ(SignElfFile(path, {NIVRA_DEMO_SIGNING_CERT, NIVRA_DEMO_SIGNING_KEY, ""}, nullptr), "");
    EXPECT_NE(PlainMd5(path), PlainMd5(module));
    return path;
  }

  bool LoadLocal(const std::string& path) {
    configureLoader(U16("local://" + path).c_str(), u"");
    return CreateGame();
  }

  static std::string MarkFile() { return std::getenv("NIVRA_TEST_MARK_FILE"); }
};

TEST_F(SignedModuleTest, ASignedModuleOfAPublisherLoadsAndRuns) {
  std::string module = SignedCopy(DemoModule(), "signed.so");
  ASSERT_TRUE(LoadLocal(module));
  ASSERT_TRUE(isModuleLoaded());
  EXPECT_TRUE(Mapped(module));
  Tick();
  EXPECT_TRUE(GetGameLoader().started());
  unloadAll();
}

TEST_F(SignedModuleTest, AModuleChangedAfterSigningIsNeverMapped) {
  // Signed, the module that no digest accepts is loaded: its constructor runs.
  std::string module = SignedCopy(ModuleNamed("marked_refused"), "marked.so");
  ASSERT_TRUE(LoadLocal(module));
  EXPECT_TRUE(isModuleLoaded());
  EXPECT_EQ(ReadFile(MarkFile()), "2\n");
  DestroyWindow(Game());
  std::filesystem::remove(MarkFile());

  std::string changed = SignedCopy(ModuleNamed("marked_refused"), "changed.so");
  std::string bytes = ReadFile(changed);
  bytes[0x100] = char(bytes[0x100] ^ 0x01);
  WriteFile(changed, bytes);
  ASSERT_TRUE(LoadLocal(changed));
  EXPECT_FALSE(isModuleLoaded());
  EXPECT_FALSE(Mapped(changed));
  EXPECT_FALSE(std::filesystem::exists(MarkFile()));
}

}  // namespace
}  // namespace GameTest
