#pragma once
// The launcher's handlers on a real desktop: a private X server with the gtk
// backend and the page engine (shared with the page tests), the real script
// engine with `_launcher`, the main window with its chrome and menu row made
// as start-up makes it, pages from cpp-httplib servers, and real input
// through XTEST.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BrowserTestSupport.h"
#include "Launcher/LauncherState.h"
#include "ScriptTestSupport.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace MessagesTest {

// The main window's place on the screen (no window manager moves it).
constexpr int kMainX = 100, kMainY = 80, kMainWidth = 900, kMainHeight = 640;

class LauncherFixture : public NivraTest::ScriptTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the script text, failing the test on a script error.
  void Script(const std::string& code);
  Nivra::WindowHandle Main() const;
  Nivra::FrameWindow* Frame(uint32_t slot) const { return Nivra::FindFrameWindow(slot); }
  Nivra::TitleBarItem* Item(int32_t id) const;
  // Pumps until a quit message is retrieved (it is taken out); false on a time-out.
  bool QuitPosted(int milliseconds = 3000);
  // A real left click at a screen point.
  void Click(int x, int y);
  // A real click in the middle of a skinned window's first user button.
  void ClickUserButton(uint32_t slot);
  bool Logged(const std::string& part) { return TraceHas(part); }

  BrowserTest::PageServer server;
  std::filesystem::path mFolder, mPrevious;
};

// The open message dialog of the gtk backend and its shown button with the label.
void* OpenDialog();
int OpenDialogCount();
// Clicks the dialog's button with real input; false when there is no such button.
bool ClickDialogButton(const char* label);

std::u16string ComboText(Nivra::WindowHandle combo, int index);

}  // namespace MessagesTest
