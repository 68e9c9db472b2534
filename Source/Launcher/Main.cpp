// nivra-launcher: the launcher's entry point.
#include <string>
#include <vector>

#include "Launcher/Startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return Nivra::RunLauncher(arguments);
}
