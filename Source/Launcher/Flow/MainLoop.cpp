#include "Launcher/Flow/MainLoop.h"

namespace Nivra {

// Placeholder definitions until the main loop is built.
void runMainLoop() {}
bool ensureMainWindow() { return false; }
void switchLocation(bool, Text) {}
void navigationStarted(WebWindow*) {}
void navigationCompleted(WebWindow*) {}
void documentCompleted(WebWindow*) {}
int32_t gameParamWatch(uint32_t) { return 1; }
int32_t gameTick(uint32_t) { return 1; }
void prepareLocalLoader() {}

}  // namespace Nivra
