#pragma once
// DataArchive: the base of every archive kind. It keeps the shared storage
// context (lock, live-stream counter, password), the mount path, the name
// (for the memory and ZIP kinds an extension given to every stored name), the
// content version and the read-only mark.
#include <cstdint>

#include "Common/String.h"
#include "Storage/IDataArchive.h"
#include "Storage/StorageContext.h"

namespace Nivra {

constexpr int32_t kNameBufferLength = 1024;

// A resource name made canonical into a buffer of its own.
class CanonicalText {
 public:
  explicit CanonicalText(Text name);
  Text Get() const { return mText; }
  operator Text() const { return mText; }

 private:
  char16_t mBuffer[kNameBufferLength];
  Text mText;
};

class DataArchive : public IDataArchive {
 public:
  // path: the mount path; leading and trailing "\", "/" and spaces are cut,
  // "/" becomes "\" and "." becomes the empty path.
  DataArchive(StorageContext& context, Text path, Text name);
  virtual ~DataArchive() = default;
  DataArchive(const DataArchive&) = delete;
  DataArchive& operator=(const DataArchive&) = delete;

  Text GetPath() override { return mPath.Buffer(); }
  Text GetName() override { return mName.Buffer(); }
  int32_t GetVersion() override { return mVersion; }
  void SetVersion(int32_t version) override { mVersion = version; }
  int PackToBuffer(MemoryBuffer& buffer) override;

  StorageContext& Context() { return mContext; }

 protected:
  StorageContext& mContext;
  String mPath;
  String mName;
  int32_t mVersion = 0;
  int32_t mReadOnly = 0;
};

// Reads a memory archive image (the PackToBuffer format) into archive with
// one WriteResource per record; fails on a record that runs past the end.
int LoadMemoryImage(IDataArchive& archive, const void* data, int32_t size);

}  // namespace Nivra
