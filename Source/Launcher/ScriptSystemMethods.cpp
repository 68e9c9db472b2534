// The `_launcher` methods that reach the system: the desktop shortcut, the
// web browser, the cache clean, INI files, the environment, the adapter
// address and the self-update roles.
#include <string>
#include <vector>

#include "Common/Log.h"
#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "Launcher/Flow/LauncherMessages.h"
#include "Launcher/Install/IniLookup.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/LauncherState.h"
#include "Launcher/ScriptLauncherClasses.h"
#include "Platform/Environment.h"
#include "Platform/MacAddress.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Thread.h"
#include "Script/ScriptTrampolines.h"
#include "Shell/ProcessStart.h"
#include "Shell/ShellExecute.h"

namespace Nivra {

namespace {

using Self = NivraLauncher;

// Program file names under which the launcher runs as a web browser; browse
// then starts the same program with the address (docs/install-folders.md).
constexpr Text kBrowserPrograms[] = {u"iexplore.exe", u"firefox",  u"firefox-esr", u"firefox-bin", u"chromium",
                                     u"chromium-browser", u"chrome", u"google-chrome", u"epiphany", u"epiphany-browser"};

constexpr char16_t kGameRecordVariable[] = u"[NIVRA-3D]";
constexpr char16_t kNoGameRecord[] = u"00000000";

LauncherState& State() { return GetLauncherState(); }

// The last text result handed to the script; it stays valid until the next one.
Text KeepResult(String text) {
  static String sResult;
  sResult = std::move(text);
  return sResult.Buffer();
}

// Environment changes are made on the user-interface thread (where scripts
// run) once the start-up cache copy, which reads the environment on its own
// thread, has finished.
void WaitForEnvironmentReaders() {
  while (cacheCopyRunning()) Sleep(1);
}

bool RunsAsBrowser() {
  String name = GetFileName(GetModulePath());
  for (Text browser : kBrowserPrograms)
    if (name.EqualsIgnoreCase(browser)) return true;
  return false;
}

// Starts the running program (the browser) with the address. The game record
// variable reads "no module" in the child, which is not this process's game.
bool StartBrowserCopy(const String& url) {
  WaitForEnvironmentReaders();
  String saved = GetEnvironmentText(kGameRecordVariable);
  if (saved.IsEmpty()) saved = kNoGameRecord;
  SetEnvironmentText(kGameRecordVariable, kNoGameRecord);
  std::string program = ToUtf8(GetModulePath());
  bool started = SpawnDetached(program, {program, ToUtf8(url)}, std::string());
  SetEnvironmentText(kGameRecordVariable, saved);
  return started;
}

void CreateShortcut(Self*, Text name) {
  State().shortcutEnabled = 1;
  createDesktopShortcut(name, u"");
}

// Only web addresses are opened: the system's opener would also open
// documents and start programs.
void Browse(Self*, Text url) {
  String address(url);
  if (address.IsEmpty()) return;
  if (!IsWebAddress(address)) {
    PrintMessage(u"[MC] Browse refused, not a web address: %ls", url);
    return;
  }
  bool opened = RunsAsBrowser() ? StartBrowserCopy(address) : ShellOpen(address, {});
  if (!opened) PrintMessage(u"[MC] Browse failed: %ls", url);
}

void CleanCache(Self*) { askCleanCache(); }

void SetCleanCachePrompt(Self*, Text caption, Text text) {
  State().cleanPromptCaption = caption;
  State().cleanPromptText = text;
}

Text GetIniValue(Self*, Text file, Text section, Text key) { return KeepResult(iniValue(file, section, key)); }

void SetEnvironment(Self*, Text name, Text value) {
  WaitForEnvironmentReaders();
  SetEnvironmentText(name, value);
}

Text GetMACAddress(Self*) { return KeepResult(GetMacAddress()); }

void SetUpdateRole(int32_t role, Text path) {
  String trimmed(path);
  trimmed.Trim(u" ");
  State().updateRole = role;
  State().updatePath = trimmed;
}

void CopyTo(Self*, Text path) { SetUpdateRole(kUpdateCopy, path); }
void DeleteFileMethod(Self*, Text path) { SetUpdateRole(kUpdateDelete, path); }

}  // namespace

void RegisterLauncherSystemMethods(IScriptManager* manager) {
  BindMethod(manager, "createShortcut", &CreateShortcut);
  BindMethod(manager, "browse", &Browse);
  BindMethod(manager, "cleanCache", &CleanCache);
  BindMethod(manager, "setCleanCachePrompt", &SetCleanCachePrompt);
  BindMethod(manager, "getIniValue", &GetIniValue);
  BindMethod(manager, "setEnvironment", &SetEnvironment);
  BindMethod(manager, "getMACAddress", &GetMACAddress);
  BindMethod(manager, "copyTo", &CopyTo);
  BindMethod(manager, "deleteFile", &DeleteFileMethod);
}

}  // namespace Nivra
