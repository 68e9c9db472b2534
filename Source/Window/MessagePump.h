#pragma once
// The one message pump that every main loop of the launcher uses. It
// dispatches every waiting message (giving key-downs to the web window under
// them first), and when none waits it runs the idle function and sleeps
// alertably, so that the game ticks as often as the player can see:
//
//   the watched window minimised                  200 ms
//   not the foreground window                      20 ms
//   the busy flag set                              10 ms
//   otherwise                                       0 ms
//
// The sleep ends early when a message is posted, and the display backend runs
// the page engine's events while it sleeps.
//
// User-interface thread only.
#include <cstdint>

#include "Platform/Ui/UiTypes.h"

namespace Nivra {

// Called with the milliseconds since the previous call; 0 ends the pump.
using PumpIdleFunction = int32_t (*)(uint32_t elapsedMilliseconds);

// Pumps until a quit message is retrieved (true) or the idle function returns
// 0 (false). idle and busy may be null.
bool pumpMessages(WindowHandle watched, PumpIdleFunction idle, const bool* busy);

// The sleep the pump takes when idle, by the table above.
uint32_t pumpSleepMilliseconds(WindowHandle watched, bool busy);

}  // namespace Nivra
