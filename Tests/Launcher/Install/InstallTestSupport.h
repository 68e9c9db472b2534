#pragma once
// Each test runs with a fresh temporary profile ($HOME, desktop and
// configuration folders inside it) and a fresh current folder, the log
// captured, and the install-related launcher state reset.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Common/Utf8Text.h"
#include "Launcher/LauncherState.h"
#include "Platform/SystemPath.h"
#include "ScriptTestSupport.h"

namespace NivraTest {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The path as the launcher's engine text.
inline Nivra::String EngineText(const fs::path& path) { return Nivra::FromUtf8(path.string()); }
inline std::string Narrow(Nivra::Text text) { return Nivra::ToUtf8(text); }

inline bool IsExecutable(const fs::path& path) { return ::access(path.c_str(), X_OK) == 0; }

class InstallTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    mPrevious = fs::current_path();
    char pattern[] = "/tmp/nivra-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = fs::path(pattern);
    home = root / "home";
    desktop = home / "Desktop";
    work = root / "work";
    fs::create_directories(desktop);
    fs::create_directories(work);
    for (const char* name : {"HOME", "XDG_DESKTOP_DIR", "XDG_CONFIG_HOME", "NIVRA_DRIVES", "[NIVRA-3D]",
                             "[NIVRA-DEBUG]"}) {
      const char* value = std::getenv(name);
      mSavedEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    unsetenv("NIVRA_DRIVES");
    Nivra::ReloadDriveTable();
    fs::current_path(work);
    ResetState();
  }

  void TearDown() override {
    fs::current_path(mPrevious);
    for (const auto& [name, value] : mSavedEnvironment) {
      if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
    }
    Nivra::ReloadDriveTable();
    ResetState();
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
    ScriptTest::TearDown();
  }

  static void ResetState() {
    Nivra::LauncherState& state = Nivra::GetLauncherState();
    state.appName = u"";
    state.title = u"";
    state.useCurrentPath = 0;
    state.shortcutEnabled = 0;
    state.loaderFile = u"";
    state.loaderParams.Clear();
    state.frameUrls.Clear();
    state.quietUrls.Clear();
    state.mcType = Nivra::kMcGameAddress;
    state.gameAddress = u"";
    state.updateRole = Nivra::kUpdateNormal;
    state.updatePath = u"";
    state.hallUrl = u"";
    state.hallArgs = u"";
    state.exitAddress = u"";
    state.kickFunction = u"";
    state.bossHotkey = 0;
    state.bossKeyEnabled = 0;
    state.appAutoStart = 0;
    state.infoServer = Nivra::InfoServerSettings();
    Nivra::LauncherGlobals& globals = Nivra::GetLauncherGlobals();
    globals.startDirectory = u"";
    globals.copyDone = 0;
  }

  fs::path DefaultFolder(const std::string& name) const { return home / "nivra" / name; }
  fs::path Marker(const std::string& name) const { return DefaultFolder(name) / "install.inf"; }
  // The marker's bytes for a folder: UTF-16LE code units, nothing else.
  static std::string MarkerBytes(const std::string& folder) {
    std::u16string wide = Wide(folder);
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  }

  // Files whose name contains ".tmp-" (left-over temporary files) in folder.
  static int TemporaryFiles(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++count;
    return count;
  }

  fs::path root, home, desktop, work;

 private:
  fs::path mPrevious;
  std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnvironment;
};

}  // namespace NivraTest
