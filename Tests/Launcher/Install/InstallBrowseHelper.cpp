// A small program for the browse test, run under a browser's name. Without
// arguments it runs `_launcher:browse` on a web address and prints the game
// record variable afterwards; started with an address (by browse) it writes
// the address and the variable it sees to the file NIVRA_BROWSE_OUT names.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Launcher/ScriptLauncherClasses.h"
#include "Script/LuaScriptManager.h"

int main(int argc, char** argv) {
  const char* record = std::getenv("[NIVRA-3D]");
  if (argc > 1) {
    const char* out = std::getenv("NIVRA_BROWSE_OUT");
    if (out == nullptr) return 2;
    std::string temporary = std::string(out) + ".tmp";
    std::ofstream(temporary) << argv[1] << "\n" << (record ? record : "(unset)") << "\n";
    return std::rename(temporary.c_str(), out) == 0 ? 0 : 1;
  }
  auto* manager = new Nivra::LuaScriptManager();
  Nivra::RegisterLauncherScripting(manager);
  manager->Startup();
  manager->RunString(u"_launcher:browse('http://127.0.0.1/news')", u"=browse", 0);
  record = std::getenv("[NIVRA-3D]");
  std::printf("%s\n", record ? record : "(unset)");
  manager->Shutdown();
  delete manager;
  return 0;
}
