#include "Platform/ProgramResources.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "Common/Log.h"
#include "Common/TextHelpers.h"
#include "Platform/ResourceSection.h"
#include "Platform/SystemPath.h"
#include "Common/Utf8Text.h"

namespace Nivra {

namespace {

// The file of a module: the running program for null, else the library's path.
std::string ModuleFile(ModuleHandle module) {
  if (module != nullptr) {
    link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        map->l_name[0] != 0)
      return map->l_name;
  }
  return "/proc/self/exe";
}

void ReportDamage(const std::string& file, const std::string& problem) {
  LogError(u"[KL] Damaged resource section in %ls: %ls", FromUtf8(file).Buffer(), FromUtf8(problem).Buffer());
}

int LoadFromSystemFile(const std::string& file, Text name, MemoryBuffer& buffer) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ResourceSection section = ReadResourceSection(fd);
  if (section.state == ResourceSectionState::kDamaged) ReportDamage(file, section.problem);
  const ResourceEntry* entry = section.Find(ToUtf8(name));
  int result = 0;
  if (entry != nullptr && entry->size > 0 && buffer.Allocate(int32_t(entry->size))) {
    result = ReadFileRange(fd, section.programSize + entry->offset, buffer.Data(), entry->size) ? 1 : 0;
    if (result && ResourceChecksum(0, buffer.Data(), entry->size) != entry->checksum) {
      ReportDamage(file, ChecksumProblem(*entry));
      result = 0;
    }
    if (!result) buffer.Clear();
  }
  ::close(fd);
  return result;
}

}  // namespace

int LoadResourceData(ModuleHandle module, Text name, MemoryBuffer& buffer) {
  if (TextLength(name) == 0) return 0;
  return LoadFromSystemFile(ModuleFile(module), name, buffer);
}

int LoadResourceDataFromFile(Text path, Text name, MemoryBuffer& buffer) {
  if (TextLength(name) == 0) return 0;
  std::string file;
  if (!ToSystemPath(path, file)) return 0;
  return LoadFromSystemFile(file, name, buffer);
}

}  // namespace Nivra
