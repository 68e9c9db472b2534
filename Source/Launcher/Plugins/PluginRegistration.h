#pragma once
// Where the game's two browser plugins live and how they are registered, in
// the user's own folders and per-user registry (docs/shell.md):
//
//   plugin folder   local application data + "\Nivra\": "npnivragame.dll"
//                   (the browser plugin) and "nivragame.ocx" (the control
//                   for the page host)
//   browser plugin  HKEY_CURRENT_USER\SOFTWARE\MozillaPlugins\@<domain>/
//                   NivraGame,version=1.0.0.1 with "Description",
//                   "ProductName", "Version", "Vendor" and "Path", and its
//                   sub-key "MimeTypes\application/nivra-npruntime-nivra3d-plugin"
//   control         HKEY_CLASSES_ROOT\CLSID\{B2E8D85E-...}\InprocServer32 and
//                   CLSID\{7F2F0427-...}\InprocServer32 (default value: the
//                   file), and TypeLib\{32B34856-...}\1.0
//
// The domain and the vendor are settings (NIVRA_PLUGIN_DOMAIN,
// NIVRA_PLUGIN_VENDOR). The launcher's install and the operator's setup
// program write the same keys, so the launcher's checks pass after either.
// This file needs only the shell layer: a setup program links it alone.
#include "Common/String.h"

namespace Nivra {

inline constexpr char16_t kNpapiPluginFile[] = u"npnivragame.dll";
inline constexpr char16_t kActivexPluginFile[] = u"nivragame.ocx";

// The plugin folder: local application data + "\Nivra\" (with the separator).
String pluginFolder();
// The browser plugin key below HKEY_CURRENT_USER.
String npapiPluginKey();

// Write the keys of a plugin file at path (an engine path). False at the
// first step that fails; the keys written before it stay.
bool registerNpapi(Text path);
bool registerActivex(Text path);

// Every registration key of the plugin opens.
bool npapiKeysOpen();
bool activexKeysOpen();

}  // namespace Nivra
