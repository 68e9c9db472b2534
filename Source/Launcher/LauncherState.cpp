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

NetState& GetLauncherNetState() {
  static NetState sNetState;
  return sNetState;
}

}  // namespace Nivra
