// Resource manager: name resolution across the mounted archives, the search
// paths and the file-system fallback.
#include "Common/StringFormatter.h"
#include "Common/TextHelpers.h"
#include "Storage/DataStream.h"
#include "Storage/DiskArchive.h"
#include "Storage/ResourceManager.h"

namespace Nivra {

int ResourceManager::RunOn(DataArchive& archive, Text name, Request& request) {
  switch (request.op) {
    case kOpen:
      request.stream = archive.OpenStream(name);
      return request.stream != nullptr;
    case kWrite:
    case kWriteLoose:
      return archive.WriteResource(name, request.data, request.length, request.info);
    case kDelete:
      return archive.DeleteResource(name);
    case kHas:
      return archive.HasResource(name);
    case kInfo:
      return archive.GetInfo(name, request.outLength, request.outInfo);
  }
  return 0;
}

int ResourceManager::RunStep(DataArchive& archive, Text name, Request& request) {
  if (RunOn(archive, name, request)) return 1;
  const bool reads = request.op == kOpen || request.op == kHas || request.op == kInfo;
  if (!reads || String(name).SearchChar(u'\\') >= 0) return 0;
  const String mountPath(archive.GetPath());
  for (int32_t i = mSearchPaths.Length() - 1; i >= 0; --i) {
    char16_t candidate[kNameBufferLength];
    CombineName(candidate, mSearchPaths[i].path, name);
    if (mountPath.IsEmpty()) {
      if (RunOn(archive, candidate, request)) return 1;
      continue;
    }
    String directory = GetDirectory(candidate);
    if (directory.EqualsIgnoreCase(mountPath) && RunOn(archive, candidate + directory.Length() + 1, request))
      return 1;
  }
  return 0;
}

int ResourceManager::Resolve(Text rawName, Request& request) {
  LockGuard guard(mContext.lock);
  CanonicalText name(rawName);
  if (mArchives.Length() > 0 && !IsAbsoluteName(name)) {
    String extension = GetExtension(name);
    if (request.op != kWriteLoose && !extension.IsEmpty()) {
      for (DataArchive* archive : mArchives) {
        if (!extension.EqualsIgnoreCase(archive->GetName())) continue;
        if (RunStep(*archive, name, request)) return 1;
        if (extension.EqualsIgnoreCase(u"info")) return 0;
      }
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int32_t i = mArchives.Length() - 1; i >= 0; --i) {
        DataArchive& archive = *mArchives[i];
        if (TextLength(archive.GetName()) > 0) continue;
        const int32_t kind = archive.GetType();
        if (request.op == kWriteLoose && (kind == kHashArchive || kind == kChunkArchive)) continue;
        const bool hasPath = TextLength(archive.GetPath()) > 0;
        if (hasPath != (pass == 0)) continue;
        if (RunStep(archive, name, request)) return 1;
      }
    }
  }
  DiskArchive fallback(mContext, u"");
  return fallback.Open(u"", 0) && RunStep(fallback, name, request);
}

IDataStream* ResourceManager::OpenStream(Text name) {
  LockGuard guard(mContext.lock);
  Request request(kOpen);
  if (!Resolve(name, request)) return nullptr;
  if (mOpenCallback) mOpenCallback(name, request.stream);
  return request.stream;
}

int ResourceManager::WriteResourceBuffer(Text name, const MemoryBuffer& buffer, const Digest& info) {
  return WriteResource(name, buffer.Data(), buffer.Size(), info);
}

int ResourceManager::Write(Operation op, Text name, const void* data, int32_t length, const Digest& info) {
  Request request(op);
  request.data = data;
  request.length = length;
  request.info = info;
  return Resolve(name, request);
}

int ResourceManager::WriteResource(Text name, const void* data, int32_t length, const Digest& info) {
  return Write(kWrite, name, data, length, info);
}

int ResourceManager::WriteLooseBuffer(Text name, const MemoryBuffer& buffer, const Digest& info) {
  return WriteLoose(name, buffer.Data(), buffer.Size(), info);
}

int ResourceManager::WriteLoose(Text name, const void* data, int32_t length, const Digest& info) {
  return Write(kWriteLoose, name, data, length, info);
}

int ResourceManager::DeleteResource(Text name) {
  Request request(kDelete);
  return Resolve(name, request);
}

int ResourceManager::GetInfo(Text name, int32_t* outLength, Digest* outInfo) {
  Request request(kInfo);
  request.outLength = outLength;
  request.outInfo = outInfo;
  return Resolve(name, request);
}

int ResourceManager::HasResource(Text name) {
  Request request(kHas);
  return Resolve(name, request);
}

int32_t ResourceManager::EnumerateAll(ResourceCallback callback, void* context, void* userData) {
  LockGuard guard(mContext.lock);
  int32_t total = 0;
  for (DataArchive* archive : mArchives) total += archive->Enumerate(callback, context, userData);
  return total;
}

// ---- search paths ----------------------------------------------------------

int32_t ResourceManager::GetSearchPathCount() {
  LockGuard guard(mContext.lock);
  return mSearchPaths.Length();
}

Text ResourceManager::GetSearchPath(int32_t index) {
  LockGuard guard(mContext.lock);
  return mSearchPaths.IsIndexValid(index) ? mSearchPaths[index].path.Buffer() : u"";
}

int ResourceManager::AddSearchPath(Text path) {
  LockGuard guard(mContext.lock);
  char16_t buffer[kNameBufferLength];
  Text normalised = FormatPath(buffer, path, kNameBufferLength);
  for (SearchPath& entry : mSearchPaths) {
    if (entry.path.Equals(normalised)) {
      ++entry.references;
      return 1;
    }
  }
  mSearchPaths.Append(SearchPath{String(normalised), 1});
  return 1;
}

int ResourceManager::RemoveSearchPath(Text path) {
  LockGuard guard(mContext.lock);
  char16_t buffer[kNameBufferLength];
  Text normalised = FormatPath(buffer, path, kNameBufferLength);
  for (int32_t i = 0; i < mSearchPaths.Length(); ++i) {
    if (!mSearchPaths[i].path.Equals(normalised)) continue;
    if (--mSearchPaths[i].references <= 0) mSearchPaths.RemoveAt(i);
    return 1;
  }
  return 0;
}

void ResourceManager::ClearSearchPaths() {
  LockGuard guard(mContext.lock);
  mSearchPaths.Clear();
}

}  // namespace Nivra
