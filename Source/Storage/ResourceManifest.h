#pragma once
// ResourceManifest: the list of a game's resources. For each canonical name:
// size, digest, offset inside a pack file (-1 when not packed) and a group
// text. Read from the text form or the packed "FOC1" form; written back as
// text. A manifest registers itself in EngineCore while it lives.
#include <cstdint>

#include "Common/Array.h"
#include "Common/Digest.h"
#include "Common/Hash.h"
#include "Common/String.h"

namespace Nivra {

class MemoryBuffer;
class TextReader;

using ManifestCallback = void (*)(Text name, int32_t size, int32_t offset, const Digest& digest, Text group,
                                  void* context, void* userData);

constexpr uint32_t kPackedManifestMagic = 0x31434F46;  // "FOC1"

class IResourceManifest {
 public:
  virtual ~IResourceManifest() = default;
  virtual Text GetVersion() = 0;
  virtual void SetVersion(Text text) = 0;
  virtual Text GetName() = 0;
  virtual void SetName(Text text) = 0;
  virtual int32_t GetPackSize() = 0;
  virtual int LoadText(TextReader& reader) = 0;
  virtual int LoadBinary(MemoryBuffer& buffer) = 0;
  virtual int LoadFromResource(Text name) = 0;
  virtual int SaveText(Text path) = 0;
  virtual int GetEntry(Text name, int32_t* outSize, int32_t* outOffset, Digest* outDigest, String* outGroup) = 0;
  virtual int GetSize(Text name, int32_t* outSize) = 0;
  virtual int HasEntry(Text name) = 0;
  virtual void SetEntry(Text name, int32_t size, int32_t offset, const Digest& digest, Text group) = 0;
  virtual int RemoveEntry(Text name) = 0;
  virtual void Clear() = 0;
  virtual int32_t GetEntryCount() = 0;
  virtual int32_t GetGroupCount() = 0;
  virtual Text GetGroup(int32_t index) = 0;
  virtual int HasGroup(Text text) = 0;
  virtual int32_t EnumerateEntries(ManifestCallback callback, void* context, void* userData) = 0;
};

class ResourceManifest : public IResourceManifest {
 public:
  ResourceManifest();
  ~ResourceManifest() override;
  ResourceManifest(const ResourceManifest&) = delete;
  ResourceManifest& operator=(const ResourceManifest&) = delete;

  Text GetVersion() override { return mVersion.Buffer(); }
  void SetVersion(Text text) override;
  Text GetName() override { return mName.Buffer(); }
  void SetName(Text text) override { mName = text; }
  int32_t GetPackSize() override { return mPackSize; }
  int LoadText(TextReader& reader) override;
  int LoadBinary(MemoryBuffer& buffer) override;
  int LoadFromResource(Text name) override;
  int SaveText(Text path) override;
  int GetEntry(Text name, int32_t* outSize, int32_t* outOffset, Digest* outDigest, String* outGroup) override;
  int GetSize(Text name, int32_t* outSize) override;
  int HasEntry(Text name) override;
  void SetEntry(Text name, int32_t size, int32_t offset, const Digest& digest, Text group) override;
  int RemoveEntry(Text name) override;
  void Clear() override;
  int32_t GetEntryCount() override { return mEntries.Count(); }
  int32_t GetGroupCount() override { return mGroups.Length(); }
  Text GetGroup(int32_t index) override;
  int HasGroup(Text text) override;
  int32_t EnumerateEntries(ManifestCallback callback, void* context, void* userData) override;

 private:
  struct Entry {
    String name;
    int32_t size = -1;
    int32_t offset = -1;
    Digest digest;
    String group;
  };
  void AddGroup(Text group);

  String mVersion;
  String mName;
  int32_t mPackSize = 0;
  Hash<String, Entry> mEntries;
  Array<String> mGroups;
};

}  // namespace Nivra
