// nivra-launcher: the launcher's entry point.
#include <string>
#include <vector>

#include "Launcher/Startup.h"
#include "Launcher/StopSignals.h"
#include "Platform/Ui/DisplayBackend.h"

int main(int argc, char** argv) {
  Nivra::WatchStopSignals();
  Nivra::StartDisplayBackend();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  int result = Nivra::RunLauncher(arguments);
  Nivra::StopWatchingSignals();
  return result;
}
