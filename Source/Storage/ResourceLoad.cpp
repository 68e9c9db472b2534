// Resource manager: loading whole resources, the load stack and its failure
// log, and copying resources and archives.
#include <cstring>

#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Common/TextReader.h"
#include "Platform/FileFunctions.h"
#include "Storage/DataStream.h"
#include "Storage/DiskArchive.h"
#include "Storage/ResourceManager.h"

namespace Nivra {

void ResourceManager::PushLoadStack(Text name) {
  LockGuard guard(mContext.lock);
  mLoadStack.Push(String(name));
}

void ResourceManager::PopLoadStack() {
  LockGuard guard(mContext.lock);
  if (mLoadStack.Length() > 0) mLoadStack.Pop();
}

void ResourceManager::ResetFailedLoads() {
  LockGuard guard(mContext.lock);
  if (mLoadStack.Length() == 0) mFailedLoads = 0;
}

int32_t ResourceManager::GetFailedLoads() {
  LockGuard guard(mContext.lock);
  return mFailedLoads;
}

void ResourceManager::LogLoadFailure(Text name, bool countAlways) {
  LogError(u"[RM] Load resource failed : %ls", name);
  for (int32_t i = 0; i < mLoadStack.Length(); ++i) {
    if (i == 0) LogError(u"[RM] Load Stack : [0] %ls", mLoadStack[0].Buffer());
    else LogError(u"[RM] +----------- [%d] %ls", i, mLoadStack[i].Buffer());
  }
  if (countAlways || gLogEnabled) mFailedLoads += mLoadStack.Length();
}

int ResourceManager::LoadResource(Text name, MemoryBuffer& buffer, int decompress) {
  return LoadResource(name, buffer, decompress, nullptr);
}

int ResourceManager::LoadResource(Text name, MemoryBuffer& buffer, int decompress, String* outName) {
  LockGuard guard(mContext.lock);
  IDataStream* stream = OpenStream(name);
  if (stream == nullptr) {
    LogLoadFailure(name, false);
    return 0;
  }
  if (outName) *outName = stream->GetName();
  int ok = stream->ReadAll(buffer, decompress);
  if (!ok) LogError(u"[RM] Mapping resource failed : %ls", name);
  ReleaseStream(stream);
  return ok;
}

int ResourceManager::LoadText(Text name, TextReader& reader, MemoryBuffer& fallbackBuffer, int32_t mode) {
  return LoadText(name, reader, fallbackBuffer, mode, nullptr);
}

int ResourceManager::LoadText(Text name, TextReader& reader, MemoryBuffer& fallbackBuffer, int32_t mode,
                              String* outFallbackName) {
  LockGuard guard(mContext.lock);
  if (outFallbackName) *outFallbackName = String();
  IDataStream* stream = OpenStream(name);
  if (stream != nullptr) {
    // The reader is named after the stream; mode is the decompress flag.
    reader.SetFileName(stream->GetName());
    reader.ResetEncoding();
    int ok = stream->ReadAll(reader.Buffer(), mode != 0);
    if (!ok) LogError(u"[RM] Mapping resource failed : %ls", name);
    ReleaseStream(stream);
    return ok;
  }
  const int wasEnabled = gLogEnabled;
  gLogEnabled = 0;
  String fallbackName;
  int fallback = LoadResource(Format(u"%ls.info", name), fallbackBuffer, 1, &fallbackName);
  gLogEnabled = wasEnabled;
  if (fallback) {
    // The fallback is named after the resource it stands for: its own name
    // without the ".info" extension.
    if (outFallbackName) *outFallbackName = GetFileName(fallbackName, 0, 1);
    return 1;
  }
  LogLoadFailure(name, true);
  return 0;
}

int ResourceManager::ReadWhole(Text name, MemoryBuffer& bytes, Digest& info) {
  IDataStream* stream = OpenStream(name);
  if (stream == nullptr) return 0;
  info = stream->GetInfo();
  int ok = stream->ReadAll(bytes, 0);
  ReleaseStream(stream);
  return ok;
}

int ResourceManager::CopyResource(Text from, Text to) {
  LockGuard guard(mContext.lock);
  if (mArchives.Length() == 0) return CopyFile(from, to);
  MemoryBuffer bytes;
  Digest info;
  return ReadWhole(from, bytes, info) && WriteResource(to, bytes.Data(), bytes.Size(), info);
}

int ResourceManager::MoveResource(Text from, Text to) {
  LockGuard guard(mContext.lock);
  if (mArchives.Length() == 0) return MoveFile(from, to);
  MemoryBuffer bytes;
  Digest info;
  if (!ReadWhole(from, bytes, info) || !WriteResource(to, bytes.Data(), bytes.Size(), info)) return 0;
  // Deleted only once it is stored under its new name (a failed write keeps
  // it), and not at all when both names are the same resource.
  if (String(CanonicalText(from).Get()).Equals(CanonicalText(to).Get())) return 1;
  return DeleteResource(from);
}

int ResourceManager::SameResource(Text a, Text b) {
  LockGuard guard(mContext.lock);
  if (mArchives.Length() == 0) return SameFileContent(a, b);
  MemoryBuffer first, second;
  if (!LoadResource(a, first, 1) || !LoadResource(b, second, 1)) return 0;
  return first.Size() == second.Size() &&
         (first.Size() == 0 || std::memcmp(first.Data(), second.Data(), size_t(first.Size())) == 0);
}

namespace {

struct Transfer {
  ResourceManager* manager;
  IDataArchive* source;
  IDataArchive* target;
  bool move;
  int ok;
};

void TransferOne(Text name, void* context, void*) {
  Transfer& t = *static_cast<Transfer*>(context);
  if (t.source->GetType() == kDiskArchive && t.target->GetType() == kDiskArchive) {
    String from = static_cast<DiskArchive*>(t.source)->FilePath(name);
    String to = static_cast<DiskArchive*>(t.target)->FilePath(name);
    if (!(t.move ? MoveFile(from, to) : CopyFile(from, to))) t.ok = 0;
    return;
  }
  IDataStream* stream = t.source->OpenStream(name);
  if (stream == nullptr) {
    t.ok = 0;
    return;
  }
  MemoryBuffer bytes;
  int ok = 1;
  const uint8_t* data = stream->GetBuffer();
  int32_t length = stream->GetSize();
  if (data == nullptr) {
    ok = stream->ReadAll(bytes, t.source->GetType() == kChunkArchive);
    data = bytes.Data();
    length = bytes.Size();
  }
  ok = ok && t.target->WriteResource(name, data, length, stream->GetInfo());
  t.manager->ReleaseStream(stream);
  if (ok && t.move) t.source->DeleteResource(name);
  if (!ok) t.ok = 0;
}

}  // namespace

int ResourceManager::TransferArchive(IDataArchive* source, IDataArchive* target, bool move) {
  LockGuard guard(mContext.lock);
  if (source == nullptr || target == nullptr) return 0;
  Transfer transfer{this, source, target, move, 1};
  source->Enumerate(TransferOne, &transfer, nullptr);
  return transfer.ok;
}

int ResourceManager::CopyArchive(IDataArchive* source, IDataArchive* target) {
  return TransferArchive(source, target, false);
}

int ResourceManager::MoveArchive(IDataArchive* source, IDataArchive* target) {
  return TransferArchive(source, target, true);
}

}  // namespace Nivra
