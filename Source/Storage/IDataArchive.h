#pragma once
// IDataArchive: one place that holds named resources. Every name given to an
// archive is made canonical first (lower case, "\" separators, "." and ".."
// pieces removed), so lookups ignore case and separator style.
#include <cstdint>

#include "Common/Digest.h"
#include "Common/Types.h"

namespace Nivra {

class IDataStream;
class MemoryBuffer;

// Called for every resource of an enumeration.
using ResourceCallback = void (*)(Text name, void* context, void* userData);

// Kind values returned by GetType.
enum ArchiveKind : int32_t {
  kDiskArchive = 0,
  kMemArchive = 1,
  kHashArchive = 2,
  kChunkArchive = 3,
  kZipArchive = 5,
};

class IDataArchive {
 public:
  virtual int32_t GetType() = 0;
  virtual Text GetPath() = 0;
  virtual Text GetName() = 0;
  virtual int32_t GetVersion() = 0;
  virtual void SetVersion(int32_t version) = 0;
  virtual IDataStream* OpenStream(Text name) = 0;
  virtual int WriteResource(Text name, const void* data, int32_t length, const Digest& info) = 0;
  virtual int DeleteResource(Text name) = 0;
  virtual int GetInfo(Text name, int32_t* outLength, Digest* outInfo) = 0;
  virtual int HasResource(Text name) = 0;
  // Returns the number of resources.
  virtual int32_t Enumerate(ResourceCallback callback, void* context, void* userData) = 0;
  // Writes every resource into one compressed memory image.
  virtual int PackToBuffer(MemoryBuffer& buffer) = 0;

 protected:
  ~IDataArchive() = default;
};

}  // namespace Nivra
