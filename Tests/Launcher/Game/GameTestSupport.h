#pragma once
// Shared pieces of the game loader tests: the accepted digests of the test
// modules, a game folder that is the current directory (with the loading
// picture in it), a real main window whose message handler forwards to the
// module and records what the module sends, the loader's clock under the
// test's control, and readers of the modules' call logs and of
// /proc/self/maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/String.h"
#include "Platform/Ui/Surface.h"
#include "Platform/Ui/UiTypes.h"
#include "Window/MainWindow.h"

namespace GameTest {

// The module files the build made.
std::string DemoModule();
std::string ModuleNamed(const char* name);  // "nivra_test_module_<name>.so" beside the tests

// The plain MD5 text of a file (as md5sum prints it) and its engine digest
// text (what a game page's "libmd5" gives).
std::string PlainMd5(const std::string& path);
std::u16string EngineDigest(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Lines of the call logs of the demo game and of the test modules.
std::vector<std::string> DemoLog();
std::vector<std::string> TestModuleLog();
bool Contains(const std::vector<std::string>& lines, const std::string& line);
// Whether a file of that path is mapped into this process.
bool Mapped(const std::string& path);

std::u16string U16(const std::string& text);

// What the module sent to the main window.
struct SentInvoke {
  std::u16string name;
  std::vector<std::u16string> texts;
  std::vector<double> numbers;
};
struct SentHall {
  int32_t first = 0, second = 0;
  std::u16string name, text;
};

class GameFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The game folder (the current directory): where "nivra3d.lod" goes.
  std::string Folder() const { return mFolder; }
  std::string LoaderFile() const { return mFolder + "/nivra3d.lod"; }
  // Copies a module file into the folder under that name and gives its path.
  std::string Place(const std::string& module, const std::string& name);

  // configureLoader, the game folder, then createGameWindow over the main window.
  bool CreateGame(int32_t width = 320, int32_t height = 240);
  Nivra::WindowHandle Game() const;
  // Ticks with the loader's clock advanced by elapsed milliseconds each time.
  void Tick(int count = 1, uint32_t elapsed = 20);
  // The game window's pixels now (0xAARRGGBB).
  std::unique_ptr<Nivra::Surface> Pixels();
  static void Advance(uint32_t milliseconds);

  Nivra::MainWindow main;
  std::string mFolder;
  std::string mStartFolder;

 public:
  static std::vector<SentInvoke> invokes;
  static std::vector<SentHall> halls;
};

}  // namespace GameTest
