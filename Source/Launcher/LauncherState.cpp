#include "Launcher/LauncherState.h"

namespace Nivra {

LauncherState& GetLauncherState() {
  static LauncherState sState;
  return sState;
}

LauncherGlobals& GetLauncherGlobals() {
  static LauncherGlobals sGlobals;
  return sGlobals;
}

}  // namespace Nivra
