#pragma once
// What the three self-update steps share: the progress bar and the retry
// loop of the copy and delete steps.
#include <cstdint>

#include "Common/String.h"

namespace Nivra {

// 32 hexadecimal digits in either case: the only MD5 text that may name a file.
bool isMd5Text(const String& text);

// Sets the progress window's bar when the window exists.
void setUpdateProgress(float value);

// Calls attempt until it returns true or milliseconds have passed since the
// first call; between attempts one waiting window message is taken and
// dispatched (the progress window keeps painting), then the thread yields
// briefly. True when an attempt succeeded.
template <typename Attempt>
bool retryFor(uint32_t milliseconds, Attempt attempt);

bool dispatchOneMessageAndWait();
uint32_t updateTicks();

template <typename Attempt>
bool retryFor(uint32_t milliseconds, Attempt attempt) {
  uint32_t start = updateTicks();
  for (;;) {
    if (attempt()) return true;
    if (updateTicks() - start >= milliseconds) return false;
    dispatchOneMessageAndWait();
  }
}

}  // namespace Nivra
