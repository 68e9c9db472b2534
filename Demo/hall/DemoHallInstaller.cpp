// The demo game hall's installer, served by the demo site as "hall.exe":
//
//   hall.exe [/install KEY]
//
// It "installs" the hall by creating the per-user registry key KEY (default
// "Software\NivraDemoHall") with the value "Installed" = "1", the key that the
// configuration script's `download` looks for, so the next start of the
// launcher downloads nothing. It records its arguments, one a line, in
// "hall-installed.txt" in its current folder, and exits 0 when the key was
// written.
#include <cstdio>
#include <string>

#include "Common/Utf8Text.h"
#include "Shell/Registry.h"

int main(int argc, char** argv) {
  std::string key = "Software\\NivraDemoHall";
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "/install") key = argv[i + 1];

  if (std::FILE* marker = std::fopen("hall-installed.txt", "w")) {
    for (int i = 0; i < argc; ++i) std::fprintf(marker, "%s\n", argv[i]);
    std::fclose(marker);
  }
  Nivra::RegistryKey hall;
  Nivra::String path = Nivra::FromUtf8(key);
  if (!hall.Create(Nivra::RegistryRoot::CurrentUser, path.Buffer()) || !hall.SetString(u"Installed", u"1")) {
    std::fprintf(stderr, "hall.exe: cannot write the registry key %s\n", key.c_str());
    return 1;
  }
  std::printf("hall installed: %s\n", key.c_str());
  return 0;
}
