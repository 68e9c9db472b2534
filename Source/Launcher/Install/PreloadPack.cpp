#include "Launcher/Install/PreloadPack.h"

#include "Common/EngineCore.h"
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/Install/InstallPaths.h"
#include "Launcher/Install/ReplaceFile.h"
#include "Platform/Directories.h"
#include "Platform/FileFunctions.h"
#include "Storage/IDataStream.h"
#include "Storage/ResourceManager.h"

namespace Nivra {

namespace {

// A pack folder names its data files only when it is a plain folder name:
// with a folder part, "P/P.fod" names nothing that exists, and "F/P.fod"
// would leave the install folder.
bool NamesDataFiles(Text packFolder) {
  const String name = packFolder;
  return !name.IsEmpty() && name.SearchChar(u'/') < 0 && name.SearchChar(u'\\') < 0;
}

// Copies from to to when from is a file; a failed copy is counted and logged.
void CopyPackFile(Text packFolder, const String& from, const String& to, mode_t extraMode,
                  PreloadPackResult& result) {
  if (!IsFile(from) || SameSystemFile(from, to)) return;
  if (replaceFileWithCopy(from, to, extraMode)) return;
  ++result.filesFailed;
  LogError(u"[MC] Preload pack %ls: copying %ls to %ls failed", packFolder, from, to);
}

struct Merge {
  ResourceManager* manager;
  IDataArchive* pack;
  IDataArchive* installed;
  MemoryBuffer bytes;  // one buffer for every resource
  PreloadPackResult* result;
};

// One resource of the pack: read whole and decompressed, written into the
// installed archive with the pack's info, replacing one of the same name.
void MergeResource(Text name, void* context, void*) {
  Merge& merge = *static_cast<Merge*>(context);
  IDataStream* stream = merge.pack->OpenStream(name);
  if (stream == nullptr) {
    ++merge.result->mergeFailed;
    return;
  }
  if (stream->ReadAll(merge.bytes, 1) &&
      merge.installed->WriteResource(name, merge.bytes.Data(), merge.bytes.Size(), stream->GetInfo()))
    ++merge.result->merged;
  else
    ++merge.result->mergeFailed;
  merge.manager->ReleaseStream(stream);
}

// Merges the pack archive into the installed one. false when either cannot
// be opened; then nothing is merged.
bool MergeArchives(Text packFolder, const String& packArchive, const String& installedArchive, Text installFolder,
                   PreloadPackResult& result) {
  // A manager that was there before keeps living (and keeps its archives);
  // one made here for the merge is destroyed with it.
  const bool ownManager = gEngineCore->resourceManager == nullptr;
  ResourceManager* manager = GetResourceManager();
  Merge merge{manager, nullptr, nullptr, MemoryBuffer(), &result};
  merge.pack = manager->OpenHashArchive(u"", packArchive, 0, 0, 0);
  merge.installed = merge.pack ? manager->OpenHashArchive(installFolder, installedArchive, 1, 0, 0) : nullptr;
  bool opened = merge.pack != nullptr && merge.installed != nullptr;
  if (opened) merge.pack->Enumerate(MergeResource, &merge, nullptr);
  if (merge.pack) manager->CloseArchive(merge.pack);
  if (merge.installed) manager->CloseArchive(merge.installed);
  if (ownManager) delete manager;
  if (result.mergeFailed > 0)
    LogError(u"[MC] Preload pack %ls: %d of %d resources not merged into %ls", packFolder, result.mergeFailed,
             result.merged + result.mergeFailed, installedArchive);
  return opened;
}

}  // namespace

PreloadPackResult installPreloadPackFiles(Text packFolder) {
  PreloadPackResult result;
  const String folder = installFolder();
  CopyPackFile(packFolder, pathInFolder(packFolder, u"nivra3d.lod"), pathInFolder(folder, u"nivra3d.lod"),
               kProgramFileMode, result);
  if (!NamesDataFiles(packFolder)) return result;
  for (Text extension : {u".fob", u".foc"}) {
    CopyPackFile(packFolder, pathInFolder(packFolder, packFolder, extension),
                 pathInFolder(folder, packFolder, extension), 0, result);
  }
  const String packArchive = pathInFolder(packFolder, packFolder, u".fod");
  const String installedArchive = pathInFolder(folder, packFolder, u".fod");
  if (!IsFile(packArchive) || SameSystemFile(packArchive, installedArchive)) return result;
  if (!IsFile(installedArchive)) {
    CopyPackFile(packFolder, packArchive, installedArchive, 0, result);
    return result;
  }
  result.ok = MergeArchives(packFolder, packArchive, installedArchive, folder, result);
  return result;
}

bool installPreloadPack(Text packFolder) { return installPreloadPackFiles(packFolder).ok; }

}  // namespace Nivra
