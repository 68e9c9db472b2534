#pragma once
// Reading and editing the resource section (ResourceSection.h) of an
// executable file named by a system path: listing, reading, extracting,
// adding and removing entries. This is what the operator tool uses to
// rebrand a launcher without a compiler.
//
// Every edit writes a complete new file beside the old one and renames it
// over the old one (AtomicFileWriter), keeping the file's permission bits so
// that an executable stays executable. A failed edit leaves the file as it
// was. A damaged section is never edited.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ResourceSection.h"

namespace Nivra {

enum class ResourceError {
  kNone,
  kFileMissing,    // cannot be opened or is not a regular file
  kNotExecutable,  // not an ELF file
  kDamaged,        // the resource section does not hold together
  kUnknownName,    // no entry of that name
  kBadName,        // empty or longer than kResourceMaxNameLength bytes
  kTooLarge,       // the section would reach 2 GiB
  kReadFailed,
  kWriteFailed,
};

struct ResourceResult {
  ResourceError error = ResourceError::kNone;
  std::string message;  // one line for the operator; empty on success
  bool Ok() const { return error == ResourceError::kNone; }
};

ResourceResult ListExecutableResources(const std::string& executable,
                                       std::vector<ResourceEntry>& entries);
ResourceResult ReadExecutableResource(const std::string& executable, const std::string& name,
                                      std::vector<uint8_t>& data);
// Writes the entry's bytes to output (atomically; its folder must exist).
ResourceResult ExtractExecutableResource(const std::string& executable, const std::string& name,
                                         const std::string& output);
// Adds the entry, replacing one whose name differs at most in the case of A-Z.
ResourceResult AddExecutableResource(const std::string& executable, const std::string& name,
                                     const void* data, size_t size);
// Removes the entry; removing the last one removes the whole section.
ResourceResult RemoveExecutableResource(const std::string& executable, const std::string& name);

}  // namespace Nivra
