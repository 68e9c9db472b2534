// The demo operator's plugin setup program, served as "nivrasetup.exe": it
// does what an operator's setup program does for the launcher's checks. It
// writes the two plugin files into the plugin folder, registers them in the
// per-user registry with the launcher's own registration code, and records
// its arguments, one a line, in "nivrasetup.marker" in its current folder
// (the launcher's working folder), so a run can be seen from outside.
//
// usage: nivrasetup [-s]   (-s: silent, nothing printed)
// Exit code 0 when both plugins were written and registered, else 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/String.h"
#include "Common/Utf8Text.h"
#include "Launcher/Plugins/PluginRegistration.h"
#include "Platform/ReplacementFile.h"

namespace {

using namespace Nivra;

bool WriteText(Text path, const std::string& text) {
  return ReplaceFileBytes(path, text.data(), uint32_t(text.size()), kDataFileMode) != 0;
}

bool Install(Text fileName, const char* contents, bool (*registerPlugin)(Text)) {
  String path = pluginFolder() + fileName;
  return WriteText(path.Buffer(), contents) && registerPlugin(path.Buffer());
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    arguments += std::string(argv[i]) + "\n";
    if (std::strcmp(argv[i], "-s") == 0) silent = true;
  }
  bool marked = WriteText(u"nivrasetup.marker", arguments);
  bool installed = Install(kNpapiPluginFile, "Vurn Online demo browser plugin\n", registerNpapi) &&
                   Install(kActivexPluginFile, "Vurn Online demo page control\n", registerActivex);
  if (!silent)
    std::printf("Vurn Online plugin setup: %s in %s\n", installed ? "plugins installed" : "installation failed",
                ToUtf8(pluginFolder().Buffer()).c_str());
  return marked && installed ? 0 : 1;
}
