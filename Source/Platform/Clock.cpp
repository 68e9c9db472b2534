#include "Platform/Clock.h"

#include <time.h>

namespace Nivra {

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}

uint32_t GetTickMilliseconds() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
  return uint32_t(ms);
}

int64_t GetPerformanceCounter() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

int64_t GetPerformanceFrequency() { return kNanosecondsPerSecond; }

double GetElapsedMilliseconds(int64_t start, int64_t end) {
  int64_t frequency = GetPerformanceFrequency();
  if (frequency == 0) return 0.0;
  return double(end - start) / double(frequency) * 1000.0;
}

LocalTime GetLocalTime() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  time_t seconds = now.tv_sec;
  ::localtime_r(&seconds, &parts);
  LocalTime result;
  result.year = parts.tm_year + 1900;
  result.month = parts.tm_mon + 1;
  result.day = parts.tm_mday;
  result.hour = parts.tm_hour;
  result.minute = parts.tm_min;
  result.second = parts.tm_sec;
  result.milliseconds = int32_t(now.tv_nsec / 1000000);
  result.dayOfWeek = parts.tm_wday;
  return result;
}

}  // namespace Nivra
