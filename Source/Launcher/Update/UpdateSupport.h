#pragma once
// What the three self-update steps share: the progress bar and the retry
// loop of the copy and delete steps.
#include <cstdint>

#include "Common/String.h"
#include "Platform/Clock.h"

namespace Nivra {

// 32 hexadecimal digits in either case: the only MD5 text that may name a file.
bool isMd5Text(const String& text);

// Sets the progress window's bar when the window exists.
void setUpdateProgress(float value);

// Takes and dispatches one waiting window message, then yields briefly.
void dispatchOneMessageAndWait();

// Calls attempt until it returns true or milliseconds have passed since the
// first call; between attempts one waiting window message is dispatched (the
// progress window keeps painting). True when an attempt succeeded.
template <typename Attempt>
bool retryFor(uint32_t milliseconds, Attempt attempt) {
  uint32_t start = GetTickMilliseconds();
  for (;;) {
    if (attempt()) return true;
    if (GetTickMilliseconds() - start >= milliseconds) return false;
    dispatchOneMessageAndWait();
  }
}

}  // namespace Nivra
