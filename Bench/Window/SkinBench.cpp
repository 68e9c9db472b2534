// Repaints of the skinned launcher window and of the main window's chrome with
// the demo skin, and one step of the menu row's highlight blink.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"
#include "Window/FrameWindow.h"
#include "Window/MainWindow.h"

namespace {

using namespace Nivra;

void Drain() {
  Message message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
}

// The launcher window of the reference configuration: 1022 x 610, layered,
// background, close and minimise buttons and six user buttons.
void BM_LauncherWindowRepaint(benchmark::State& state) {
  std::filesystem::current_path(NIVRA_DEMO_SKIN_DIR);
  NewFrameWin(0, u"Nivra Online", 449, 235, 1022, 610, kFrameLayered);
  SetFrameBackground(u"bg.png", 0);
  AddFrameButton(0, kCloseButton, nullptr, 791, 0, 61, 41, u"close1.png", u"close2.png", u"close3.png", 0);
  AddFrameButton(0, kMinimizeButton, nullptr, 760, 0, 27, 40, u"min1.png", u"min2.png", u"min3.png", 0);
  const struct {
    int32_t x, y, w, h;
    const char16_t* name[3];
  } buttons[] = {{7, 43, 59, 17, {u"clear1.png", u"clear2.png", u"clear1.png"}},
                 {197, 18, 70, 16, {u"web1.png", u"web2.png", u"web3.png"}},
                 {311, 18, 70, 16, {u"charge1.png", u"charge2.png", u"charge3.png"}},
                 {428, 18, 70, 16, {u"bbs1.png", u"bbs2.png", u"bbs3.png"}},
                 {540, 18, 70, 16, {u"faq1.png", u"faq2.png", u"faq3.png"}},
                 {654, 18, 70, 16, {u"intro1.png", u"intro2.png", u"intro3.png"}}};
  for (const auto& b : buttons)
    AddFrameButton(0, kUserButton, nullptr, b.x, b.y, b.w, b.h, b.name[0], b.name[1], b.name[2], 1);
  FrameWindow* window = FindFrameWindow(0);
  ShowWindow(window->hwnd, SW_SHOW);
  Drain();
  for (auto _ : state) UpdateLayeredFrame(window);
  DestroyFrameWindow(0);
  Drain();
}
BENCHMARK(BM_LauncherWindowRepaint)->Unit(benchmark::kMillisecond);

// The main window of the reference configuration at 1350 x 850: border, title
// strip, five title-bar buttons and five menu-row items.
MainWindow* MakeMainWindow() {
  std::filesystem::current_path(NIVRA_DEMO_SKIN_DIR);
  auto* window = new MainWindow();
  window->borderWidth = 2;
  window->borderColor = 0x806142;
  SetMenuBarMargins(window, 24, 150, 97, 2);
  SetTitleBarIcon(window, u"logo.png");
  SetTitleBarBackground(window, u"bg_top_l.png", u"bg_top_m.png", u"bg_top_r.png");
  AddSystemButton(window, kCommandTray, 255, 4, u"tray01.png", u"tray02.png", u"tray03.png", u"");
  AddSystemButton(window, kCommandMinimise, 255, 3, u"mini01.png", u"mini02.png", u"mini03.png", u"");
  AddSystemButton(window, kCommandMaximise, 254, 2, u"max01.png", u"max02.png", u"max03.png", u"");
  AddSystemButton(window, kCommandRestore, 253, 2, u"restore01.png", u"restore02.png", u"restore03.png", u"");
  AddSystemButton(window, kCommandClose, 255, 1, u"gameclose01.png", u"gameclose02.png", u"gameclose03.png", u"");
  AddMenuItem(window, true, 7, kCommandIm, 255, u"button_im_up.png", u"button_im_hover.png", u"button_im_up.png", u"",
              u"VIP\u4E13\u7EBF", 2, u"blur.png", u"");
  AddMenuItem(window, true, 6, kCommandRefresh, 255, u"button_refresh_up.png", u"button_refresh_hover.png",
              u"button_refresh_up.png", u"", u"\u5237\u65B0", 2, u"blur.png", u"");
  AddMenuItem(window, true, 3, 0, 255, u"button_web_up.png", u"button_web_hover.png", u"button_web_up.png",
              u"http://www.example.com", u"\u5B98\u7F51", 2, u"blur.png", u"");
  AddMenuItem(window, true, 2, 0, 255, u"button_bbs_up.png", u"button_bbs_hover.png", u"button_bbs_up.png",
              u"http://bbs.example.com", u"\u8BBA\u575B", 2, u"blur.png", u"");
  AddMenuItem(window, true, 1, kCommandBossKey, 255, u"BUTTON_BOSS_UP.png", u"BUTTON_BOSS_hover.png",
              u"BUTTON_BOSS_UP.png", u"", u"\u8001\u677F\u952E", 2, u"blur.png", u"");
  CreateMainWindow(window, 285, 115, 1350, 850, u"Nivra Online", 0x71);
  ShowWindow(window->hwnd, SW_SHOW);
  Drain();
  return window;
}

void DestroyMainWindow(MainWindow* window) {
  DestroyWindow(window->hwnd);
  delete window;
  Drain();
}

void BM_MainWindowChromeRepaint(benchmark::State& state) {
  MainWindow* window = MakeMainWindow();
  for (auto _ : state) PaintChrome(window);
  DestroyMainWindow(window);
}
BENCHMARK(BM_MainWindowChromeRepaint)->Unit(benchmark::kMillisecond);

uint32_t gNow = 1;
uint32_t BenchTick() { return gNow; }

// One step that paints: each iteration takes the stamp and, 500 ms later,
// paints the next phase of the chat item.
void BM_HighlightBlinkStep(benchmark::State& state) {
  MainWindow* window = MakeMainWindow();
  window->tickSource = BenchTick;
  StartFlash(window, kCommandIm);
  for (auto _ : state) {
    FlashTick(window);  // takes the stamp
    gNow += 500;
    FlashTick(window);  // paints a phase
  }
  DestroyMainWindow(window);
}
BENCHMARK(BM_HighlightBlinkStep)->Unit(benchmark::kMicrosecond);

}  // namespace
