// The helper program of the shell tests.
//
//   nivra_shell_test_helper --registry-writer PREFIX COUNT
//     writes the values PREFIX0 .. PREFIX<COUNT-1> into HKEY_CURRENT_USER\Test\Shared,
//     one change at a time (to race another writer).
//   nivra_shell_test_helper anything...  (also started under other names)
//     records its current folder and its arguments, argv[0] included, into the
//     file named by NIVRA_HELPER_OUT: each one followed by a NUL. The file is
//     written under a temporary name and renamed, so it appears complete.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/Utf8Text.h"
#include "Shell/Registry.h"

namespace {

int WriteRegistryValues(const char* prefix, int count) {
  Nivra::RegistryKey key;
  if (!key.Create(Nivra::RegistryRoot::CurrentUser, u"Test\\Shared")) return 2;
  for (int i = 0; i < count; ++i) {
    Nivra::String name = Nivra::FromUtf8(std::string(prefix) + std::to_string(i));
    if (!key.SetString(name, name)) return 3;
  }
  return 0;
}

int RecordArguments(int argc, char** argv) {
  const char* out = std::getenv("NIVRA_HELPER_OUT");
  if (out == nullptr) return 4;
  char folder[4096];
  std::string record = ::getcwd(folder, sizeof folder) ? folder : "";
  record += '\0';
  for (int i = 0; i < argc; ++i) {
    record += argv[i];
    record += '\0';
  }
  std::string temporary = std::string(out) + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return 5;
  bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
  if (std::fclose(file) != 0 || !written) return 6;
  return std::rename(temporary.c_str(), out) == 0 ? 0 : 7;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--registry-writer") == 0)
    return WriteRegistryValues(argv[2], std::atoi(argv[3]));
  return RecordArguments(argc, argv);
}
