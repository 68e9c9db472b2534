#pragma once
// Clocks: the millisecond tick, the high-resolution performance counter and
// the local wall-clock time.
#include <cstdint>

namespace Nivra {

// Milliseconds of the monotonic clock, cut to 32 bits: it wraps after about
// 49.7 days, so callers compare differences (now - then), never values.
uint32_t GetTickMilliseconds();

// The high-resolution counter (monotonic nanoseconds) and its ticks per second.
int64_t GetPerformanceCounter();
int64_t GetPerformanceFrequency();
// (end - start) / frequency * 1000; 0 when the frequency is 0.
double GetElapsedMilliseconds(int64_t start, int64_t end);

struct LocalTime {
  int32_t year;          // four digits
  int32_t month;         // 1..12
  int32_t day;           // 1..31
  int32_t hour;          // 0..23
  int32_t minute;        // 0..59
  int32_t second;        // 0..59 (60 on a leap second)
  int32_t milliseconds;  // 0..999
  int32_t dayOfWeek;     // 0 Sunday .. 6 Saturday
};

LocalTime GetLocalTime();

}  // namespace Nivra
