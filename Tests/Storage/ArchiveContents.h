#pragma once
// Every resource an archive lists, with its bytes as stored.
#include <map>
#include <string>
#include <vector>

#include "Common/MemoryBuffer.h"
#include "Storage/DataStream.h"
#include "Storage/ResourceManager.h"
#include "StorageTestSupport.h"

namespace StorageTest {

// Name to bytes; a listed resource that cannot be read maps to "<unreadable>".
inline std::map<std::string, std::string> ArchiveContents(Nivra::ResourceManager& manager,
                                                          Nivra::IDataArchive* archive) {
  std::vector<std::string> names;
  archive->Enumerate(
      [](Nivra::Text name, void* c, void*) { static_cast<std::vector<std::string>*>(c)->push_back(N(name)); },
      &names, nullptr);
  std::map<std::string, std::string> contents;
  for (const std::string& name : names) {
    Nivra::IDataStream* stream = archive->OpenStream(U(name));
    Nivra::MemoryBuffer buffer;
    if (stream == nullptr || !stream->ReadAll(buffer, 0)) contents[name] = "<unreadable>";
    else contents[name] = std::string(reinterpret_cast<char*>(buffer.Data()), size_t(buffer.Size()));
    manager.ReleaseStream(stream);
  }
  return contents;
}

}  // namespace StorageTest
