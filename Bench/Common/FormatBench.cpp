// The engine formatter against glibc's swprintf on a typical log line, and the
// resource-name canonicalisation per name.
#include <benchmark/benchmark.h>

#include <cwchar>

#include "BenchMain.h"
#include "Common/StringFormatter.h"

using namespace Nivra;

static void FormatLogLine(benchmark::State& state) {
  char16_t buffer[kFormatBufferLength];
  for (auto _ : state) {
    FormatBuffer(buffer, kFormatBufferLength, u"[RM] Open disk archive successful : %ls => %ls (%d items, %.2f MB)",
                 u"c:\\games\\nivra\\data\\maps.fod", u"maps", 1234, 56.78);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(FormatLogLine);

static void SwprintfLogLine(benchmark::State& state) {
  wchar_t buffer[kFormatBufferLength];
  for (auto _ : state) {
    swprintf(buffer, kFormatBufferLength, L"[RM] Open disk archive successful : %ls => %ls (%d items, %.2f MB)",
             L"c:\\games\\nivra\\data\\maps.fod", L"maps", 1234, 56.78);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(SwprintfLogLine);

static void FormatIntegersOnly(benchmark::State& state) {
  char16_t buffer[256];
  for (auto _ : state) {
    FormatBuffer(buffer, 256, u"%.4d/%.2d/%.2d-%.2d:%.2d:%.2d ", 2026, 12, 13, 9, 5, 7);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(FormatIntegersOnly);

static void SwprintfIntegersOnly(benchmark::State& state) {
  wchar_t buffer[256];
  for (auto _ : state) {
    swprintf(buffer, 256, L"%.4d/%.2d/%.2d-%.2d:%.2d:%.2d ", 2026, 12, 13, 9, 5, 7);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(SwprintfIntegersOnly);

static void CanonicalNamePerName(benchmark::State& state) {
  char16_t buffer[kPathBufferLength];
  for (auto _ : state) {
    benchmark::DoNotOptimize(CanonicalName(buffer, u"Data/Maps/../UI/./Skin/Buttons/Close_Hover.PNG"));
  }
}
BENCHMARK(CanonicalNamePerName);

NIVRA_BENCHMARK_MAIN_MEDIANS()
