#pragma once
// Internal to the window system: wakes a thread that sleeps alertably in the
// platform layer, so that a message posted to it is handled at once.
#include "Platform/Ui/MessageQueue.h"

namespace Nivra {

void AlertUiThread(UiThreadId thread);

}  // namespace Nivra
