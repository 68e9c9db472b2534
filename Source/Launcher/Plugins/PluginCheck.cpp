#include "Launcher/Plugins/PluginCheck.h"

#include <cstring>

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Platform/ReplacementFile.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Platform/Directories.h"
#include "Platform/File.h"
#include "Platform/ProgramResources.h"

namespace Nivra {

namespace {

constexpr char16_t kNpapiResource[] = u"NIVRAGAMENPR";
constexpr char16_t kActivexResource[] = u"NIVRAGAMEOCX";

// The carried copy, decompressed when it carries the compression header.
bool LoadReference(Text resource, MemoryBuffer& buffer) {
  if (!LoadResourceData(nullptr, resource, buffer)) return false;
  if (IsCompressedData(buffer.Data(), buffer.Size())) DecompressBuffer(buffer);
  return true;
}

bool SameBytes(const MemoryBuffer& a, const MemoryBuffer& b) {
  return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), size_t(a.Size())) == 0);
}

bool PluginInstalled(Text resource, Text fileName, bool (*keysOpen)()) {
  MemoryBuffer reference;
  if (!LoadReference(resource, reference) && !IsFile(kPluginSetupProgram)) return true;
  MemoryBuffer installed;
  File file;
  if (!file.OpenRead(pluginFolder() + fileName) || !file.ReadAll(installed) || installed.Size() == 0) return false;
  if (reference.Size() != 0 && !SameBytes(reference, installed)) return false;
  return keysOpen();
}

// Writes the carried copy to the plugin folder under a temporary name,
// flushed and renamed, so a plugin a browser has mapped is never rewritten in
// place. The path written, or empty.
String WritePluginFile(Text resource, Text fileName) {
  MemoryBuffer reference;
  if (!LoadReference(resource, reference)) return String();
  String path = pluginFolder() + fileName;
  if (!ReplaceFileBytes(path, reference.Data(), uint32_t(reference.Size()), kProgramFileMode)) return String();
  return path;
}

}  // namespace

bool npapiInstalled() { return PluginInstalled(kNpapiResource, kNpapiPluginFile, npapiKeysOpen); }
bool activexInstalled() { return PluginInstalled(kActivexResource, kActivexPluginFile, activexKeysOpen); }

void installNpapi() {
  String path = WritePluginFile(kNpapiResource, kNpapiPluginFile);
  if (!path.IsEmpty()) registerNpapi(path);
}

void installActivex() {
  String path = WritePluginFile(kActivexResource, kActivexPluginFile);
  if (!path.IsEmpty()) registerActivex(path);
}

void installMissingPlugins() {
  if (!npapiInstalled()) installNpapi();
  if (!activexInstalled()) installActivex();
}

bool anyPluginMissing() { return !npapiInstalled() || !activexInstalled(); }

}  // namespace Nivra
