// The copy of the running program in the working folder and its desktop
// shortcut.
#include <string>

#include "Common/StringFormatter.h"
#include "Common/Utf8Text.h"
#include "Launcher/Install/InstallFolders.h"
#include "Launcher/Install/ReplaceFile.h"
#include "Launcher/LauncherState.h"
#include "Platform/Directories.h"
#include "Platform/FileFunctions.h"
#include "Platform/ProcessInfo.h"
#include "Shell/SafeFileName.h"
#include "Shell/ShellLink.h"
#include "Shell/UserFolders.h"

namespace Nivra {

namespace {

// The file-name part of a name without its extension: the text after the
// last "\" (else the last "/", else the last ":"), cut before the last "."
// after that point.
String ShortcutName(const String& name) {
  int32_t start = name.SearchCharReverse(u'\\');
  if (start < 0) start = name.SearchCharReverse(u'/');
  if (start < 0) start = name.SearchCharReverse(u':');
  String part = name.SubString(start + 1);
  int32_t dot = part.SearchCharReverse(u'.');
  if (dot >= 0) part.Remove(dot);
  return part;
}

}  // namespace

void installProgramCopy() {
  String program = GetModulePath();
  String copy = GetCurrentDirectory();
  copy += u"/";
  copy += GetFileName(program);
  if (program.IsEmpty() || copy == program || SameFileContent(program, copy)) return;
  if (replaceFileWithCopy(program, copy, kProgramFileMode)) createDesktopShortcut(GetLauncherState().title, copy);
}

int32_t createDesktopShortcut(Text name, Text target) {
  LauncherState& state = GetLauncherState();
  if (!state.shortcutEnabled) return 0;
  // A name from the script becomes one file name that stays on the desktop.
  std::string fileName = SafeFileName(ShortcutName(String(name).IsEmpty() ? state.appName : String(name)));
  String desktop = DesktopFolder();
  if (fileName.empty() || desktop.IsEmpty()) return 0;
  String program = String(target).IsEmpty() ? GetModulePath() : String(target);
  String link = desktop;
  link += u"/";
  link += FromUtf8(fileName);
  link += u".lnk";
  return writeShellLink(program, installFolder(), link, u"", u"", program);
}

}  // namespace Nivra
