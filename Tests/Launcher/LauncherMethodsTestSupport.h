#pragma once
// A real script manager with `_launcher` registered, run in a folder of skin
// pictures; every window, menu entry and main-window setting is reset between
// tests.
#include "Launcher/FrameButtonClicks.h"
#include "Launcher/LauncherState.h"
#include "Launcher/LauncherWindows.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "ScriptTestSupport.h"
#include "SkinTestSupport.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"
#include "Window/WebWindow.h"

namespace NivraTest {

class LauncherMethodsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    mFolder.SetUpFolder();
    using Nivra::SkinTest::WritePicture;
    for (const char* name : {"up.png", "hover.png", "down.png", "bg.png", "logo.png", "blur.png", "l.png", "m.png",
                             "r.png"})
      WritePicture(name, 20, 10, 0xFF336699);
    Nivra::LauncherState& state = Nivra::GetLauncherState();
    state.windowFlags = 0x71;
    state.abortRequested = 0;
    state.infoServer = Nivra::InfoServerSettings();
    state.imWindow = Nivra::ImWindowSettings();
    Nivra::RegisterLauncherScripting(manager.get());
    manager->Startup();
  }
  void TearDown() override {
    Nivra::LauncherState& pages = Nivra::GetLauncherState();
    pages.pageList.destroyPages();
    pages.mcType = Nivra::kMcGameAddress;
    pages.mainPageAddress = u"";
    for (uint32_t id = 0; id < 7; ++id) Nivra::DestroyFrameWindow(id);
    Nivra::FrameWindowHooks& hooks = Nivra::GetFrameWindowHooks();
    hooks = Nivra::FrameWindowHooks();
    Nivra::LauncherState& state = Nivra::GetLauncherState();
    for (int32_t i = 0; i < state.menuDefinitions.Length(); ++i) delete state.menuDefinitions[i];
    state.menuDefinitions.Clear();
    Nivra::MainWindow& main = Nivra::GetLauncherMainWindow();
    if (main.hwnd) Nivra::DestroyWindow(main.hwnd);
    main.hwnd = nullptr;
    main.FreeChrome();
    Nivra::SetMainMinSize(&main, 0, 0);
    Nivra::SetMenuBarMargins(&main, 0, 0, 0, 0);
    Nivra::SkinTest::Drain();
    ScriptTest::TearDown();
    mFolder.TearDownFolder();
  }

  struct Folder : Nivra::SkinTest::FolderFixture {
    void TestBody() override {}
    void SetUpFolder() { SetUp(); }
    void TearDownFolder() { TearDown(); }
    const std::filesystem::path& Path() const { return mFolder; }
  } mFolder;
};

}  // namespace NivraTest
