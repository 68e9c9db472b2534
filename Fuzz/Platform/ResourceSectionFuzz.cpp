// Feeds arbitrary bytes as an executable file to the program-resource reader:
// the section must be read, reported damaged or found absent, never crash or
// read outside the file; every entry it lists must be loadable.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/ResourceSection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("resource-section-fuzz", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  Nivra::ResourceSection section = Nivra::ReadResourceSection(fd);
  if (section.state == Nivra::ResourceSectionState::kPresent) {
    for (const Nivra::ResourceEntry& entry : section.entries) {
      uint64_t start = section.programSize + entry.offset;
      if (start + entry.size > size) __builtin_trap();  // an entry reaching outside the file was accepted
      std::vector<uint8_t> bytes(size_t(entry.size));
      if (!Nivra::ReadFileRange(fd, start, bytes.data(), bytes.size())) __builtin_trap();
      section.Find(entry.name);
    }
  }
  close(fd);
  return 0;
}
