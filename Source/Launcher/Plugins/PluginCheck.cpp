#include "Launcher/Plugins/PluginCheck.h"

#include <cstring>

#include "Common/Compression.h"
#include "Common/MemoryBuffer.h"
#include "Launcher/Install/ReplaceFile.h"
#include "Launcher/Plugins/PluginSetup.h"
#include "Platform/Directories.h"
#include "Platform/File.h"
#include "Platform/FileFunctions.h"
#include "Platform/ProgramResources.h"
#include "Shell/Registry.h"
#include "Shell/ShellSettings.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

constexpr char16_t kNpapiResource[] = u"NIVRAGAMENPR";
constexpr char16_t kNpapiFile[] = u"npnivragame.dll";
constexpr char16_t kActivexResource[] = u"NIVRAGAMEOCX";
constexpr char16_t kActivexFile[] = u"nivragame.ocx";
constexpr char16_t kNpapiMimeKey[] = u"MimeTypes\\application/nivra-npruntime-nivra3d-plugin";

// The control's two classes (each proved by its in-process server key) and
// its type library.
constexpr const char16_t* kActivexClasses[] = {u"CLSID\\{B2E8D85E-C0C5-48DF-8DBC-1359B339AE32}",
                                               u"CLSID\\{7F2F0427-C756-4B4A-A14D-27C2CCEEF130}"};
constexpr char16_t kInprocServer[] = u"\\InprocServer32";
constexpr char16_t kActivexTypeLibrary[] = u"TypeLib\\{32B34856-4FE5-44C6-888B-3C111AB18606}\\1.0";

// The carried copy, decompressed when it carries the compression header.
bool LoadReference(Text resource, MemoryBuffer& buffer) {
  if (!LoadResourceData(nullptr, resource, buffer)) return false;
  if (IsCompressedData(buffer.Data(), buffer.Size())) DecompressBuffer(buffer);
  return true;
}

bool SameBytes(const MemoryBuffer& a, const MemoryBuffer& b) {
  return a.Size() == b.Size() && (a.Size() == 0 || std::memcmp(a.Data(), b.Data(), size_t(a.Size())) == 0);
}

bool ActivexKeysOpen() {
  for (Text key : kActivexClasses)
    if (!RegistryKeyExists(RegistryRoot::ClassesRoot, String(key) + kInprocServer)) return false;
  return RegistryKeyExists(RegistryRoot::ClassesRoot, kActivexTypeLibrary);
}

String NpapiKeyBelowSoftware() {
  return String(u"MozillaPlugins\\@") + GetShellSettings().pluginDomain + u"/NivraGame,version=1.0.0.1";
}

bool NpapiKeysOpen() { return RegistryKeyExists(RegistryRoot::CurrentUser, npapiPluginKey()); }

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
  if (!replaceFileContent(path, reference.Data(), uint32_t(reference.Size()), kProgramFileMode)) return String();
  return path;
}

}  // namespace

String pluginFolder() { return LocalAppDataFolder() + u"\\Nivra\\"; }

String npapiPluginKey() { return String(u"SOFTWARE\\") + NpapiKeyBelowSoftware(); }

bool npapiInstalled() { return PluginInstalled(kNpapiResource, kNpapiFile, NpapiKeysOpen); }
bool activexInstalled() { return PluginInstalled(kActivexResource, kActivexFile, ActivexKeysOpen); }

void installNpapi() {
  String path = WritePluginFile(kNpapiResource, kNpapiFile);
  if (path.IsEmpty()) return;
  RegistryKey software, plugin, mime;
  // The system always has this key; a fresh per-user store may not yet.
  if (!software.Create(RegistryRoot::CurrentUser, u"SOFTWARE")) return;
  if (!plugin.CreateSubKey(software, NpapiKeyBelowSoftware())) return;
  const ShellSettings& settings = GetShellSettings();
  if (!plugin.SetString(u"Description", u"Nivra Game 1.0.0.1") || !plugin.SetString(u"ProductName", u"Nivra Game") ||
      !plugin.SetString(u"Version", u"1.0.0.1") || !plugin.SetString(u"Vendor", settings.pluginVendor) ||
      !plugin.SetString(u"Path", path))
    return;
  mime.CreateSubKey(plugin, kNpapiMimeKey);
}

void installActivex() {
  String path = WritePluginFile(kActivexResource, kActivexFile);
  if (path.IsEmpty()) return;
  for (Text classKey : kActivexClasses) {
    RegistryKey server;
    if (!server.Create(RegistryRoot::ClassesRoot, String(classKey) + kInprocServer) || !server.SetString(u"", path))
      return;
    server.SetString(u"ThreadingModel", u"Apartment");
  }
  RegistryKey library;
  if (library.Create(RegistryRoot::ClassesRoot, kActivexTypeLibrary)) library.SetString(u"", u"Nivra Game 1.0");
}

void installMissingPlugins() {
  if (!npapiInstalled()) installNpapi();
  if (!activexInstalled()) installActivex();
}

bool anyPluginMissing() { return !npapiInstalled() || !activexInstalled(); }

}  // namespace Nivra
