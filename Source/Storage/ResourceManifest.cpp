#include "Storage/ResourceManifest.h"

#include "Common/EngineCore.h"
#include "Common/MemoryBuffer.h"
#include "Common/TextReader.h"
#include "Storage/DataArchive.h"
#include "Storage/ResourceManager.h"

namespace Nivra {

ResourceManifest::ResourceManifest() { gEngineCore->resourceManifest = this; }

ResourceManifest::~ResourceManifest() {
  if (gEngineCore->resourceManifest == this) gEngineCore->resourceManifest = nullptr;
}

void ResourceManifest::SetVersion(Text text) {
  mVersion = text;
  if (mVersion.StartsWithChar(u'v')) mVersion.Remove(0, 1);
}

int ResourceManifest::LoadFromResource(Text name) {
  TextReader reader;
  MemoryBuffer fallback;
  if (!GetResourceManager()->LoadText(name, reader, fallback, 1)) return 0;
  return LoadText(reader);
}

int ResourceManifest::GetEntry(Text name, int32_t* outSize, int32_t* outOffset, Digest* outDigest,
                               String* outGroup) {
  const Entry* entry = mEntries.FindValue(String(CanonicalText(name).Get()));
  if (entry == nullptr) return 0;
  if (outSize) *outSize = entry->size;
  if (outOffset) *outOffset = entry->offset;
  if (outDigest) *outDigest = entry->digest;
  if (outGroup) *outGroup = entry->group;
  return 1;
}

int ResourceManifest::GetSize(Text name, int32_t* outSize) { return GetEntry(name, outSize, nullptr, nullptr, nullptr); }

int ResourceManifest::HasEntry(Text name) { return GetEntry(name, nullptr, nullptr, nullptr, nullptr); }

void ResourceManifest::AddGroup(Text group) {
  if (!HasGroup(group)) mGroups.Append(String(group));
}

void ResourceManifest::SetEntry(Text name, int32_t size, int32_t offset, const Digest& digest, Text group) {
  String canonical(CanonicalText(name).Get());
  Entry* entry = mEntries.FindValue(canonical);
  if (entry == nullptr) entry = &mEntries.Insert(canonical, Entry())->value;
  entry->name = canonical;
  entry->size = size;
  entry->offset = offset;
  entry->digest = digest;
  entry->group = group;
  AddGroup(group);
  if (offset >= 0 && size >= 0 && int64_t(offset) + size > mPackSize)
    mPackSize = int64_t(offset) + size > 0x7FFFFFFF ? 0x7FFFFFFF : offset + size;
}

int ResourceManifest::RemoveEntry(Text name) { return mEntries.Remove(String(CanonicalText(name).Get())); }

void ResourceManifest::Clear() {
  mVersion = u"";
  mName = u"";
  mPackSize = 0;
  mEntries.Clear();
  mGroups.Clear();
}

Text ResourceManifest::GetGroup(int32_t index) {
  return (index >= 0 && index < mGroups.Length()) ? mGroups[index].Buffer() : u"";
}

int ResourceManifest::HasGroup(Text text) {
  for (const String& group : mGroups)
    if (group.Equals(text)) return 1;
  return 0;
}

int32_t ResourceManifest::EnumerateEntries(ManifestCallback callback, void* context, void* userData) {
  if (callback) {
    for (auto& entry : mEntries) {
      const Entry& e = entry.value;
      callback(e.name.Buffer(), e.size, e.offset, e.digest, e.group.Buffer(), context, userData);
    }
  }
  return mEntries.Count();
}

}  // namespace Nivra
