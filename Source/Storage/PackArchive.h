#pragma once
// PackArchive: the common base of the file-backed archive kinds. It owns the
// archive file and remembers the writable request, the base offset and the
// size given at opening.
#include <cstdint>

#include "Platform/File.h"
#include "Storage/DataArchive.h"

namespace Nivra {

class PackArchive : public DataArchive {
 public:
  PackArchive(StorageContext& context, Text path) : DataArchive(context, path, u"") {}

  Text FilePath() const { return mFilePath.Buffer(); }

 protected:
  File mFile;
  String mFilePath;
  int32_t mWritableRequest = 0;
  int64_t mBaseOffset = 0;
  int64_t mSize = 0;
};

}  // namespace Nivra
