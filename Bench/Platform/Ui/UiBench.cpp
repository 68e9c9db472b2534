// Message round trips, message throughput, and repainting a launcher-sized
// layered window (background, ten image buttons, two labels, a progress bar).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Platform/Ui/Graphics.h"
#include "Platform/Ui/MessageQueue.h"
#include "Platform/Ui/Window.h"

namespace Nivra {
namespace {

LResult CountingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  static LResult counter = 0;
  if (message == WM_USER) return ++counter;
  return DefWindowProc(window, message, wParam, lParam);
}

WindowHandle BenchWindow(uint32_t exStyle, int32_t width, int32_t height) {
  WindowClass windowClass;
  windowClass.name = u"UiBenchWindow";
  windowClass.procedure = CountingProcedure;
  RegisterClass(windowClass);
  return CreateWindowEx(exStyle, u"UiBenchWindow", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, 0,
                        nullptr);
}

void BM_SendMessageRoundTrip(benchmark::State& state) {
  WindowHandle window = BenchWindow(0, 10, 10);
  for (auto _ : state) benchmark::DoNotOptimize(SendMessage(window, WM_USER, 1, 2));
  DestroyWindow(window);
}
BENCHMARK(BM_SendMessageRoundTrip);

void BM_PostAndDispatchMillion(benchmark::State& state) {
  WindowHandle window = BenchWindow(0, 10, 10);
  DispatchPendingMessages();
  const int32_t count = 1000000;
  for (auto _ : state) {
    for (int32_t i = 0; i < count; ++i) PostMessage(window, WM_USER, WParam(i), 0);
    Message message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  }
  state.SetItemsProcessed(state.iterations() * count);
  DestroyWindow(window);
}
BENCHMARK(BM_PostAndDispatchMillion)->Unit(benchmark::kMillisecond);

std::unique_ptr<Image> Picture(int32_t width, int32_t height, Color color) {
  Surface surface(width, height);
  surface.Fill(color);
  DeviceContext dc(&surface, {0, 0}, {0, 0, width, height});
  FillRectangle(&dc, {width / 4, height / 4, width * 3 / 4, height * 3 / 4}, 0x80FFFFFF);
  return std::unique_ptr<Image>(Image::FromSurface(surface));
}

// One full repaint as the skinned launcher window does it in layered mode.
void BM_LayeredLauncherRepaint(benchmark::State& state) {
  const int32_t width = 1022, height = 610;
  WindowHandle window = BenchWindow(WS_EX_LAYERED, width, height);
  auto background = Picture(width, height, 0xF0203040);
  std::vector<std::unique_ptr<Image>> buttons;
  for (int i = 0; i < 10; ++i) buttons.push_back(Picture(96, 32, OpaqueColor(0x3366CC + i)));
  auto done = Picture(288, 16, OpaqueColor(0x33CC33));
  auto rest = Picture(288, 16, OpaqueColor(0x555555));
  Font labelFont(u"黑体", 16);
  Font barFont(u"黑体", -12);
  float progress = 0.42f;
  for (auto _ : state) {
    DeviceContext* windowDc = GetWindowDC(window);
    DeviceContext* memory = CreateCompatibleDC(windowDc);
    Bitmap* bitmap = CreateCompatibleBitmap(windowDc, width, height);
    Bitmap* old = SelectBitmap(memory, bitmap);
    DrawImage(memory, background.get(), {0, 0, width, height});
    for (int i = 0; i < 10; ++i) {
      int32_t x = 20 + (i % 5) * 110, y = 450 + (i / 5) * 50;
      DrawImage(memory, buttons[size_t(i)].get(), {x, y, x + 96, y + 32});
    }
    SelectFont(memory, &labelFont);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, 0xFFFFFF);
    Rect label1{20, 20, 500, 60}, label2{20, 70, 500, 110};
    DrawText(memory, u"当前服务器：一区 风云再起", -1, &label1, DT_LEFT | DT_WORDBREAK);
    DrawText(memory, u"Version 1.0.42 - ready", -1, &label2, DT_CENTER | DT_WORDBREAK);
    // Progress bar: composed off-screen, then copied.
    DeviceContext* barDc = CreateCompatibleDC(memory);
    Bitmap* barBitmap = CreateCompatibleBitmap(memory, 288, 16);
    Bitmap* barOld = SelectBitmap(barDc, barBitmap);
    int32_t filled = int32_t(288 * progress);
    DrawImagePart(barDc, done.get(), 0, 0, {0, 0, filled, 16});
    DrawImagePart(barDc, rest.get(), filled, 0, {filled, 0, 288, 16});
    DrawTextIn(barDc, u" 42%", {0, 0, 288, 16}, DT_CENTER, barFont, OpaqueColor(0xFFFFFF));
    BitBlt(memory, 700, 560, 288, 16, barDc, 0, 0);
    SelectBitmap(barDc, barOld);
    DeleteBitmap(barBitmap);
    DeleteDC(barDc);
    Point origin{0, 0};
    Size size{width, height};
    BlendFunction blend;
    UpdateLayeredWindow(window, windowDc, &origin, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    SelectBitmap(memory, old);
    DeleteBitmap(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
  }
  DestroyWindow(window);
}
BENCHMARK(BM_LayeredLauncherRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Nivra
