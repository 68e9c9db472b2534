#include "Launcher/Plugins/PluginRegistration.h"

#include "Shell/Registry.h"
#include "Shell/ShellSettings.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

constexpr char16_t kNpapiMimeKey[] = u"MimeTypes\\application/nivra-npruntime-nivra3d-plugin";

// The control's two classes (each proved by its in-process server key) and
// its type library.
constexpr const char16_t* kActivexClasses[] = {u"CLSID\\{B2E8D85E-C0C5-48DF-8DBC-1359B339AE32}",
                                               u"CLSID\\{7F2F0427-C756-4B4A-A14D-27C2CCEEF130}"};
constexpr char16_t kInprocServer[] = u"\\InprocServer32";
constexpr char16_t kActivexTypeLibrary[] = u"TypeLib\\{32B34856-4FE5-44C6-888B-3C111AB18606}\\1.0";

String NpapiKeyBelowSoftware() {
  return String(u"MozillaPlugins\\@") + GetShellSettings().pluginDomain + u"/NivraGame,version=1.0.0.1";
}

}  // namespace

String pluginFolder() { return LocalAppDataFolder() + u"\\Nivra\\"; }

String npapiPluginKey() { return String(u"SOFTWARE\\") + NpapiKeyBelowSoftware(); }

bool registerNpapi(Text path) {
  RegistryKey software, plugin, mime;
  // The system always has this key; a fresh per-user store may not yet.
  if (!software.Create(RegistryRoot::CurrentUser, u"SOFTWARE")) return false;
  if (!plugin.CreateSubKey(software, NpapiKeyBelowSoftware())) return false;
  const ShellSettings& settings = GetShellSettings();
  if (!plugin.SetString(u"Description", u"Nivra Game 1.0.0.1") || !plugin.SetString(u"ProductName", u"Nivra Game") ||
      !plugin.SetString(u"Version", u"1.0.0.1") || !plugin.SetString(u"Vendor", settings.pluginVendor) ||
      !plugin.SetString(u"Path", path))
    return false;
  return mime.CreateSubKey(plugin, kNpapiMimeKey);
}

// What the system's registration program would write for the control: its
// classes' in-process servers naming the file, and its type library.
bool registerActivex(Text path) {
  for (Text classKey : kActivexClasses) {
    RegistryKey server;
    if (!server.Create(RegistryRoot::ClassesRoot, String(classKey) + kInprocServer) || !server.SetString(u"", path) ||
        !server.SetString(u"ThreadingModel", u"Apartment"))
      return false;
  }
  RegistryKey library;
  return library.Create(RegistryRoot::ClassesRoot, kActivexTypeLibrary) && library.SetString(u"", u"Nivra Game 1.0");
}

bool npapiKeysOpen() { return RegistryKeyExists(RegistryRoot::CurrentUser, npapiPluginKey()); }

bool activexKeysOpen() {
  for (Text key : kActivexClasses)
    if (!RegistryKeyExists(RegistryRoot::ClassesRoot, String(key) + kInprocServer)) return false;
  return RegistryKeyExists(RegistryRoot::ClassesRoot, kActivexTypeLibrary);
}

}  // namespace Nivra
